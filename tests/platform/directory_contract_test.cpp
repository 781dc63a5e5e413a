// The same rules checked on the real directory and on the in-memory one
// the other tests use, so that the double cannot drift from the real thing.

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/record_io.h"
#include "ksweep/busy_flag_sweep.h"
#include "platform/posix_directory.h"
#include "tests/doubles/fallback_calls.h"
#include "tests/doubles/memory_directory.h"
#include "tests/support/temp_folder.h"

namespace {

// The real directory on a file system that has every call it tries first
// (`lacking` -1), or on one of the file systems that lack some of them.
template <int lacking> struct RealFolder {
    // The name shown in the test's title. It uses the same index as calls(), so a failing title
    // tells which file system's calls were in use.
    static std::string name()
    {
        return lacking < 0 ? "Posix" : testing_doubles::fallbackFileSystems().at(lacking).name;
    }
    static std::shared_ptr<const platform::PosixCalls> calls()
    {
        // Below zero the directory gets the real calls as they are. From 0 up, lacking picks one
        // entry of the fallback list, whose missing calls push the directory onto its other ways
        // of doing the same work.
        return lacking < 0 ? platform::realPosixCalls()
                           : testing_doubles::callsLacking(testing_doubles::fallbackFileSystems().at(lacking));
    }

    // Must stay declared before directory: members are built in this order, and directory's
    // initializer reads folder.path(). They are destroyed the other way round, so the directory
    // goes while its folder still exists.
    test_support::TempFolder folder;
    platform::PosixDirectory directory{folder.path(), calls()};

    void put(const std::string &name, const std::string &bytes) { folder.put(name, bytes); }
    std::optional<std::string> get(const std::string &name) { return folder.get(name); }
    std::vector<std::string> names() { return folder.names(); }
    // A failed ASSERT here marks the test failed but returns only from this helper, so the test
    // body still runs on without the FIFO.
    void putFifo(const std::string &name) { ASSERT_EQ(::mkfifo(folder.file(name).c_str(), 0666), 0); }
    void putFolder(const std::string &name) { ASSERT_EQ(::mkdir(folder.file(name).c_str(), 0777), 0); }
    bool isFifo(const std::string &name)
    {
        struct stat status {};
        // lstat looks at the entry itself, so a symbolic link to a FIFO does not count as one. A
        // missing entry gives false.
        return ::lstat(folder.file(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    }
    bool isFolder(const std::string &name)
    {
        struct stat status {};
        return ::lstat(folder.file(name).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }
    // This body runs before the members are destroyed, so folder still exists here. rmdir takes
    // only empty directories, which are what putFolder makes; on a regular file or a FIFO it fails
    // and changes nothing, so the result is ignored.
    ~RealFolder()
    {
        for (const std::string &name : folder.names())
            ::rmdir(folder.file(name).c_str());
    }
};

// Offers the same member names as RealFolder, with no common base class: the typed tests are
// templates and find them by name. A helper added to one has to be added to the other, or the
// suite stops compiling.
struct MemoryFolder {
    static std::string name() { return "Memory"; }
    testing_doubles::MemoryDirectory directory;

    void put(const std::string &name, const std::string &bytes) { directory.put(name, bytes); }
    std::optional<std::string> get(const std::string &name) { return directory.get(name); }
    std::vector<std::string> names() { return directory.names(); }
    using Kind = testing_doubles::MemoryDirectory::Kind;
    // The in-memory directory has no system calls to make such entries with, so the kind is set
    // directly.
    void putFifo(const std::string &name) { directory.putSpecial(name, Kind::fifo); }
    void putFolder(const std::string &name) { directory.putSpecial(name, Kind::directory); }
    bool isFifo(const std::string &name) { return directory.kindOf(name) == Kind::fifo; }
    bool isFolder(const std::string &name) { return directory.kindOf(name) == Kind::directory; }
};

using Creation = platform::Directory::Creation;
using Writes = platform::Directory::Writes;

// The fixture each typed test runs on. GoogleTest builds a new one for every test, so each starts
// with its own folder. It is a template, so the tests must reach its members through this->.
template <typename Folder> class DirectoryContract : public ::testing::Test {
protected:
    Folder folder;
    platform::Directory &dir() { return folder.directory; }

    // This helper and the four openers after it keep only the file and drop the failure, so a
    // refusal shows as a null pointer. Tests that check the reason call dir().open themselves.
    std::unique_ptr<platform::File> openExisting(const char *name) { return dir().open(name, Creation::none).file; }
    // Exclusive creation: null when the name is already taken, in any letter case.
    std::unique_ptr<platform::File> createNew(const char *name) { return dir().open(name, Creation::exclusive).file; }
    std::unique_ptr<platform::File> createTruncated(const char *name)
    {
        // The mode for temporaries: it makes a new file under the exact lower-case name and
        // replaces a regular file already there.
        return dir().open(name, Creation::truncating).file;
    }
    std::unique_ptr<platform::File> openAppend(const char *name)
    {
        // Opens for appending without creating, so a missing log gives null; createAppend is the
        // one that makes it.
        return dir().open(name, Creation::none, Writes::atEnd).file;
    }
    std::unique_ptr<platform::File> createAppend(const char *name)
    {
        return dir().open(name, Creation::exclusive, Writes::atEnd).file;
    }
    // replace returns a failure, empty when all went well, hence the negation. remove, createWhole
    // and sync report the same way, so EXPECT_FALSE around them below means that they succeeded.
    bool replaced(const char *from, const char *to) { return !dir().replace(from, to); }

    // Reads the whole file in one call at offset 0. A short read fails the test but still returns
    // the buffer, with zeros where nothing was read.
    std::string readAll(platform::File &file)
    {
        std::string bytes(static_cast<std::size_t>(file.size()), '\0');
        EXPECT_EQ(file.readAt(0, bytes.data(), bytes.size()), static_cast<std::int64_t>(bytes.size()));
        return bytes;
    }
};

// GoogleTest asks this for the title of each type in the list. The index it passes is ignored,
// since each folder type names itself.
class FolderNames {
public:
    template <typename T> static std::string GetName(int) { return T::name(); }
};

using Folders =
    ::testing::Types<RealFolder<-1>, RealFolder<0>, RealFolder<1>, RealFolder<2>, RealFolder<3>, MemoryFolder>;
// Each TYPED_TEST below runs once for every type in Folders: the real directory with all its
// calls, the same with four reduced sets, and the in-memory one. A rule that holds for only some
// of them cannot be stated here.
TYPED_TEST_SUITE(DirectoryContract, Folders, FolderNames);

using Names = std::vector<std::string>;

TYPED_TEST(DirectoryContract, FindsAFileThatDiffersOnlyInLetterCase)
{
    this->folder.put("MAIN.DAT", "abc");
    EXPECT_TRUE(platform::exists(this->dir(), "main.dat"));
    auto file = this->openExisting("main.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(this->readAll(*file), "abc");
    // Offset 3 is the end of "abc", so the write extends the file. The bytes must land in MAIN.DAT
    // itself, with no second file named main.dat beside it.
    EXPECT_TRUE(file->writeAt(3, "def"));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(this->folder.get("MAIN.DAT"), "abcdef");
    EXPECT_EQ(this->folder.names(), Names{"MAIN.DAT"});
}

TYPED_TEST(DirectoryContract, LowerCaseNameFirstThenFirstVariantInByteOrder)
{
    this->folder.put("Main.dat", "mixed");
    this->folder.put("MAIN.DAT", "upper");
    auto upper = this->openExisting("main.dat");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(this->readAll(*upper), "upper"); // 'A' sorts before 'a'

    // In byte order main.dat comes last of the three, so finding it shows that the exact
    // lower-case name is tried before any order counts.
    this->folder.put("main.dat", "lower");
    auto lower = this->openExisting("main.dat");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(this->readAll(*lower), "lower");

    // Removal takes the name it finds, one file at a time.
    EXPECT_FALSE(this->dir().remove("main.dat"));
    EXPECT_EQ(this->folder.names(), (Names{"MAIN.DAT", "Main.dat"}));
    // With main.dat gone, the same call falls back to the first variant in byte order, MAIN.DAT,
    // and leaves Main.dat.
    EXPECT_FALSE(this->dir().remove("main.dat"));
    EXPECT_EQ(this->folder.names(), Names{"Main.dat"});
}

TYPED_TEST(DirectoryContract, OpenExistingNeverCreates)
{
    // The null alone would not show that nothing was made, so the listing is checked as well.
    EXPECT_EQ(this->openExisting("maint.dat"), nullptr);
    EXPECT_FALSE(platform::exists(this->dir(), "maint.dat"));
    EXPECT_TRUE(this->folder.names().empty());
}

TYPED_TEST(DirectoryContract, CreateNewGivesTheLowerCaseName)
{
    auto file = this->createNew("maint.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->writeAt(0, "settings"));
    EXPECT_TRUE(common::finishWritten(*file));
    EXPECT_EQ(this->folder.get("maint.dat"), "settings");
}

TYPED_TEST(DirectoryContract, CreateNewNeverTruncatesNorShadowsAFileOfAnyCase)
{
    this->folder.put("MAINT.DAT", "keep upper");
    this->folder.put("main2.dat", "keep lower");
    // MAINT.DAT blocks maint.dat although the spellings differ. On a case-sensitive file system an
    // exclusive create of the exact name alone would succeed, and the new file would then hide the
    // old one from every later lookup.
    EXPECT_EQ(this->createNew("maint.dat"), nullptr);
    EXPECT_EQ(this->createNew("main2.dat"), nullptr);
    EXPECT_EQ(this->folder.names(), (Names{"MAINT.DAT", "main2.dat"}));
    EXPECT_EQ(this->folder.get("MAINT.DAT"), "keep upper");
    EXPECT_EQ(this->folder.get("main2.dat"), "keep lower");
}

// A temporary is made, renamed and removed under its lower-case name only:
// one of another spelling is some other file, never emptied nor removed.
TYPED_TEST(DirectoryContract, ATemporaryHasItsLowerCaseNameOnly)
{
    this->folder.put("USER.CPY", "not the run's");
    this->folder.put("MAIN.CPY", "nor this");
    this->folder.put("user.dat", "old");
    // USER.CPY is no match here, unlike in the lookups of door files above: a new empty user.cpy
    // appears beside it.
    auto fresh = this->createTruncated("user.cpy");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->size(), 0);
    EXPECT_TRUE(fresh->writeAt(0, "new"));
    EXPECT_TRUE(common::finishWritten(*fresh));
    // The handle is let go before the rename, so that from here on only the names matter.
    fresh.reset();
    EXPECT_EQ(this->folder.names(), (Names{"MAIN.CPY", "USER.CPY", "user.cpy", "user.dat"}));
    // The source is taken by its exact name as well. Had USER.CPY been picked, user.dat would now
    // read "not the run's".
    EXPECT_TRUE(this->replaced("user.cpy", "user.dat"));
    EXPECT_EQ(this->folder.get("user.dat"), "new");
    auto made = this->createTruncated("main.cpy");
    ASSERT_NE(made, nullptr);
    made.reset();
    EXPECT_FALSE(this->dir().remove("main.cpy"));
    // Both temporaries are gone by now, one renamed and one removed. Removing them again must
    // report ENOENT and not fall back to the upper-case files, as it would for main.dat.
    for (const char *gone : {"user.cpy", "main.cpy"}) {
        const auto failure = this->dir().remove(gone);
        ASSERT_TRUE(failure) << gone;
        EXPECT_EQ(failure->error, ENOENT) << gone;
    }
    EXPECT_EQ(this->folder.names(), (Names{"MAIN.CPY", "USER.CPY", "user.dat"}));
    EXPECT_EQ(this->folder.get("USER.CPY"), "not the run's");
    EXPECT_EQ(this->folder.get("MAIN.CPY"), "nor this");
}

// A temporary is a new file: one left there goes, and a handle still open
// on it keeps the bytes it had (nothing is written through the old name).
TYPED_TEST(DirectoryContract, CreateTruncatedMakesANewFileInPlaceOfTheOld)
{
    this->folder.put("user.cpy", "left from an earlier run");
    // This handle is opened before the new file is made and kept open across it. Emptying the old
    // file in place would make it read "new" below.
    auto stale = this->openExisting("user.cpy");
    ASSERT_NE(stale, nullptr);
    auto fresh = this->createTruncated("user.cpy");
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->writeAt(0, "new"));
    EXPECT_TRUE(common::finishWritten(*fresh));
    EXPECT_EQ(this->readAll(*stale), "left from an earlier run");
    EXPECT_EQ(this->folder.get("user.cpy"), "new");
}

// Read only: the file is read as it is, and nothing reaches it.
TYPED_TEST(DirectoryContract, ReadOnlyOpensAnExistingFileAndWritesNothing)
{
    this->folder.put("MAIN.DAT", "areas");
    auto file = this->dir().open("main.dat", Creation::none, Writes::never).file;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(this->readAll(*file), "areas");
    // All three ways of changing the file are refused on this handle, and the close after them
    // still succeeds: a refused write leaves no error behind.
    EXPECT_FALSE(file->writeAt(0, "x"));
    EXPECT_FALSE(file->append("x"));
    EXPECT_FALSE(file->truncate(0));
    EXPECT_TRUE(file->close());
    EXPECT_EQ(this->folder.get("MAIN.DAT"), "areas");
    // Never a way to create one.
    for (const Creation creation : {Creation::exclusive, Creation::truncating})
        EXPECT_FALSE(this->dir().open("maint.dat", creation, Writes::never));
    // Without a creation mode this fails only because maint.dat is missing; the listing then shows
    // that none of the three attempts left a file.
    EXPECT_FALSE(this->dir().open("maint.dat", Creation::none, Writes::never));
    EXPECT_EQ(this->folder.names(), Names{"MAIN.DAT"});
}

TYPED_TEST(DirectoryContract, RecordsOutsideTheFileReadAsZeros)
{
    this->folder.put("msga.dat", "0123456789"); // two 4-byte records and a rest
    auto file = this->openExisting("msga.dat");
    ASSERT_NE(file, nullptr);
    // Ten bytes hold two whole records of 4; the two left over, "89", are not counted.
    EXPECT_EQ(common::recordCount(*file, 4), 2);
    const std::string zeros(4, '\0');
    struct Case {
        std::int64_t index;
        std::string bytes;
    };
    // Record 1 is bytes 4 to 7. Record 2 starts at byte 8, where only "89" is left, and reads as
    // all zeros, not as "89" with zeros after it. Records 3 and 100000 start past the end.
    for (const Case &c : {Case{1, "4567"}, Case{2, zeros}, Case{3, zeros}, Case{100000, zeros}}) {
        std::string record;
        // A record outside the file is a success with zeros, so callers cannot use the result to
        // find the end; recordCount is there for that.
        EXPECT_TRUE(common::readRecord(*file, c.index, 4, record)) << c.index;
        EXPECT_EQ(record, c.bytes) << c.index;
    }
}

TYPED_TEST(DirectoryContract, WritePastTheEndFillsTheGapWithZeros)
{
    auto file = this->createNew("log.txt");
    ASSERT_NE(file, nullptr);
    // The file is empty, so bytes 0 to 2 are a gap and the size becomes 3 + 1 = 4.
    EXPECT_TRUE(file->writeAt(3, "x"));
    EXPECT_EQ(file->size(), 4);
    EXPECT_TRUE(common::finishWritten(*file));
    // The length is given because a string built from the literal alone would stop at its first
    // zero byte and be empty.
    EXPECT_EQ(this->folder.get("log.txt"), std::string("\0\0\0x", 4));
}

TYPED_TEST(DirectoryContract, ReplaceRenamesOverTheFileItFinds)
{
    this->folder.put("USER.DAT", "old");
    this->folder.put("user.cpy", "new");
    // The target is looked up in any letter case and keeps its spelling: the new bytes end up in
    // USER.DAT, not in a user.dat beside it.
    EXPECT_TRUE(this->replaced("user.cpy", "user.dat"));
    EXPECT_EQ(this->folder.names(), Names{"USER.DAT"});
    EXPECT_EQ(this->folder.get("USER.DAT"), "new");

    // With no target of any spelling, the source simply takes the lower-case name it was given.
    this->folder.put("msga.tmp", "base");
    EXPECT_TRUE(this->replaced("msga.tmp", "msga.dat"));
    EXPECT_EQ(this->folder.names(), (Names{"USER.DAT", "msga.dat"}));
    EXPECT_EQ(this->folder.get("msga.dat"), "base");
}

TYPED_TEST(DirectoryContract, ReplaceWithoutASourceChangesNothing)
{
    this->folder.put("main.dat", "old");
    EXPECT_FALSE(this->replaced("main.cpy", "main.dat"));
    EXPECT_EQ(this->folder.names(), Names{"main.dat"});
    EXPECT_EQ(this->folder.get("main.dat"), "old");
}

TYPED_TEST(DirectoryContract, RemoveOnlyWhatExists)
{
    this->folder.put("PRIVATEA.DAT", "x");
    const auto missing = this->dir().remove("privateb.dat");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->operation, "remove");
    // The failure carries the name as asked for, and PRIVATEA.DAT, a near name, is left alone.
    EXPECT_EQ(missing->name, "privateb.dat");
    EXPECT_EQ(missing->error, ENOENT);
    EXPECT_FALSE(this->dir().remove("privatea.dat"));
    EXPECT_FALSE(platform::exists(this->dir(), "privatea.dat"));
    EXPECT_TRUE(this->folder.names().empty());
}

// A FIFO or a folder under a door file's name is a file that cannot be
// opened: never read as empty, never truncated, never created over.
TYPED_TEST(DirectoryContract, ANonRegularEntryCannotBeOpenedNorCreatedOver)
{
    // On POSIX, opening a FIFO can wait until its other end is opened, so a directory that simply
    // opened it might hang here instead of returning null.
    this->folder.putFifo("MSGA.DAT");
    this->folder.putFolder("user.dat");
    for (const char *name : {"msga.dat", "user.dat"}) {
        EXPECT_TRUE(platform::exists(this->dir(), name)) << name;
        EXPECT_EQ(this->openExisting(name), nullptr) << name;
        EXPECT_EQ(this->openAppend(name), nullptr) << name;
        EXPECT_EQ(this->createNew(name), nullptr) << name;
        EXPECT_EQ(this->createAppend(name), nullptr) << name;
    }
    // A temporary has its lower-case name only.
    this->folder.putFifo("msga.tmp");
    // Truncating creation replaces an old regular file, but not a FIFO or a folder under that
    // name.
    for (const char *name : {"msga.tmp", "user.dat"})
        EXPECT_EQ(this->createTruncated(name), nullptr) << name;
    EXPECT_TRUE(this->folder.isFifo("MSGA.DAT"));
    EXPECT_TRUE(this->folder.isFifo("msga.tmp"));
    EXPECT_TRUE(this->folder.isFolder("user.dat"));
    EXPECT_EQ(this->folder.names(), (Names{"MSGA.DAT", "msga.tmp", "user.dat"}));

    // What the programs rename over a door file never takes a folder's place.
    this->folder.put("user.cpy", "new");
    // The failed rename must also leave its source in place, or the new data would be lost
    // together with the chance to retry.
    EXPECT_FALSE(this->replaced("user.cpy", "user.dat"));
    EXPECT_TRUE(this->folder.isFolder("user.dat"));
    EXPECT_EQ(this->folder.get("user.cpy"), "new");
}

TYPED_TEST(DirectoryContract, AppendsLandAtTheEndWhateverTheOtherWriterDid)
{
    this->folder.put("LOG.TXT", "one\r\n");
    auto first = this->openAppend("log.txt");
    auto second = this->openAppend("log.txt");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->append("two\r\n"));
    EXPECT_TRUE(second->append("three\r\n"));
    // The first handle wrote last at byte 10, and the second has since added 7 bytes. Writing from
    // a remembered position would land on "three"; each append has to find the end anew.
    EXPECT_TRUE(first->append("four\r\n"));
    // Only the end: a write at a place would overwrite another run's line.
    EXPECT_FALSE(first->writeAt(0, "xxx"));
    // 5 + 5 + 7 + 6 bytes: the size includes the line written through the other handle.
    EXPECT_EQ(first->size(), 23);
    EXPECT_TRUE(common::finishWritten(*first));
    EXPECT_TRUE(common::finishWritten(*second));
    EXPECT_EQ(this->folder.get("LOG.TXT"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    EXPECT_EQ(this->folder.names(), Names{"LOG.TXT"});

    // A file opened for records takes no appends.
    auto records = this->openExisting("log.txt");
    ASSERT_NE(records, nullptr);
    // The two kinds of handle exclude each other: one opened at the end takes no writeAt, one
    // opened for records takes no append.
    EXPECT_FALSE(records->append("five"));
}

TYPED_TEST(DirectoryContract, CreateAppendOnlyWhenMissing)
{
    EXPECT_EQ(this->openAppend("log.txt"), nullptr);
    EXPECT_TRUE(this->folder.names().empty());
    auto created = this->createAppend("log.txt");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->append("line\r\n"));
    EXPECT_TRUE(common::finishWritten(*created));
    EXPECT_EQ(this->folder.get("log.txt"), "line\r\n");

    this->folder.put("MSGB.DAT", "base");
    // A taken name is refused whether its spelling differs, as here, or is the same, as in the
    // next line.
    EXPECT_EQ(this->createAppend("msgb.dat"), nullptr);
    EXPECT_EQ(this->createAppend("log.txt"), nullptr);
    EXPECT_EQ(this->folder.get("MSGB.DAT"), "base");
    EXPECT_EQ(this->folder.get("log.txt"), "line\r\n");
}

TYPED_TEST(DirectoryContract, TruncateCutsAFailedTailBackOff)
{
    this->folder.put("msgc.dat", "record one|torn rec");
    auto file = this->openExisting("msgc.dat");
    ASSERT_NE(file, nullptr);
    // "record one|" is 11 bytes; the cut drops the 8 bytes of the torn record and nothing before
    // them.
    EXPECT_TRUE(file->truncate(11));
    EXPECT_EQ(file->size(), 11);
    EXPECT_TRUE(common::finishWritten(*file));
    EXPECT_EQ(this->folder.get("msgc.dat"), "record one|");

    auto log = this->openAppend("msgc.dat");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->append("tail"));
    // The append took the file to 15 bytes and this takes it back to 11. The next append must
    // start at 11; one that went on from 15 would leave four zero bytes in between.
    EXPECT_TRUE(log->truncate(11));
    EXPECT_TRUE(log->append("next"));
    EXPECT_TRUE(common::finishWritten(*log));
    EXPECT_EQ(this->folder.get("msgc.dat"), "record one|next");
}

// One listing serves the whole list: the lower-case name first, else the
// first spelling in byte order, one file a name, missing names skipped.
TYPED_TEST(DirectoryContract, RemoveEachTakesTheFilesRemoveWouldTake)
{
    for (const char *name : {"NODE.1", "Node.1", "node.2", "NODE.2", "C.BSY", "keep.dat"})
        this->folder.put(name, "");
    // For node.1 there is no lower-case file, so NODE.1 goes and Node.1 stays. For node.2 the
    // lower-case file goes and NODE.2 stays. c.bsy takes C.BSY, and node.3 and port.bsy match
    // nothing.
    ksweep::removeEach(this->dir(), {"node.1", "node.2", "node.3", "c.bsy", "port.bsy"});
    EXPECT_EQ(this->folder.names(), (Names{"NODE.2", "Node.1", "keep.dat"}));
    // A second call takes the spellings the first one left, again one file for each name.
    ksweep::removeEach(this->dir(), {"node.1", "node.2"});
    EXPECT_EQ(this->folder.names(), Names{"keep.dat"});
}

// The probe names each entry as the directory spells it, by the same rule,
// and tells a directory (which a removal passes over) from a file.
TYPED_TEST(DirectoryContract, EntriesAreFoundAsRemoveWouldFindThem)
{
    using Kind = platform::Entry::Kind;
    this->folder.put("MAIN.DAT", "");
    this->folder.put("Node.1", "");
    this->folder.put("NODE.1", "");
    this->folder.put("log.txt", "");
    this->folder.putFolder("PRIVATEA.DAT");
    this->folder.putFifo("node.2");
    platform::Directory &probe = this->folder.directory;
    // The answer has one slot for each name asked, in the same order. A name without an entry
    // keeps its slot, left empty, so the positions still match.
    const auto found = probe.entriesOf({"main.dat", "node.1", "log.txt", "privatea.dat", "node.2", "node.3", ""});
    // Fatal on purpose: the checks below index up to 6.
    ASSERT_EQ(found.size(), 7u);
    const std::vector<std::pair<std::string, Kind>> expected = {{"MAIN.DAT", Kind::regular},
                                                                {"NODE.1", Kind::regular},
                                                                {"log.txt", Kind::regular},
                                                                {"PRIVATEA.DAT", Kind::directory},
                                                                {"node.2", Kind::other}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(found[i]) << i;
        EXPECT_EQ(found[i]->name, expected[i].first);
        EXPECT_EQ(found[i]->kind, expected[i].second) << i;
    }
    EXPECT_FALSE(found[5]);
    EXPECT_FALSE(found[6]);
    // True here means a failure was returned: a directory can be found by the probe yet is not
    // removed.
    EXPECT_TRUE(this->dir().remove("privatea.dat"));
    EXPECT_TRUE(this->folder.isFolder("PRIVATEA.DAT"));

    // Every spelling of a name, for a warning that a door holds two.
    EXPECT_EQ(probe.spellingsOf({"node.1", "main.dat", "node.3"}),
              (std::vector<Names>{{"NODE.1", "Node.1"}, {"MAIN.DAT"}, {}}));
}

TYPED_TEST(DirectoryContract, AWriteFinishedLeavesTheBytesAsWritten)
{
    this->folder.put("user.dat", "abc");
    auto file = this->openExisting("user.dat");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->writeAt(3, "d"));
    EXPECT_TRUE(common::finishWritten(*file));
    EXPECT_EQ(this->folder.get("user.dat"), "abcd");
}

// A file made whole appears under its lower-case name with all its bytes,
// or not at all, and never over a file of any letter case.
TYPED_TEST(DirectoryContract, CreateWholeMakesTheFileInOneStepOnlyWhereNoneIs)
{
    // Success, and the bytes are there at once: there is no handle to write through, close or
    // finish.
    EXPECT_FALSE(this->dir().createWhole("main2.dat", "0123456"));
    EXPECT_EQ(this->folder.get("main2.dat"), "0123456");
    this->folder.put("MAINT.DAT", "kept");
    const auto refused = this->dir().createWhole("maint.dat", "new");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->operation, "create");
    // EEXIST although the only file there is spelled MAINT.DAT: the check for an existing file
    // ignores letter case, as in exclusive creation.
    EXPECT_EQ(refused->error, EEXIST);
    EXPECT_EQ(this->folder.get("MAINT.DAT"), "kept");
    EXPECT_FALSE(this->dir().sync());
    EXPECT_EQ(this->folder.names(), (Names{"MAINT.DAT", "main2.dat"}));
}

