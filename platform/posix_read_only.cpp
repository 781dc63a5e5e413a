/*
 * Finds a name in a folder, by its exact spelling first and then through resolve(), opens it with
 * O_RDONLY and hands the descriptor to a PosixFile; a failure comes back as text in the result.
 */
#include "platform/posix_read_only.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_directory.h"
#include "platform/posix_door_open.h"
#include "platform/posix_file.h"

namespace platform {

ReadOnlyOpen openReadOnly(const std::string &folder, const std::string &name)
{
    ReadOnlyOpen result;
    const std::string exact = folder + "/" + name;
    struct stat status {};
    // lstat, not stat: a link whose target is missing still counts as found, so openDoorFile
    // decides about it and no other spelling is tried.
    if (::lstat(exact.c_str(), &status) == 0) {
        result.foundName = name;
    } else if (const auto found = PosixDirectory(folder).resolve(name)) {
        result.foundName = *found;
    } else {
        result.error = "not found";
        return result;
    }
    // Looked at before it is opened, so that no FIFO or device is opened.
    const int fd = openDoorFile(folder, result.foundName, O_RDONLY);
    if (fd < 0) {
        result.error = errno == EINVAL || errno == EISDIR ? "not a regular file"
                       : errno == ELOOP                   ? "a symbolic link of another account (not followed)"
                                                          : std::strerror(errno);
        return result;
    }
    result.file = std::make_unique<PosixFile>(fd, result.foundName);
    return result;
}

} // namespace platform
