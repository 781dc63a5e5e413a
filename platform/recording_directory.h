#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/directory.h"

namespace platform {

// Passes every call to `inner` and remembers the last operation that
// failed, with the system's error number, so that a program that ends for
// it can say why. Deletions are not recorded: their outcome never ends a
// run, and a missing busy flag is the usual case.
class RecordingDirectory : public Directory {
public:
    explicit RecordingDirectory(Directory &inner) : inner_(inner) {}

    std::unique_ptr<File> openExisting(std::string_view name) override;
    std::unique_ptr<File> createNew(std::string_view name) override;
    std::unique_ptr<File> createTruncated(std::string_view name) override;
    bool exists(std::string_view name) override { return inner_.exists(name); }
    bool remove(std::string_view name) override { return inner_.remove(name); }
    bool replace(std::string_view from, std::string_view to) override;
    std::unique_ptr<File> openAppend(std::string_view name) override;
    std::unique_ptr<File> createAppend(std::string_view name) override;

    std::optional<FileFailure> lastFailure() const override { return last_; }
    bool couldChange(std::string_view name) override { return inner_.couldChange(name); }
    std::string location() const override { return inner_.location(); }

    // --- Sweeping (performance work) ---
    void removeEach(const std::vector<std::string> &names) override { inner_.removeEach(names); }
    // --- end sweeping ---

    // `error` 0 stands for an error the system did not name.
    void note(std::string operation, std::string_view name, int error);

private:
    std::unique_ptr<File> opened(std::string_view name, std::unique_ptr<File> file);
    std::unique_ptr<File> created(std::string_view name, std::unique_ptr<File> file);

    Directory &inner_;
    std::optional<FileFailure> last_;
};

} // namespace platform
