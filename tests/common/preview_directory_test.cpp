#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "common/preview_directory.h"
#include "common/record_io.h"
#include "ksweep/busy_flag_sweep.h"
#include "tests/doubles/memory_directory.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

using Creation = platform::Directory::Creation;

std::string readAll(platform::Directory &dir, const std::string &name)
{
    auto file = dir.open(name, Creation::none).file;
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

    common::PreviewDirectory preview(real, real);
    {
        auto main = preview.open("main.dat", Creation::none).file; // found in any letter case
        ASSERT_TRUE(main);
        ASSERT_TRUE(main->writeAt(2, "ab"));
        ASSERT_TRUE(common::finishWritten(*main));
    }
    {
        auto log = preview.open("log.txt", Creation::none).file;
        ASSERT_TRUE(log && log->writeAt(log->size(), "new\r\n"));
        log->close();
    }
    auto created = preview.open("main2.dat", Creation::exclusive).file;
    ASSERT_TRUE(created && created->writeAt(0, "dates"));
    created->close();
    const platform::Opened again = preview.open("main2.dat", Creation::exclusive);
    EXPECT_FALSE(again); // created once only
    EXPECT_EQ(again.failure.error, EEXIST);
    EXPECT_FALSE(preview.remove("node.1"));
    EXPECT_TRUE(preview.remove("node.2"));
    ASSERT_FALSE(preview.replace("user.cpy", "user.dat"));

    // The preview shows its own state...
    EXPECT_EQ(readAll(preview, "main.dat"), "01ab456789");
    EXPECT_EQ(readAll(preview, "log.txt"), "old\r\nnew\r\n");
    EXPECT_EQ(readAll(preview, "main2.dat"), "dates");
    EXPECT_EQ(readAll(preview, "user.dat"), "temporary");
    EXPECT_FALSE(platform::exists(preview, "node.1"));
    EXPECT_FALSE(platform::exists(preview, "user.cpy"));
    const platform::Opened removed = preview.open("node.1", Creation::none);
    EXPECT_FALSE(removed);
    EXPECT_EQ(removed.failure.error, ENOENT);

    // ...while no byte of the real directory has changed.
    EXPECT_EQ(real.contents(), before);
    // Named as the directory spells them, a file made as it was made.
    const auto changes = preview.changes();
    EXPECT_EQ(changes.changed, (Names{"log.txt", "MAIN.DAT"}));
    EXPECT_EQ(changes.created, (Names{"main2.dat", "user.dat"}));
    EXPECT_EQ(changes.deleted, (Names{"node.1", "user.cpy"}));
    EXPECT_TRUE(changes.notDeleted.empty());
}

// Only what was written is held: the rest of a file is read from the real
// one each time, so a change the real file takes meanwhile shows around
// the written bytes, and a truncation hides the real bytes past it.
TEST(PreviewDirectory, ReadsThroughTheRealFileAroundWhatWasWritten)
{
    MemoryDirectory real;
    real.put("msga.dat", "aaaaaaaaaa");
    common::PreviewDirectory preview(real, real);
    {
        auto base = preview.open("msga.dat", Creation::none).file;
        ASSERT_TRUE(base && base->writeAt(4, "XY") && base->writeAt(12, "Z"));
        EXPECT_EQ(base->size(), 13);
        base->close();
    }
    real.put("msga.dat", "bbbbbbbbbb");
    EXPECT_EQ(readAll(preview, "msga.dat"), std::string("bbbbXYbbbb\0\0Z", 13));

    {
        auto base = preview.open("msga.dat", Creation::none).file;
        ASSERT_TRUE(base && base->truncate(3) && base->writeAt(5, "W"));
        base->close();
    }
    EXPECT_EQ(readAll(preview, "msga.dat"), std::string("bbb\0\0W", 6));
    EXPECT_EQ(real.get("msga.dat"), "bbbbbbbbbb");
}

// The journal a removal makes and removes again is no change; a directory
// under a name the night deletes is passed over, as unlink(2) refuses it,
// and the sweep's names found in any letter case go as the directory
// spells them.
TEST(PreviewDirectory, ListsOnlyWhatTheNightWouldDoToTheRealNames)
{
    MemoryDirectory real;
    real.put("NODE.1", "");
    real.put("c.bsy", "");
    real.putSpecial("PRIVATEA.DAT", MemoryDirectory::Kind::directory);
    real.putSpecial("node.2", MemoryDirectory::Kind::fifo);
    common::PreviewDirectory preview(real, real);

    ASSERT_FALSE(preview.createWhole("ksweep.jnl", "journal"));
    EXPECT_EQ(readAll(preview, "ksweep.jnl"), "journal");
    const auto passedOver = preview.remove("privatea.dat");
    ASSERT_TRUE(passedOver);
    EXPECT_EQ(passedOver->error, EISDIR);
    EXPECT_FALSE(preview.remove("ksweep.jnl"));
    ksweep::removeEach(preview, {"node.1", "node.2", "node.3", "a.bsy", "c.bsy"});

    EXPECT_FALSE(platform::exists(preview, "node.1"));
    EXPECT_TRUE(platform::exists(preview, "privatea.dat"));
    const auto entries = preview.entriesOf({"privatea.dat", "node.2", "ksweep.jnl"});
    ASSERT_TRUE(entries[0]);
    EXPECT_EQ(entries[0]->name, "PRIVATEA.DAT");
    EXPECT_EQ(entries[0]->kind, platform::Entry::Kind::directory);
    EXPECT_FALSE(entries[1] || entries[2]);

    const auto changes = preview.changes();
    EXPECT_TRUE(changes.changed.empty());
    EXPECT_TRUE(changes.created.empty());
    EXPECT_EQ(changes.deleted, (Names{"c.bsy", "NODE.1", "node.2"}));
    EXPECT_EQ(changes.notDeleted, Names{"PRIVATEA.DAT"});
    EXPECT_EQ(real.names(), (Names{"NODE.1", "PRIVATEA.DAT", "c.bsy", "node.2"}));
}

TEST(PreviewDirectory, FailsWhereTheRealDirectoryWouldWithTheSameReason)
{
    MemoryDirectory real;
    real.put("log.txt", "old\r\n");
    real.faultError = EACCES;
    real.failOn(Op::open, "log.txt");
    real.failOn(Op::create, "maint.dat");
    common::PreviewDirectory preview(real, real);

    const platform::Opened log = preview.open("log.txt", Creation::none);
    EXPECT_FALSE(log);
    EXPECT_EQ(log.failure.error, EACCES);
    EXPECT_FALSE(preview.open("log.txt", Creation::exclusive));
    const platform::Opened settings = preview.open("maint.dat", Creation::exclusive);
    EXPECT_FALSE(settings);
    EXPECT_EQ(settings.failure.error, EACCES);
    EXPECT_TRUE(preview.changes().created.empty());

    // A file created and deleted again in the preview leaves nothing to list.
    auto scratch = preview.open("main2.dat", Creation::exclusive).file;
    ASSERT_TRUE(scratch);
    scratch->close();
    ASSERT_FALSE(preview.remove("main2.dat"));
    const auto changes = preview.changes();
    EXPECT_TRUE(changes.changed.empty() && changes.created.empty() && changes.deleted.empty());
}
