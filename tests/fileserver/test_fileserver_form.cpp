// TFormFTP: the window, its log and its tray rules (offscreen).
#include "ftpsvr.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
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
    TFormFTP form{app.path(), 0};
};

TEST_F(FormFTP, WindowStartsTheServiceOnceAndHidesAfterOneSecond)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("文件服务器"));
    EXPECT_EQ(form.size(), QSize(312, 213));
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.TrayIcon->toolTip(), QStringLiteral("文件服务"));
    EXPECT_FALSE(form.trayCreated()) << "offscreen has no notification area";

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
    const QString pic = QString::fromStdString(app / "pic/TP202307/");
    const QString expected = "写文件" + pic + "A2307000.jpg\n写文件" + pic + "A2307001.jpg\n写文件" + pic
                             + "A2307002.jpg\n读文件" + pic + "A2307000.jpg";
    EXPECT_TRUE(waitUntil([&] { return form.Memo1->toPlainText() == expected; })) << form.Memo1->toPlainText().toStdString();

    form.Memo1->clear();
    for (int i = 1; i <= 101; ++i)
        form.AddLog(QString::number(i));
    EXPECT_EQ(form.Memo1->document()->blockCount(), 101);
    form.AddLog("102");
    EXPECT_EQ(form.Memo1->toPlainText(), "102");
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