// Each failure carries its operation, the name the program gave and the
// system's reason, as the program will report it.
TYPED_TEST(DirectoryContract, AFailedOpenSaysWhy)
{
    this->folder.put("MAINT.DAT", "x");
    this->folder.putFolder("log.txt");
    // One refused open: the name and mode tried, then the operation and errno the failure must
    // carry. Only exclusive creation is reported as "create"; a truncating one that meets a folder
    // is still an "open".
    struct Case {
        const char *name;
        Creation creation;
        const char *operation;
        int error;
    };
    for (const Case &c :
         {Case{"user.dat", Creation::none, "open", ENOENT}, Case{"maint.dat", Creation::exclusive, "create", EEXIST},
          Case{"log.txt", Creation::none, "open", EISDIR}, Case{"log.txt", Creation::truncating, "open", EISDIR}}) {
        const platform::Opened opened = this->dir().open(c.name, c.creation);
        EXPECT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.failure.operation, c.operation) << c.name;
        EXPECT_EQ(opened.failure.name, c.name);
        EXPECT_EQ(opened.failure.error, c.error) << c.name;
    }
    const auto renamed = this->dir().replace("main.cpy", "main.dat");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->operation, "rename");
    // A failed rename names its source, not the file it was meant to replace.
    EXPECT_EQ(renamed->name, "main.cpy");
    EXPECT_EQ(renamed->error, ENOENT);
}

