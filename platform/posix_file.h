#pragma once

#include "platform/directory.h"

namespace platform {

// An open descriptor of a data file; closed at the latest when destroyed.
class PosixFile : public File {
public:
    // `appending`: opened with O_APPEND; it takes append(), not writeAt().
    explicit PosixFile(int fd, bool appending = false) : fd_(fd), appending_(appending) {}
    ~PosixFile() override;
    PosixFile(const PosixFile &) = delete;
    PosixFile &operator=(const PosixFile &) = delete;

    std::int64_t size() override;
    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override;
    bool writeAt(std::int64_t offset, std::string_view bytes) override;
    bool sync() override;
    bool close() override;
    bool append(std::string_view bytes) override;
    bool truncate(std::int64_t size) override;
    std::optional<FileIdentity> identity() override;
    bool startWriteBack(std::int64_t offset, std::int64_t length) override;

private:
    int fd_;
    bool appending_;
};

} // namespace platform
