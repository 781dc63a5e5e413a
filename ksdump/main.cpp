// ksdump: the door's data files as readable text or JSON. It opens every
// file read-only and never creates, writes or deletes one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "common/directory_option.h"
#include "common/long_option.h"
#include "ksdump/door_dump.h"
#include "ksdump/guarded_run.h"
#include "ksdump/json_view.h"
#include "ksdump/output.h"
#include "ksdump/text_view.h"
#include "platform/posix_clock.h"
#include "platform/posix_door_path.h"
#include "platform/posix_identity.h"
#include "platform/shown_text.h"

namespace {

constexpr std::string_view programName = "ksdump";

constexpr const char *usage[] = {
    "Usage: ksdump [--json] [DIRECTORY | FILE...]",
    "       ksdump --help | --version",
    "",
    "Shows the data files of the Kestle door whose directory is the current one",
    "(or DIRECTORY) as readable text, and changes nothing.",
    "",
    "Without FILE: the door at a glance, read as the night reads it: every area",
    "with its owner, message counter, creation date, protection and message base;",
    "the settings; the number of users; which files are in which layout when they",
    "differ. With FILE: each file in full, record by record, in the 2.0 layout or",
    "the previous one: main.dat, main2.dat, maint.dat, user.dat, msga.dat to",
    "msgp.dat, and the upgrade's main.cpy, user.cpy and msga.tmp to msgh.tmp.",
    "Names are found in any letter case (MAIN.DAT).",
    "",
    "Options:",
    "  --json      one JSON document instead of text",
    "  --directory DIR",
    "              the door's directory, instead of the current one; FILE and",
    "              DIRECTORY are named from there",
    "  --help      show this text",
    "  --version   show the program's name and version",
    "  --          what follows are files",
    "",
    "Exit status:",
    "  0  everything was shown whole",
    "  1  a file is missing, cut, damaged or unreadable, or is no door file; the",
    "     reason is on standard error",
    "  2  an unknown option, or a KESTLE_YEARS that is neither 1994-1999 nor",
    "     1994-2093 (how the dates' ISO forms read a two-digit year)",
    "",
    "See the manual page ksdump(1).",
};

struct Place {
    std::string folder;
    std::string name;
};

Place placeOf(const std::string &path)
{
    // door/user.dat gives door and user.dat, a bare user.dat gives the current directory, and
    // /user.dat keeps / as its folder instead of an empty text. A path ending in a slash has an
    // empty name, which kindOf refuses.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Passes a file's dump on, noting what is wrong with it for standard error.
class NotedProblems : public ksdump::DumpSink {
public:
    explicit NotedProblems(ksdump::DumpSink &shown) : shown_(shown) {}

    // The folder of the files that follow, which their names are shown in.
    void folder(std::string folder) { folder_ = std::move(folder); }

    void unreadable(const std::string &name, const std::string &problem) override
    {
        shown_.unreadable(named(name), problem);
        notes.push_back(named(name) + ": " + problem);
    }
    void begin(const ksdump::Json &header, const char *list, std::int64_t records) override
    {
        // The header is const, so the shown name goes into a copy. It is also kept in file_,
        // because end() is told the problem but not the file it belongs to.
        ksdump::Json named = header;
        named["file"] = file_ = this->named(header["file"].get<std::string>());
        shown_.begin(named, list, records);
    }
    void settings(const ksdump::Json &settings) override { shown_.settings(settings); }
    void record(const ksdump::Json &record) override { shown_.record(record); }
    void end(const ksdump::Json &problem) override
    {
        shown_.end(problem);
        if (!problem.is_null())
            notes.push_back(file_ + ": " + problem.get<std::string>());
    }

    std::vector<std::string> notes;

private:
    std::string named(const std::string &name) const { return folder_ == "." ? name : folder_ + "/" + name; }

    ksdump::DumpSink &shown_;
    std::string folder_ = ".";
    std::string file_;
};

// Run as root, each directory the run reads is opened once: its files are
// opened through the one descriptor (as /proc/self/fd/N/NAME), so that
// what the owner check judged is what is read, however the path changes
// meanwhile.
class HeldFolders {
public:
    HeldFolders() = default;
    HeldFolders(const HeldFolders &) = delete;
    HeldFolders &operator=(const HeldFolders &) = delete;
    ~HeldFolders()
    {
        for (const auto &[folder, fd] : fds_)
            ::close(fd);
    }

    // Opens `folder`, by platform::walkDoorPath; the reason when it cannot.
    std::optional<std::string> hold(const std::string &folder)
    {
        if (fds_.count(folder) != 0)
            return std::nullopt;
        // Only root's run is one another account could steer: any other
        // account reads as itself, by the path, as its shell would.
        if (::geteuid() != 0)
            return std::nullopt;
        const platform::DoorPath door = platform::walkDoorPath(folder);
        if (door.fd < 0)
            return "cannot open " + folder + " (" + door.problem + ")";
        fds_[folder] = door.fd;
        if (!pathWriter && door.other)
            pathWriter = door.other;
        return std::nullopt;
    }
    // The path by which `folder`'s files are opened.
    std::string held(const std::string &folder) const
    {
        const auto it = fds_.find(folder);
        return it == fds_.end() ? folder : "/proc/self/fd/" + std::to_string(it->second);
    }

    // How another account could change the path to one of them.
    std::optional<std::string> pathWriter;

private:
    std::map<std::string, int> fds_;
};

void dumpPath(const std::string &path, const HeldFolders &held, NotedProblems &notes, const platform::YearWindow &years)
{
    const Place place = placeOf(path);
    if (!ksdump::kindOf(place.name)) {
        notes.folder(".");
        notes.unreadable(path, "not a door file (main.dat, main2.dat, maint.dat, user.dat, msga.dat to msgp.dat, "
                               "main.cpy, user.cpy, msga.tmp to msgh.tmp)");
        return;
    }
    notes.folder(place.folder);
    const std::string folder = held.held(place.folder);
    if (!ksdump::dumpNamed(folder, place.name, ksdump::doorLayoutIn(folder), notes, years))
        notes.unreadable(place.name, "not found");
}

void reportProblems(const std::vector<std::string> &notes)
{
    for (const std::string &note : notes)
        std::fprintf(stderr, "%s: %s\n", std::string(programName).c_str(), platform::shownUtf8(note).c_str());
}

// The door at a glance of `folder`; true when something was wrong.
bool showDoor(const std::string &folder, const HeldFolders &held, bool json, ksdump::Output &out,
              const platform::YearWindow &years)
{
    std::error_code ignored;
    std::string shown = std::filesystem::absolute(folder, ignored).lexically_normal().string();
    if (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    const ksdump::Json door = ksdump::dumpDoor(held.held(folder), shown, years);
    out.write(json ? ksdump::asJson({{"door", door}}) : ksdump::renderDoor(door));
    out.flush();
    std::vector<std::string> notes;
    for (const ksdump::Json &problem : door["problems"])
        notes.push_back(problem["file"].get<std::string>() + ": " + problem["problem"].get<std::string>());
    reportProblems(notes);
    return !notes.empty();
}

} // namespace

// What main does; an exception that escapes it ends ksdump through runGuarded.
static int showFiles(int argc, char **argv)
{
    bool json = false;
    bool optionsEnded = false;
    std::vector<std::string> paths;
    // --directory DIR among the options: the files are named from there.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    std::vector<std::string> options(arguments.begin(), optionsEnd);
    const common::DirectoryOption directory = common::takeDirectoryOption(options, programName);
    if (!directory.refusal.empty()) {
        std::fprintf(stderr, "%s\n", directory.refusal.c_str());
        return common::usageStatus;
    }
    options.insert(options.end(), optionsEnd, arguments.end());
    for (const std::string &argument : options) {
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            paths.emplace_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--json") {
            json = true;
        } else if (argument == "--help") {
            for (const char *line : usage)
                std::printf("%s\n", line);
            return 0;
        } else if (argument == "--version") {
            std::printf("%s\n", common::versionLine(programName, KESTLE_VERSION).c_str());
            return 0;
        } else {
            std::fprintf(stderr, "%s\n", common::unknownOptionLine(programName, argument).c_str());
            return common::usageStatus;
        }
    }

    // The dates' ISO forms are read in the years the night counts in.
    const platform::YearWindowRead years = platform::readYearWindowFromEnvironment();
    if (!years.window) {
        std::fprintf(stderr, "%s: %s\n", std::string(programName).c_str(), years.problem.c_str());
        return common::usageStatus;
    }

    HeldFolders held;
    if (directory.directory) {
        const platform::DoorPath door = platform::walkDoorPath(*directory.directory);
        const bool entered = door.fd >= 0 && ::fchdir(door.fd) == 0;
        if (door.fd >= 0)
            ::close(door.fd);
        if (!entered) {
            const std::string problem = door.fd < 0 ? door.problem : std::strerror(errno);
            std::fprintf(stderr, "%s: cannot open %s (%s)\n", std::string(programName).c_str(),
                         platform::shownUtf8(*directory.directory).c_str(), platform::shownUtf8(problem).c_str());
            return 1;
        }
        held.pathWriter = door.other;
    }

    // A single directory is a door to show at a glance, like the current one.
    std::error_code ignored;
    const bool wholeDoor = paths.empty() || (paths.size() == 1 && std::filesystem::is_directory(paths[0], ignored));
    // Started by root, it reads as the owner of the directories it shows, so
    // that no link placed there is followed with root's rights.
    std::vector<std::string> folders;
    if (wholeDoor)
        folders.push_back(paths.empty() ? "." : paths[0]);
    else
        for (const std::string &path : paths)
            if (ksdump::kindOf(placeOf(path).name))
                folders.push_back(placeOf(path).folder);
    for (const std::string &folder : folders)
        if (const auto problem = held.hold(folder)) {
            std::fprintf(stderr, "%s: %s\n", std::string(programName).c_str(), platform::shownUtf8(*problem).c_str());
            return 1;
        }
    std::vector<std::string> heldFolders;
    for (const std::string &folder : folders)
        heldFolders.push_back(held.held(folder));
    if (const auto identity = platform::takeDirectoriesOwnersIdentity(heldFolders, held.pathWriter); identity.refusal) {
        std::fprintf(stderr, "%s: %s\n", std::string(programName).c_str(), identity.refusal->c_str());
        return 1;
    }

    ksdump::Output out(stdout);
    bool troubled = false;
    if (wholeDoor) {
        troubled = showDoor(paths.empty() ? "." : paths[0], held, json, out, *years.window);
    } else {
        ksdump::TextDump text(out);
        std::optional<ksdump::JsonDump> document;
        if (json)
            document.emplace(out);
        NotedProblems notes(document ? static_cast<ksdump::DumpSink &>(*document) : text);
        for (const std::string &path : paths)
            dumpPath(path, held, notes, *years.window);
        if (document)
            document->finish();
        out.flush();
        reportProblems(notes.notes);
        troubled = !notes.notes.empty();
    }
    out.flush();
    return troubled || out.failed() ? 1 : 0;
}

int main(int argc, char **argv)
{
    return ksdump::runGuarded([&] { return showFiles(argc, argv); }, stderr);
}
