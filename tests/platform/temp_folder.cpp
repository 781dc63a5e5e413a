/*
 * Gives a test a real folder of its own, whose life is that of the object: the constructor makes
 * it, put and get move whole files in and out, and the destructor empties and removes it.
 */
#include "tests/platform/temp_folder.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <unistd.h>

namespace platform_tests {

TempFolder::TempFolder()
{
    std::string pattern = "/tmp/kestle-platform-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so `pattern` holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    // rmdir takes only an empty folder, so the files have to go first.
    for (const std::string &name : names())
        ::unlink(file(name).c_str());
    ::rmdir(path_.c_str());
}

void TempFolder::put(const std::string &name, const std::string &bytes) const
{
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::optional<std::string> TempFolder::get(const std::string &name) const
{
    std::ifstream in(file(name), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> out;
    if (DIR *dir = ::opendir(path_.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                out.push_back(name);
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting lets tests compare whole lists.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace platform_tests
