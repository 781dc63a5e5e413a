#include "ksdump/text_view.h"

#include <algorithm>
#include <sstream>

namespace ksdump {

namespace {

// Characters, not bytes: every code page 437 glyph takes one column.
std::size_t columns(const std::string &utf8)
{
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string padded(const std::string &text, std::size_t width)
{
    const std::size_t used = columns(text);
    return used >= width ? text : text + std::string(width - used, ' ');
}

std::string quoted(const Json &text)
{
    return "\"" + text.get<std::string>() + "\"";
}

std::string scalar(const Json &value)
{
    if (value.is_string())
        return quoted(value);
    if (value.is_boolean())
        return value.get<bool>() ? "yes" : "no";
    if (value.is_null())
        return "-";
    return value.dump();
}

std::string limit(const Json &days)
{
    if (days.is_null())
        return "-";
    return days.get<int>() > 0 ? days.dump() : days.dump() + " (rule off)";
}

void field(std::ostream &out, const std::string &indent, const std::string &key, const Json &value)
{
    if (value.is_null())
        return;
    if (key == "lines") {
        out << indent << "lines:\n";
        int k = 0;
        for (const Json &line : value) {
            ++k;
            out << indent << (k < 10 ? "   " : "  ") << k << ": " << quoted(line) << "\n";
        }
        return;
    }
    out << indent << key << ":";
    if (key == "inactiveDays" || key == "maxDays") {
        out << " " << limit(value) << "\n";
        return;
    }
    if (value.is_array()) {
        for (const Json &item : value)
            out << " " << (item.is_string() ? item.get<std::string>() : item.dump());
        out << "\n";
        return;
    }
    out << " " << scalar(value) << "\n";
}

std::string plural(std::size_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string baseText(const Json &base)
{
    if (base.is_null())
        return "no message base";
    std::string text = "base " + base["file"].get<std::string>() + ": ";
    if (base.contains("placeholder"))
        return text + base["placeholder"].get<std::string>();
    text += plural(base["records"], "record", "records");
    if (!base["lastStamp"].is_null())
        text += ", last " + base["lastStamp"].get<std::string>();
    return text;
}

} // namespace

std::string renderDoor(const Json &door)
{
    std::ostringstream out;
    out << "Door in " << door["directory"].get<std::string>();
    if (!door["layout"].is_null())
        out << ", " << door["layout"].get<std::string>() << " layout, "
            << plural(door["areas"].size(), "area", "areas");
    out << "\n";
    if (const Json &s = door["settings"]; !s.is_null()) {
        out << "Settings (" << s["source"].get<std::string>() << "): inactive days " << limit(s["inactiveDays"])
            << ", maximum days " << limit(s["maxDays"]) << ", protected:";
        if (s["protected"].empty())
            out << " none";
        for (const Json &letter : s["protected"])
            out << " " << letter.get<std::string>();
        out << "\n";
    }
    if (!door["users"].is_null())
        out << "Users: " << door["users"].get<std::size_t>() << "\n";
    if (!door["areas"].empty())
        out << "Areas:\n";
    // Columns as wide as this door's longest name and owner.
    const auto nameOf = [](const Json &area) {
        std::string name = quoted(area["name"]);
        if (!area["sentinel"].is_null())
            name += " (" + area["sentinel"].get<std::string>() + ")";
        return name;
    };
    std::size_t nameWidth = 0, ownerWidth = 0, counterWidth = 0;
    for (const Json &area : door["areas"]) {
        nameWidth = std::max(nameWidth, columns(nameOf(area)));
        ownerWidth = std::max(ownerWidth, columns(quoted(area["owner"])));
        counterWidth = std::max(counterWidth, area["msgCounter"].dump().size());
    }
    for (const Json &area : door["areas"]) {
        out << "  " << area["area"].get<std::string>() << "  " << padded(nameOf(area), nameWidth) << "  owner "
            << padded(quoted(area["owner"]), ownerWidth) << "  counter "
            << padded(area["msgCounter"].dump(), counterWidth);
        if (!area["created"].is_null())
            out << "  created " << area["created"].get<std::string>();
        out << (area["protected"].get<bool>() ? "  protected  " : "  ") << baseText(area["base"]) << "\n";
    }
    for (const Json &note : door["notes"])
        out << "Note: " << note.get<std::string>() << "\n";
    return out.str();
}

std::string renderFile(const Json &file)
{
    std::ostringstream out;
    out << file["file"].get<std::string>();
    if (!file.contains("layout")) {
        out << ": " << file["problem"].get<std::string>() << "\n";
        return out.str();
    }
    out << ": " << file["kind"].get<std::string>();
    if (file.contains("area"))
        out << " of area " << file["area"].get<std::string>();
    out << ", " << file["layout"].get<std::string>() << " layout, " << plural(file["bytes"], "byte", "bytes");
    for (const char *list : {"areas", "dates", "users", "messages"})
        if (file.contains(list))
            out << ", " << plural(file[list].size(), "record", "records");
    out << "\n";

    if (file.contains("settings"))
        for (const auto &[key, value] : file["settings"].items())
            field(out, "  ", key, value);
    for (const char *list : {"areas", "dates", "users", "messages"}) {
        if (!file.contains(list))
            continue;
        for (const Json &record : file[list]) {
            out << "record " << record["record"].get<std::int64_t>();
            if (record.contains("area") && !record["area"].is_null())
                out << " (area " << record["area"].get<std::string>() << ")";
            if (record.contains("placeholder"))
                out << ": " << record["placeholder"].get<std::string>();
            out << "\n";
            for (const auto &[key, value] : record.items())
                if (key != "record" && key != "area" && key != "placeholder")
                    field(out, "  ", key, value);
        }
    }
    return out.str();
}

} // namespace ksdump
