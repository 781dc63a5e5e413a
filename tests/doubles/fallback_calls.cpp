/*
 * Builds tables of system calls for tests by copying a PosixCalls table and putting other
 * functions in some of its members. callsLacking starts from the real calls and makes the chosen
 * ones fail with a given errno, while countedCalls wraps the calls of the table it is given around
 * one shared counter. A table from callsLacking can be passed on to countedCalls, and a refused
 * call then counts like one that is made.
 */
#include "tests/doubles/fallback_calls.h"

#include <cerrno>
#include <fcntl.h>

#include "tests/doubles/memory_directory.h"

namespace testing_doubles {

const std::vector<FileSystemLacks> &fallbackFileSystems()
{
    static const std::vector<FileSystemLacks> all = {
        {"NoTmpfile", EOPNOTSUPP, 0, 0},
        {"NoLinks", 0, EPERM, 0},
        {"NoLinksNorRenameNoReplace", 0, EOPNOTSUPP, EINVAL},
        {"NoneOfThem", EISDIR, EPERM, ENOSYS},
    };
    return all;
}

namespace {

int refused(int error)
{
    errno = error;
    return -1;
}

} // namespace

std::shared_ptr<const platform::PosixCalls> callsLacking(const FileSystemLacks &lacks)
{
    const auto real = platform::realPosixCalls();
    platform::PosixCalls calls = *real;
    if (lacks.tmpfile != 0)
        calls.open = [real, error = lacks.tmpfile](const char *path, int flags, mode_t mode) {
            // On Linux O_TMPFILE includes the O_DIRECTORY bit, so testing for a nonzero result
            // would also refuse a plain open of a directory.
            return (flags & O_TMPFILE) == O_TMPFILE ? refused(error) : real->open(path, flags, mode);
        };
    if (lacks.links != 0) {
        calls.linkat = [error = lacks.links](int, const char *, int, const char *, int) { return refused(error); };
        calls.link = [error = lacks.links](const char *, const char *) { return refused(error); };
    }
    if (lacks.renameNoReplace != 0)
        calls.renameNoReplace = [error = lacks.renameNoReplace](const char *, const char *) { return refused(error); };
    return std::make_shared<const platform::PosixCalls>(std::move(calls));
}

namespace {

// `call` with a count and a stop in front of it.
template <typename Result, typename... Args>
std::function<Result(Args...)> counted(std::function<Result(Args...)> call, std::shared_ptr<CallCount> count)
{
    return [call = std::move(call), count = std::move(count)](Args... args) {
        // The count rises before the comparison, so from a fresh count stopAt 1 throws in place of
        // the first call and stopAt 0 never matches. Calls after the throw go through, as the
        // count has passed stopAt.
        if (++count->calls == count->stopAt)
            throw Stopped{};
        return call(args...);
    };
}

} // namespace

std::shared_ptr<const platform::PosixCalls> countedCalls(std::shared_ptr<const platform::PosixCalls> base,
                                                         std::shared_ptr<CallCount> count)
{
    platform::PosixCalls calls = *base;
    calls.open = counted(calls.open, count);
    calls.linkat = counted(calls.linkat, count);
    calls.link = counted(calls.link, count);
    calls.renameNoReplace = counted(calls.renameNoReplace, count);
    calls.rename = counted(calls.rename, count);
    calls.unlink = counted(calls.unlink, count);
    calls.pwrite = counted(calls.pwrite, count);
    calls.write = counted(calls.write, count);
    calls.ftruncate = counted(calls.ftruncate, count);
    calls.fsync = counted(calls.fsync, count);
    return std::make_shared<const platform::PosixCalls>(std::move(calls));
}

} // namespace testing_doubles
