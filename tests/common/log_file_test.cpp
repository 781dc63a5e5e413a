/*
 * Checks appendLogLine through the text it leaves in log.txt and the failure it gives back. Faults
 * are planted per operation in an in-memory directory before the call, so each step of writing a
 * line can be made to fail on its own. One helper reduces the result to reached or not, the other
 * turns it into the line a program reports. The last test runs against a real temporary folder, to
 * show that the reasons planted by hand match what the system gives.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "common/log_file.h"
#include "common/program_end.h"
#include "platform/posix_directory.h"
#include "tests/doubles/memory_directory.h"
#include "tests/support/temp_folder.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

// True when the line reached log.txt.
bool logged(platform::Directory &files, const char *line)
{
    // The call returns a failure only when the line did not get through, so an empty result means
    // success.
    return !common::appendLogLine(files, line);
}

// The reason a failed line gives, as a program reports it.
std::string reason(platform::Directory &files)
{
    const auto failure = common::appendLogLine(files, "line");
    return failure ? common::failureLine("KSWEEP20", *failure) : "(the line was written)";
}

} // namespace

TEST(LogFile, FirstEntryCreatesTheFileLaterOnesAppendWithCrLf)
{
    MemoryDirectory files;
    EXPECT_TRUE(logged(files, "one"));
    EXPECT_TRUE(logged(files, "two"));
    EXPECT_EQ(files.get("log.txt"), "one\r\ntwo\r\n");
}

// The log is found in any letter case and keeps its spelling; creating log.txt beside it would
// split the log in two on a case-sensitive file system.
TEST(LogFile, AppendsToAnUpperCaseLogLeftByDos)
{
    MemoryDirectory files;
    files.put("LOG.TXT", "old\r\n");
    EXPECT_TRUE(logged(files, "new"));
    EXPECT_EQ(files.get("LOG.TXT"), "old\r\nnew\r\n");
    EXPECT_FALSE(files.has("log.txt"));
}

// Each operation after a successful open is made to fail in turn, once with no log and once with
// an existing one. A failure may remove only a file that this call made.
TEST(LogFile, ALineThatDidNotReachTheFileIsAFailure)
{
    for (Op op : {Op::write, Op::sync, Op::close, Op::size}) {
        MemoryDirectory files;
        files.failOn(op, "log.txt");
        EXPECT_FALSE(logged(files, "line"));
        // A log.txt this call created is not left behind empty.
        EXPECT_FALSE(files.has("log.txt")) << static_cast<int>(op);

        MemoryDirectory existing;
        existing.put("log.txt", "kept\r\n");
        existing.failOn(op, "log.txt");
        EXPECT_FALSE(logged(existing, "line"));
        EXPECT_TRUE(existing.has("log.txt"));
    }
}

TEST(LogFile, NeitherOpenedNorCreated)
{
    MemoryDirectory files;
    files.failOn(Op::open, "log.txt");
    files.failOn(Op::create, "log.txt");
    EXPECT_FALSE(logged(files, "line"));

    // An existing log that cannot be opened is never replaced by a new one.
    MemoryDirectory existing;
    existing.put("log.txt", "kept\r\n");
    existing.failOn(Op::open, "log.txt");
    EXPECT_FALSE(logged(existing, "line"));
    EXPECT_EQ(existing.get("log.txt"), "kept\r\n");
}

TEST(LogFile, AFailedLineNamesTheOperationTheFileAndTheSystemReason)
{
    // The arrange step runs on a fresh directory and sets both the error number and the operation
    // that meets it. The verb in the expected line depends on both: a refused open reads "cannot
    // write" for EACCES but "cannot open" for EISDIR.
    struct Case {
        const char *what;
        std::function<void(MemoryDirectory &)> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"a read-only log: the open's reason, never a create's",
         [](MemoryDirectory &m) {
             m.put("log.txt", "old\r\n");
             m.faultError = EACCES;
             m.failOn(Op::open, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: Permission denied"},
        {"a missing log in a directory that refuses new files",
         [](MemoryDirectory &m) {
             m.faultError = EACCES;
             m.failOn(Op::create, "log.txt");
         },
         "KSWEEP20: cannot create log.txt: Permission denied"},
        {"an open refused for another reason",
         [](MemoryDirectory &m) {
             m.put("log.txt", "");
             m.faultError = EISDIR;
             m.failOn(Op::open, "log.txt");
         },
         "KSWEEP20: cannot open log.txt: Is a directory"},
        {"a write that does not reach the disk",
         [](MemoryDirectory &m) {
             m.faultError = ENOSPC;
             m.failOn(Op::write, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: No space left on device"},
        {"a failed flush, after which the roll-back makes calls of its own",
         [](MemoryDirectory &m) {
             m.put("log.txt", "old\r\n");
             m.faultError = EIO;
             // The fault strikes once only, so the calls the roll-back makes can succeed. The line
             // must still give the flush's EIO and not the outcome of those later calls.
             m.failOn(Op::sync, "log.txt", 0, 1);
         },
         "KSWEEP20: cannot write log.txt: Input/output error"},
        {"a fault without a system error number",
         [](MemoryDirectory &m) {
             m.faultError = 0;
             m.failOn(Op::size, "log.txt");
         },
         "KSWEEP20: cannot read log.txt: the system gave no reason"},
    };
    for (const Case &c : cases) {
        MemoryDirectory memory;
        c.arrange(memory);
        EXPECT_EQ(reason(memory), c.expected) << c.what;
    }
}

TEST(LogFile, TheRealDirectoryGivesTheSystemsReasons)
{
    test_support::TempFolder folder;
    platform::PosixDirectory posix(folder.path());
    // A directory stands where the log should be, under the upper-case name. The lookup finds it
    // in spite of the case, and the report still uses the name that was asked for.
    std::filesystem::create_directory(folder.file("LOG.TXT"));
    EXPECT_EQ(reason(posix), "KSWEEP20: cannot open log.txt: Is a directory");
    EXPECT_EQ(posix.location(), std::filesystem::canonical(folder.path()).string());
    std::filesystem::remove(folder.file("LOG.TXT"));
}
