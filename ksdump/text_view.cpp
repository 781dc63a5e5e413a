/*
 * Lays out the JSON of door files, or of a whole door, as text for reading. For files, TextDump is
 * driven by calls: begin writes a heading, then settings or record appends the fields to the
 * shared Output buffer, which is passed on after each record once it is large. renderDoor instead
 * takes the finished document of a door and returns one string, because its column widths depend
 * on all the areas. Both rely on the same small helpers for quoting, limits and padding.
 */
#include "ksdump/text_view.h"

#include <algorithm>

#include "platform/shown_text.h"

namespace ksdump {

namespace {

// Characters, not bytes: every code page 437 glyph takes one column.
std::size_t columns(const std::string &utf8)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" (C3 A9)
    // counts as one column.
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string padded(const std::string &text, std::size_t width)
{
    // A text already as wide as the column, or wider, is returned whole, never cut.
    const std::size_t used = columns(text);
    return used >= width ? text : text + std::string(width - used, ' ');
}

void appendQuoted(std::string &out, const std::string &text)
{
    out += '"';
    for (const char c : text) {
        // Quotes and backslashes get a backslash before them, so that the closing quote can be
        // told from one inside the text.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

std::string quoted(const Json &text)
{
    std::string out;
    appendQuoted(out, text.get_ref<const std::string &>());
    return out;
}

// Null, a value the file does not hold, shows as a dash. Zero and below carry a remark: 30 gives
// "30", 0 gives "0 (rule off)".
std::string limit(const Json &days)
{
    if (days.is_null())
        return "-";
    return days.get<int>() > 0 ? days.dump() : days.dump() + " (rule off)";
}

void appendNumber(std::string &out, const Json &number)
{
    out += std::to_string(number.get<std::int64_t>());
}

void appendField(std::string &out, const char *indent, const std::string &key, const Json &value)
{
    // A null member leaves no line at all, which is how an absent sentinel or a setting cut from a
    // short file drops out of the file view.
    if (value.is_null())
        return;
    out += indent;
    out += key;
    if (key == "lines") {
        out += ":\n";
        int k = 0;
        for (const Json &line : value) {
            ++k;
            out += indent;
            out += k < 10 ? "   " : "  ";
            out += std::to_string(k);
            out += ": ";
            appendQuoted(out, line.get_ref<const std::string &>());
            out += '\n';
        }
        return;
    }
    out += ':';
    if (key == "inactiveDays" || key == "maxDays") {
        out += ' ' + limit(value) + '\n';
        return;
    }
    // Strings in a run other than "lines" are written bare, separated by spaces, unlike the quoted
    // single texts below. An empty run leaves just the key and its colon.
    if (value.is_array()) {
        for (const Json &item : value) {
            out += ' ';
            if (item.is_string())
                out += item.get_ref<const std::string &>();
            else
                appendNumber(out, item);
        }
        out += '\n';
        return;
    }
    out += ' ';
    if (value.is_string())
        appendQuoted(out, value.get_ref<const std::string &>());
    else if (value.is_boolean())
        out += value.get<bool>() ? "yes" : "no";
    else
        appendNumber(out, value);
    out += '\n';
}

std::string baseText(const Json &base)
{
    if (base.is_null())
        return "no message base";
    std::string text = "base " + base["file"].get<std::string>() + ": ";
    // A base with a placeholder is described by that alone, so "records" and "lastStamp" are not
    // looked at. Without one both keys must be present, since [] on a const Json does not add a
    // missing key.
    if (base.contains("placeholder"))
        return text + base["placeholder"].get<std::string>();
    text += plural(base["records"].get<std::int64_t>(), "record", "records");
    if (!base["lastStamp"].is_null())
        text += ", last " + base["lastStamp"].get<std::string>();
    return text;
}

// The files of a door whose layouts differ, by layout: what an upgrade
// stopped part-way leaves.
std::string layoutsLine(const Json &layouts)
{
    std::string current, previous;
    for (const auto &[file, layout] : layouts.items()) {
        std::string &list = layout == "2.0" ? current : previous;
        list += (list.empty() ? "" : ", ") + file;
    }
    // The line appears only when both layouts occur. With main.dat in 2.0 and user.dat in the
    // previous one it reads "Layouts: 2.0 main.dat; previous user.dat"; any layout other than
    // "2.0" counts as previous.
    if (current.empty() || previous.empty())
        return "";
    return "Layouts: 2.0 " + current + "; previous " + previous + "\n";
}

} // namespace

void TextDump::begin(const Json &header, const char *list, std::int64_t records)
{
    std::string &out = out_.text();
    // The blank line goes before each file but the first, so the output neither starts nor ends
    // with one.
    if (!first_)
        out += '\n';
    first_ = false;
    out += platform::shownUtf8(header["file"].get<std::string>()) + ": " + header["kind"].get<std::string>();
    if (header.contains("area"))
        out += " of area " + header["area"].get<std::string>();
    out += ", " + header["layout"].get<std::string>() + " layout, " +
           plural(header["bytes"].get<std::int64_t>(), "byte", "bytes");
    // A null `list` means the file's content is not a list of records, and the count is left out.
    if (list)
        out += ", " + plural(records, "record", "records");
    out += '\n';
}

void TextDump::settings(const Json &settings)
{
    for (const auto &[key, value] : settings.items())
        appendField(out_.text(), "  ", key, value);
}

void TextDump::record(const Json &record)
{
    std::string &out = out_.text();
    out += "record ";
    appendNumber(out, record["record"]);
    const auto area = record.find("area");
    if (area != record.end() && !area->is_null())
        out += " (area " + area->get<std::string>() + ")";
    const auto placeholder = record.find("placeholder");
    if (placeholder != record.end())
        out += ": " + placeholder->get<std::string>();
    out += '\n';
    // The first three keys are already on the heading line. The ISO forms are left to the JSON
    // output, as the date itself is shown here as the door wrote it.
    for (const auto &[key, value] : record.items())
        if (key != "record" && key != "area" && key != "placeholder" && !key.ends_with("Iso"))
            appendField(out, "  ", key, value);
    // Called after each record, this keeps the buffer near 1 MiB however many records the file
    // has.
    out_.pass();
}

std::string renderDoor(const Json &door)
{
    std::string out = "Door in " + platform::shownUtf8(door["directory"].get<std::string>());
    if (!door["layout"].is_null())
        out += ", " + door["layout"].get<std::string>() + " layout, " +
               plural(static_cast<std::int64_t>(door["areas"].size()), "area", "areas");
    out += "\n";
    out += layoutsLine(door["layouts"]);
    // Unlike appendField, this line keeps null limits, which limit shows as a dash.
    if (const Json &s = door["settings"]; !s.is_null()) {
        out += "Settings (" + s["source"].get<std::string>() + "): inactive days " + limit(s["inactiveDays"]) +
               ", maximum days " + limit(s["maxDays"]) + ", protected:";
        if (s["protected"].empty())
            out += " none";
        for (const Json &letter : s["protected"]) {
            out += ' ';
            out += letter.get_ref<const std::string &>();
        }
        out += "\n";
    }
    if (!door["users"].is_null())
        out += "Users: " + std::to_string(door["users"].get<std::int64_t>()) + "\n";
    if (!door["areas"].empty())
        out += "Areas:\n";
    // Columns as wide as this door's longest name and owner.
    const auto nameOf = [](const Json &area) {
        // The remark is part of the name's column and so counts toward its width: "Chess" in
        // quotes with " (no owner)" takes 18 columns.
        std::string name = quoted(area["name"]);
        if (!area["sentinel"].is_null())
            name += " (" + area["sentinel"].get<std::string>() + ")";
        return name;
    };
    std::size_t nameWidth = 0, ownerWidth = 0, counterWidth = 0;
    // A first pass over the areas finds the widths and the second writes the rows, both through
    // the same nameOf and quoted, so that what is measured is what is padded.
    for (const Json &area : door["areas"]) {
        nameWidth = std::max(nameWidth, columns(nameOf(area)));
        ownerWidth = std::max(ownerWidth, columns(quoted(area["owner"])));
        counterWidth = std::max(counterWidth, area["msgCounter"].dump().size());
    }
    for (const Json &area : door["areas"]) {
        out += "  " + area["area"].get<std::string>() + "  " + padded(nameOf(area), nameWidth) + "  owner " +
               padded(quoted(area["owner"]), ownerWidth) + "  counter " +
               padded(area["msgCounter"].dump(), counterWidth);
        // The creation date has no column of its own: where it is null, the rest of the row moves
        // left.
        if (!area["created"].is_null())
            out += "  created " + area["created"].get<std::string>();
        out += (area["protected"].get<bool>() ? "  protected  " : "  ") + baseText(area["base"]) + "\n";
    }
    if (const Json &journal = door["journal"]; !journal.is_null()) {
        out += "Journal: " + platform::shownUtf8(journal["file"].get<std::string>());
        // A pending journal must carry "name" and "area"; any other state is taken as a journal
        // not written whole and must carry "problem".
        if (journal["state"] == "pending")
            out += ": the removal of " + quoted(journal["name"]) + " (area " + journal["area"].get<std::string>() +
                   ") that a stopped run left unfinished is pending; the next night (or KSWEEP20 /C) finishes or "
                   "undoes it";
        else
            out += " is not a journal KSWEEP20 wrote whole (" + journal["problem"].get<std::string>() +
                   "); no night takes it: see KSWEEP20 --set-journal-aside";
        out += "\n";
    }
    // Only the notes are shown here; the door's "problems" go to standard error through showDoor.
    for (const Json &note : door["notes"])
        out += "Note: " + note.get<std::string>() + "\n";
    return out;
}

} // namespace ksdump
