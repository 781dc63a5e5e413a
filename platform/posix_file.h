#pragma once

#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "platform/directory.h"
#include "platform/posix_calls.h"

namespace platform {

// An open descriptor of a data file; closed at the latest when destroyed.
class PosixFile : public File {
public:
    // `name`: as the program named the file, for the reason of a failure.
    // `appending`: opened with O_APPEND; it takes append(), not writeAt().
    // `calls`: the system calls its changes are made by. `statusAtOpen`:
    // what the open's own check saw, which the first size() and the first
    // identity() give while nothing was written, saving the night a call
    // or two on every file it opens.
    PosixFile(int fd, std::string name, bool appending = false,
              std::shared_ptr<const PosixCalls> calls = realPosixCalls(),
              std::optional<struct stat> statusAtOpen = std::nullopt);
    ~PosixFile() override;

    std::int64_t size() override;
    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override;
    bool writeAt(std::int64_t offset, std::string_view bytes) override;
    bool append(std::string_view bytes) override;
    bool truncate(std::int64_t size) override;
    std::optional<FileIdentity> identity() override;
    bool sync() override;
    bool close() override;

private:
    // Starts the disk on what was written since the last start, once that
    // is enough to keep it busy; only a file written whole gets so far.
    bool startWriteBack();

    std::shared_ptr<const PosixCalls> calls_;
    // What was written at places since the disk was last started.
    std::int64_t unstartedFrom_ = 0;
    std::int64_t unstartedTo_ = 0;
    std::int64_t unstartedBytes_ = 0;
    int fd_;
    bool appending_;
    bool written_ = false;
    // The status now; the open's, once for each `used`, while nothing was
    // written.
    bool status(struct stat &out, bool &used);

    std::optional<struct stat> statusAtOpen_;
    bool openSizeUsed_ = false;
    bool openIdentityUsed_ = false;
};

} // namespace platform
