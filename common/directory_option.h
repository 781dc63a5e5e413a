#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// "--directory DIR" or "--directory=DIR", anywhere among the arguments,
// names the door's directory (as make -C and tar -C do), so that a unit
// or a crontab need not rely on the directory it starts in. Taken out of
// `arguments`, which keep their other meanings as they stand. `refusal`:
// the line for standard error of a usage error (no DIR, or given twice).
struct DirectoryOption {
    std::optional<std::string> directory;
    std::string refusal;
};
DirectoryOption takeDirectoryOption(std::vector<std::string> &arguments, std::string_view program);

inline constexpr std::string_view directoryOption = "--directory";

} // namespace common
