#include "platform/recording_directory.h"

#include <cerrno>
#include <utility>

namespace platform {

namespace {

// Every data file is opened for reading and writing: refused that, the
// program cannot write it, which is what the sysop has to mend.
std::string openOperation(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY ? "write" : "open";
}

class RecordingFile : public File {
public:
    RecordingFile(RecordingDirectory &dir, std::string name, std::unique_ptr<File> inner)
        : dir_(dir), name_(std::move(name)), inner_(std::move(inner))
    {
    }

    std::int64_t size() override
    {
        errno = 0;
        const std::int64_t result = inner_->size();
        if (result < 0)
            dir_.note("read", name_, errno);
        return result;
    }

    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        errno = 0;
        const std::int64_t result = inner_->readAt(offset, buffer, length);
        if (result < 0)
            dir_.note("read", name_, errno);
        return result;
    }

    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        written_ = true;
        errno = 0;
        const bool ok = inner_->writeAt(offset, bytes);
        if (!ok)
            dir_.note("write", name_, errno);
        return ok;
    }

    bool append(std::string_view bytes) override
    {
        written_ = true;
        errno = 0;
        const bool ok = inner_->append(bytes);
        if (!ok)
            dir_.note("write", name_, errno);
        return ok;
    }

    bool truncate(std::int64_t size) override
    {
        written_ = true;
        errno = 0;
        const bool ok = inner_->truncate(size);
        if (!ok)
            dir_.note("write", name_, errno);
        return ok;
    }

    bool sync() override
    {
        errno = 0;
        const bool ok = inner_->sync();
        if (!ok)
            dir_.note("write", name_, errno);
        return ok;
    }

    // --- Identity and early write-back (performance work) ---
    std::optional<FileIdentity> identity() override { return inner_->identity(); }

    bool startWriteBack(std::int64_t offset, std::int64_t length) override
    {
        errno = 0;
        const bool ok = inner_->startWriteBack(offset, length);
        if (!ok)
            dir_.note("write", name_, errno);
        return ok;
    }
    // --- end identity and early write-back ---

    // A failed close of a file that was only read loses nothing.
    bool close() override
    {
        errno = 0;
        const bool ok = inner_->close();
        if (!ok && written_)
            dir_.note("write", name_, errno);
        return ok;
    }

private:
    RecordingDirectory &dir_;
    std::string name_;
    std::unique_ptr<File> inner_;
    bool written_ = false;
};

} // namespace

void RecordingDirectory::note(std::string operation, std::string_view name, int error)
{
    last_ = FileFailure{std::move(operation), std::string(name), error};
}

std::unique_ptr<File> RecordingDirectory::opened(std::string_view name, std::unique_ptr<File> file)
{
    if (file)
        return std::make_unique<RecordingFile>(*this, std::string(name), std::move(file));
    int error = errno;
    // The letter-case lookup may leave any errno behind for a name that
    // is simply not there.
    if (!inner_.exists(name))
        error = ENOENT;
    // Open again after a failed create of the same file (the create may
    // have lost a race): still missing, the create's reason is the one.
    if (error == ENOENT && last_ && last_->name == name && last_->operation == "create")
        return nullptr;
    note(openOperation(error), name, error);
    return nullptr;
}

std::unique_ptr<File> RecordingDirectory::created(std::string_view name, std::unique_ptr<File> file)
{
    if (file)
        return std::make_unique<RecordingFile>(*this, std::string(name), std::move(file));
    int error = errno;
    if (inner_.exists(name))
        error = EEXIST;
    // Create after a failed open of the same file: the file is there, and
    // why it could not be opened is the reason to give.
    if (error == EEXIST && last_ && last_->name == name && last_->error != ENOENT)
        return nullptr;
    note("create", name, error);
    return nullptr;
}

std::unique_ptr<File> RecordingDirectory::openExisting(std::string_view name)
{
    errno = 0;
    return opened(name, inner_.openExisting(name));
}

std::unique_ptr<File> RecordingDirectory::openAppend(std::string_view name)
{
    errno = 0;
    return opened(name, inner_.openAppend(name));
}

std::unique_ptr<File> RecordingDirectory::createNew(std::string_view name)
{
    errno = 0;
    return created(name, inner_.createNew(name));
}

std::unique_ptr<File> RecordingDirectory::createAppend(std::string_view name)
{
    errno = 0;
    return created(name, inner_.createAppend(name));
}

std::unique_ptr<File> RecordingDirectory::createTruncated(std::string_view name)
{
    errno = 0;
    auto file = inner_.createTruncated(name);
    if (file)
        return std::make_unique<RecordingFile>(*this, std::string(name), std::move(file));
    note("create", name, errno);
    return nullptr;
}

bool RecordingDirectory::replace(std::string_view from, std::string_view to)
{
    errno = 0;
    const bool ok = inner_.replace(from, to);
    if (!ok)
        note("rename", from, errno);
    return ok;
}

} // namespace platform
