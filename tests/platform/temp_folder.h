#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform_tests {

// A fresh folder under /tmp, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    void put(const std::string &name, const std::string &bytes) const;
    std::optional<std::string> get(const std::string &name) const;
    // Sorted.
    std::vector<std::string> names() const;

private:
    std::string path_;
};

} // namespace platform_tests
