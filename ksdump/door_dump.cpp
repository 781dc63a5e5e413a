#include "ksdump/door_dump.h"

#include "common/area_names.h"
#include "platform/posix_read_only.h"

namespace ksdump {

namespace {

void noteProblem(Json &door, const Json &dump)
{
    if (dump.contains("problem") && !dump["problem"].is_null())
        door["problems"].push_back({{"file", dump["file"]}, {"problem", dump["problem"]}});
}

// An optional file: missing is no problem, only a note the caller may add.
const Json *optionalFile(Json &door, const NamedDump &named)
{
    if (named.missing)
        return nullptr;
    noteProblem(door, named.dump);
    return named.dump.contains("layout") ? &named.dump : nullptr;
}

Json baseSummary(const Json &base)
{
    const Json &messages = base["messages"];
    Json summary = {{"file", base["file"]}, {"records", messages.size()}, {"emptyBase", base["emptyBase"]}};
    summary["lastStamp"] = !base["emptyBase"] && !messages.empty() ? messages.back()["stamp"] : Json(nullptr);
    if (messages.size() == 1 && messages[0].contains("placeholder"))
        summary["placeholder"] = messages[0]["placeholder"];
    return summary;
}

} // namespace

NamedDump dumpNamed(const std::string &folder, const std::string &name, std::optional<Layout> doorLayout)
{
    NamedDump result;
    auto opened = platform::openReadOnly(folder, name);
    if (!opened.file) {
        result.missing = opened.error == "not found";
        result.dump = unreadableFile(name, opened.error);
        return result;
    }
    const auto kind = kindOf(name);
    result.dump = dumpFile(*opened.file, opened.foundName, *kind, doorLayout);
    return result;
}

Json dumpDoor(const std::string &folder, const std::string &shownPath)
{
    Json door = {{"directory", shownPath}, {"layout", nullptr},      {"areas", Json::array()},   {"settings", nullptr},
                 {"users", nullptr},       {"notes", Json::array()}, {"problems", Json::array()}};

    const NamedDump areas = dumpNamed(folder, "main.dat", std::nullopt);
    noteProblem(door, areas.dump);
    if (!areas.dump.contains("layout")) {
        if (areas.missing)
            door["notes"].push_back("no main.dat here: this is not a door directory, or the door has no areas yet");
        return door;
    }
    const Layout layout = areas.dump["layout"] == "2.0" ? Layout::current : Layout::previous;
    door["layout"] = areas.dump["layout"];

    const Json *dates = nullptr;
    const Json *settings = nullptr;
    NamedDump datesDump, settingsDump;
    if (layout == Layout::current) {
        datesDump = dumpNamed(folder, "main2.dat", layout);
        dates = optionalFile(door, datesDump);
        if (datesDump.missing)
            door["notes"].push_back("main2.dat is missing: the next run of KSWEEP20 dates every area to that day");
        settingsDump = dumpNamed(folder, "maint.dat", layout);
        settings = optionalFile(door, settingsDump);
        if (settings) {
            const Json &s = (*settings)["settings"];
            door["settings"] = {{"source", settingsDump.dump["file"]},
                                {"inactiveDays", s["inactiveDays"]},
                                {"maxDays", s["maxDays"]},
                                {"protected", s["protected"]}};
        } else if (settingsDump.missing) {
            door["settings"] = {{"source", "defaults: maint.dat is missing and the next run writes them"},
                                {"inactiveDays", 30},
                                {"maxDays", 0},
                                {"protected", Json::array()}};
        }
    } else {
        door["notes"].push_back("previous layout: run KSLIFT20 first; it deletes maint.dat and main2.dat, so set the "
                                "limits and protection with KSWEEP20 /C before the first night");
    }

    const NamedDump users = dumpNamed(folder, "user.dat", layout);
    if (const Json *file = optionalFile(door, users))
        door["users"] = (*file)["users"].size();
    else if (users.missing)
        door["notes"].push_back("user.dat is missing: no area is measured against its owner's calls");

    for (const Json &area : areas.dump["areas"]) {
        if (area["area"].is_null())
            continue;
        const std::size_t index = area["record"];
        Json row = {{"area", area["area"]},         {"name", area["name"]},
                    {"owner", area["owner"]},       {"msgCounter", area["msgCounter"]},
                    {"sentinel", area["sentinel"]}, {"created", nullptr},
                    {"protected", false},           {"base", nullptr}};
        if (dates && index < (*dates)["dates"].size())
            row["created"] = (*dates)["dates"][index]["created"];
        if (settings && index < (*settings)["settings"]["exempt"].size())
            row["protected"] = (*settings)["settings"]["exempt"][index] != 0;
        const NamedDump base = dumpNamed(folder, common::messageBaseName(static_cast<int>(index) + 1), layout);
        if (const Json *file = optionalFile(door, base))
            row["base"] = baseSummary(*file);
        door["areas"].push_back(std::move(row));
    }
    return door;
}

} // namespace ksdump