// The in-memory directory models a power loss: a name is on the disk once
// the directory was flushed after it came or went, bytes once their file
// was flushed.
TEST(MemoryDirectory, APowerLossKeepsOnlyFlushedNamesAndBytes)
{
    testing_doubles::MemoryDirectory dir;
    dir.put("main.dat", "old");
    dir.put("node.1", "");
    auto flushedOnly = dir.open("log.txt", Creation::exclusive).file;
    // The bytes are flushed, but the name is new and the directory is not flushed yet, so a power
    // loss at this point would still lose the file.
    ASSERT_TRUE(flushedOnly && flushedOnly->writeAt(0, "line") && flushedOnly->sync());
    auto main = dir.open("main.dat", Creation::none).file;
    // Written but not synced, so "old" comes back after the loss.
    ASSERT_TRUE(main && main->writeAt(0, "new"));
    // Like a new name, a removal lasts only once the directory is flushed; until then node.1 could
    // come back.
    EXPECT_FALSE(dir.remove("node.1"));
    EXPECT_FALSE(dir.createWhole("main2.dat", "dates"));
    dir.loseUnflushed();
    // main2.dat's create flushed the directory: log.txt and the removal of
    // node.1 went with it; main.dat's write was never flushed.
    EXPECT_EQ(dir.contents(),
              (std::map<std::string, std::string>{{"log.txt", "line"}, {"main.dat", "old"}, {"main2.dat", "dates"}}));

    // The same steps as for log.txt, but nothing flushes the directory afterwards, so the file
    // vanishes with its synced bytes.
    auto late = dir.open("late.txt", Creation::exclusive).file;
    ASSERT_TRUE(late && late->writeAt(0, "x") && late->sync());
    dir.loseUnflushed();
    EXPECT_FALSE(dir.has("late.txt"));
}

