/*
 * Carries a form from registration with the application through showing to closing. A null sub_
 * means a window of its own, otherwise the form sits in an MDI sub-window, and showing, state
 * changes and closing all branch on that. A modal run goes through runModal, which shares modal_,
 * modalDone_, modalResult_ and loop_ with setModalResult, closeEvent and endModal. Typed input is
 * posted from two places, the application-wide event filter and closeEvent, before a button
 * handler or FormClose can read stale values.
 */
#include "ui/Form.h"

#include "ui/PendingInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>

#include <stdexcept>

namespace ui {

namespace {

// The form a widget belongs to; a menu belongs to the form it pops up from.
// Other windows (message boxes) belong to none.
Form* formOf(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<Form*>(w))
            return form;
        // A QMenu is a window too, but the walk climbs through it to the widget it was opened for.
        // The Form test has to come first, because a form is itself a window and would end the
        // search here.
        if (w->isWindow() && !qobject_cast<QMenu*>(w))
            return nullptr;
    }
    return nullptr;
}

// A widget of an item view's cell editor (its button, its text): the view
// handles it.
bool inCellEditor(const QWidget* w)
{
    // Starts at the parent, so the viewport itself does not count: a context menu on the grid's
    // own surface still posts input, while one inside an open cell editor does not.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* view = qobject_cast<const QAbstractItemView*>(p->parentWidget()); view && view->viewport() == p)
            return true;
    return false;
}

// Whether the event sets off a button or opens a context menu.
bool startsAction(QObject* target, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt sends a double-click event in place of the second press, so without it the second of
        // two quick clicks would reach the button with nothing posted.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && qobject_cast<QAbstractButton*>(target);
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Space || key == Qt::Key_Select) && qobject_cast<QAbstractButton*>(target);
    }
    case QEvent::ContextMenu:
        return target->isWidgetType();
    default:
        return false;
    }
}

// Every button press and context menu of a form passes here first: the form
// posts its typed input, and a refusal swallows the event.
class ActionGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (!startsAction(target, event))
            return false;
        auto* w = static_cast<QWidget*>(target);
        if (!w->isEnabled() || inCellEditor(w))
            return false;
        Form* form = formOf(w);
        return form && !form->postInput();
    }
};

void installActionGate()
{
    // The gate is a child of the application object, so the pointer turns null when that object
    // goes and a later one gets its own filter. Further forms find it set and add no second
    // filter.
    static QPointer<ActionGate> gate;
    if (gate || !QCoreApplication::instance())
        return;
    gate = new ActionGate(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(gate);
}

}  // namespace

Form::Form(Application& app, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , app_(&app)
    , owner_(owner)
    , handle_(app.addForm(this))
{
    installActionGate();
}

bool Form::postInput()
{
    // The search is recursive and also finds controls of other forms owned by this one; the
    // formOf() test leaves those to their own form. Controls posted before a refusal stay posted.
    const QList<QWidget*> controls = findChildren<QWidget*>();
    for (QWidget* control : controls) {
        auto* input = dynamic_cast<PendingInput*>(control);
        if (input && formOf(control) == this && !input->postInput())
            return false;
    }
    return true;
}

Form::~Form()
{
    if (app_)
        app_->removeForm(this);
    // Lets runModal's loop return when the form is destroyed during its modal run; runModal then
    // answers Cancel.
    if (loop_)
        loop_->quit();
    // Freed directly while in the MDI area: the empty sub-window goes too.
    if (sub_)
        sub_->deleteLater();
}

void Form::setFormStyle(FormStyle style)
{
    if (style == formStyle())
        return;
    if (style == FormStyle::MdiChild) {
        MainForm* main = app_ ? app_->mainForm() : nullptr;
        if (!main)
            throw std::logic_error("Cannot create form. No MDI forms are currently active");
        auto* sub = new QMdiSubWindow;
        // Set before anything is shown: showEvent skips FormShow while sub_ is set, so the call
        // below is the only one.
        sub_ = sub;
        sub->setWidget(this);
        main->mdiArea()->addSubWindow(sub);
        show();
        sub->show();
        // The sub-window hides and shows its form on every change of state,
        // so an MDI child is "shown" once: when it is placed.
        FormShow();
        return;
    }
    QMdiSubWindow* sub = sub_;
    // Cleared first so that showEvent treats the form as an ordinary window again, and FormShow
    // runs if it was visible. The form must leave the sub-window before that is deleted, or it
    // would go with it; changing the parent hides it, hence the remembered visibility.
    sub_ = nullptr;
    const bool visible = sub->isVisible();
    setParent(owner_, Qt::Window);
    sub->deleteLater();
    setVisible(visible);
}

void Form::setFormState(WindowState state)
{
    if (!sub_) {
        const Qt::WindowStates keep = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        setWindowState(keep | (state == WindowState::Maximized   ? Qt::WindowMaximized
                               : state == WindowState::Minimized ? Qt::WindowMinimized
                                                                 : Qt::WindowNoState));
        return;
    }
    switch (state) {
    case WindowState::Maximized: sub_->showMaximized(); break;
    case WindowState::Minimized: sub_->showMinimized(); break;
    case WindowState::Normal: sub_->showNormal(); break;
    }
}

WindowState Form::formState() const
{
    const Qt::WindowStates s = frame()->windowState();
    // Tested first, since a maximised window that is minimised can carry both flags.
    if (s & Qt::WindowMinimized)
        return WindowState::Minimized;
    if (s & Qt::WindowMaximized)
        return WindowState::Maximized;
    return WindowState::Normal;
}

QWidget* Form::frame() const
{
    if (sub_)
        return sub_;
    return const_cast<Form*>(this);
}

void Form::bringToFront()
{
    if (sub_) {
        if (QMdiArea* area = sub_->mdiArea())
            area->setActiveSubWindow(sub_);
        sub_->raise();
        return;
    }
    raise();
    activateWindow();
}

void Form::setModalResult(ModalResult result)
{
    // Stored before close(), because closeEvent keeps a result already set and puts Cancel only in
    // place of None. If the close is refused, closeEvent sets it back to None.
    modalResult_ = result;
    if (modal_ && result != ModalResult::None)
        close();
}

void Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not count as showing the form.
    if (!sub_ && !event->spontaneous())
        FormShow();
}

