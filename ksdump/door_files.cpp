/*
 * Turns the field tables of record_layouts.h into shapes that can be walked at run time, and
 * describes each kind of door file by its names, titles and shapes. shapeOf builds the shapes
 * during static initialization, and the DoorFile tables only point to them. The area dates and
 * settings tables are local here, so other code reaches them through doorFiles().
 */
#include "ksdump/door_files.h"

#include <type_traits>

#include "common/layout_check.h"

namespace ksdump {

namespace {

using Form = ShownField::Form;

// The text fields that hold a door date, by their table names.
ShownField::Date dateForm(std::string_view name)
{
    if (name == "created" || name == "lastCall")
        return ShownField::Date::compact;
    if (name == "stamp")
        return ShownField::Date::stamp;
    return ShownField::Date::none;
}

template <const auto &layout> std::optional<common::TextField> firstOverlongIn(std::string_view record)
{
    // RecordShape keeps a plain function pointer, which cannot carry a layout, so the layout is a
    // template argument and each one gets its own function.
    return common::firstOverlongText(layout, record);
}

// The fields of a layout as ksdump shows them, under their table names; a
// run of texts is shown as the list of its name in the plural (lines).
template <const auto &layout> RecordShape shapeOf()
{
    RecordShape shape{layout.size, {}, firstOverlongIn<layout>};
    layout.forEachField([&](const auto &field) {
        using Field = std::decay_t<decltype(field)>;
        ShownField shown{Form::text, field.name};
        if constexpr (std::is_same_v<Field, common::TextField>) {
            shown.text = field;
            shown.date = dateForm(field.name);
        } else if constexpr (std::is_same_v<Field, common::WordField>) {
            shown.form = field.isSigned ? Form::number : Form::word;
            shown.word = field;
        } else if constexpr (std::is_same_v<Field, common::WordRun>) {
            shown.form = Form::words;
            shown.words = field;
        } else if constexpr (std::is_same_v<Field, common::TextRun>) {
            shown.form = Form::texts;
            shown.key += 's';
            shown.texts = field;
        } else {
            // The condition depends on Field, so it fails only when a layout with another field
            // type is instantiated: the build stops instead of the dump losing a field.
            static_assert(!std::is_same_v<Field, Field>, "a field ksdump does not show in a record");
        }
        shape.fields.push_back(std::move(shown));
    });
    return shape;
}

const RecordShape areaShape = shapeOf<common::areaLayout>();
const RecordShape previousAreaShape = shapeOf<common::previousAreaLayout>();
const RecordShape areaDateShape = shapeOf<common::areaDateLayout>();
const RecordShape userShape = shapeOf<common::userLayout>();
const RecordShape previousUserShape = shapeOf<common::previousUserLayout>();
const RecordShape messageShape = shapeOf<common::messageLayout>();
const RecordShape previousMessageShape = shapeOf<common::previousMessageLayout>();
// maint.dat's one record is shown by settingsJson; only its size is read here.
const RecordShape settingsShape{common::settingsLayout.size, {}, nullptr};

// With no previous shape, layoutOf answers 2.0 before any test that would follow the null pointer;
// shape() must not be asked for the previous one.
const DoorFile areaDates{
    .names = {{"main2.dat"}},
    .title = "area creation dates",
    .list = "dates",
    .current = &areaDateShape,
    .previous = nullptr,
    .recordPerArea = true,
    .countedOne = "date",
    .countedMany = "dates",
};

// The null list sends dumpFile to dumpSettings before it decodes records; settingsShape has no
// fields and a null firstOverlong.
const DoorFile settings{
    .names = {{"maint.dat"}},
    .title = "maintenance settings",
    .list = nullptr,
    .current = &settingsShape,
    .previous = nullptr,
};

} // namespace

const DoorFile areaDirectory{
    .names = {{"main.dat"}, {"main.cpy", 0, Layout::current}},
    .title = "area directory",
    .list = "areas",
    .current = &areaShape,
    .previous = &previousAreaShape,
    .recordPerArea = true,
    .countedOne = "area",
    .countedMany = "areas",
    .sentinel = true,
};

// whenBothFit must be set here: recordFileLayout calls it unchecked when the size divides evenly
// by both record sizes.
const DoorFile userFile{
    .names = {{"user.dat"}, {"user.cpy", 0, Layout::current}},
    .title = "user file",
    .list = "users",
    .current = &userShape,
    .previous = &previousUserShape,
    .whenBothFit = common::userFileLayout,
};

// The letters run from a for as many areas as given: with eight previous areas msgh.tmp matches
// and msgi.tmp does not.
const DoorFile messageBase{
    .names = {{"msg?.dat", common::areaCount}, {"msg?.tmp", common::previousAreaCount, Layout::current}},
    .title = "message base",
    .list = "messages",
    .current = &messageShape,
    .previous = &previousMessageShape,
    .messageBase = true,
    .whenBothFit = common::messageBaseLayout,
};

const std::vector<const DoorFile *> &doorFiles()
{
    static const std::vector<const DoorFile *> files = {&areaDirectory, &areaDates, &settings, &userFile, &messageBase};
    return files;
}

} // namespace ksdump