// The in-memory directory alone can tear a write, as a disk that fills up
// part-way through it does.
TEST(MemoryDirectory, AWriteFailedPartWayLeavesOnlyItsFirstBytes)
{
    testing_doubles::MemoryDirectory dir;
    dir.put("log.txt", "old\r\n");
    dir.put("msga.dat", "0123456789");
    // Lets one write through whole, then cuts the next after 4 bytes. The name is matched in any
    // letter case: the file is log.txt.
    dir.failWritePartWay("LOG.TXT", 4, 1);
    // Without the third argument the very first write is the one cut, here after 2 bytes.
    dir.failWritePartWay("msga.dat", 2);

    auto log = dir.open("log.txt", platform::Directory::Creation::none, platform::Directory::Writes::atEnd).file;
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->append("whole\r\n"));
    // The second write: only "Chat" reaches the file and the append reports failure. The line
    // after it then follows directly, with no line end between.
    EXPECT_FALSE(log->append("Chat Corner  removed\r\n"));
    EXPECT_TRUE(log->append("later\r\n")); // one write only, then whole again
    EXPECT_EQ(dir.get("log.txt"), "old\r\nwhole\r\nChatlater\r\n");

    auto base = dir.open("msga.dat", platform::Directory::Creation::none).file;
    ASSERT_NE(base, nullptr);
    // Two of the four bytes land, over "89", so the size stays 10 and does not grow to 12.
    EXPECT_FALSE(base->writeAt(8, "abcd"));
    EXPECT_EQ(dir.get("msga.dat"), "01234567ab");
    // Cutting back to 8 removes the torn bytes but does not bring back the "89" they replaced.
    EXPECT_TRUE(base->truncate(8));
    EXPECT_EQ(dir.get("msga.dat"), "01234567");
}

} // namespace
