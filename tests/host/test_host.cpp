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

// MILL_CONNECT is the value given, or unset without one; the user's
// configuration folder is the one given, else an empty one.
HostRun host(const QStringList& args, const QString& millConnect = {}, const QString& configHome = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MILL_CONNECT"));
    if (!millConnect.isNull())
        env.insert(QStringLiteral("MILL_CONNECT"), millConnect);
    const QTemporaryDir emptyConfig;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.isEmpty() ? emptyConfig.path() : configHome);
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
    return QStringList{"--plugin", STANDIN} + args + QStringList{"--offscreen", "--quit", "--verbose"};
}

// A file of the text, readable by its owner only unless told otherwise.
void writeFile(const QString& path, const QByteArray& text,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ASSERT_TRUE(f.setPermissions(permissions));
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
    const HostRun r = host(offscreen({"--connect", "x", "--code", "1", "--code", "1"}));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"handle=1", "handle=1"}));
}

// A code that the plug-in's table does not have opens nothing, says so, and
// a scripted run ends with 1; the codes beside it still open.
TEST(MillHost, SaysWhenThePlugInHasNoSuchForm)
{
    const HostRun r = host(offscreen({"--connect", "x", "--code", "99", "--code", "1"}));
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"message: 织造厂办公系统: 插件“StandIn”没有代码为 99 的窗体。", "handle=1"}));
}

// Without --verbose a run says nothing but the boxes a clerk would see:
// on a display none (the boxes show), offscreen the boxes only.
TEST(MillHost, QuietUnlessAsked)
{
    EXPECT_EQ(host({"--plugin", STANDIN, "--connect", "x", "--code", "1", "--quit"}).lines, QStringList());
    const HostRun r = host({"--plugin", STANDIN, "--connect", "x", "--code", "1", "--code", "3", "--offscreen",
                            "--quit"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, QStringList{"message: 织造厂办公系统: 打开失败."});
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
    EXPECT_EQ(r.lines, (QStringList{"message: 织造厂办公系统: 打开失败.", "handle=0"}));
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
// --connect-file names, from MILL_CONNECT or from the clerk's own file
// (~/.config/mill-host/connection), in that order; a password with ';' in
// quotes passes whole.
TEST(MillHost, ReadsTheConnectionStringFromAFileOrTheEnvironment)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mill.connect"));
    writeFile(file, "Provider=PostgreSQL;Database=织造;Password=\"a;b\"\n");
    const QString config = dir.filePath(QStringLiteral("config"));
    writeFile(config + "/mill-host/connection", "Provider=SQLite;Data Source=own.db\n");
    const QString fromFile = QStringLiteral("message: 参数: 20=Provider=PostgreSQL;Database=织造;Password=\"a;b\"");
    const QString fromOwn = QStringLiteral("message: 参数: 20=Provider=SQLite;Data Source=own.db");
    struct Case {
        QStringList args;
        QString env;  // null: unset
        QString config;  // empty: an empty folder
        QString line;
    };
    const Case cases[] = {
        {{"--connect-file", file}, {}, config, fromFile},
        {{"--connect-file", file}, "Provider=SQLite;Data Source=env.db", {}, fromFile},
        {{}, "Provider=SQLite;Data Source=env.db", config, "message: 参数: 20=Provider=SQLite;Data Source=env.db"},
        {{"--connect", "Provider=SQLite;Data Source=arg.db"}, "Provider=SQLite;Data Source=env.db", {},
         "message: 参数: 20=Provider=SQLite;Data Source=arg.db"},
        {{}, "", config, fromOwn},
        {{}, {}, config, fromOwn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(' ') + " / " + c.env + " / " + c.config).toStdString());
        const HostRun r = host(offscreen(c.args + QStringList{"--code", "2"}), c.env, c.config);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.lines.contains(c.line)) << r.lines.join('\n').toStdString();
    }

    const HostRun help = host({"--help"});
    EXPECT_TRUE(help.lines.join('\n').contains(QStringLiteral("--connect-file PATH")));
    EXPECT_TRUE(help.lines.join('\n').contains(QStringLiteral("MILL_CONNECT")));
    EXPECT_TRUE(help.lines.join('\n').contains(QStringLiteral("~/.config/mill-host/connection")));
}

// No connection anywhere, a file that cannot be read, or one that other users
// may read (as libpq refuses such a password file): the host says so in the
// clerk's words (where to put the connection; chmod 600), opens nothing and
// ends with 2; the file's text is never repeated. Both a string and a file
// are a bad command line.
TEST(MillHost, RefusesNoConnectionAndAFileOthersCanRead)
{
    QTemporaryDir dir;
    const QString open = dir.filePath(QStringLiteral("open.connect"));
    writeFile(open, "Provider=PostgreSQL;Database=织造;Password=\"a;b\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString own = config + "/mill-host/connection";
    writeFile(own, "Provider=SQLite;Data Source=own.db;Password=\"a;b\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString emptyOwn = empty + "/mill-host/connection";
    struct Case {
        QStringList args;
        QString config;
        QString message;
    };
    const Case cases[] = {
        {{"--connect-file", open}, {},
         "message: 织造厂办公系统: 连接文件 " + open + " 可被其他用户读取，请先执行 chmod 600 " + open},
        {{}, config, "message: 织造厂办公系统: 连接文件 " + own + " 可被其他用户读取，请先执行 chmod 600 " + own},
        {{"--connect-file", dir.filePath("none")}, {}, "message: 织造厂办公系统: 无法读取连接文件 " + dir.filePath("none")},
        {{}, empty, "message: 织造厂办公系统: 没有配置数据库连接。请把连接字符串写入文件 " + emptyOwn
                        + "，并执行 chmod 600 " + emptyOwn + "。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.args.join(' ') + " / " + c.config).toStdString());
        const HostRun r = host(offscreen(c.args + QStringList{"--code", "2"}), {}, c.config);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_EQ(r.lines, QStringList{c.message});
        EXPECT_FALSE((r.lines.join('\n') + r.err).contains(QStringLiteral("a;b")));
    }

    const HostRun both = host(offscreen({"--connect", "x", "--connect-file", open, "--code", "2"}));
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.lines.isEmpty());
    EXPECT_TRUE(both.err.contains("a connection string and a connection file are both given")) << both.err.toStdString();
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
        {{"--connect", "x", "--code", "2"}, "9=参数回显"},
        {{"--connect", "x", "--caption", "应付款管理", "--code", "2"}, "9=应付款管理"},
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

namespace {

// The run script never takes a connection string as an argument, where every
// user of the machine could read it for the whole run: it refuses one before
// building or starting anything.
TEST(RunScript, TakesNoConnectionStringAsAnArgument)
{
    QProcess p;
    p.start(QStringLiteral("bash"), {RUN_SH, "Provider=PostgreSQL;Database=mill;Password=Secret-Pa55"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("--connect-file PATH")) << err.toStdString();
    EXPECT_TRUE(err.contains("MILL_CONNECT")) << err.toStdString();
    EXPECT_FALSE(err.contains("Secret-Pa55")) << err.toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
}

}  // namespace
