/*
 * Follows forms through their life: becoming an MDI sub-window or a window of their own, showing,
 * closing by one of the close actions, and vanishing from the application's list. The fixture
 * gives each test a scripted application with a visible main form, and its open() builds forms
 * owned by that main form. Closing frees a form by a deferred delete, so the tests call
 * processDeletes before they check what is gone. The last test checks that input still being typed
 * is posted before a button, a menu or a close acts, and that a refusal stops the action.
 */
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/PendingInput.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>

#include <memory>
#include <stdexcept>

namespace {

// A form that counts its FormShow calls and lets a test pick the outcome of FormClose.
class TfrmList : public ui::Form {
public:
    using ui::Form::Form;
    int shown = 0;
    ui::CloseAction closeAction = ui::CloseAction::Free;
    bool setAction = true;

protected:
    void FormShow() override { ++shown; }
    void FormClose(ui::CloseAction& action) override
    {
        // With setAction off, the value passed in stays as it is, which lets a test see the form's
        // own default for its style.
        if (setAction)
            action = closeAction;
    }
};

// A control with typed input: counts the form's requests to post it, and
// refuses them while told to.
class TypedControl : public QWidget, public ui::PendingInput {
public:
    using QWidget::QWidget;
    bool postInput() override
    {
        // Refused requests are counted as well, so a test can tell a form that asked and was
        // refused from one that never asked.
        ++asked;
        return !refuse;
    }
    int asked = 0;
    bool refuse = false;
};

// Carries out pending deleteLater calls at once. The event type is named because Qt holds deferred
// deletes back for the event loop, and the tests run none; the null receiver means all objects.
void processDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<ui::MainForm>(app);
        main->resize(800, 600);
        main->show();
    }

    // As the export opens a form: owner the main form, caption, style, state.
    TfrmList* open(const QString& caption, ui::FormStyle style)
    {
        // The main form is the parent and deletes the form, so tests hold plain pointers and must
        // not use them after a close that frees.
        auto* form = new TfrmList(app, app.mainForm());
        form->setCaption(caption);
        form->setFormStyle(style);
        form->setFormState(style == ui::FormStyle::MdiChild ? ui::WindowState::Maximized
                                                            : ui::WindowState::Normal);
        form->show();
        return form;
    }

    // Declared before main, and so built first and destroyed last: the main form takes a reference
    // to it.
    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

TEST_F(FormTest, MainFormBecomesTheApplicationsMainForm)
{
    EXPECT_EQ(app.mainForm(), main.get());
    ui::MainForm second(app);
    // The first main form keeps its place when another one is constructed.
    EXPECT_EQ(app.mainForm(), main.get());
}

TEST_F(FormTest, MdiChildIsAMaximisedSubWindowOfTheMainForm)
{
    TfrmList* form = open("坯布入库列表", ui::FormStyle::MdiChild);
    EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
    // For an MDI child, frame() is the sub-window around the form; for a normal form it is the
    // form itself.
    auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(main->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_EQ(sub->widget(), form);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->formState(), ui::WindowState::Maximized);
    EXPECT_EQ(sub->windowTitle(), "坯布入库列表");
    // open() set the style and the state and then called show(), yet FormShow may run just once.
    EXPECT_EQ(form->shown, 1);
    EXPECT_NE(form->handle(), 0);
    EXPECT_EQ(app.findForm(form->handle()), form);
}

TEST_F(FormTest, NormalFormIsAWindowOwnedByTheMainForm)
{
    TfrmList* form = open("坯布出库列表", ui::FormStyle::Normal);
    EXPECT_EQ(form->formStyle(), ui::FormStyle::Normal);
    EXPECT_EQ(form->frame(), form);
    // A window of its own although it has a parent: the parent only owns it.
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->parentWidget(), main.get());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->windowTitle(), "坯布出库列表");
    EXPECT_EQ(form->shown, 1);

    // Freed with its owner.
    QPointer<TfrmList> alive(form);
    // Deletes the main form directly, so its children go at once and no deferred delete has to be
    // run. QPointer turns null when its object dies.
    main.reset();
    EXPECT_FALSE(alive);
    EXPECT_EQ(app.findForm(1), nullptr);
}

