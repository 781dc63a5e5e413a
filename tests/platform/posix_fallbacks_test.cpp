// createWhole on file systems that refuse what it tries first: each ends
// at the fallback meant for it, leaves only the file it made, and a run
// stopped inside it leaves nothing that the next change does not clear.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix_directory.h"
#include "tests/doubles/fallback_calls.h"
#include "tests/doubles/memory_directory.h"
#include "tests/support/temp_folder.h"

namespace {

using Names = std::vector<std::string>;
using testing_doubles::FileSystemLacks;

// `base`, noting which of the calls that give a file its name were made.
std::shared_ptr<const platform::PosixCalls> naming(std::shared_ptr<const platform::PosixCalls> base, Names &made)
{
    platform::PosixCalls calls = *base;
    calls.linkat = [base, &made](int fromDir, const char *from, int toDir, const char *to, int flags) {
        made.push_back("linkat");
        return base->linkat(fromDir, from, toDir, to, flags);
    };
    calls.link = [base, &made](const char *from, const char *to) {
        made.push_back("link");
        return base->link(from, to);
    };
    calls.renameNoReplace = [base, &made](const char *from, const char *to) {
        made.push_back("renameNoReplace");
        return base->renameNoReplace(from, to);
    };
    calls.rename = [base, &made](const char *from, const char *to) {
        made.push_back("rename");
        return base->rename(from, to);
    };
    return std::make_shared<const platform::PosixCalls>(std::move(calls));
}

} // namespace

TEST(PosixFallbacks, EachFileSystemEndsAtTheFallbackMeantForIt)
{
    struct Case {
        FileSystemLacks lacks;
        Names tried;
    };
    const Case cases[] = {
        {{"all", 0, 0, 0}, {"linkat"}},
        {{"no O_TMPFILE (FUSE)", EOPNOTSUPP, 0, 0}, {"link"}},
        {{"no O_TMPFILE (CIFS)", EISDIR, 0, 0}, {"link"}},
        {{"no O_TMPFILE (NFS)", EINVAL, 0, 0}, {"link"}},
        {{"no links", 0, EPERM, 0}, {"linkat", "link", "renameNoReplace"}},
        {{"no links, no RENAME_NOREPLACE", 0, EOPNOTSUPP, EINVAL}, {"linkat", "link", "renameNoReplace", "rename"}},
        {{"none of them", EOPNOTSUPP, EPERM, ENOSYS}, {"link", "renameNoReplace", "rename"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lacks.name);
        test_support::TempFolder folder;
        Names tried;
        platform::PosixDirectory dir(folder.path(), naming(testing_doubles::callsLacking(c.lacks), tried));
        // Made under the name given, as the door's letter case chose it.
        EXPECT_FALSE(dir.createWhole("MAIN2.DAT", "0123456"));
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(folder.names(), Names{"MAIN2.DAT"});
        EXPECT_EQ(folder.get("MAIN2.DAT"), "0123456");

        // Made meanwhile under another spelling: refused, and the temporary
        // gone with the refusal.
        folder.put("MAINT.DAT", "theirs");
        const auto refused = dir.createWhole("maint.dat", "ours");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->error, EEXIST);
        EXPECT_EQ(folder.names(), (Names{"MAIN2.DAT", "MAINT.DAT"}));
    }
}

// Stopped before any call of a createWhole, the file is whole or absent,
// and what the stopped run left is gone at the next change.
TEST(PosixFallbacks, AStoppedCreateWholeLeavesTheFileWholeOrAbsent)
{
    for (const FileSystemLacks &lacks : testing_doubles::fallbackFileSystems()) {
        const auto lacking = testing_doubles::callsLacking(lacks);
        auto count = std::make_shared<testing_doubles::CallCount>();
        {
            test_support::TempFolder folder;
            platform::PosixDirectory dir(folder.path(), testing_doubles::countedCalls(lacking, count));
            ASSERT_FALSE(dir.createWhole("ksweep.jnl", "journal"));
        }
        for (long k = 1; k <= count->calls; ++k) {
            SCOPED_TRACE(std::string(lacks.name) + ": stopped before call " + std::to_string(k));
            test_support::TempFolder folder;
            folder.put("main.dat", "areas");
            auto stop = std::make_shared<testing_doubles::CallCount>();
            stop->stopAt = k;
            platform::PosixDirectory stopped(folder.path(), testing_doubles::countedCalls(lacking, stop));
            EXPECT_THROW(stopped.createWhole("ksweep.jnl", "journal"), testing_doubles::Stopped);
            if (const auto journal = folder.get("ksweep.jnl")) {
                EXPECT_EQ(*journal, "journal");
            }

            platform::PosixDirectory next(folder.path(), lacking);
            auto file = next.open("main.dat", platform::Directory::Creation::none);
            ASSERT_TRUE(file);
            Names left = folder.names();
            std::erase(left, "ksweep.jnl");
            EXPECT_EQ(left, Names{"main.dat"});
        }
    }
}
