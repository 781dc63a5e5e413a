// The same rules checked on the real directory and on the in-memory one
// the other tests use, so that the double cannot drift from the real thing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/record_io.h"
#include "platform/posix_directory.h"
#include "tests/doubles/memory_directory.h"
#include "tests/support/temp_folder.h"

namespace {

struct RealFolder {
    test_support::TempFolder folder;
    platform::PosixDirectory directory{folder.path()};

    void put(const std::string &name, const std::string &bytes) { folder.put(name, bytes); }
    std::optional<std::string> get(const std::string &name) { return folder.get(name); }
    std::vector<std::string> names() { return folder.names(); }
};

struct MemoryFolder {
    testing_doubles::MemoryDirectory directory;

    void put(const std::string &name, const std::string &bytes) { directory.put(name, bytes); }
    std::optional<std::string> get(const std::string &name) { return directory.get(name); }
    std::vector<std::string> names() { return directory.names(); }
};

template <typename Folder> class DirectoryContract : public ::testing::Test {
protected:
    Folder folder;
    platform::Directory &dir() { return folder.directory; }

    std::string readAll(platform::File &file)
    {
        std::string bytes(static_cast<std::size_t>(file.size()), '\0');
        EXPECT_EQ(file.readAt(0, bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
        return bytes;
    }
};

class FolderNames {
public:
    template <typename T> static std::string GetName(int) { return std::is_same_v<T, RealFolder> ? "Posix" : "Memory"; }
};

using Folders = ::testing::Types<RealFolder, MemoryFolder>;
TYPED_TEST_SUITE(DirectoryContract, Folders, FolderNames);

using Names = std::vector<std::string>;

TYPED_TEST(DirectoryContract, FindsAFileThatDiffersOnlyInLetterCase)
{
    this->folder.put("MAIN.DAT", "abc");
    EXPECT_TRUE(this->dir().exists("main.dat"));
    auto file = this->dir().openExisting("main.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(this->readAll(*file), "abc");
    EXPECT_TRUE(file->writeAt(3, "def"));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(this->folder.get("MAIN.DAT"), "abcdef");
    EXPECT_EQ(this->folder.names(), Names{"MAIN.DAT"});
}

TYPED_TEST(DirectoryContract, LowerCaseNameFirstThenFirstVariantInByteOrder)
{
    this->folder.put("Main.dat", "mixed");
    this->folder.put("MAIN.DAT", "upper");
    auto upper = this->dir().openExisting("main.dat");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(this->readAll(*upper), "upper"); // 'A' sorts before 'a'

    this->folder.put("main.dat", "lower");
    auto lower = this->dir().openExisting("main.dat");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(this->readAll(*lower), "lower");

    // Removal takes the name it finds, one file at a time.
    EXPECT_TRUE(this->dir().remove("main.dat"));
    EXPECT_EQ(this->folder.names(), (Names{"MAIN.DAT", "Main.dat"}));
    EXPECT_TRUE(this->dir().remove("main.dat"));
    EXPECT_EQ(this->folder.names(), Names{"Main.dat"});
}

TYPED_TEST(DirectoryContract, OpenExistingNeverCreates)
{
    EXPECT_EQ(this->dir().openExisting("maint.dat"), nullptr);
    EXPECT_FALSE(this->dir().exists("maint.dat"));
    EXPECT_TRUE(this->folder.names().empty());
}

TYPED_TEST(DirectoryContract, CreateNewGivesTheLowerCaseName)
{
    auto file = this->dir().createNew("maint.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->writeAt(0, "settings"));
    EXPECT_TRUE(common::finishWritten(*file));
    EXPECT_EQ(this->folder.get("maint.dat"), "settings");
}

TYPED_TEST(DirectoryContract, CreateNewNeverTruncatesNorShadowsAFileOfAnyCase)
{
    this->folder.put("MAINT.DAT", "keep upper");
    this->folder.put("main2.dat", "keep lower");
    EXPECT_EQ(this->dir().createNew("maint.dat"), nullptr);
    EXPECT_EQ(this->dir().createNew("main2.dat"), nullptr);
    EXPECT_EQ(this->folder.names(), (Names{"MAINT.DAT", "main2.dat"}));
    EXPECT_EQ(this->folder.get("MAINT.DAT"), "keep upper");
    EXPECT_EQ(this->folder.get("main2.dat"), "keep lower");
}

TYPED_TEST(DirectoryContract, CreateTruncatedEmptiesTheFileItFinds)
{
    this->folder.put("USER.CPY", "left from an earlier run");
    auto found = this->dir().createTruncated("user.cpy");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->size(), 0);
    auto fresh = this->dir().createTruncated("main.cpy");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->writeAt(0, "new"));
    EXPECT_TRUE(common::finishWritten(*fresh));
    EXPECT_EQ(this->folder.names(), (Names{"USER.CPY", "main.cpy"}));
    EXPECT_EQ(this->folder.get("USER.CPY"), "");
    EXPECT_EQ(this->folder.get("main.cpy"), "new");
}

TYPED_TEST(DirectoryContract, RecordsOutsideTheFileReadAsZeros)
{
    this->folder.put("msga.dat", "0123456789"); // two 4-byte records and a rest
    auto file = this->dir().openExisting("msga.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(common::recordCount(*file, 4), 2);
    const std::string zeros(4, '\0');
    struct Case {
        std::int64_t index;
        std::string bytes;
    };
    for (const Case &c : {Case{1, "4567"}, Case{2, zeros}, Case{3, zeros}, Case{100000, zeros}}) {
        std::string record;
        EXPECT_TRUE(common::readRecord(*file, c.index, 4, record)) << c.index;
        EXPECT_EQ(record, c.bytes) << c.index;
    }
}

TYPED_TEST(DirectoryContract, WritePastTheEndFillsTheGapWithZeros)
{
    auto file = this->dir().createNew("log.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->writeAt(3, "x"));
    EXPECT_EQ(file->size(), 4);
    EXPECT_TRUE(common::finishWritten(*file));
    EXPECT_EQ(this->folder.get("log.txt"), std::string("\0\0\0x", 4));
}

TYPED_TEST(DirectoryContract, ReplaceRenamesOverTheFileItFinds)
{
    this->folder.put("USER.DAT", "old");
    this->folder.put("user.cpy", "new");
    EXPECT_TRUE(this->dir().replace("user.cpy", "user.dat"));
    EXPECT_EQ(this->folder.names(), Names{"USER.DAT"});
    EXPECT_EQ(this->folder.get("USER.DAT"), "new");

    this->folder.put("msga.tmp", "base");
    EXPECT_TRUE(this->dir().replace("msga.tmp", "msga.dat"));
    EXPECT_EQ(this->folder.names(), (Names{"USER.DAT", "msga.dat"}));
    EXPECT_EQ(this->folder.get("msga.dat"), "base");
}

TYPED_TEST(DirectoryContract, ReplaceWithoutASourceChangesNothing)
{
    this->folder.put("main.dat", "old");
    EXPECT_FALSE(this->dir().replace("main.cpy", "main.dat"));
    EXPECT_EQ(this->folder.names(), Names{"main.dat"});
    EXPECT_EQ(this->folder.get("main.dat"), "old");
}

TYPED_TEST(DirectoryContract, RemoveOnlyWhatExists)
{
    this->folder.put("PRIVATEA.DAT", "x");
    EXPECT_FALSE(this->dir().remove("privateb.dat"));
    EXPECT_TRUE(this->dir().remove("privatea.dat"));
    EXPECT_FALSE(this->dir().exists("privatea.dat"));
    EXPECT_TRUE(this->folder.names().empty());
}

} // namespace
