#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/posix_calls.h"

namespace testing_doubles {

// A file system that lacks what PosixDirectory tries first, as FUSE, CIFS,
// NFS and 9p answer it: each error is what a refused call gives, 0 where the
// call works.
struct FileSystemLacks {
    const char *name;
    int tmpfile = 0;         // open(O_TMPFILE)
    int links = 0;           // linkat and link
    int renameNoReplace = 0; // renameat2(RENAME_NOREPLACE)
};

// For the names of parameterized tests' cases.
inline std::ostream &operator<<(std::ostream &out, const FileSystemLacks &lacks)
{
    return out << lacks.name;
}

// Every way createWhole can go: through O_TMPFILE and /proc, the named
// temporary linked in, renamed without replacing, or renamed after a look.
const std::vector<FileSystemLacks> &fallbackFileSystems();

// The real system calls, refusing what `lacks` says.
std::shared_ptr<const platform::PosixCalls> callsLacking(const FileSystemLacks &lacks);

// Counts the calls made through a table; the `stopAt`th (1: the first) throws
// Stopped instead of being made, as a kill there would end the run.
struct CallCount {
    long calls = 0;
    long stopAt = 0; // 0: never
};

// `base`, each call counted in `count`.
std::shared_ptr<const platform::PosixCalls> countedCalls(std::shared_ptr<const platform::PosixCalls> base,
                                                         std::shared_ptr<CallCount> count);

} // namespace testing_doubles
