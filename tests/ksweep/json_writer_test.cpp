#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ksweep/json_writer.h"
#include "platform/cp437.h"

using ksweep::JsonWriter;
using Json = nlohmann::json;

namespace {

// The document's lines as standard output gets them: the console shows
// each byte as its code page 437 glyph in UTF-8.
std::string shown(const std::string &document)
{
    std::string out;
    for (std::size_t start = 0, end; (end = document.find('\n', start)) != std::string::npos; start = end + 1)
        out += platform::cp437ToUtf8(document.substr(start, end - start)) + "\n";
    return out;
}

Json asWritten(const JsonWriter &json)
{
    return Json::parse(shown(json.document()));
}

} // namespace

TEST(JsonWriter, NestsValuesTwoBlanksALevel)
{
    JsonWriter json;
    json.beginObject();
    json.key("format");
    json.number(1);
    json.key("list");
    json.beginArray();
    json.boolean(true);
    json.null();
    json.beginObject();
    json.endObject();
    json.endArray();
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.endObject();
    EXPECT_EQ(json.document(), "{\n"
                               "  \"format\": 1,\n"
                               "  \"list\": [\n"
                               "    true,\n"
                               "    null,\n"
                               "    {}\n"
                               "  ],\n"
                               "  \"empty\": []\n"
                               "}\n");
    EXPECT_EQ(asWritten(json), Json::parse(R"({"format": 1, "list": [true, null, {}], "empty": []})"));
}

// A door's text is code page 437: every byte is a glyph, the control codes
// and 127 included, and 0 a blank, as the console shows them; only the
// quote and the backslash need escaping.
TEST(JsonWriter, DoorTextsArriveAsTheirGlyphsAndOtherTextsAsEscapedAscii)
{
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    JsonWriter json;
    json.beginArray();
    json.doorText(every);
    json.doorText("say \"hi\" \\ bye");
    json.text("/srv/bbs/k\xC3\xA9stle \"q\" \\ \t\n\x01\x7F");
    json.text("bad \xFF, cut \xC3, overlong \xC0\xAF, surrogate \xED\xA0\x80, \xF0\x9F\x98\x80");
    json.endArray();

    for (char c : shown(json.document()))
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n');
    const Json parsed = asWritten(json);
    EXPECT_EQ(parsed[0], platform::cp437ToUtf8(every));
    EXPECT_EQ(parsed[1], "say \"hi\" \\ bye");
    EXPECT_EQ(parsed[2], "/srv/bbs/k\u00E9stle \"q\" \\ \t\n\u0001\u007F");
    EXPECT_EQ(parsed[3], "bad \uFFFD, cut \uFFFD, overlong \uFFFD\uFFFD, surrogate \uFFFD\uFFFD\uFFFD, \U0001F600");
    // Other texts stay ASCII, so that no console can change them.
    const std::string &document = json.document();
    const std::string third = document.substr(document.find("\"/srv"));
    for (char c : third)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}
