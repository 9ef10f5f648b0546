/*
 * Drives ui::Application in its two modes: scripted, where queued functions and answers play the
 * clerk, and live, where real Qt dialogs open and a zero timer works them from inside their event
 * loop. A scripted test queues its answers first, then makes the call that asks, and checks both
 * the result and the record of prompts, which is in the order they opened. A prompt without a
 * script takes the answer of a closed box. Tests that touch remembered folders or saved settings
 * point the environment at a temporary folder first and put it back afterwards.
 */
#include "ui/Application.h"
#include "ui/Controls.h"
#include "ui/Form.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

namespace {

using ui::ModalResult;
using ui::MsgButtons;
using ui::MsgIcon;
using ui::Prompt;

// An entry dialog as the forms make them: OK asks before it closes with OK.
class TfrmTestInput : public ui::Dialog {
public:
    explicit TfrmTestInput(ui::Application& app)
        : ui::Dialog(app)
    {
        setObjectName("frmTestInput");
        setCaption("坯布入库");
        Name = new ui::Edit(this);
        Name->setObjectName("Name");
        auto* ok = new ui::Button("确定", this);
        ok->setObjectName("BtnOK");
        connect(ok, &QPushButton::clicked, this, &TfrmTestInput::BtnOKClick);
    }

    ui::Edit* Name;
    int shown = 0;
    int closed = 0;
    // What FormClose answers; None refuses the close.
    ui::CloseAction closeAction = ui::CloseAction::Free;

protected:
    void FormShow() override { ++shown; }
    void FormClose(ui::CloseAction& action) override
    {
        ++closed;
        action = closeAction;
    }

private:
    // A blank name shows a box and leaves the modal result unset, so the dialog stays open.
    // Otherwise only a Yes sets the result, and that is what ends showModal.
    void BtnOKClick()
    {
        if (Name->text().trimmed().isEmpty()) {
            application().messageBox("名称不能为空!", "提示", MsgIcon::Information);
            return;
        }
        if (application().messageBox("确定要保存数据吗？", "提示", MsgIcon::Question, MsgButtons::YesNo)
            == ModalResult::Yes)
            setModalResult(ModalResult::Ok);
    }
};

TEST(ScriptedApplication, AnswersAModalDialogAndTwoMessageBoxes)
{
    ui::Application app(ui::Application::Mode::Scripted);
    // Nothing runs yet: the function is kept until showModal opens the dialog, and then works the
    // visible form.
    app.scriptDialog([](ui::Form& form) {
        auto* ok = form.findChild<QPushButton*>("BtnOK");
        ok->click();                                       // empty name: first box
        form.findChild<QLineEdit*>("Name")->setText("白坯");
        ok->click();                                       // question: second box
    });
    // Taken in the order the boxes open: Ok for the empty name, Yes for the question. Swapped, the
    // question would get Ok, which is not Yes, and the dialog would stay open.
    app.scriptAnswer(ModalResult::Ok);
    app.scriptAnswer(ModalResult::Yes);

    TfrmTestInput dialog(app);
    EXPECT_EQ(dialog.showModal(), ModalResult::Ok);
    EXPECT_EQ(dialog.modalResult(), ModalResult::Ok);
    EXPECT_EQ(dialog.Name->text(), "白坯");
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    // A leftover here would mean a prompt that never came.
    EXPECT_EQ(app.pendingScript(), 0);

    // The dialog comes first because it opened before its boxes, though its answer is settled
    // last.
    const std::vector<Prompt>& p = app.prompts();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].kind, Prompt::Kind::Dialog);
    EXPECT_EQ(p[0].text, "frmTestInput");
    EXPECT_EQ(p[0].caption, "坯布入库");
    EXPECT_EQ(p[0].answer, ModalResult::Ok);
    EXPECT_EQ(p[1].kind, Prompt::Kind::MessageBox);
    EXPECT_EQ(p[1].text, "名称不能为空!");
    EXPECT_EQ(p[1].caption, "提示");
    EXPECT_EQ(p[1].icon, MsgIcon::Information);
    EXPECT_EQ(p[1].buttons, MsgButtons::Ok);
    EXPECT_EQ(p[1].answer, ModalResult::Ok);
    EXPECT_EQ(p[2].text, "确定要保存数据吗？");
    EXPECT_EQ(p[2].icon, MsgIcon::Question);
    EXPECT_EQ(p[2].buttons, MsgButtons::YesNo);
    EXPECT_EQ(p[2].answer, ModalResult::Yes);
}

