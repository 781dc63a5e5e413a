#include "platform/posix_read_only.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory.h"
#include "platform/posix_file.h"

namespace platform {

ReadOnlyOpen openReadOnly(const std::string &folder, const std::string &name)
{
    ReadOnlyOpen result;
    const std::string exact = folder + "/" + name;
    struct stat status {};
    if (::lstat(exact.c_str(), &status) == 0) {
        result.foundName = name;
    } else if (const auto found = PosixDirectory(folder).resolve(name)) {
        result.foundName = *found;
    } else {
        result.error = "not found";
        return result;
    }
    const std::string path = folder + "/" + result.foundName;
    // Non-blocking, so that opening a FIFO returns at once and is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        result.error = std::strerror(errno);
        return result;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        result.error = "not a regular file";
        return result;
    }
    result.file = std::make_unique<PosixFile>(fd, result.foundName);
    return result;
}

} // namespace platform
