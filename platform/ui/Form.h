// Forms: the base of every window of the plug-ins, the modal dialog base and
// the host's main form.
//
// A plug-in's form is created by GetDllForm with the host's application
// object (the first argument) and the host's main form as owner:
//
//     auto* form = new TfrmSXCKNewList(*app, app->mainForm());
//     frmSXCKNewList = form;                        // QPointer<TfrmSXCKNewList>
//     form->setCaption(text::trim(caption));
//     form->setFormStyle(ui::FormStyle::MdiChild); // into the main form's MDI area, shown
//     form->setFormState(ui::WindowState::Maximized);
//     return form->handle();
//
// The unit-level instance variable is a QPointer, so it turns null when the
// form is destroyed. A second call finds it set and calls bringToFront().
// A form is freed when it is closed and its FormClose sets the action to
// CloseAction::Free (the default is to minimise an MDI child and to hide any
// other form). A form shown modally is never freed by its
// close: its caller frees it, so Free acts as Hide there.
//
// Handlers keep the system's own names: a form overrides FormShow() and
// FormClose(); FormCreate's work goes in the constructor, FormDestroy's in the
// destructor. Setting a modal result on a form shown modally closes it.
//
// Before any button, menu item or the close box of a form acts, the form posts
// what its controls hold typed and not yet posted (a grid's open cell editor),
// as leaving them does; a text a control refuses stops the action and keeps
// its control open (postInput).
#pragma once

#include "ui/Application.h"

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QEventLoop;
class QMdiArea;

namespace ui {

enum class FormStyle { Normal, MdiChild };
enum class WindowState { Normal, Minimized, Maximized };
enum class CloseAction { None, Hide, Free, Minimize };

class Form : public QWidget {
    Q_OBJECT
public:
    // owner: the widget the form lives and dies with (the host's main form
    // for forms of the export), or nullptr.
    explicit Form(Application& app, QWidget* owner = nullptr);
    ~Form() override;

    Application& application() const { return *app_; }

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // MdiChild moves the form into the MDI area of the application's main form
    // and shows it (throws std::logic_error without one); Normal makes it a
    // window of its own, visible or not as before.
    void setFormStyle(FormStyle style);
    FormStyle formStyle() const { return sub_ ? FormStyle::MdiChild : FormStyle::Normal; }
    void setFormState(WindowState state);
    WindowState formState() const;

    // The window on screen: the MDI sub-window of an MDI child, else the form.
    QWidget* frame() const;
    void bringToFront();

    // Stable non-zero id of this form (the window handle GetDllForm returns).
    std::intptr_t handle() const { return handle_; }

    ModalResult showModal() { return app_->showModal(*this); }
    bool isModal() const { return modal_; }
    ModalResult modalResult() const { return modalResult_; }
    // On a form shown modally a result other than None closes it.
    void setModalResult(ModalResult result);

    // Posts the typed input of the form's controls (PendingInput); false when
    // one refuses it.
    bool postInput();

protected:
    virtual void FormShow() {}
    virtual void FormClose(CloseAction& action) {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Application;
    ModalResult runModal(bool scripted, const std::function<void(Form&)>& fill);
    void endModal();

    QPointer<Application> app_;
    QPointer<QWidget> owner_;
    QPointer<QMdiSubWindow> sub_;
    std::intptr_t handle_;
    bool modal_ = false;
    bool modalDone_ = false;
    ModalResult modalResult_ = ModalResult::None;
    QEventLoop* loop_ = nullptr;
};

// A form made to be shown modally: a dialog window above the main form.
class Dialog : public Form {
    Q_OBJECT
public:
    explicit Dialog(Application& app);
};

// The host's main window: menu bar and the MDI area of the MDI children. It
// becomes the application's main form when the application has none.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainForm(Application& app, QWidget* parent = nullptr);
    QMdiArea* mdiArea() const { return area_; }

private:
    QMdiArea* area_;
};

}  // namespace ui