void Form::closeEvent(QCloseEvent* event)
{
    if (!postInput()) {
        if (modal_)
            modalResult_ = ModalResult::None;
        event->ignore();
        return;
    }
    // FormClose receives this default by reference and may replace it; None keeps the form open.
    CloseAction action = sub_ && !modal_ ? CloseAction::Minimize : CloseAction::Hide;
    FormClose(action);
    if (action == CloseAction::None) {
        if (modal_)
            modalResult_ = ModalResult::None;
        event->ignore();
        return;
    }
    if (modal_) {
        // The caller frees a modal form: Free and Minimize end the run as Hide.
        if (modalResult_ == ModalResult::None)
            modalResult_ = ModalResult::Cancel;
        event->accept();
        endModal();
        return;
    }
    switch (action) {
    case CloseAction::Hide:
        // Ignoring the event stops Qt from closing the window itself; frame() then picks the
        // sub-window of an MDI child or the form.
        event->ignore();
        frame()->hide();
        break;
    case CloseAction::Minimize:
        event->ignore();
        frame()->showMinimized();
        break;
    case CloseAction::Free:
        event->accept();
        // Deletion is deferred because the form is still handling its own event. The sub-window
        // takes the form inside it along.
        if (sub_)
            sub_->deleteLater();
        else
            deleteLater();
        break;
    case CloseAction::None:
        break;
    }
}

ModalResult Form::runModal(bool scripted, const std::function<void(Form&)>& fill)
{
    if (sub_)
        throw std::logic_error("Cannot make MDI form modal");
    if (isVisible())
        throw std::logic_error("Cannot make a visible window modal");

    QPointer<Form> self(this);
    modal_ = true;
    modalDone_ = false;
    modalResult_ = ModalResult::None;
    // Runs on every way out, also when fill throws. A form deleted during the run is left
    // untouched; one that never finished closing is hidden here.
    const auto reset = qScopeGuard([&] {
        if (!self)
            return;
        if (!modalDone_)
            hide();
        modal_ = false;
        loop_ = nullptr;
        setWindowModality(Qt::NonModal);
    });

    if (scripted) {
        show();
        if (fill)
            fill(*this);
        // modalDone_ is already true when fill set a modal result, as that closed the form.
        if (self && !modalDone_)
            close();  // as the clerk's close box
        if (self && !modalDone_)
            modalResult_ = ModalResult::Cancel;  // the form refused to close
    } else {
        setWindowModality(Qt::ApplicationModal);
        show();
        QEventLoop loop;
        loop_ = &loop;
        // FormShow runs inside show() and may already have set a result. quit() has no effect on a
        // loop not yet started, so exec() would then never return.
        if (!modalDone_)
            loop.exec(QEventLoop::DialogExec);
    }
    return self ? modalResult_ : ModalResult::Cancel;
}

void Form::endModal()
{
    modalDone_ = true;
    if (loop_)
        loop_->quit();
}

Dialog::Dialog(Application& app)
    : Form(app, app.mainForm())
{
    setWindowFlags(Qt::Dialog);
}

MainForm::MainForm(Application& app, QWidget* parent)
    : QMainWindow(parent)
    , area_(new QMdiArea(this))
{
    area_->setObjectName(QStringLiteral("MdiArea"));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(area_);
    if (!app.mainForm())
        app.setMainForm(this);
}

}  // namespace ui