TEST(ScriptedApplication, AnswerNoKeepsTheDialogOpenUntilItIsClosed)
{
    ui::Application app(ui::Application::Mode::Scripted);
    app.scriptDialog([](ui::Form& form) {
        form.findChild<QLineEdit*>("Name")->setText("白坯");
        form.findChild<QPushButton*>("BtnOK")->click();
        EXPECT_TRUE(form.isVisible());  // "No": still open
    });
    app.scriptAnswer(ModalResult::No);
    TfrmTestInput dialog(app);
    // The function ended without a modal result, and showModal does not wait for more: it closes
    // the form once and returns Cancel.
    EXPECT_EQ(dialog.showModal(), ModalResult::Cancel);  // closed by the close box
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(app.prompts().back().answer, ModalResult::No);
}

TEST(ScriptedApplication, UnscriptedPromptsTakeTheCloseAnswer)
{
    // What closing the box gives for each set of buttons: Cancel where there is one, else No or
    // Abort, and Ok when it is the sole button.
    const std::pair<MsgButtons, ModalResult> cases[] = {
        {MsgButtons::Ok, ModalResult::Ok},
        {MsgButtons::OkCancel, ModalResult::Cancel},
        {MsgButtons::YesNo, ModalResult::No},
        {MsgButtons::YesNoCancel, ModalResult::Cancel},
        {MsgButtons::RetryCancel, ModalResult::Cancel},
        {MsgButtons::AbortRetryIgnore, ModalResult::Abort},
    };
    ui::Application app(ui::Application::Mode::Scripted);
    for (const auto& [buttons, answer] : cases)
        EXPECT_EQ(app.messageBox("x", "y", MsgIcon::None, buttons), answer);

    TfrmTestInput dialog(app);
    EXPECT_EQ(dialog.showModal(), ModalResult::Cancel);
    EXPECT_EQ(dialog.shown, 1);
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(app.saveFileName("xlsx(*.xlsx)|*.xlsx", "a.xlsx"), QString());
}

TEST(ScriptedApplication, ModalFormIsFreedByItsCallerOnly)
{
    ui::Application app(ui::Application::Mode::Scripted);
    auto dialog = std::make_unique<TfrmTestInput>(app);
    QPointer<TfrmTestInput> alive(dialog.get());
    // Free asks for deletion on closing, which must not happen to a modal form: the unique_ptr
    // owns this one and would delete it a second time.
    dialog->closeAction = ui::CloseAction::Free;
    app.scriptDialog([](ui::Form& form) { form.setModalResult(ModalResult::Ok); });
    EXPECT_EQ(dialog->showModal(), ModalResult::Ok);
    // deleteLater acts only when its event is delivered, so the queue is flushed here; without
    // this the next check would pass even with a deletion pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive);

    // Shown again: a fresh run.
    EXPECT_EQ(dialog->showModal(), ModalResult::Cancel);
    // The second run had no script, so it gave Cancel and not the Ok left from the first.
    EXPECT_EQ(dialog->shown, 2);
}

