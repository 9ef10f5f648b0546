/*
 * Checks ui::IniFile against real files: parsing, number and bool conversion, GBK and UTF-8 input,
 * and what writes leave on disk. Each test works in a temporary folder of its own; file() puts raw
 * bytes there and contents() reads raw bytes back, so line ends and encoding are compared exactly.
 * A write has reached the disk when the call returns, as several tests compare the file while the
 * IniFile object still lives. A second object on the same path is used where a value must come
 * from disk and not from memory.
 */
#include "ui/IniFile.h"

#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the same
        // string holds the folder's real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "ini-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string file(const std::string& bytes, const std::string& name = "t.ini")
    {
        const fs::path p = dir_ / name;
        // The stream is a temporary that is flushed and closed at the end of the statement, so the
        // file is complete before its path is returned. Binary mode keeps CRLF and LF as given. A
        // second call with the same name replaces the file.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    static std::string contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir_;
};

// One small file and one lookup in it. An expected "<def>" means that the key was not found, which
// differs from an empty string for a key without a value.
struct ReadCase {
    const char* content;
    const char* section;
    const char* key;
    const char* expected;  // the default is "<def>"
};

TEST_F(IniFileTest, ReadStringFollowsProfileRules)
{
    // Blanks around a value are trimmed before the quotes are dropped, so blanks inside the quotes
    // survive: \" a b \" keeps both of its outer blanks.
    const ReadCase cases[] = {
        {"[Sec]\nKey=v\n", "sec", "KEY", "v"},                      // names ignore case
        {"[ Sec ]\n  Key  =   v w  \n", "Sec", "key", "v w"},       // names and value trimmed
        {"[S]\nk=\" a b \"\n", "S", "k", " a b "},                  // one pair of quotes dropped
        {"[S]\nk='x'\n", "S", "k", "x"},
        {"[S]\nk=\"x'\n", "S", "k", "\"x'"},                        // unmatched quotes stay
        {"[S]\nk=\"\"x\"\"\n", "S", "k", "\"x\""},                  // only one pair
        {"[S]\np=C:\\new\\t.txt\n", "S", "p", "C:\\new\\t.txt"},    // backslashes literal
        {"[S]\nk=a;b # c\n", "S", "k", "a;b # c"},                  // no inline comments
        {"[S]\n;k=v\n", "S", ";k", "<def>"},                        // comment line
        {"[S]\nk=\n", "S", "k", ""},                                // empty value is a value
        {"[S]\nk\n", "S", "k", "<def>"},                            // no '=': not a key
        {"[S]\nk=1\nK=2\n", "S", "k", "1"},                         // first key wins
        {"[S]\nk=1\n[S]\nk=2\n", "S", "k", "1"},                    // first section wins
        {"[A]\nk=1\n[B]\n", "B", "k", "<def>"},                     // key of another section
        {"k=1\n[S]\n", "S", "k", "<def>"},                          // line before any section
        {"[S]\nk=a=b\n", "S", "k", "a=b"},                          // first '=' splits
        {"[S\nk=v\n", "S", "k", "v"},                               // header without ']'
        {"", "S", "k", "<def>"},
        {"\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v"},             // BOM and CRLF
        {"[导出设置]\n导出字段=Begin/订单号\n", "导出设置", "导出字段", "Begin/订单号"},
    };
    for (const ReadCase& c : cases) {
        ui::IniFile ini(file(c.content));
        EXPECT_EQ(ini.readString(c.section, c.key, "<def>"), c.expected)
            << "content: " << c.content << " section: " << c.section << " key: " << c.key;
    }
}

TEST_F(IniFileTest, MissingFileGivesDefaults)
{
    ui::IniFile ini((dir_ / "none.ini").string());
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_EQ(ini.readInteger("S", "k", 7), 7);
    EXPECT_TRUE(ini.readSections().empty());
    // Reading must not create the file.
    EXPECT_FALSE(fs::exists(dir_ / "none.ini"));
}

TEST_F(IniFileTest, GbkFileIsReadAsGbk)
{
    const std::string gbk = text::utf8ToGbk("[导出设置]\r\n导出字段=Begin/订单号/金额\r\n");
    // Makes sure the sample cannot pass for UTF-8. If it could, the test would say nothing about
    // recognising GBK.
    ASSERT_FALSE(text::isValidUtf8(gbk));
    ui::IniFile ini(file(gbk));
    EXPECT_EQ(ini.readString("导出设置", "导出字段", ""), "Begin/订单号/金额");
}

TEST_F(IniFileTest, ReadIntegerAndBool)
{
    struct Case {
        const char* value;
        int integer;  // default -1
        bool boolean; // default true
    };
    // Both 0x and $ introduce hexadecimal, so $10 is 16. Text that is no whole number, or one too
    // large for int such as 99999999999, gives the default. As a bool, 0 is false and other
    // numbers are true.
    const Case cases[] = {
        {"12", 12, true},       {"-3", -3, true},     {"+4", 4, true},
        {"0", 0, false},        {"0x1F", 31, true},   {"0X10", 16, true},
        {"$10", 16, true},      {"$FFFFFFFF", -1, true},
        {"1.5", -1, true},      {"abc", -1, true},    {"true", -1, true},
        {"", -1, true},         {"99999999999", -1, true}, {"0x", -1, true},
        {"--1", -1, true},      {"2", 2, true},
    };
    for (const Case& c : cases) {
        ui::IniFile ini(file(std::string("[S]\nk=") + c.value + "\n"));
        EXPECT_EQ(ini.readInteger("S", "k", -1), c.integer) << c.value;
        EXPECT_EQ(ini.readBool("S", "k", true), c.boolean) << c.value;
    }
    // The word "true" is not understood as a bool. The table above got true from its default, and
    // with a default of false the same text gives false.
    ui::IniFile ini(file("[S]\nk=true\n"));
    EXPECT_FALSE(ini.readBool("S", "k", false));
}

