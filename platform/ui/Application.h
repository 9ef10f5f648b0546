// The application object: message boxes, modal forms, the save dialog, the
// main form, the title and the application folder.
//
// How a plug-in's form comes to life:
//
//   host (mill-host)                          plug-in (GetDllForm)
//   ---------------------------------------   ------------------------------------------
//   ui::GuiApplication qt(argc, argv);        auto* app = static_cast<ui::Application*>(arg1);
//   ui::Application app;                      // keep it: it is the module's application now
//   qt.setApplication(&app);                  auto* form = new TfrmSXCKNewList(*app, app->mainForm());
//   ui::MainForm main(app);  // MDI area      form->setCaption(caption);
//   GetDllForm(&app, 0, code, 0, style, ...); form->setFormStyle(ui::FormStyle::MdiChild);
//                                             form->setFormState(ui::WindowState::Maximized);
//                                             return form->handle();
//
// The form is owned by the host's main form (through its MDI sub-window or as a
// child window) and dies with it; closing it frees it when its FormClose says
// so. Modal forms (entry forms, pickers) are made by the form that needs them,
// shown with showModal() and freed by that form.
//
// Everything a clerk answers goes through this object. Live (Mode::Live) it
// shows Qt's windows. Scripted (tests, mill-host --offscreen) it shows nothing
// that blocks: it records every prompt (prompts()) and answers from a script:
// scriptAnswer() for the next message box, scriptDialog() for the next modal
// form (the callback fills it and presses its buttons), scriptSaveFile() for
// the next save dialog. An unscripted prompt takes the answer of a clerk who
// closes it: Cancel where there is one, No for a yes/no box, Abort for
// abort/retry/ignore, OK for a plain box; a modal form closes as by its close
// box; a save dialog is cancelled.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTranslator>

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

namespace ui {

class Form;
class MainForm;

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// The answer of a message box and the result of a modal form (the values of
// IDOK ... IDNO and mrOk ... mrNo).
enum class ModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One message box, modal form or save dialog, as shown to the clerk.
struct Prompt {
    enum class Kind { MessageBox, Dialog, SaveFile };
    Kind kind = Kind::MessageBox;
    QString text;       // message; a form's objectName; a save dialog's proposed name
    QString caption;    // box caption, form caption, save dialog title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    QString filter;     // save dialog: "xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*"
    ModalResult answer = ModalResult::None;
    QString fileName;   // save dialog: the chosen file, empty when cancelled
    QString folder;     // save dialog: the folder it opens in
    QString detail;     // message box: the reason behind the message (a database's own text)
};

class Application : public QObject {
    Q_OBJECT
public:
    enum class Mode { Live, Scripted };

    explicit Application(Mode mode = Mode::Live, QObject* parent = nullptr);
    ~Application() override;

    Mode mode() const { return mode_; }

    MainForm* mainForm() const;
    void setMainForm(MainForm* form);

    // Caption of message boxes that name none (the error display).
    QString title() const;
    void setTitle(const QString& title) { title_ = title; }

    // The application folder, with the files the program ships (Report/,
    // Layout/ defaults, libQuenvale.so): the executable's folder unless the
    // host names another.
    QString appDir() const;
    void setAppDir(const QString& dir) { appDir_ = dir; }
    QString appPath(const QString& relative) const;  // appDir() + "/" + relative

    // Folder of the libraries loaded by file name (libQuenvale.so): the
    // application folder unless the host names another.
    QString libraryDir() const;
    void setLibraryDir(const QString& dir) { libraryDir_ = dir; }

    // What the clerk's work leaves behind (layouts, export-field choices, the
    // label bitmap, the main window's place) goes to the application folder
    // while it is writable, else to the user's configuration folder.
    QString settingsDir() const;
    // Where such a file is written: settingsDir() + "/" + relative.
    QString settingsPath(const QString& relative) const;
    // Where it is read: the user's own copy when there is one, else the one
    // shipped in the application folder.
    QString savedPath(const QString& relative) const;

    // A non-empty detail is shown under the message on request (the
    // database's own text behind one of the system's messages).
    ModalResult messageBox(const QString& text, const QString& caption,
                           MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok,
                           const QString& detail = {});

    // Shows the form modally and returns its modal result (Cancel when it was
    // closed without one). The caller keeps and frees the form.
    ModalResult showModal(Form& form);

    // Save dialog with a filter in the "text|pattern|text|pattern" form and a
    // proposed file name; returns the chosen file or an empty text. With
    // overwritePrompt, choosing an existing file asks before it is returned.
    QString saveFileName(const QString& filter, const QString& proposedName,
                         bool overwritePrompt = true, const QString& title = {});
    // The folder a save dialog opens in: the one the user last saved into
    // (kept per user, across sessions) while it exists, else the user's
    // documents folder.
    QString saveFolder() const;

    // The error display: an error box with the exception's text.
    void showException(const std::exception& e);
    // An error box with the system's own message and the exception's text as
    // its detail.
    void showException(const QString& message, const std::exception& e);

    // Forms alive now, and the form of a handle (nullptr when it is gone).
    std::vector<Form*> forms() const;
    Form* findForm(std::intptr_t handle) const;

    // ---- script (Mode::Scripted)
    void scriptAnswer(ModalResult answer);
    void scriptDialog(std::function<void(Form&)> fill);
    void scriptSaveFile(const QString& fileName);  // empty: cancel
    int pendingScript() const;
    const std::vector<Prompt>& prompts() const { return prompts_; }
    void clearPrompts() { prompts_.clear(); }

signals:
    // Emitted when a prompt is about to be shown (answer not known yet).
    void prompted(const ui::Prompt& prompt);

private:
    friend class Form;
    std::intptr_t addForm(Form* form);
    void removeForm(Form* form);

    size_t record(Prompt prompt);
    void answer(size_t index, ModalResult answer, const QString& fileName = {});
    ModalResult liveMessageBox(const Prompt& p) const;
    QString liveSaveFileName(const Prompt& p, bool overwritePrompt);
    bool confirmOverwrite(const QString& fileName);
    QWidget* dialogParent() const;

    Mode mode_;
    QPointer<QObject> mainForm_;  // a MainForm
    QString title_;
    QString appDir_;
    QString libraryDir_;
    std::intptr_t lastHandle_ = 0;
    std::vector<Form*> forms_;
    std::vector<Prompt> prompts_;
    std::deque<ModalResult> answers_;
    std::deque<std::function<void(Form&)>> dialogs_;
    std::deque<QString> saveFiles_;
};

// The Qt application of a program that shows forms. It picks a font that can
// show Chinese when the default cannot, speaks Chinese in Qt's own dialogs and
// buttons (Qt's translations, when installed), and an exception that escapes
// an event handler goes to the application object's error display instead of
// ending the program.
class GuiApplication : public QApplication {
    Q_OBJECT
public:
    GuiApplication(int& argc, char** argv);
    void setApplication(Application* app) { app_ = app; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    QPointer<Application> app_;
    QTranslator qtTexts_;
};

}  // namespace ui
