/*
 * Keeps a test's files in a real folder that lives as long as the object. put and get handle one
 * file's bytes, names lists the folder, and contents joins both into a map that can be compared
 * before and after a program has run.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>

namespace fs = std::filesystem;

namespace test_support {

TempFolder::TempFolder()
{
    // mkdtemp needs the six X's at the end and overwrites them in place with the name it chose.
    std::string pattern = (fs::temp_directory_path() / "kestle-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports a failed removal instead of throwing, which a
    // destructor must not do.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempFolder::put(const std::string &name, const std::string &bytes) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::optional<std::string> TempFolder::get(const std::string &name) const
{
    if (!has(name))
        return std::nullopt;
    std::ifstream in(file(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempFolder::has(const std::string &name) const
{
    return fs::exists(file(name));
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> out;
    for (const auto &entry : fs::directory_iterator(path_))
        out.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> TempFolder::contents() const
{
    std::map<std::string, std::string> out;
    // An entry that get cannot open gives nullopt and gets no place in the map.
    for (const std::string &name : names())
        if (auto bytes = get(name))
            out[name] = *bytes;
    return out;
}

} // namespace test_support
