// TFormFTP: the window, its log and its tray rules (offscreen).
#include "ftpsvr.h"
#include "support.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>

using namespace testing_ftp;

namespace {

void processEventsFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool waitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

class FormFTP : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(app / "Kestovan.ini", "[FILELJ]\nFileType=XY\nXY=pic\n[LOGIN]\nUser=clerk\nPassword=secret\n");
        std::filesystem::create_directory(app / "pic");
    }
    TempDir app;
    TFormFTP form{app / FileService::kIniName, 0, /*withTray=*/true};
};

TEST_F(FormFTP, WindowInTheTrayStartsTheServiceOnceAndHidesAfterOneSecond)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("文件服务器"));
    EXPECT_EQ(form.size(), QSize(312, 213));
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.TrayIcon->toolTip(), QStringLiteral("文件服务"));
    EXPECT_EQ(form.windowType(), Qt::Tool) << "no taskbar button";

    form.show();
    ASSERT_NE(form.service().port(), 0);
    EXPECT_EQ(form.service().typeNames(), std::vector<std::string>{"XY"});
    processEventsFor(600);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(waitUntil([&] { return !form.isVisible(); }, 1500));

    // Only a double click on the tray icon shows it again, and the service
    // is not started a second time.
    const std::uint16_t port = form.service().port();
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
        form.WMTrayNotify(reason);
    EXPECT_FALSE(form.isVisible());
    form.WMTrayNotify(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form.isVisible());
    processEventsFor(1300);
    EXPECT_TRUE(form.isVisible()) << "stays shown until a double click in the log";
    EXPECT_EQ(form.service().port(), port);

    QTest::mouseDClick(form.Memo1->viewport(), Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// A desktop without a tray (offscreen has none): the window stays shown,
// with a taskbar button, and serves.
TEST_F(FormFTP, WithoutATrayTheWindowStaysShownAndServes)
{
    TFormFTP shown(app / FileService::kIniName, 0);
    EXPECT_FALSE(shown.inTray());
    EXPECT_EQ(shown.windowType(), Qt::Window);
    shown.show();
    ASSERT_NE(shown.service().port(), 0);
    processEventsFor(1500);
    EXPECT_TRUE(shown.isVisible());
    QTest::mouseDClick(shown.Memo1->viewport(), Qt::LeftButton);
    EXPECT_TRUE(shown.isVisible()) << "no tray to bring it back from";
    auto r = python("ftp = connect()\nprint(store(ftp, 'a.txt', b'x'), fetch(ftp, 'a.txt'))\nftp.quit()\n",
                    shown.service().port());
    EXPECT_EQ(r.out, "226 b'x'\n") << r.err;
}

// The error of a port in use in the application's error box, whose button
// speaks Chinese like the rest of the program.
TEST_F(FormFTP, PortThatCannotBeBoundIsShownInABoxInChinese)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    TFormFTP taken(app / FileService::kIniName, ntohs(address.sin_port));
    QString text;
    QStringList buttons;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            for (QAbstractButton* button : box->buttons())
                buttons << button->text();
            box->done(0);
        }
    });
    watch.start(50);
    taken.show();
    EXPECT_TRUE(waitUntil([&] { return !text.isEmpty(); }));
    ::close(holder);
    EXPECT_EQ(text, "Could not bind socket. Address and port are already in use.");
    EXPECT_EQ(buttons, QStringList{"确定"});
    EXPECT_TRUE(taken.isVisible()) << "the window stays, without serving";
    EXPECT_EQ(taken.service().port(), 0);
}

TEST_F(FormFTP, LogShowsTransfersInOrderAndStartsAfreshAboveOneHundredLines)
{
    form.show();
    auto r = python(R"(
ftp = connect()
for i in range(3):
    store(ftp, 'XY\\A23070%02d.jpg' % i, b'x')
print(fetch(ftp, 'XY\\A2307000.jpg'))
ftp.quit()
)",
                    form.service().port());
    EXPECT_EQ(r.out, "b'x'\n") << r.err;
    const QString pic = QRegularExpression::escape(QString::fromStdString(app / "pic/TP202307/"));
    const QString time = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )";
    const QRegularExpression expected(QRegularExpression::anchoredPattern(
        time + "写文件" + pic + "A2307000\\.jpg\n" + time + "写文件" + pic + "A2307001\\.jpg\n" + time + "写文件"
        + pic + "A2307002\\.jpg\n" + time + "读文件" + pic + "A2307000\\.jpg"));
    EXPECT_TRUE(waitUntil([&] { return expected.match(form.Memo1->toPlainText()).hasMatch(); }))
        << form.Memo1->toPlainText().toStdString();

    form.Memo1->clear();
    for (int i = 1; i <= 101; ++i)
        form.AddLog(QString::number(i));
    EXPECT_EQ(form.Memo1->document()->blockCount(), 101);
    form.AddLog("102");
    EXPECT_EQ(form.Memo1->toPlainText(), "102");
}

// Lines added while the window is hidden show from their start, the newest
// at the bottom, when it is shown again.
TEST_F(FormFTP, LogShowsItsLinesFromTheirStart)
{
    form.show();
    form.hide();
    for (int i = 0; i < 30; ++i)
        form.AddLog(QString::number(i) + " 写文件" + QString(200, u'长') + ".jpg");
    form.WMTrayNotify(QSystemTrayIcon::DoubleClick);
    processEventsFor(100);
    QScrollBar* across = form.Memo1->horizontalScrollBar();
    EXPECT_GT(across->maximum(), 0);
    EXPECT_EQ(across->value(), across->minimum());
    EXPECT_EQ(form.Memo1->textCursor().block(), form.Memo1->document()->lastBlock());
    EXPECT_TRUE(form.Memo1->viewport()->rect().contains(form.Memo1->cursorRect())) << "the newest line is in view";
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::GuiApplication app(argc, argv);  // as brumlow's
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