TEST(ScriptedApplication, FormThatRefusesToCloseDoesNotHang)
{
    ui::Application app(ui::Application::Mode::Scripted);
    TfrmTestInput dialog(app);
    dialog.closeAction = ui::CloseAction::None;
    app.scriptDialog([](ui::Form& form) {
        form.setModalResult(ModalResult::Ok);  // refused by FormClose
        EXPECT_EQ(form.modalResult(), ModalResult::None);
    });
    // Once the function returns, showModal ends the run with Cancel and hides the form although
    // FormClose still refuses.
    EXPECT_EQ(dialog.showModal(), ModalResult::Cancel);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ScriptedApplication, SaveDialogAsksBeforeReplacingAFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("坯布入库列表.xlsx");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fresh = dir.filePath("new.xlsx");
    const QString filter = "xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*";

    ui::Application app(ui::Application::Mode::Scripted);
    // Each save takes one scripted file, and an answer as well if that file exists: fresh needs
    // none, the first existing gets No, the second Yes.
    app.scriptSaveFile(fresh);
    app.scriptSaveFile(existing);
    app.scriptAnswer(ModalResult::No);
    app.scriptSaveFile(existing);
    app.scriptAnswer(ModalResult::Yes);

    EXPECT_EQ(app.saveFileName(filter, "坯布入库列表"), fresh);
    // No ends the call with an empty name; the dialog is not shown again for another choice.
    EXPECT_EQ(app.saveFileName(filter, "坯布入库列表"), QString());
    EXPECT_EQ(app.saveFileName(filter, "坯布入库列表"), existing);

    const std::vector<Prompt>& p = app.prompts();
    // One prompt for the fresh file and two for each save onto the existing one: 1 + 2 + 2 = 5,
    // with the boxes at 2 and 4.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].kind, Prompt::Kind::SaveFile);
    EXPECT_EQ(p[0].text, "坯布入库列表");
    EXPECT_EQ(p[0].filter, filter);
    EXPECT_EQ(p[0].fileName, fresh);
    EXPECT_EQ(p[2].kind, Prompt::Kind::MessageBox);
    EXPECT_EQ(p[2].text, "坯布入库列表.xlsx 已存在。\n要替换它吗?");
    EXPECT_EQ(p[2].caption, "确认另存为");
    EXPECT_EQ(p[2].buttons, MsgButtons::YesNo);
    // The save prompt recorded before the box carries the outcome of the refusal: no file name,
    // and Cancel.
    EXPECT_EQ(p[1].fileName, QString());
    EXPECT_EQ(p[1].answer, ModalResult::Cancel);
    EXPECT_EQ(p[3].fileName, existing);

    // Without the prompt option the file is taken as it is.
    app.scriptSaveFile(existing);
    EXPECT_EQ(app.saveFileName(filter, "x", false), existing);
    EXPECT_EQ(app.prompts().size(), 6u);
}

// The user's home and configuration folders in a temporary folder while a
// test runs.
class UserFolders {
public:
    // The initialisers read the old values before the body replaces them. Only home is created
    // here, config is not.
    UserFolders()
        : home_(qgetenv("HOME"))
        , config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
        QDir().mkpath(dir.filePath("home"));
    }
    // Runs before dir is destroyed, so the variables no longer point into the folder when it is
    // deleted.
    ~UserFolders()
    {
        restore("HOME", home_);
        restore("XDG_CONFIG_HOME", config_);
    }
    QString home() const { return dir.filePath("home"); }
    QTemporaryDir dir;

private:
    // qgetenv gives a null array for an unset variable. It is unset again, as an empty string
    // would leave it defined.
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray home_;
    QByteArray config_;
};