TEST_F(IniFileTest, WritesKeepTheRestOfTheFile)
{
    const std::string path = file("; settings\n[Main]\nName=old ; kept\nOther=1\n\n[Next]\nx=1\n");
    {
        ui::IniFile ini(path);
        // The whole rest of the line is the old value, including "; kept", since there are no
        // inline comments. It is therefore replaced too.
        ini.writeString("MAIN", "name", "new");   // existing key keeps its spelling
        ini.writeInteger("main", "Count", 3);      // new key before the blank line
        ini.writeBool("Added", "Flag", true);      // new section at the end
    }
    // Count joins the end of its section but stays above the blank line that separates it from the
    // next one. Comments and untouched keys keep their places.
    EXPECT_EQ(contents(path),
              "; settings\n[Main]\nName=new\nOther=1\nCount=3\n\n[Next]\nx=1\n[Added]\nFlag=1\n");

    ui::IniFile back(path);
    EXPECT_EQ(back.readString("main", "NAME", ""), "new");
    EXPECT_EQ(back.readInteger("Main", "count", 0), 3);
    EXPECT_TRUE(back.readBool("added", "flag", false));
}

TEST_F(IniFileTest, NewFileAndListings)
{
    const std::string path = (dir_ / "new.ini").string();
    ui::IniFile ini(path);
    ini.writeString("导出设置", "导出字段", "Begin/订单号/金额");
    // Written exactly as given, blanks included; they are trimmed on reading, which is why the
    // listing below expects \"spaced\".
    ini.writeString("B", "k1", "  spaced  ");
    ini.writeString("B", "k2", "C:\\dir\\");
    EXPECT_EQ(contents(path), "[导出设置]\n导出字段=Begin/订单号/金额\n[B]\nk1=  spaced  \nk2=C:\\dir\\\n");

    ui::IniFile back(path);
    // Sections and keys are listed in file order, not sorted.
    EXPECT_EQ(back.readSections(), (std::vector<std::string>{"导出设置", "B"}));
    EXPECT_EQ(back.readSection("b"), (std::vector<std::string>{"k1", "k2"}));
    const auto values = back.readSectionValues("B");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].second, "spaced");
    EXPECT_EQ(values[1].second, "C:\\dir\\");
    EXPECT_TRUE(back.sectionExists("导出设置"));
    EXPECT_TRUE(back.valueExists("b", "K2"));
    EXPECT_FALSE(back.valueExists("b", "k3"));
}

TEST_F(IniFileTest, GbkFileIsRewrittenAsUtf8KeepingCrLf)
{
    const std::string path = file(text::utf8ToGbk("[导出设置]\r\n导出字段=Begin/订单号\r\n"));
    // The existing lines change from GBK to UTF-8 along with the new one, and the added line takes
    // the CRLF ending the file already uses.
    ui::IniFile(path).writeString("导出设置", "备注", "金额");
    EXPECT_EQ(contents(path), "[导出设置]\r\n导出字段=Begin/订单号\r\n备注=金额\r\n");
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    const std::string path = file("[A]\na=1\n[B]\nb=2\nc=3\n[a]\nz=9\n[C]\nd=4\n");
    ui::IniFile ini(path);
    // Removes both [A] and [a]. Reading uses only the first section of a name, so a second one
    // left behind would come to light after the erase.
    ini.eraseSection("a");
    ini.deleteKey("B", "B");
    // Erasing what does not exist is no error and changes nothing.
    ini.deleteKey("B", "missing");
    ini.eraseSection("missing");
    EXPECT_EQ(contents(path), "[B]\nc=3\n[C]\nd=4\n");
}

TEST_F(IniFileTest, BadWritesLoseNothing)
{
    const std::string original = "[S]\nk=v\n";
    const std::string path = file(original);
    ui::IniFile ini(path);
    // Each of these would not read back as written: a line break would start a new line, '=' would
    // split the key early, and ']' would end the header early. An empty section or a blank key is
    // refused as well.
    EXPECT_THROW(ini.writeString("S", "k", "two\nlines"), ui::IniFile::Error);
    EXPECT_THROW(ini.writeString("S", "a=b", "v"), ui::IniFile::Error);
    EXPECT_THROW(ini.writeString("S]", "k", "v"), ui::IniFile::Error);
    EXPECT_THROW(ini.writeString("", "k", "v"), ui::IniFile::Error);
    EXPECT_THROW(ini.writeString("S", " ", "v"), ui::IniFile::Error);
    EXPECT_EQ(contents(path), original);
    // The object in memory must keep the old value too, not only the file.
    EXPECT_EQ(ini.readString("S", "k", ""), "v");

    // Opening a path in a folder that does not exist is allowed. Only the write fails, and it does
    // not create the folder.
    ui::IniFile nowhere((dir_ / "missing-folder" / "x.ini").string());
    EXPECT_THROW(nowhere.writeString("S", "k", "v"), ui::IniFile::Error);
    EXPECT_FALSE(fs::exists(dir_ / "missing-folder"));
}

}  // namespace