TEST_F(FormTest, HandlesAreDistinctAndOutliveNoForm)
{
    TfrmList* a = open("a", ui::FormStyle::MdiChild);
    TfrmList* b = open("b", ui::FormStyle::MdiChild);
    // Copied now, because the form is gone after the close below.
    const auto ha = a->handle();
    EXPECT_NE(ha, b->handle());
    a->close();
    processDeletes();
    EXPECT_EQ(app.findForm(ha), nullptr);
    TfrmList* c = open("c", ui::FormStyle::MdiChild);
    // A handle is not given out again after its form is freed. Otherwise an old handle kept
    // somewhere would lead to a different form.
    EXPECT_NE(c->handle(), ha);
    // These are b and c; the main form is not counted.
    EXPECT_EQ(app.forms().size(), 2u);
}

TEST_F(FormTest, CloseFreesTheFormAndClearsItsInstancePointer)
{
    // Stands in the place of a form's instance variable and empties itself once the form is
    // deleted.
    QPointer<TfrmList> frmList = open("坯布入库列表", ui::FormStyle::MdiChild);
    frmList->close();
    processDeletes();
    EXPECT_FALSE(frmList);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // The sub-window's close box goes the same way.
    frmList = open("坯布入库列表", ui::FormStyle::MdiChild);
    // Closing the frame from outside has to reach the form inside and free both, not just the
    // sub-window.
    frmList->frame()->close();
    processDeletes();
    EXPECT_FALSE(frmList);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // So does a normal window.
    frmList = open("坯布入库列表", ui::FormStyle::Normal);
    frmList->close();
    processDeletes();
    EXPECT_FALSE(frmList);
}

TEST_F(FormTest, CloseActionsOtherThanFreeKeepTheForm)
{
    TfrmList* mdi = open("mdi", ui::FormStyle::MdiChild);
    mdi->setAction = false;  // the default of an MDI child: minimise
    // close() reports false because the window was minimised and stays open.
    EXPECT_FALSE(mdi->frame()->close());
    processDeletes();
    EXPECT_EQ(mdi->formState(), ui::WindowState::Minimized);

    mdi->setFormState(ui::WindowState::Maximized);
    EXPECT_EQ(mdi->shown, 1);  // restoring is not showing

    mdi->setAction = true;
    mdi->closeAction = ui::CloseAction::None;
    // None refuses the close altogether: the form is neither freed, hidden nor minimised.
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->frame()->isVisible());

    TfrmList* normal = open("normal", ui::FormStyle::Normal);
    normal->setAction = false;  // the default of other forms: hide
    normal->close();
    processDeletes();
    // Both forms must still be listed. The test stops here otherwise, since the next line reads
    // through a plain pointer.
    ASSERT_EQ(app.forms().size(), 2u);
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(FormTest, DeletingAnMdiChildRemovesItsSubWindow)
{
    TfrmList* form = open("x", ui::FormStyle::MdiChild);
    // The form is deleted without being closed. No empty sub-window may stay behind in the MDI
    // area.
    delete form;
    processDeletes();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(FormTest, BringToFrontActivatesTheSubWindow)
{
    TfrmList* first = open("first", ui::FormStyle::MdiChild);
    TfrmList* second = open("second", ui::FormStyle::MdiChild);
    // Makes the other form active first, so that bringToFront has something to change.
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->frame()));
    first->bringToFront();
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), first->frame());
    EXPECT_EQ(first->caption(), "first");
}

TEST_F(FormTest, StyleCanChangeBothWays)
{
    TfrmList* form = open("x", ui::FormStyle::MdiChild);
    form->setFormStyle(ui::FormStyle::Normal);
    // The form leaves its sub-window alive, and the emptied sub-window is gone once deferred
    // deletes have run.
    processDeletes();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), main.get());
    form->setFormStyle(ui::FormStyle::MdiChild);
    // One and not two: going back makes a single new sub-window.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(form->isVisible());
}

// Uses no fixture, since the point is an application without a main form. The failed style change
// must leave the old style in place.
TEST(FormWithoutMainForm, MdiChildNeedsAMainForm)
{
    ui::Application app(ui::Application::Mode::Scripted);
    TfrmList form(app);
    EXPECT_THROW(form.setFormStyle(ui::FormStyle::MdiChild), std::logic_error);
    EXPECT_EQ(form.formStyle(), ui::FormStyle::Normal);

    form.setFormStyle(ui::FormStyle::Normal);
    form.show();
    // The script would run if the modal dialog opened. The exception has to come before that, so
    // reaching the script is a failure.
    app.scriptDialog([](ui::Form&) { FAIL() << "a visible form is not shown modally"; });
    EXPECT_THROW(form.showModal(), std::logic_error);
}

}  // namespace

