// The file service serving real clients (Python's ftplib, curl) over
// loopback, with its folders in a temporary folder.
#include "FileService.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>

using namespace testing_ftp;

namespace {

// FileType XY, PIC, DOC: XY in pic/, PIC in photos/, DOC and names of no
// type in root/.
class FileServerFtp : public ::testing::Test {
protected:
    void SetUp() override { startWith("[LOGIN]\nUser=clerk\nPassword=secret\n"); }

    void startWith(const std::string& loginSection)
    {
        writeFile(app / FileService::kIniName,
                  "[FILELJ]\nFileType=XY,PIC,DOC\nQT=root\nXY=pic\nPIC=photos\n" + loginSection);
        for (const char* folder : {"root", "pic", "photos"})
            ::mkdir((app / folder).c_str(), 0777);
        service = std::make_unique<FileService>(app / FileService::kIniName);
        service->onLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        };
        service->loadConfig();
        service->start(0);
    }

    RunResult py(const std::string& script) { return python(script, service->port()); }

    std::string url(const std::string& name) const
    {
        return "ftp://clerk:secret@127.0.0.1:" + std::to_string(service->port()) + "/" + name;
    }

    // The log lines without their time ("(untimed) " before a line that has
    // none).
    std::vector<std::string> log()
    {
        static const std::regex time(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
        std::lock_guard lock(logMutex);
        std::vector<std::string> lines;
        for (const std::string& line : logLines) {
            std::smatch match;
            lines.push_back(std::regex_search(line, match, time) ? match.suffix().str() : "(untimed) " + line);
        }
        return lines;
    }

    TempDir app;
    std::unique_ptr<FileService> service;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

TEST_F(FileServerFtp, StoresAndRetrievesUnderTypeFolders)
{
    auto r = py(R"(
ftp = connect()
print(store(ftp, 'PIC\\a.png', b'png'), fetch(ftp, 'pic\\a.png'), fetch(ftp, 'PIC\\missing.png'))
print(store(ftp, 'DOC\\b.doc', b'doc'), fetch(ftp, 'b.doc'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "226 b'png' 550\n226 b'doc'\n") << r.err;
    EXPECT_EQ(readFile(app / "photos/a.png"), "png");
    EXPECT_EQ(readFile(app / "root/b.doc"), "doc");
    const std::vector<std::string> expected = {
        "写文件" + app / "photos/a.png", "读文件" + app / "photos/a.png", "读文件" + app / "photos/missing.png",
        "写文件" + app / "root/b.doc",   "读文件" + app / "root/b.doc",
    };
    EXPECT_EQ(log(), expected);

    // curl sends the type separator as %5C.
    writeFile(app / "up.txt", "via curl");
    ASSERT_EQ(run({"curl", "-sS", "-T", app / "up.txt", url("PIC%5Cc.txt")}).exitCode, 0);
    EXPECT_EQ(readFile(app / "photos/c.txt"), "via curl");
    EXPECT_EQ(run({"curl", "-sS", "--ignore-content-length", url("PIC%5Cc.txt")}).out, "via curl");
}

TEST_F(FileServerFtp, XyNamesWithDigitsGoToTheirMonthFolder)
{
    auto r = py(R"(
ftp = connect()
for name in ['XY\\A2307015.jpg', 'XY\\B2307016.jpg', 'XY\\AB307015.jpg', 'xy\\A2308001.jpg', 'XY\\A230.jpg']:
    print(store(ftp, name, name.encode()), end=' ')
print(fetch(ftp, 'XY\\A2307015.jpg'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "226 226 226 226 226 b'XY\\\\A2307015.jpg'\n") << r.err;
    EXPECT_EQ(readFile(app / "pic/TP202307/A2307015.jpg"), "XY\\A2307015.jpg");
    EXPECT_EQ(readFile(app / "pic/TP202307/B2307016.jpg"), "XY\\B2307016.jpg");
    EXPECT_EQ(readFile(app / "pic/AB307015.jpg"), "XY\\AB307015.jpg");
    EXPECT_EQ(readFile(app / "pic/A2308001.jpg"), "xy\\A2308001.jpg");
    EXPECT_FALSE(fileExists(app / "pic/TP202308"));
    EXPECT_EQ(readFile(app / "pic/A230.jpg"), "XY\\A230.jpg");
}

TEST_F(FileServerFtp, NamesOfNoTypeGoToTheRootFolderAndOnlyOneMissingFolderIsCreated)
{
    auto r = py(R"(
ftp = connect()
print(store(ftp, 'a.txt', b'a'), store(ftp, 'OTHER\\b.txt', b'b'), store(ftp, '\\c.txt', b'c'))
print(store(ftp, 'PIC\\new\\d.png', b'd'), store(ftp, 'PIC\\one\\two\\e.png', b'e'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "226 226 226\n226 550\n") << r.err;
    EXPECT_EQ(readFile(app / "root/a.txt"), "a");
    EXPECT_EQ(readFile(app / "root/OTHER/b.txt"), "b");
    EXPECT_EQ(readFile(app / "root/c.txt"), "c");
    EXPECT_EQ(readFile(app / "photos/new/d.png"), "d");
    EXPECT_FALSE(fileExists(app / "photos/one"));
    EXPECT_EQ(log().back(), "写文件" + app / "photos/one/two/e.png");  // logged all the same
}

TEST_F(FileServerFtp, NamesLeavingTheirFolderAreRefusedAndLogged)
{
    std::filesystem::create_directory(app / "outside");
    writeFile(app / "outside/secret.txt", "outside");
    std::filesystem::create_directory_symlink(app / "outside", app / "photos/escape");
    std::filesystem::create_directory(app / "photos/real");
    std::filesystem::create_directory_symlink("real", app / "photos/alias");
    writeFile(app / "photos/real/ok.txt", "inside");

    auto r = py(R"(
ftp = connect()
for name in ['PIC\\..\\outside\\x.txt', 'XY\\a\\..\\..\\x.txt', '..\\x.txt', 'PIC\\/tmp/x.txt',
             '//tmp/x.txt', 'PIC\\C:\\x.txt', 'PIC\\escape\\x.txt']:
    print(store(ftp, name, b'x'), end=' ')
print(fetch(ftp, 'PIC\\escape\\secret.txt'), fetch(ftp, 'PIC\\..\\outside\\secret.txt'))
print(fetch(ftp, 'PIC\\alias\\ok.txt'), store(ftp, 'PIC\\alias\\new.txt', b'n'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "550 550 550 550 550 550 550 550 550\nb'inside' 226\n") << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app / "outside"), {}), 1);
    EXPECT_FALSE(fileExists("/tmp/x.txt") && readFile("/tmp/x.txt") == "x");
    EXPECT_EQ(readFile(app / "photos/real/new.txt"), "n");
    // The refused names are logged as refusals; the names inside their
    // folder as transfers.
    const std::regex refusal("拒绝(写|读)文件.*");
    auto lines = log();
    ASSERT_EQ(lines.size(), 11u);
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 8})
        EXPECT_TRUE(std::regex_match(lines[i], refusal)) << lines[i];
    EXPECT_EQ(lines[0], "拒绝写文件" + app / "photos/../outside/x.txt");
    EXPECT_EQ(lines[8], "拒绝读文件" + app / "photos/../outside/secret.txt");
    EXPECT_EQ(lines[6], "写文件" + app / "photos/escape/x.txt") << "a link is refused when opened";
    EXPECT_EQ(lines[9], "读文件" + app / "photos/alias/ok.txt");
}

TEST_F(FileServerFtp, ListingDirectoryChangesDeletingAndRenamingAreRefused)
{
    writeFile(app / "root/keep.txt", "keep");
    auto r = py(R"(
ftp = connect()
for line in ['LIST', 'NLST', 'CWD PIC', 'MKD new', 'RMD root', 'DELE keep.txt', 'RNFR keep.txt', 'RNTO x.txt', 'SIZE keep.txt']:
    print(command(ftp, line), end=' ')
try:
    ftp.retrlines('LIST')
except Exception as e:
    print(code(e))
ftp.quit()
)");
    EXPECT_EQ(r.out, "550 550 550 550 550 550 550 550 550 550\n") << r.err;
    EXPECT_EQ(readFile(app / "root/keep.txt"), "keep");
    EXPECT_FALSE(fileExists(app / "root/new"));
}

// An open file has one writer alone, or any number of readers: a file is
// never read while it is being written, nor written while it is read.
TEST_F(FileServerFtp, FilesInTransferAreNotOpenedForConflictingUse)
{
    // Big enough that a client that does not read keeps the retrieve open.
    writeFile(app / "root/big.bin", "");
    std::filesystem::resize_file(app / "root/big.bin", 64 << 20);

    auto r = py(R"(
uploader = connect()
upload = uploader.transfercmd('STOR up.bin')
upload.sendall(b'first part ')
other = connect()
print(fetch(other, 'up.bin'), store(other, 'up.bin', b'overwrite'))
upload.sendall(b'second part')
upload.close()
print(uploader.voidresp()[:3], fetch(other, 'up.bin'))

reader = connect()
download = reader.transfercmd('RETR big.bin')
download.recv(1000)
second = connect().transfercmd('RETR big.bin')
print(store(other, 'big.bin', b'overwrite'), len(second.recv(1000)) > 0)
download.close()
second.close()
other.quit()
)");
    EXPECT_EQ(r.out, "550 550\n226 b'first part second part'\n550 True\n") << r.err;
    EXPECT_EQ(readFile(app / "root/up.bin"), "first part second part");
    struct stat info {};
    ::stat((app / "root/big.bin").c_str(), &info);
    EXPECT_EQ(info.st_size, 64 << 20);
}

// A store whose data connection does not come leaves the file as it was,
// readable and writable by others.
TEST_F(FileServerFtp, StoreWithoutADataConnectionLeavesTheFileAlone)
{
    writeFile(app / "root/keep.txt", "kept");
    {
        ControlClient client(service->port());
        client.reply();
        client.command("USER clerk");
        ASSERT_EQ(client.command("PASS secret").substr(0, 3), "230");
        ASSERT_NE(passivePort(client.command("PASV")), 0);
        client.send("STOR keep.txt\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(readFile(app / "root/keep.txt"), "kept");
        auto r = py("ftp = connect()\nprint(fetch(ftp, 'keep.txt'))\nftp.quit()\n");
        EXPECT_EQ(r.out, "b'kept'\n") << r.err;
    }
    EXPECT_EQ(readFile(app / "root/keep.txt"), "kept");
    auto r = py("ftp = connect()\nprint(store(ftp, 'keep.txt', b'new'))\nftp.quit()\n");
    EXPECT_EQ(r.out, "226\n") << r.err;
    EXPECT_EQ(readFile(app / "root/keep.txt"), "new");
}

// Storing over a file marks it modified, an empty upload over an empty file too.
TEST_F(FileServerFtp, StoreMarksTheFileModified)
{
    for (const char* name : {"root/empty.txt", "root/full.txt"}) {
        writeFile(app / name, name == std::string("root/full.txt") ? "old" : "");
        const timespec old[2] = {{946684800, 0}, {946684800, 0}};   // 2000-01-01
        ASSERT_EQ(::utimensat(AT_FDCWD, (app / name).c_str(), old, 0), 0);
    }
    auto r = py("ftp = connect()\nprint(store(ftp, 'empty.txt', b''), store(ftp, 'full.txt', b''))\nftp.quit()\n");
    EXPECT_EQ(r.out, "226 226\n") << r.err;
    for (const char* name : {"root/empty.txt", "root/full.txt"}) {
        struct stat info {};
        ASSERT_EQ(::stat((app / name).c_str(), &info), 0);
        EXPECT_GT(info.st_mtime, 946684800) << name;
        EXPECT_EQ(info.st_size, 0) << name;
    }
}

TEST_F(FileServerFtp, AppendKeepsTheEarlierContent)
{
    auto r = py(R"(
ftp = connect()
print(store(ftp, 'PIC\\log.txt', b'one;'), store(ftp, 'PIC\\log.txt', b'two;', append=True),
      store(ftp, 'PIC\\fresh.txt', b'new', append=True), fetch(ftp, 'PIC\\log.txt'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "226 226 226 b'one;two;'\n") << r.err;
    EXPECT_EQ(readFile(app / "photos/fresh.txt"), "new");
}

TEST_F(FileServerFtp, GbkNamesAreStoredAsUtf8)
{
    auto r = py(R"(
ftp = connect(encoding='gbk')
print(store(ftp, 'XY\\样2307.jpg', b'gbk'), fetch(ftp, 'XY\\样2307.jpg'))
ftp.quit()
ftp = connect()
print(fetch(ftp, 'XY\\样2307.jpg'))
ftp.quit()
)");
    EXPECT_EQ(r.out, "226 b'gbk'\nb'gbk'\n") << r.err;
    EXPECT_EQ(readFile(app / "pic/TP202307/样2307.jpg"), "gbk");
}

TEST_F(FileServerFtp, ConcurrentClientsStoreAndRetrieve)
{
    auto r = py(R"(
import threading
results = []
def work(i):
    ftp = connect(passive=i % 2 == 0)
    name = 'XY\\A23070%02d.jpg' % i
    data = bytes([i]) * 100000
    results.append(store(ftp, name, data) == '226' and fetch(ftp, name) == data)
    ftp.quit()
threads = [threading.Thread(target=work, args=(i,)) for i in range(8)]
for t in threads: t.start()
for t in threads: t.join()
print(results.count(True))
)");
    EXPECT_EQ(r.out, "8\n") << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app / "pic/TP202307"), {}), 8);
    EXPECT_EQ(log().size(), 16u);
}

TEST_F(FileServerFtp, LoginAcceptedAndRefused)
{
    auto r = py("print(login('clerk', 'secret'), login('clerk', 'wrong'), login('other', 'secret'))");
    EXPECT_EQ(r.out, "230 530 530\n") << r.err;
}

TEST_F(FileServerFtp, NoLoginWithoutAPassword)
{
    service.reset();
    startWith("[LOGIN]\nUser=clerk\nPassword=\n");
    auto r = py("print(login('clerk', ''), login('clerk', 'secret'))");
    EXPECT_EQ(r.out, "530 530\n") << r.err;
}

}  // namespace
