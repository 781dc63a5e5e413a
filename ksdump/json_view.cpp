/*
 * Writes the JSON text by hand around values that nlohmann-json serialises, so the records need
 * not be gathered into one Json first. For each file begin() opens an object, record() adds to its
 * list and end() closes both; three flags decide between commas, line breaks and brackets.
 * finish() must come last, once.
 */
#include "ksdump/json_view.h"

namespace ksdump {

namespace {

std::string compact(const Json &value)
{
    // The default handler would throw on bytes that are not UTF-8; -1 puts the value on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

JsonDump::JsonDump(Output &out) : out_(out)
{
    out_.write("{\"files\": [");
}

void JsonDump::nextFile()
{
    out_.write(firstFile_ ? "\n  {" : ",\n  {");
    firstFile_ = false;
}

void JsonDump::unreadable(const std::string &name, const std::string &problem)
{
    nextFile();
    out_.write("\"file\": " + compact(name) + ", \"problem\": " + compact(problem) + "}");
}

void JsonDump::begin(const Json &header, const char *list, std::int64_t)
{
    nextFile();
    bool first = true;
    for (const auto &[key, value] : header.items()) {
        out_.write((first ? "" : ", ") + compact(key) + ": " + compact(value));
        first = false;
    }
    inList_ = list != nullptr;
    firstRecord_ = true;
    if (inList_)
        out_.write(", " + compact(list) + ": [");
}

void JsonDump::settings(const Json &settings)
{
    out_.write(", \"settings\": " + compact(settings));
}

void JsonDump::record(const Json &record)
{
    std::string &out = out_.text();
    out += firstRecord_ ? "\n    " : ",\n    ";
    firstRecord_ = false;
    out += compact(record);
    out_.pass();
}

void JsonDump::end(const Json &problem)
{
    // A list that got no record closes right after its opening bracket, as [].
    if (inList_)
        out_.write(firstRecord_ ? "]" : "\n  ]");
    inList_ = false;
    out_.write(", \"problem\": " + compact(problem) + "}");
}

void JsonDump::finish()
{
    out_.write(firstFile_ ? "]}\n" : "\n]}\n");
}

std::string asJson(const Json &document)
{
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace ksdump