// A save dialog opens in the user's documents folder, then in the folder the
// user last saved into, in later sessions too, while that folder exists.
TEST(ScriptedApplication, SaveDialogOpensInDocumentsThenTheLastFolder)
{
    // Declared before the applications, so they are gone before the environment is put back.
    UserFolders user;
    const QString filter = "xlsx(*.xlsx)|*.xlsx|全部(*.*)|*.*";
    const QString documents = user.home() + "/Documents";
    const QString reports = user.dir.filePath("报表");
    QDir().mkpath(reports);

    ui::Application app(ui::Application::Mode::Scripted);
    EXPECT_EQ(app.saveFolder(), user.home()) << "no documents folder yet";
    QDir().mkpath(documents);
    app.scriptSaveFile(QString());
    app.scriptSaveFile(reports + "/收款列表.xlsx");
    app.saveFileName(filter, "收款列表");   // cancelled: remembers nothing
    app.saveFileName(filter, "收款列表");
    // No script is left, so this one is cancelled too; it is made for the folder its prompt
    // records.
    app.saveFileName(filter, "收款列表");
    // A prompt notes the folder the dialog opened in, before the choice, so the save into reports
    // shows only in the third.
    const std::vector<Prompt>& p = app.prompts();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].folder, documents);
    EXPECT_EQ(p[1].folder, documents);
    EXPECT_EQ(p[2].folder, reports);

    // A second object plays the later session: a folder held in app alone would not be found here.
    ui::Application nextDay(ui::Application::Mode::Scripted);
    EXPECT_EQ(nextDay.saveFolder(), reports);
    QDir(reports).removeRecursively();
    // The remembered folder is gone, so the documents folder, which exists by now, serves again.
    EXPECT_EQ(nextDay.saveFolder(), documents);
}

// The clerk's dialog itself opens there.
TEST(LiveApplication, SaveDialogOpensInTheLastFolder)
{
    UserFolders user;
    const QString reports = user.dir.filePath("报表");
    QDir().mkpath(reports);
    // The scripted save stores the folder that the live application below picks up.
    ui::Application scripted(ui::Application::Mode::Scripted);
    scripted.scriptSaveFile(reports + "/a.xlsx");
    scripted.saveFileName("xlsx(*.xlsx)|*.xlsx", "a");

    ui::Application app;
    QString shown;
    // saveFileName blocks, so the check is queued beforehand and runs in the dialog's event loop.
    // The reject is what lets the call return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                shown = dialog->directory().absolutePath();
                dialog->reject();
            }
    });
    EXPECT_EQ(app.saveFileName("xlsx(*.xlsx)|*.xlsx", "收款列表"), QString());
    EXPECT_EQ(shown, reports);
}

// An object whose handler fails, as a form's handler whose query fails.
class Failing : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("数据库连接失败");
        return QObject::event(e);
    }
};

TEST(ScriptedApplication, ErrorsOfHandlersReachTheErrorDisplay)
{
    ui::Application app(ui::Application::Mode::Scripted);
    app.setTitle("mill-host");
    // The cast works only if the test program created a ui::GuiApplication, which passes what
    // handlers throw to the application set on it.
    auto* gui = qobject_cast<ui::GuiApplication*>(qApp);
    ASSERT_NE(gui, nullptr);
    gui->setApplication(&app);
    Failing failing;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&failing, &event);
    // Cleared while app still lives, so the global object keeps no pointer to a local.
    gui->setApplication(nullptr);

    app.showException(std::runtime_error("Disk full!"));
    app.showException(std::runtime_error("无法写入文件 a.dbg。"));
    ASSERT_EQ(app.prompts().size(), 3u);
    // A full stop is added to a message without end punctuation; "Disk full!" keeps its own mark.
    EXPECT_EQ(app.prompts()[0].text, "数据库连接失败.");
    EXPECT_EQ(app.prompts()[0].caption, "mill-host");
    EXPECT_EQ(app.prompts()[0].icon, MsgIcon::Error);
    EXPECT_EQ(app.prompts()[1].text, "Disk full!");
    EXPECT_EQ(app.prompts()[2].text, "无法写入文件 a.dbg。") << "a Chinese full stop ends the sentence";
}

TEST(ScriptedApplication, PromptSignalComesBeforeTheAnswer)
{
    ui::Application app(ui::Application::Mode::Scripted);
    std::vector<QString> seen;
    // The handler runs inside messageBox, while the answer is still None.
    QObject::connect(&app, &ui::Application::prompted, [&](const Prompt& p) {
        seen.push_back(p.caption + ": " + p.text);
        EXPECT_EQ(p.answer, ModalResult::None);
    });
    app.messageBox("数据库连接失败！", "错误", MsgIcon::Error);
    EXPECT_EQ(seen, std::vector<QString>{"错误: 数据库连接失败！"});
}

