// mill-host run as a person or a script runs it, with the stand-in plug-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct HostRun {
    int exitCode = -1;
    QStringList lines;  // stdout
    QString err;
};

// MILL_CONNECT is the value given, or unset without one.
HostRun host(const QStringList& args, const QString& millConnect = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MILL_CONNECT"));
    if (!millConnect.isNull())
        env.insert(QStringLiteral("MILL_CONNECT"), millConnect);
    p.setProcessEnvironment(env);
    p.start(MILL_HOST, args);
    HostRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = "mill-host did not end";
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QStringList offscreen(QStringList args)
{
    return QStringList{"--plugin", STANDIN} + args + QStringList{"--offscreen", "--quit"};
}

TEST(MillHost, OpensAFormOffscreenAndSavesAScreenshot)
{
    const QString shot = QStringLiteral(MILL_ARTEFACTS) + "/host-standin.png";
    QFile::remove(shot);
    const HostRun r = host(offscreen({"--user", "张三", "--caption", "  测试列表  ", "--connect",
                                  "Provider=SQLite;Data Source=demo.db", "--code", "1",
                                  "--screenshot", shot}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, QStringList{"handle=1"});
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1024, 700));
}

TEST(MillHost, SecondCallBringsTheSameFormToTheFront)
{
    const HostRun r = host(offscreen({"--connect", "x", "--code", "1", "--code", "1", "--code", "4"}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"handle=1", "handle=1", "handle=0"}));
}

TEST(MillHost, PrintsMessageBoxes)
{
    const HostRun r = host(offscreen({"--code", "1", "--connect", "  "}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"message: 错误: 数据库连接失败！", "handle=0"}));
}

TEST(MillHost, ErrorsOfThePlugInReachTheErrorDisplay)
{
    const HostRun r = host(offscreen({"--connect", "x", "--code", "3"}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"message: mill-host: 打开失败.", "handle=0"}));
}

// Every argument in its place, texts in GBK, missing ones as nil.
TEST(MillHost, PassesTheArgumentsInTheirPlaces)
{
    QTemporaryDir dir;
    const HostRun r = host(offscreen({"--code", "2", "--normal", "--arg", "6=甲", "--user", "张三", "--caption",
                                  " 标题 ", "--arg", "10=低权限", "--arg", "11=查看", "--arg", "19=乙",
                                  "--connect", "Provider=SQLite;Data Source=/tmp/织造.db", "--app-dir",
                                  dir.path()}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList expected{"message: 参数: 5=1", "message: 参数: 6=甲", "message: 参数: 7=张三",
                         "message: 参数: 8=<nil>", "message: 参数: 9= 标题 ", "message: 参数: 10=低权限",
                         "message: 参数: 11=查看"};
    for (int i = 12; i <= 18; ++i)
        expected << QString("message: 参数: %1=<nil>").arg(i);
    expected << "message: 参数: 19=乙"
             << "message: 参数: 20=Provider=SQLite;Data Source=/tmp/织造.db"
             << "message: 参数: appdir=" + QDir(dir.path()).absolutePath() << "handle=0";
    EXPECT_EQ(r.lines, expected);
}

// The connection string (argument 20) from --connect, from the file that
// --connect-file names or from MILL_CONNECT, in that order; a password with
// ';' in quotes passes whole.
TEST(MillHost, ReadsTheConnectionStringFromAFileOrTheEnvironment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mill.connect"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Provider=PostgreSQL;Database=织造;Password=\"a;b\"\n");
    f.close();
    const QString fromFile = QStringLiteral("message: 参数: 20=Provider=PostgreSQL;Database=织造;Password=\"a;b\"");
    struct Case {
        QStringList args;
        QString env;  // null: unset
        QString line;
    };
    const Case cases[] = {
        {{"--connect-file", file}, {}, fromFile},
        {{"--connect-file", file}, "Provider=SQLite;Data Source=env.db", fromFile},
        {{}, "Provider=SQLite;Data Source=env.db", "message: 参数: 20=Provider=SQLite;Data Source=env.db"},
        {{"--connect", "Provider=SQLite;Data Source=arg.db"}, "Provider=SQLite;Data Source=env.db",
         "message: 参数: 20=Provider=SQLite;Data Source=arg.db"},
        {{}, "", "message: 参数: 20=<nil>"},
        {{}, {}, "message: 参数: 20=<nil>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(' ') + " / " + c.env).toStdString());
        const HostRun r = host(offscreen(c.args + QStringList{"--code", "2"}), c.env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.lines.contains(c.line)) << r.lines.join('\n').toStdString();
    }

    // Both a string and a file, or a file that cannot be read: a bad command
    // line, and the file's text is not repeated.
    const std::pair<QStringList, QString> refused[] = {
        {{"--connect", "x", "--connect-file", file}, "a connection string and a connection file are both given"},
        {{"--connect-file", dir.filePath("none")}, "cannot read the connection file " + dir.filePath("none")},
    };
    for (const auto& [args, reason] : refused) {
        const HostRun r = host(offscreen(args + QStringList{"--code", "2"}));
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.lines.isEmpty());
        EXPECT_TRUE(r.err.contains(reason)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("a;b"))) << r.err.toStdString();
    }
    const HostRun help = host({"--help"});
    EXPECT_TRUE(help.lines.join('\n').contains(QStringLiteral("--connect-file PATH")));
    EXPECT_TRUE(help.lines.join('\n').contains(QStringLiteral("MILL_CONNECT")));
}

