#include "ui/Form.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <memory>
#include <stdexcept>

namespace {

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
        if (setAction)
            action = closeAction;
    }
};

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
        auto* form = new TfrmList(app, app.mainForm());
        form->setCaption(caption);
        form->setFormStyle(style);
        form->setFormState(style == ui::FormStyle::MdiChild ? ui::WindowState::Maximized
                                                            : ui::WindowState::Normal);
        form->show();
        return form;
    }

    ui::Application app{ui::Application::Mode::Scripted};
    std::unique_ptr<ui::MainForm> main;
};

TEST_F(FormTest, MainFormBecomesTheApplicationsMainForm)
{
    EXPECT_EQ(app.mainForm(), main.get());
    ui::MainForm second(app);
    EXPECT_EQ(app.mainForm(), main.get());
}

TEST_F(FormTest, MdiChildIsAMaximisedSubWindowOfTheMainForm)
{
    TfrmList* form = open("坯布入库列表", ui::FormStyle::MdiChild);
    EXPECT_EQ(form->formStyle(), ui::FormStyle::MdiChild);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(main->mdiArea()->subWindowList(), QList<QMdiSubWindow*>{sub});
    EXPECT_EQ(sub->widget(), form);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->formState(), ui::WindowState::Maximized);
    EXPECT_EQ(sub->windowTitle(), "坯布入库列表");
    EXPECT_EQ(form->shown, 1);
    EXPECT_NE(form->handle(), 0);
    EXPECT_EQ(app.findForm(form->handle()), form);
}

TEST_F(FormTest, NormalFormIsAWindowOwnedByTheMainForm)
{
    TfrmList* form = open("坯布出库列表", ui::FormStyle::Normal);
    EXPECT_EQ(form->formStyle(), ui::FormStyle::Normal);
    EXPECT_EQ(form->frame(), form);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->parentWidget(), main.get());
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->windowTitle(), "坯布出库列表");
    EXPECT_EQ(form->shown, 1);

    // Freed with its owner.
    QPointer<TfrmList> alive(form);
    main.reset();
    EXPECT_FALSE(alive);
    EXPECT_EQ(app.findForm(1), nullptr);
}

TEST_F(FormTest, HandlesAreDistinctAndOutliveNoForm)
{
    TfrmList* a = open("a", ui::FormStyle::MdiChild);
    TfrmList* b = open("b", ui::FormStyle::MdiChild);
    const auto ha = a->handle();
    EXPECT_NE(ha, b->handle());
    a->close();
    processDeletes();
    EXPECT_EQ(app.findForm(ha), nullptr);
    TfrmList* c = open("c", ui::FormStyle::MdiChild);
    EXPECT_NE(c->handle(), ha);
    EXPECT_EQ(app.forms().size(), 2u);
}

TEST_F(FormTest, CloseFreesTheFormAndClearsItsInstancePointer)
{
    QPointer<TfrmList> frmList = open("坯布入库列表", ui::FormStyle::MdiChild);
    frmList->close();
    processDeletes();
    EXPECT_FALSE(frmList);
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());

    // The sub-window's close box goes the same way.
    frmList = open("坯布入库列表", ui::FormStyle::MdiChild);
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
    EXPECT_FALSE(mdi->frame()->close());
    processDeletes();
    EXPECT_EQ(mdi->formState(), ui::WindowState::Minimized);

    mdi->setFormState(ui::WindowState::Maximized);
    EXPECT_EQ(mdi->shown, 1);  // restoring is not showing

    mdi->setAction = true;
    mdi->closeAction = ui::CloseAction::None;
    EXPECT_FALSE(mdi->close());
    EXPECT_TRUE(mdi->frame()->isVisible());

    TfrmList* normal = open("normal", ui::FormStyle::Normal);
    normal->setAction = false;  // the default of other forms: hide
    normal->close();
    processDeletes();
    ASSERT_EQ(app.forms().size(), 2u);
    EXPECT_FALSE(normal->isVisible());
}

TEST_F(FormTest, DeletingAnMdiChildRemovesItsSubWindow)
{
    TfrmList* form = open("x", ui::FormStyle::MdiChild);
    delete form;
    processDeletes();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
}

TEST_F(FormTest, BringToFrontActivatesTheSubWindow)
{
    TfrmList* first = open("first", ui::FormStyle::MdiChild);
    TfrmList* second = open("second", ui::FormStyle::MdiChild);
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->frame()));
    first->bringToFront();
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), first->frame());
    EXPECT_EQ(first->caption(), "first");
}

TEST_F(FormTest, StyleCanChangeBothWays)
{
    TfrmList* form = open("x", ui::FormStyle::MdiChild);
    form->setFormStyle(ui::FormStyle::Normal);
    processDeletes();
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(form->isWindow());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->parentWidget(), main.get());
    form->setFormStyle(ui::FormStyle::MdiChild);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(form->isVisible());
}

TEST(FormWithoutMainForm, MdiChildNeedsAMainForm)
{
    ui::Application app(ui::Application::Mode::Scripted);
    TfrmList form(app);
    EXPECT_THROW(form.setFormStyle(ui::FormStyle::MdiChild), std::logic_error);
    EXPECT_EQ(form.formStyle(), ui::FormStyle::Normal);

    form.setFormStyle(ui::FormStyle::Normal);
    form.show();
    app.scriptDialog([](ui::Form&) { FAIL() << "a visible form is not shown modally"; });
    EXPECT_THROW(form.showModal(), std::logic_error);
}

}  // namespace