TEST(Application, FolderIsTheExecutablesUnlessNamed)
{
    ui::Application app;
    EXPECT_EQ(app.appDir(), QCoreApplication::applicationDirPath());
    // libraryDir follows appDir, here and to /srv/mill, until it is set on its own.
    EXPECT_EQ(app.libraryDir(), app.appDir());
    app.setAppDir("/srv/mill");
    EXPECT_EQ(app.appPath("Layout/坯布仓库/坯布入库列表.dbg"), "/srv/mill/Layout/坯布仓库/坯布入库列表.dbg");
    EXPECT_EQ(app.libraryDir(), "/srv/mill");
    app.setLibraryDir("/usr/lib/mill");
    EXPECT_EQ(app.libraryDir(), "/usr/lib/mill");
}

// Saved settings stay beside the program while its folder can be written,
// else they go to the user's configuration folder, and a setting is read
// from the user's copy first. (Tests as an ordinary user on a read-only
// folder: tests/settings.)
TEST(Application, SavedSettingsGoWhereTheUserCanWrite)
{
    QTemporaryDir dir;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    // The user's copies lie in a folder named after the application, under the same relative path
    // as beside the program.
    const QString mine = dir.filePath("config/") + QCoreApplication::applicationName();
    const QString layout = "Layout/坯布仓库/坯布入库列表.dbg";

    ui::Application app;
    app.setAppDir(dir.filePath("app"));
    QDir().mkpath(app.appDir() + "/Layout/坯布仓库");
    // settingsPath is where to write, savedPath where to read; with a writable program folder both
    // give the same file.
    EXPECT_EQ(app.settingsDir(), app.appDir());
    EXPECT_EQ(app.settingsPath(layout), app.appPath(layout));
    EXPECT_EQ(app.savedPath(layout), app.appPath(layout));

    app.setAppDir(dir.filePath("not-there"));  // cannot be written either
    EXPECT_EQ(app.settingsDir(), mine);
    EXPECT_EQ(app.settingsPath(layout), mine + "/" + layout);
    EXPECT_EQ(app.savedPath(layout), app.appPath(layout)) << "none of the user's own: the shipped one";
    // savedPath turns to the user's copy once that file exists, even empty. The folder is made
    // first because open does not create it.
    QDir().mkpath(mine + "/Layout/坯布仓库");
    QFile own(mine + "/" + layout);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(app.savedPath(layout), mine + "/" + layout);

    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

// Qt's own dialogs and buttons speak Chinese.
TEST(GuiApplication, QtsOwnTextsAreChinese)
{
    // The lookup shows that the translation is loaded, the button box that Qt's widgets use it.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
}

// The live box: Qt's message box with the system's button texts.
TEST(LiveApplication, MessageBoxReturnsTheClickedButton)
{
    ui::Application app(ui::Application::Mode::Live);
    QStringList texts;
    // Queued first, since messageBox blocks; the timer fires in the box's event loop, when it is
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == "否(&N)")
                b->click();
        }
    });
    EXPECT_EQ(app.messageBox("确定要删除数据吗？", "提示", MsgIcon::Question, MsgButtons::YesNo), ModalResult::No);
    // The order of the buttons depends on the platform's style, so both lists are compared sorted.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"否(&N)", "是(&Y)"}));
}

TEST(LiveApplication, ModalFormRunsUntilItHasAResult)
{
    ui::Application app(ui::Application::Mode::Live);
    TfrmTestInput dialog(app);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        // Setting the result ends the live loop; the form is then hidden, with FormClose called
        // once.
        dialog.setModalResult(ModalResult::Ok);
    });
    EXPECT_EQ(dialog.showModal(), ModalResult::Ok);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.closed, 1);
}

}  // namespace