namespace {

// A button of the form (tool button, push button, check box, by the mouse
// or the space bar) and a context menu post the form's typed input before
// they act; a refusal stops them. The close box too. Another window's
// buttons and another form's input are not the form's.
TEST_F(FormTest, ButtonsContextMenusAndTheCloseBoxPostTypedInputFirst)
{
    TfrmList* form = open(QStringLiteral("入库"), ui::FormStyle::Normal);
    // Hide keeps the form alive after the last close, so its visibility can still be read through
    // the pointer.
    form->closeAction = ui::CloseAction::Hide;
    auto* typed = new TypedControl(form);
    TfrmList* other = open(QStringLiteral("出库"), ui::FormStyle::Normal);
    // Sits on the other form and must never be asked, whatever happens on the first one.
    auto* elsewhere = new TypedControl(other);
    auto* toolBar = new ui::ToolBar(form);
    ui::ToolButton* tool = toolBar->addButton(QStringLiteral("TBAdd"), QStringLiteral("新增"));
    auto* push = new ui::Button(QStringLiteral("确定"), form);
    auto* check = new ui::CheckBox(QStringLiteral("全选"), form);
    auto* menuOwner = new QWidget(form);
    menuOwner->setContextMenuPolicy(Qt::CustomContextMenu);
    // The form is already visible, and Qt leaves children added to a visible parent hidden until
    // they are shown. The simulated clicks need visible targets.
    for (QWidget* w : {static_cast<QWidget*>(toolBar), static_cast<QWidget*>(push), static_cast<QWidget*>(check),
                       menuOwner})
        w->show();

    int acted = 0;
    int askedWhenActed = -1;
    // Notes how many requests had been made at the moment of acting, from which the loop works out
    // the order.
    auto act = [&] {
        ++acted;
        askedWhenActed = typed->asked;
    };
    QObject::connect(tool, &QToolButton::clicked, act);
    QObject::connect(push, &QPushButton::clicked, act);
    QObject::connect(check, &QCheckBox::clicked, act);
    QObject::connect(menuOwner, &QWidget::customContextMenuRequested, act);

    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"tool button", [&] { QTest::mouseClick(tool, Qt::LeftButton); }},
        {"push button", [&] { QTest::mouseClick(push, Qt::LeftButton); }},
        {"space bar", [&] { QTest::keyClick(push, Qt::Key_Space); }},
        {"check box", [&] { QTest::mouseClick(check, Qt::LeftButton); }},
        {"context menu", [&] {
             // Built by hand with the same point in local and global coordinates. The custom
             // policy turns the event into the customContextMenuRequested signal.
             QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), menuOwner->mapToGlobal(QPoint(2, 2)));
             QCoreApplication::sendEvent(menuOwner, &menu);
         }},
    };
    for (const auto& [what, trigger] : triggers) {
        SCOPED_TRACE(what);
        acted = 0;
        // Each trigger first runs against a refusal and then against consent, so one pass shows
        // both that input was asked for and that the answer counts.
        typed->refuse = true;
        const int before = typed->asked;
        trigger();
        EXPECT_EQ(acted, 0);
        // Only asks for more than before: one click may lead to several requests.
        EXPECT_GT(typed->asked, before);
        typed->refuse = false;
        trigger();
        EXPECT_EQ(acted, 1);
        // If three requests had been made when the handler ran, the count must still be three now.
        // A fourth would have come after the action.
        EXPECT_EQ(askedWhenActed, typed->asked) << "asked before it acted";
    }
    EXPECT_EQ(elsewhere->asked, 0);

    // The box has the form as parent but is a window of its own, so its button must leave the
    // form's input alone. It is opened with show(), which returns at once.
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("保存成功!"), QMessageBox::Ok,
                    form);
    box.show();
    const int before = typed->asked;
    QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(typed->asked, before);

    // The same refusal and consent, now for closing: first the form stays, then the Hide action
    // applies.
    typed->refuse = true;
    form->close();
    EXPECT_TRUE(form->isVisible());
    typed->refuse = false;
    form->close();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
