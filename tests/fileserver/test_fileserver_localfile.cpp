// Opening below a folder: the kernel's confined open and the walk that
// stands in for it on kernels without one.
#include "LocalFile.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

using namespace testing_ftp;

namespace {

TEST(LocalFile, OpensOnlyBelowTheFolder)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "base/real");
    fs::create_directory(dir / "outside");
    writeFile(dir / "base/real/in.txt", "in");
    writeFile(dir / "outside/out.txt", "out");
    fs::create_directory_symlink(dir / "outside", dir / "base/away");
    fs::create_directory_symlink("real", dir / "base/alias");
    fs::create_symlink("../outside/out.txt", dir / "base/real/leak.txt");

    struct Case {
        const char* path;
        bool kernel;   // openBeneath
        bool walking;  // openBeneathByWalking: no symbolic link at all
    };
    const Case cases[] = {
        {"real/in.txt", true, true},       {"alias/in.txt", true, false}, {"away/out.txt", false, false},
        {"real/leak.txt", false, false},   {"../outside/out.txt", false, false},
        {"real/../real/in.txt", true, false},
    };
    int base = ::open((dir / "base").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(base, 0);
    for (const Case& c : cases) {
        int fd = localfile::openBeneath(base, c.path, O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd >= 0, c.kernel) << c.path;
        if (fd >= 0)
            ::close(fd);
        fd = localfile::openBeneathByWalking(base, c.path, O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd >= 0, c.walking) << c.path;
        if (fd >= 0)
            ::close(fd);
    }
    ::close(base);
}

TEST(LocalFile, WritersExcludeEveryoneReadersOnlyWriters)
{
    TempDir dir;
    writeFile(dir / "f.txt", "old");
    {
        auto writer = localfile::openForWriting(dir.path(), "f.txt", false);
        ASSERT_TRUE(writer);
        EXPECT_EQ(readFile(dir / "f.txt"), "");
        EXPECT_FALSE(localfile::openForWriting(dir.path(), "f.txt", true));
        EXPECT_FALSE(localfile::openForReading(dir.path(), "f.txt"));
        writer->write("new", 3);
    }
    auto reader = localfile::openForReading(dir.path(), "f.txt");
    ASSERT_TRUE(reader);
    EXPECT_TRUE(localfile::openForReading(dir.path(), "f.txt"));
    EXPECT_FALSE(localfile::openForWriting(dir.path(), "f.txt", false));
    EXPECT_EQ(readFile(dir / "f.txt"), "new") << "a refused writer empties nothing";
    reader.reset();
    EXPECT_FALSE(localfile::openForReading(dir.path(), "missing.txt"));
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(localfile::openForReading(dir.path(), "sub")) << "folders are not files";
}

}  // namespace
