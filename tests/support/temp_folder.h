#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A fresh folder under the temporary directory, removed with everything in
// it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    void put(const std::string &name, const std::string &bytes) const;
    // nullopt when there is no such file.
    std::optional<std::string> get(const std::string &name) const;
    bool has(const std::string &name) const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> names() const;
    // Every file's bytes by name; entries that cannot be read left out.
    std::map<std::string, std::string> contents() const;

private:
    std::string path_;
};

} // namespace test_support