// A form of --code takes the caption of the command line when it names one,
// else its own: never another form's, never none.
TEST(MillHost, FormsOfTheCommandLineTakeTheGivenCaptionOrTheirOwn)
{
    struct Case {
        QStringList args;
        QString caption;
    };
    const Case cases[] = {
        {{"--code", "2"}, "9=参数回显"},
        {{"--caption", "应付款管理", "--code", "2"}, "9=应付款管理"},
    };
    for (const Case& c : cases) {
        const HostRun r = host(offscreen(c.args));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.lines.contains("message: 参数: " + c.caption)) << r.lines.join('|').toStdString();
    }
}

TEST(MillHost, ListsTheFormCodes)
{
    const HostRun r = host({"--plugin", STANDIN, "--list"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"StandIn: code=1 测试列表", "StandIn: code=2 参数回显", "StandIn: code=3 出错"}));
}

TEST(MillHost, BadCommandLinesAndPlugInsEndWithTwo)
{
    QTemporaryDir dir;
    const QString notLibrary = dir.filePath("libNot.so");
    QFile f(notLibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a library");
    f.close();

    struct Case {
        QStringList args;
        QString reason;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--plugin"}, "--plugin needs a value"},
        {{"--code", "1"}, "--code needs a --plugin before it"},
        {{"--plugin", STANDIN, "--code", "x"}, "form code is not a number: x"},
        {{"--plugin", STANDIN, "--arg", "5=x"}, "--arg takes the text arguments 6 to 19, not 5"},
        {{"--plugin", STANDIN, "--arg", "20=x"}, "--arg takes the text arguments 6 to 19, not 20"},
        {{"--plugin", STANDIN, "--arg", "7"}, "--arg needs N=TEXT: 7"},
        {{"--plugin", STANDIN, "--app-dir", dir.filePath("none")}, "--app-dir is not a folder"},
        {{"--plugin", dir.filePath("libMissing.so")}, "cannot load " + dir.filePath("libMissing.so")},
        {{"--plugin", notLibrary}, "cannot load " + notLibrary},
        {{"--plugin", NOT_A_PLUGIN}, QString(NOT_A_PLUGIN) + " has no export GetDllForm"},
    };
    for (const Case& c : cases) {
        const HostRun r = host(c.args + QStringList{"--offscreen", "--quit"});
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.lines.isEmpty()) << r.lines.join('|').toStdString();
    }
}

}  // namespace
