#include "common/preview_directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/letter_case.h"

namespace common {

using platform::lowered;

namespace {

// The whole of an open real file; false on a read error.
bool readWhole(platform::File &file, std::string &out)
{
    const std::int64_t size = file.size();
    if (size < 0)
        return false;
    out.assign(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < out.size()) {
        const std::int64_t n = file.readAt(static_cast<std::int64_t>(got), out.data() + got, out.size() - got);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

// A file of the preview: the real file's bytes until the first write,
// then a copy in memory that every later handle of the file shares.
class PreviewFile : public platform::File {
public:
    PreviewFile(std::string name, std::shared_ptr<PreviewDirectory::Shadow> shadow,
                std::unique_ptr<platform::File> real)
        : File(std::move(name)), shadow_(std::move(shadow)), real_(std::move(real))
    {
    }

    std::int64_t size() override
    {
        if (shadow_->data)
            return static_cast<std::int64_t>(shadow_->data->size());
        if (!real_)
            return 0;
        const std::int64_t size = real_->size();
        if (size < 0)
            failedAsReal();
        return size;
    }

    std::int64_t readAt(std::int64_t offset, char *buffer, std::size_t length) override
    {
        if (!shadow_->data) {
            if (!real_)
                return 0;
            const std::int64_t got = real_->readAt(offset, buffer, length);
            if (got < 0)
                failedAsReal();
            return got;
        }
        const std::string &data = *shadow_->data;
        if (offset < 0) {
            failed("read", EINVAL);
            return -1;
        }
        if (static_cast<std::size_t>(offset) >= data.size())
            return 0;
        const std::size_t n = std::min(length, data.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, data.data() + offset, n);
        return static_cast<std::int64_t>(n);
    }

    bool writeAt(std::int64_t offset, std::string_view bytes) override
    {
        if (offset < 0)
            return failed("write", EINVAL);
        if (!copied())
            return false;
        std::string &data = *shadow_->data;
        const std::size_t end = static_cast<std::size_t>(offset) + bytes.size();
        if (data.size() < end)
            data.resize(end, '\0');
        std::memcpy(data.data() + offset, bytes.data(), bytes.size());
        shadow_->written = true;
        return true;
    }

    bool append(std::string_view bytes) override { return writeAt(size(), bytes); }

    bool truncate(std::int64_t size) override
    {
        if (size < 0)
            return failed("write", EINVAL);
        if (!copied())
            return false;
        shadow_->data->resize(static_cast<std::size_t>(size), '\0');
        shadow_->written = true;
        return true;
    }

    bool sync() override { return true; }
    bool startWriteBack(std::int64_t, std::int64_t) override { return true; }

    // The real file's while its bytes are the preview's; a copy changed in
    // memory has none, so nothing read from it is reused.
    std::optional<platform::FileIdentity> identity() override
    {
        if (shadow_->data || !real_)
            return std::nullopt;
        return real_->identity();
    }

    bool close() override
    {
        if (real_)
            real_->close();
        return true;
    }

private:
    void failedAsReal() { failed(real_->failure().operation.c_str(), real_->failure().error); }

    // The first change takes a copy of the real file's bytes.
    bool copied()
    {
        if (shadow_->data)
            return true;
        auto copy = std::make_shared<std::string>();
        if (real_ && !readWhole(*real_, *copy)) {
            failedAsReal();
            return false;
        }
        shadow_->data = std::move(copy);
        return true;
    }

    std::shared_ptr<PreviewDirectory::Shadow> shadow_;
    std::unique_ptr<platform::File> real_;
};

} // namespace

std::shared_ptr<PreviewDirectory::Shadow> PreviewDirectory::shadowOf(const std::string &key)
{
    auto &shadow = shadows_[key];
    if (!shadow) {
        shadow = std::make_shared<Shadow>();
        shadow->inReal = real_.exists(key);
        shadow->present = shadow->inReal;
    }
    return shadow;
}

platform::Opened PreviewDirectory::open(std::string_view name, Creation creation, Writes writes)
{
    switch (creation) {
    case Creation::none:
        return opened(name, writes);
    case Creation::exclusive:
        return created(name, false);
    case Creation::truncating:
        break;
    }
    return created(name, true);
}

platform::Opened PreviewDirectory::opened(std::string_view name, Writes writes)
{
    const std::string key = lowered(name);
    auto shadow = shadowOf(key);
    if (!shadow->present)
        return {nullptr, {"open", std::string(name), ENOENT}};
    if (!shadow->inReal || shadow->data) {
        if (!shadow->data)
            shadow->data = std::make_shared<std::string>();
        return {std::make_unique<PreviewFile>(std::string(name), shadow, nullptr), {}};
    }
    // Opened for reading and writing, as the real run opens it: a file
    // it could not open, this one cannot either.
    platform::Opened real = real_.open(name, Creation::none, writes);
    if (!real)
        return real;
    return {std::make_unique<PreviewFile>(std::string(name), shadow, std::move(real.file)), {}};
}

platform::Opened PreviewDirectory::created(std::string_view name, bool truncate)
{
    const std::string key = lowered(name);
    auto shadow = shadowOf(key);
    if (shadow->present && !truncate)
        return {nullptr, {"create", std::string(name), EEXIST}};
    if (shadow->present) {
        // Truncating an existing file needs the right to write it.
        if (shadow->inReal && !shadow->data) {
            platform::Opened real = real_.open(name, Creation::none);
            if (!real)
                return real;
            real->close();
        }
    } else if (!probe_.couldChange(name)) {
        return {nullptr, {"create", std::string(name), errno}};
    }
    shadow->present = true;
    shadow->written = true;
    shadow->data = std::make_shared<std::string>();
    return {std::make_unique<PreviewFile>(std::string(name), shadow, nullptr), {}};
}

bool PreviewDirectory::exists(std::string_view name)
{
    const std::string key = lowered(name);
    const auto found = shadows_.find(key);
    if (found != shadows_.end())
        return found->second->present;
    return real_.exists(name);
}

bool PreviewDirectory::remove(std::string_view name)
{
    if (!exists(name)) {
        errno = ENOENT;
        return false;
    }
    if (!probe_.couldChange(name))
        return false;
    auto shadow = shadowOf(lowered(name));
    shadow->present = false;
    shadow->written = false;
    shadow->data.reset();
    return true;
}

bool PreviewDirectory::contentOf(const std::string &key, std::string_view name, std::string &out)
{
    auto shadow = shadowOf(key);
    if (shadow->data) {
        out = *shadow->data;
        return true;
    }
    platform::Opened real = real_.open(name, Creation::none);
    if (!real)
        return false;
    const bool ok = readWhole(*real, out);
    real->close();
    return ok;
}

std::optional<platform::FileFailure> PreviewDirectory::replace(std::string_view from, std::string_view to)
{
    const std::string fromKey = lowered(from);
    const std::string toKey = lowered(to);
    if (!exists(from))
        return platform::FileFailure{"rename", std::string(from), ENOENT};
    if (!probe_.couldChange(from))
        return platform::FileFailure{"rename", std::string(from), errno};
    std::string bytes;
    if (!contentOf(fromKey, from, bytes))
        return platform::FileFailure{"rename", std::string(from), EIO};
    if (fromKey == toKey)
        return std::nullopt;
    auto target = shadowOf(toKey);
    target->present = true;
    target->written = true;
    target->data = std::make_shared<std::string>(std::move(bytes));
    auto source = shadowOf(fromKey);
    source->present = false;
    source->written = false;
    source->data.reset();
    return std::nullopt;
}

std::optional<platform::FileFailure> PreviewDirectory::createWhole(std::string_view name, std::string_view bytes)
{
    platform::Opened made = created(name, false);
    if (!made)
        return made.failure;
    made->writeAt(0, bytes);
    made->close();
    return std::nullopt;
}

PreviewDirectory::Changes PreviewDirectory::changes() const
{
    Changes out;
    for (const auto &[name, shadow] : shadows_) {
        if (shadow->inReal && !shadow->present)
            out.deleted.push_back(name);
        else if (!shadow->inReal && shadow->present)
            out.created.push_back(name);
        else if (shadow->inReal && shadow->present && shadow->written)
            out.changed.push_back(name);
    }
    return out;
}

} // namespace common
