// The record of the last failed file operation, which gives an exit with
// status 1 its reason, over the in-memory double and the real directory.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "common/program_end.h"
#include "platform/posix_directory.h"
#include "platform/recording_directory.h"
#include "tests/doubles/memory_directory.h"
#include "tests/support/temp_folder.h"

using testing_doubles::MemoryDirectory;
using testing_doubles::Op;

namespace {

// Formats the record as the line a failing program would print, so the cases check verb, file name
// and system reason together.
std::string reason(const platform::Directory &dir)
{
    const auto failure = dir.lastFailure();
    return failure ? common::failureLine("KSWEEP20", *failure) : "(nothing recorded)";
}

// Open for appending, else create: the way the log is written.
void appendTo(platform::Directory &dir, const std::string &name)
{
    // When this open fails, the create below runs too, so one call can fail twice and the record
    // has to settle on one of the two reasons.
    auto file = dir.openExisting(name);
    if (!file)
        file = dir.createNew(name);
    if (!file)
        return;
    const std::int64_t end = file->size();
    // A negative size means the size could not be read; nothing is written then, and the failure
    // already recorded stands.
    if (end >= 0 && file->writeAt(end, "line\r\n"))
        file->close();
}

} // namespace

TEST(RecordingDirectory, NamesTheOperationTheFileAndTheSystemReason)
{
    struct Case {
        const char *what;
        std::function<void(MemoryDirectory &)> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"a read-only log: the open's reason, not the create's EEXIST",
         [](MemoryDirectory &m) {
             // The file exists, so after the refused open the create fails as well, with EEXIST.
             // Reporting that would hide the real cause, EACCES.
             m.put("log.txt", "old\r\n");
             m.faultError = EACCES;
             m.failOn(Op::open, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: Permission denied"},
        {"a missing log in a directory that refuses new files",
         [](MemoryDirectory &m) {
             // Nothing is put here, so the open fails first because the file is missing; here the
             // create's failure is the one to report.
             m.faultError = EACCES;
             m.failOn(Op::create, "log.txt");
         },
         "KSWEEP20: cannot create log.txt: Permission denied"},
        {"an open refused for another reason",
         [](MemoryDirectory &m) {
             m.put("log.txt", "");
             // Unlike EACCES above, which is worded as "cannot write", this error keeps the verb
             // "open".
             m.faultError = EISDIR;
             m.failOn(Op::open, "log.txt");
         },
         "KSWEEP20: cannot open log.txt: Is a directory"},
        {"a write that does not reach the disk",
         [](MemoryDirectory &m) {
             // The log is missing at first and gets created; only the write fails, so the earlier
             // failed open must not be the reason given.
             m.faultError = ENOSPC;
             m.failOn(Op::write, "log.txt");
         },
         "KSWEEP20: cannot write log.txt: No space left on device"},
        {"a fault without a system error number",
         [](MemoryDirectory &m) {
             // With error number 0 there is no system text to quote, and the line says so instead
             // of printing a misleading one.
             m.faultError = 0;
             m.failOn(Op::size, "log.txt");
         },
         "KSWEEP20: cannot read log.txt: the system gave no reason"},
    };
    for (const Case &c : cases) {
        MemoryDirectory memory;
        c.arrange(memory);
        platform::RecordingDirectory dir(memory);
        appendTo(dir, "log.txt");
        EXPECT_EQ(reason(dir), c.expected) << c.what;
    }
}

TEST(RecordingDirectory, HandledFailuresOfDeletionsAndReadOnlyClosesLeaveNoReason)
{
    MemoryDirectory memory;
    memory.put("user.dat", "x");
    memory.failOn(Op::remove, "node.1");
    memory.failOn(Op::close, "user.dat");
    platform::RecordingDirectory dir(memory);
    EXPECT_FALSE(dir.remove("node.1"));
    EXPECT_FALSE(dir.remove("node.2")); // missing: the usual case of the sweep
    // Opened but never written to, so the failing close loses no data and stays out of the record.
    auto file = dir.openExisting("user.dat");
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->close());
    EXPECT_FALSE(dir.lastFailure());
}

TEST(RecordingDirectory, TheRealDirectoryGivesTheSystemsReasons)
{
    test_support::TempFolder folder;
    platform::PosixDirectory posix(folder.path());
    platform::RecordingDirectory dir(posix);
    EXPECT_FALSE(dir.openExisting("user.dat"));
    EXPECT_EQ(reason(dir), "KSWEEP20: cannot open user.dat: No such file or directory");

    // The directory is found under another spelling, yet the reason names the file as the caller
    // asked for it. The create that follows the failed open does not replace EISDIR.
    std::filesystem::create_directory(folder.file("LOG.TXT"));
    appendTo(dir, "log.txt");
    EXPECT_EQ(reason(dir), "KSWEEP20: cannot open log.txt: Is a directory");
    EXPECT_EQ(dir.location(), std::filesystem::canonical(folder.path()).string());
}
