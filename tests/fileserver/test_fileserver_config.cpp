// Kestovan.ini, the login and the path rule of the file service, without a
// network.
#include "FileService.h"
#include "support.h"
#include "text/text.h"
#include "ui/IniFile.h"

#include <gtest/gtest.h>

#include <regex>

using namespace testing_ftp;

namespace {

// A timed log line without its time; "(untimed) " + the line when it does
// not begin with one.
std::string untimed(const std::string& line)
{
    // The pattern is anchored and takes in the blank after the seconds, so for "2024-01-02
    // 03:04:05 text" the suffix is exactly "text". Being static, it is compiled once and then
    // reused.
    static const std::regex time(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    std::smatch match;
    return std::regex_search(line, match, time) ? match.suffix().str() : "(untimed) " + line;
}

// Replaces "@" by the folder of the executable.
std::string at(const std::string& pattern, const std::string& appDir)
{
    std::string s;
    // With appDir "/tmp/t1", "@/files/" becomes "/tmp/t1/files/". Each "@" is replaced, so an
    // expected path cannot contain a literal one.
    for (char c : pattern)
        s += c == '@' ? appDir : std::string(1, c);
    return s;
}

// rootDir and typeDirs are patterns for at(), because the temporary folder is known only at run
// time.
struct ConfigCase {
    const char* what;
    std::string ini;
    // Differs from an empty ini text, which would still create a file; when true, ini is ignored.
    bool noFile;  // no Kestovan.ini at all
    std::string rootDir;
    std::vector<std::string> typeNames;
    // Parallel to typeNames: the folder at an index belongs to the type at the same index.
    std::vector<std::string> typeDirs;
};

TEST(FileServiceConfig, KestovanIniRules)
{
    // FileType is split at blanks as well as commas. In the long list, PIC "My Docs" gives two
    // items, ",," an empty one, "a""b" gives a"b and the final comma a last empty one: six names,
    // so six folders. A pair of quotes around the whole value goes first, which is why "A B" ends
    // as A and B. In the duplicate case FileType stands in the second [FILELJ], which is not read,
    // so both lists stay empty.
    const std::vector<ConfigCase> cases = {
        {"no file: root files/ beside the executable, no types", "", true, "@/files/", {}, {}},
        {"QT trimmed, separator appended", "[FILELJ]\nQT = /srv/files \n", false, "/srv/files/", {}, {}},
        {"QT with backslashes", "[FILELJ]\nQT=/srv\\files\\\n", false, "/srv/files/", {}, {}},
        {"QT empty counts as missing", "[FILELJ]\nQT=\n", false, "@/files/", {}, {}},
        {"QT of blanks or empty quotes counts as missing", "[FILELJ]\nQT=\"  \"\nFileType=PIC\nPIC=/p\n", false,
         "@/files/", {"PIC"}, {"/p/"}},
        {"an empty type key maps to the root folder", "[FILELJ]\nQT=/r\nFileType=PIC,XY\nPIC=\nXY= \n", false,
         "/r/", {"PIC", "XY"}, {"/r/", "/r/"}},
        {"QT relative lies beside the executable", "[FILELJ]\nQT=store\n", false, "@/store/", {}, {}},
        {"a type without its own key maps to the root folder",
         "[FILELJ]\nQT=/r\nFileType=XY,DOC\nXY=/pic\n", false, "/r/", {"XY", "DOC"}, {"/pic/", "/r/"}},
        {"section and key names ignore case, values are trimmed",
         "[filelj]\nfiletype=XY\nxy =  /pic  \nqt=/r\n", false, "/r/", {"XY"}, {"/pic/"}},
        {"blanks around commas, quoted items, a trailing comma",
         "[FILELJ]\nQT=/r\nFileType= XY , PIC \"My Docs\",,\"a\"\"b\",\n", false, "/r/",
         {"XY", "PIC", "My Docs", "", "a\"b", ""}, {"/r/", "/r/", "/r/", "/r/", "/r/", "/r/"}},
        {"a value in one pair of quotes loses them", "[FILELJ]\nQT=\"/r\"\nFileType=\"A B\"\n", false, "/r/",
         {"A", "B"}, {"/r/", "/r/"}},
        {"the first key and the first section count, comments and stray lines do not",
         "QT=/before\n; QT=/comment\n[FILELJ]\nQT=/first\nQT=/second\nno equals sign\n[FILELJ]\nFileType=XY\n",
         false, "/first/", {}, {}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF[FILELJ]\nQT=/r\nFileType=图片\n图片=/tp\n", false, "/r/",
         {"图片"}, {"/tp/"}},
        {"GBK", text::utf8ToGbk("[FILELJ]\r\nQT=/r\r\nFileType=图片,XY\r\n图片=/图库\r\n"), false, "/r/",
         {"图片", "XY"}, {"/图库/", "/r/"}},
    };
    for (const ConfigCase& c : cases) {
        // A new folder and service per case, so no ini file or loaded setting carries over into
        // the next one.
        TempDir app;
        if (!c.noFile)
            writeFile(app / FileService::kIniName, c.ini);
        FileService service(app / FileService::kIniName);
        service.loadConfig();
        // The temporary folder plays the folder of the executable here: the ini lies in it, and
        // relative or default roots are expected below it.
        EXPECT_EQ(service.rootDir(), at(c.rootDir, app.path())) << c.what;
        EXPECT_EQ(service.typeNames(), c.typeNames) << c.what;
        std::vector<std::string> dirs;
        for (const std::string& d : c.typeDirs)
            dirs.push_back(at(d, app.path()));
        EXPECT_EQ(service.typeDirs(), dirs) << c.what;
    }
}

TEST(FileServiceConfig, EmptyFolderValuesAreLoggedOnceAndServeNothingOutsideTheRoot)
{
    TempDir app;
    // QT and PIC are empty and DOC is set, so exactly two lines are due, QT first.
    writeFile(app / FileService::kIniName, "[FILELJ]\nQT=\nFileType=PIC,DOC\nPIC=\nDOC=/d\n");
    FileService service(app / FileService::kIniName);
    std::vector<std::string> lines;
    // Must be set before loadConfig, since the messages under test are sent while loading.
    service.onLog = [&](const std::string& line) { lines.push_back(line); };
    service.loadConfig();
    // ASSERT, not EXPECT: the lines below index into the vector and must not run when it is
    // shorter.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(untimed(lines[0]), "Kestovan.ini中QT的值为空,按未设置处理");
    EXPECT_EQ(untimed(lines[1]), "Kestovan.ini中PIC的值为空,按未设置处理");
    // If the empty PIC value were used as a folder, the rest of the first name could end up as
    // /etc/hostname. Both names must land under the default root instead.
    for (const char* name : {"/PIC\\etc\\hostname", "/PIC\\tmp\\x.txt"}) {
        PathMapping m = service.mapName(name);
        EXPECT_EQ(m.base, app / "files/") << name;
        // rfind with position 0 tries a match at the start alone, so a result of 0 means that the
        // path begins with the root folder.
        EXPECT_EQ(m.localPath().rfind(app / "files/", 0), 0u) << name << " -> " << m.localPath();
    }
}

TEST(FileServiceConfig, AMissingIniIsLoggedWithTheTime)
{
    TempDir app;
    FileService service(app / FileService::kIniName);
    std::vector<std::string> lines;
    service.onLog = [&](const std::string& line) { lines.push_back(line); };
    service.loadConfig();
    ASSERT_EQ(lines.size(), 1u);
    // "/" binds tighter than "+", so the full path is built first and then appended to the
    // message. The file name is spelled out here instead of taken from kIniName, which pins its
    // value too.
    EXPECT_EQ(untimed(lines[0]), "找不到配置文件" + app / "Kestovan.ini");

    lines.clear();
    // This file has no FILELJ section at all. A QT that is absent stays silent, unlike one that is
    // present but empty, and the same service picks up the new file on its second load.
    writeFile(app / FileService::kIniName, "[LOGIN]\nUser=clerk\nPassword=secret\n");
    service.loadConfig();
    EXPECT_TRUE(lines.empty());
}

TEST(FileServiceConfig, IniReaderKeepsBackslashesAndKnowsMissingKeys)
{
    TempDir app;
    // The doubled backslashes put a backslash and a letter into the file, not a line break or tab.
    // The reader must return them unchanged and drop just the blank at the end.
    writeFile(app / FileService::kIniName, "[A]\nPath = C:\\data\\n\\t \nEmpty=\n");
    const ui::IniFile ini(app / FileService::kIniName);
    EXPECT_EQ(ini.readString("a", "PATH", "?"), "C:\\data\\n\\t");
    // The default "?" tells the two cases apart: a key that is present but empty returns "", a
    // missing one returns "?".
    EXPECT_EQ(ini.readString("A", "Empty", "?"), "");
    EXPECT_TRUE(ini.valueExists("A", "Empty"));
    EXPECT_FALSE(ini.valueExists("A", "Missing"));
    EXPECT_FALSE(ini.valueExists("B", "Path"));
    EXPECT_EQ(ini.readString("A", "Missing", "?"), "?");
    EXPECT_EQ(ini.readString("A", "", "?"), "?");
}

TEST(FileServiceConfig, LoginNeedsBothSettingsAndExactValues)
{
    struct Case {
        const char* login;  // the LOGIN section, or nullptr for none
        const char* user;
        const char* password;
        bool accepted;
    };
    // The values are compared exactly, so letter case, an added blank or a missing last letter is
    // enough to fail. An empty or absent setting refuses the login even if the client sends the
    // same empty text; otherwise an unconfigured service would accept an empty user and password.
    const Case cases[] = {
        {"User=clerk\nPassword=secret", "clerk", "secret", true},
        {"User=clerk\nPassword=secret", "Clerk", "secret", false},
        {"User=clerk\nPassword=secret", "clerk", "SECRET", false},
        {"User=clerk\nPassword=secret", "clerk", "secret ", false},
        {"User=clerk\nPassword=secret", " clerk", "secret", false},
        {"User=clerk\nPassword=secret", "clerk", "secre", false},
        {"User=clerk\nPassword=secret", "clerk", "", false},
        {"User=clerk\nPassword=", "clerk", "", false},
        {"User=\nPassword=secret", "", "secret", false},
        {"Password=secret", "", "secret", false},
        {"User=clerk", "clerk", "", false},
        {nullptr, "", "", false},
        {"User=仓库\nPassword=密码", "仓库", "密码", true},
    };
    for (const Case& c : cases) {
        TempDir app;
        // The null checks are needed because appending a null char pointer to a std::string is
        // undefined behaviour.
        writeFile(app / FileService::kIniName, std::string("[FILELJ]\nQT=/r\n") + (c.login ? "[LOGIN]\n" : "")
                                                  + (c.login ? c.login : "") + "\n");
        FileService service(app / FileService::kIniName);
        service.loadConfig();
        std::vector<std::string> lines;
        // Set after loadConfig, so that lines holds messages of the login alone.
        service.onLog = [&](const std::string& line) { lines.push_back(line); };
        ftp::Session session;
        session.peerAddress = "10.1.2.3";
        EXPECT_EQ(service.IdFTPServer1UserLogin(session, c.user, c.password), c.accepted)
            << (c.login ? c.login : "(none)") << " / " << c.user << " / " << c.password;
        // An accepted login logs nothing. A refused one logs a single line with user name and
        // address, and the password does not appear in it.
        const auto expected = c.accepted ? std::vector<std::string>{}
                                         : std::vector<std::string>{std::string("登录失败,用户名:") + c.user
                                                                    + ",地址:10.1.2.3"};
        std::vector<std::string> logged;
        for (const std::string& line : lines)
            logged.push_back(untimed(line));
        EXPECT_EQ(logged, expected) << c.user << " / " << c.password;
    }
}

// FileType XY, PIC, DOC; XY and PIC have folders of their own, DOC not.
class PathRule : public ::testing::Test {
protected:
    // The service member already exists when this runs, so its settings come from the loadConfig
    // call, which has to follow the writing of the file.
    void SetUp() override
    {
        writeFile(app / FileService::kIniName,
                  "[FILELJ]\nFileType=XY,PIC,DOC\nQT=/srv/files\nXY=/srv/pic\nPIC=/srv/photos\n");
        service.loadConfig();
    }
    // Must stay declared before service: members are initialised in this order, and the
    // initialiser of service uses app.
    TempDir app;
    FileService service{app / FileService::kIniName};
};

TEST_F(PathRule, MapsNamesOntoFolders)
{
    struct Case {
        std::string name;
        std::string localPath;
        std::string base;
        std::string relative;
    };
    // Under XY, a name whose second to fifth characters are digits gets a subfolder of "TP20" plus
    // those digits: A2307015.jpg goes to TP202307. AB307015 has a letter there and A230.jpg a dot,
    // so both stay directly in the folder. 样 counts as one character despite its several bytes.
    // Type names ignore case when the folder is chosen, but the subfolder needs "XY" in capitals.
    // "XY " with a blank is no type and becomes a plain folder below the root. A name of 300
    // letters is cut to 255.
    const std::vector<Case> cases = {
        {"/XY\\A2307015.jpg", "/srv/pic/TP202307/A2307015.jpg", "/srv/pic/", "TP202307/A2307015.jpg"},
        {"/XY\\A2307", "/srv/pic/TP202307/A2307", "/srv/pic/", "TP202307/A2307"},
        {"/XY\\样2307.jpg", "/srv/pic/TP202307/样2307.jpg", "/srv/pic/", "TP202307/样2307.jpg"},
        {"/XY\\AB307015.jpg", "/srv/pic/AB307015.jpg", "/srv/pic/", "AB307015.jpg"},
        {"/XY\\A230.jpg", "/srv/pic/A230.jpg", "/srv/pic/", "A230.jpg"},
        {"/XY\\A230", "/srv/pic/A230", "/srv/pic/", "A230"},
        {"/xy\\A2307015.jpg", "/srv/pic/A2307015.jpg", "/srv/pic/", "A2307015.jpg"},
        {"/XY\\sub\\x.jpg", "/srv/pic/sub/x.jpg", "/srv/pic/", "sub/x.jpg"},
        {"/pic\\a.png", "/srv/photos/a.png", "/srv/photos/", "a.png"},
        {"/DOC\\a.doc", "/srv/files/a.doc", "/srv/files/", "a.doc"},
        {"/OTHER\\a.txt", "/srv/files/OTHER/a.txt", "/srv/files/", "OTHER/a.txt"},
        {"/a.txt", "/srv/files/a.txt", "/srv/files/", "a.txt"},
        {"a.txt", "/srv/files/a.txt", "/srv/files/", "a.txt"},
        {"/  a.txt  ", "/srv/files/a.txt", "/srv/files/", "a.txt"},
        {"/\\XY\\a.txt", "/srv/files//XY/a.txt", "/srv/files/", "XY/a.txt"},
        {"/XY \\a.txt", "/srv/files/XY /a.txt", "/srv/files/", "XY /a.txt"},
        {"/XY\\a\\..\\b.txt", "/srv/pic/a/../b.txt", "/srv/pic/", "b.txt"},
        {"/dir/a.txt", "/srv/files/dir/a.txt", "/srv/files/", "dir/a.txt"},
        {"/" + std::string(300, 'a'), "/srv/files/" + std::string(255, 'a'), "/srv/files/", std::string(255, 'a')},
    };
    for (const Case& c : cases) {
        PathMapping m = service.mapName(c.name);
        EXPECT_EQ(m.localPath(), c.localPath) << c.name;
        EXPECT_EQ(m.base, c.base) << c.name;
        EXPECT_EQ(m.relative, c.relative) << c.name;
    }
}

TEST_F(PathRule, RefusesNamesThatLeaveTheirFolder)
{
    // Refused are names that climb above their start, begin again at an absolute path or drive,
    // contain a control character such as \x01, or name a folder instead of a file.
    // A2307015\..\..\x.jpg goes down once and up twice, so it is refused even though a TP202307
    // folder in front would keep the result inside /srv/pic/.
    const std::string names[] = {
        "/XY\\..\\x.jpg",          "/XY\\a\\..\\..\\x.jpg",  "/XY\\A2307015\\..\\..\\x.jpg",
        "/..\\x.txt",              "/../x.txt",              "/PIC\\/etc/passwd",
        "//etc/passwd",            "/XY\\\\\\server\\x",     "/PIC\\C:\\Windows\\x.dll",
        "/PIC\\c:x.dll",           "/C:\\x.txt",             "/XY\\",
        "/XY\\dir\\",              "/",                      "/PIC\\a\x01.txt",
        "/PIC\\.",
    };
    for (const std::string& name : names)
        EXPECT_TRUE(service.mapName(name).refused()) << name << " -> " << service.mapName(name).relative;
}

// What the store and retrieve handlers log: every line with the time, a
// refusal as a refusal, and every control character of a client's name
// escaped, so that a name cannot end its line and write one of its own.
TEST_F(PathRule, LogsRefusalsAndEscapesControlCharacters)
{
    // store selects the handler: true calls the store handler, false the retrieve handler.
    struct Case {
        bool store;
        std::string name;
        std::string logged;
        bool refused;
    };
    // Escaping and refusing are separate: \x7F is escaped but the name is still accepted, whereas
    // \r and \n also lead to a refusal. U+0085, U+2028 and U+2029 are escaped as line breaks
    // beyond ASCII. The bytes E2 80 A6 share their first two with U+2028 and must pass unchanged,
    // so whole characters have to be checked. The literal is split before "b.txt" because b is a
    // hex digit and would extend \xA9.
    const std::vector<Case> cases = {
        {true, "/PIC\\a.png", "写文件/srv/photos/a.png", false},
        {false, "/PIC\\a.png", "读文件/srv/photos/a.png", false},
        {true, "/..\\..\\escape.txt", "拒绝写文件/srv/files/../../escape.txt", true},
        {false, "/XY\\..\\x.jpg", "拒绝读文件/srv/pic/../x.jpg", true},
        {true, "/x\r写文件/etc/FAKE", "拒绝写文件/srv/files/x\\x0D写文件/etc/FAKE", true},
        {true, "/x\n\x1b[2K\x1b[1A写文件/etc/FAKE", "拒绝写文件/srv/files/x\\x0A\\x1B[2K\\x1B[1A写文件/etc/FAKE", true},
        {true, "/a\x7f.txt", "写文件/srv/files/a\\x7F.txt", false},
        {true, "/a\xC2\x85\xE2\x80\xA8\xE2\x80\xA9" "b.txt", "写文件/srv/files/a\\u0085\\u2028\\u2029b.txt", false},
        {false, "/档案\xE2\x80\xA6.txt", "读文件/srv/files/档案\xE2\x80\xA6.txt", false},
    };
    std::vector<std::string> lines;
    service.onLog = [&](const std::string& line) { lines.push_back(line); };
    ftp::Session session;
    for (const Case& c : cases) {
        lines.clear();
        const bool opened = c.store ? service.IdFTPServer1StoreFile(session, c.name, false) != nullptr
                                    : service.IdFTPServer1RetrieveFile(session, c.name) != nullptr;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(untimed(lines[0]), c.logged) << c.name;
        // Nothing is asserted about opened for accepted names, since the /srv folders are not
        // created here and the outcome depends on the machine.
        if (c.refused) {
            EXPECT_FALSE(opened) << c.name;
        }
    }

    // The user name of a failed login is escaped the same way.
    lines.clear();
    writeFile(app / FileService::kIniName, "[LOGIN]\nUser=clerk\nPassword=secret\n");
    // Loading this file adds no line, as a missing QT is not logged; the count of one below relies
    // on that.
    service.loadConfig();
    service.IdFTPServer1UserLogin(session, "x\r\n写文件/etc/FAKE", "secret");
    ASSERT_EQ(lines.size(), 1u);
    // The line ends after the address label because peerAddress was never set on this session.
    EXPECT_EQ(untimed(lines[0]), "登录失败,用户名:x\\x0D\\x0A写文件/etc/FAKE,地址:");
}

}  // namespace
