#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "common/preview_directory.h"
#include "common/record_io.h"
#include "tests/doubles/memory_directory.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

std::string readAll(platform::Directory &dir, const std::string &name)
{
    auto file = dir.openExisting(name);
    if (!file)
        return "(cannot open)";
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    file->readAt(0, bytes.data(), bytes.size());
    file->close();
    return bytes;
}

using Names = std::vector<std::string>;

} // namespace

TEST(PreviewDirectory, KeepsEveryChangeInMemoryAndListsIt)
{
    MemoryDirectory real;
    real.put("MAIN.DAT", "0123456789");
    real.put("log.txt", "old\r\n");
    real.put("node.1", "");
    real.put("user.cpy", "temporary");
    const auto before = real.contents();

    common::PreviewDirectory preview(real);
    {
        auto main = preview.openExisting("main.dat"); // found in any letter case
        ASSERT_TRUE(main);
        ASSERT_TRUE(main->writeAt(2, "ab"));
        ASSERT_TRUE(common::finishWritten(*main));
    }
    {
        auto log = preview.openExisting("log.txt");
        ASSERT_TRUE(log && log->writeAt(log->size(), "new\r\n"));
        log->close();
    }
    auto created = preview.createNew("main2.dat");
    ASSERT_TRUE(created && created->writeAt(0, "dates"));
    created->close();
    EXPECT_FALSE(preview.createNew("main2.dat")); // created once only
    EXPECT_EQ(errno, EEXIST);
    EXPECT_TRUE(preview.remove("node.1"));
    EXPECT_FALSE(preview.remove("node.2"));
    ASSERT_TRUE(preview.replace("user.cpy", "user.dat"));

    // The preview shows its own state...
    EXPECT_EQ(readAll(preview, "main.dat"), "01ab456789");
    EXPECT_EQ(readAll(preview, "log.txt"), "old\r\nnew\r\n");
    EXPECT_EQ(readAll(preview, "main2.dat"), "dates");
    EXPECT_EQ(readAll(preview, "user.dat"), "temporary");
    EXPECT_FALSE(preview.exists("node.1"));
    EXPECT_FALSE(preview.exists("user.cpy"));
    EXPECT_FALSE(preview.openExisting("node.1"));
    EXPECT_EQ(errno, ENOENT);

    // ...while no byte of the real directory has changed.
    EXPECT_EQ(real.contents(), before);
    const auto changes = preview.changes();
    EXPECT_EQ(changes.changed, (Names{"log.txt", "main.dat"}));
    EXPECT_EQ(changes.created, (Names{"main2.dat", "user.dat"}));
    EXPECT_EQ(changes.deleted, (Names{"node.1", "user.cpy"}));
}

TEST(PreviewDirectory, FailsWhereTheRealDirectoryWouldWithTheSameReason)
{
    MemoryDirectory real;
    real.put("log.txt", "old\r\n");
    real.faultError = EACCES;
    real.failOn(Op::open, "log.txt");
    real.failOn(Op::create, "maint.dat");
    common::PreviewDirectory preview(real);

    EXPECT_FALSE(preview.openExisting("log.txt"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(preview.createNew("log.txt"));
    EXPECT_FALSE(preview.createNew("maint.dat"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_TRUE(preview.changes().created.empty());

    // A file created and deleted again in the preview leaves nothing to list.
    auto scratch = preview.createNew("main2.dat");
    ASSERT_TRUE(scratch);
    scratch->close();
    ASSERT_TRUE(preview.remove("main2.dat"));
    const auto changes = preview.changes();
    EXPECT_TRUE(changes.changed.empty() && changes.created.empty() && changes.deleted.empty());
}
