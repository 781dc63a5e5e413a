// ksdump: the door's data files as readable text or JSON. It opens every
// file read-only and never creates, writes or deletes one.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "ksdump/door_dump.h"
#include "ksdump/text_view.h"

namespace {

constexpr const char *usage = R"(Usage: ksdump [--json] [DIRECTORY | FILE...]
Shows the door's data files as readable text, and changes nothing.

Without FILE: the door in the current directory (or in DIRECTORY), every
area with its owner, message counter, creation date, protection and message
base; the settings; the number of users.
With FILE: each file in full, in the 2.0 layout or the previous one:
main.dat, main2.dat, maint.dat, user.dat, msga.dat to msgp.dat, and the
upgrade's main.cpy, user.cpy and msga.tmp to msgh.tmp. Names are found in
any letter case (MAIN.DAT).

  --json     one JSON document instead of text
  --help     show this text
  --version  show the version

Exit status: 0 when everything was shown whole; 1 when a file is missing,
damaged or cannot be read (the reason is on standard error); 2 for an
unknown option.
)";

struct Place {
    std::string folder;
    std::string name;
};

Place placeOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

ksdump::Json dumpPath(const std::string &path)
{
    const Place place = placeOf(path);
    if (!ksdump::kindOf(place.name))
        return ksdump::unreadableFile(path, "not a door file (main.dat, main2.dat, maint.dat, user.dat, msga.dat to "
                                            "msgp.dat, main.cpy, user.cpy, msga.tmp to msgh.tmp)");
    // The door's layout, for a file whose own size tells nothing.
    std::optional<ksdump::Layout> doorLayout;
    if (auto main = ksdump::dumpNamed(place.folder, "main.dat", std::nullopt); main.dump.contains("layout"))
        doorLayout = ksdump::areaFileLayout(main.dump["bytes"].get<std::int64_t>());
    ksdump::Json dump = ksdump::dumpNamed(place.folder, place.name, doorLayout).dump;
    if (place.folder != ".")
        dump["file"] = place.folder + "/" + dump["file"].get<std::string>();
    return dump;
}

// One line on standard error for each file that was not shown whole.
bool reportProblems(const ksdump::Json &files)
{
    bool any = false;
    for (const ksdump::Json &file : files) {
        if (file["problem"].is_null())
            continue;
        std::cerr << "ksdump: " << file["file"].get<std::string>() << ": " << file["problem"].get<std::string>()
                  << "\n";
        any = true;
    }
    return any;
}

std::string asJson(const ksdump::Json &document)
{
    return document.dump(2, ' ', false, ksdump::Json::error_handler_t::replace) + "\n";
}

} // namespace

int main(int argc, char **argv)
{
    bool json = false;
    bool optionsEnded = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            paths.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--help") {
            std::cout << usage;
            return 0;
        } else if (argument == "--version") {
            std::cout << "ksdump (Kestle door tools) " << KESTLE_VERSION << "\n";
            return 0;
        } else {
            std::cerr << "ksdump: unknown option " << argument << "\nTry 'ksdump --help'.\n";
            return 2;
        }
    }

    // A single directory is a door to show at a glance, like the current one.
    std::error_code ignored;
    std::string doorFolder;
    if (paths.empty())
        doorFolder = ".";
    else if (paths.size() == 1 && std::filesystem::is_directory(paths[0], ignored))
        doorFolder = paths[0];

    bool troubled = false;
    if (!doorFolder.empty()) {
        std::string shown = std::filesystem::absolute(doorFolder, ignored).lexically_normal().string();
        if (shown.size() > 1 && shown.back() == '/')
            shown.pop_back();
        const ksdump::Json door = ksdump::dumpDoor(doorFolder, shown);
        std::cout << (json ? asJson({{"door", door}}) : ksdump::renderDoor(door));
        troubled = reportProblems(door["problems"]);
    } else {
        ksdump::Json files = ksdump::Json::array();
        for (const std::string &path : paths)
            files.push_back(dumpPath(path));
        if (json) {
            std::cout << asJson({{"files", files}});
        } else {
            bool first = true;
            for (const ksdump::Json &file : files) {
                if (!file.contains("layout"))
                    continue;
                std::cout << (first ? "" : "\n") << ksdump::renderFile(file);
                first = false;
            }
        }
        troubled = reportProblems(files);
    }
    std::cout.flush();
    return troubled || !std::cout ? 1 : 0;
}
