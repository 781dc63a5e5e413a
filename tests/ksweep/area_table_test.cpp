/*
 * Runs the load and the two saves of the area data against an in-memory directory, then checks the
 * status, the loaded values and the bytes left in the files. A test puts files into a TestHost,
 * may arm a failure with failOn, and calls the code inside a runProgram, which turns an ended run
 * into a status. The load tests share load(), which fixes today's date at 030596 and returns the
 * status together with what was loaded. The byte comparisons matter as much as the values, since
 * the sysop's data has to survive a run that fails.
 */
#include <gtest/gtest.h>

#include "common/program_end.h"
#include "ksweep/area_table.h"
#include "tests/doubles/test_host.h"

using namespace ksweep;
using common::AreaRecord;
using common::MaintSettings;
using testing_doubles::Op;
using testing_doubles::TestHost;

namespace {

// A record encodes to 66 bytes, so the whole is 1,056 bytes and record n starts at (n - 1) * 66.
// The counters are n * 10, so a row read from the wrong place shows a wrong number.
std::string sixteenAreas()
{
    std::string bytes;
    for (int n = 1; n <= 16; ++n)
        bytes +=
            AreaRecord{"Owner " + std::to_string(n), "Area " + std::to_string(n), static_cast<std::int16_t>(n * 10)}
                .encode();
    return bytes;
}

// The load fills table and settings by reference. After a run that ended early they may be only
// partly filled, so a test looks at status first.
struct Loaded {
    int status = 0;
    AreaTable table;
    MaintSettings settings;
};

Loaded load(TestHost &t)
{
    Loaded out;
    // The program name given here is the prefix that the expected warnings further down begin
    // with.
    common::ProgramMessages messages{"KSWEEP20", {}};
    out.status = common::runProgram(t.host, messages,
                                    [&] { loadAreaTable(t.host, messages, "030596", out.table, out.settings); });
    return out;
}

} // namespace

TEST(LoadAreaTable, EmptyDirectoryGetsDefaultsAndTodaysDates)
{
    TestHost t;
    const Loaded loaded = load(t);
    EXPECT_EQ(loaded.status, 0);
    // Only the settings and the dates are made when missing. An absent main.dat stays absent and
    // its rows read as offline.
    EXPECT_FALSE(t.files.has("main.dat"));
    for (const AreaRow &row : loaded.table.rows) {
        EXPECT_EQ(row.name, "offline");
        EXPECT_TRUE(row.owner.empty());
        EXPECT_EQ(row.msgCounter, 0);
        EXPECT_EQ(row.created, "030596");
    }
    // Sixteen flags of 0, then two 16-bit limits, low byte first: 0x1E is 30 inactive days, and
    // the maximum age is 0. The length 4 is spelled out because the literal holds zero bytes,
    // where a plain C string would end.
    EXPECT_EQ(t.files.get("maint.dat"), std::string(16, '\0') + std::string("\x1E\0\0\0", 4));

    std::string dates;
    // A length byte of 6 and six characters make 7 bytes a record, 112 for sixteen. The literal is
    // split because a hex escape takes every hex digit after it, so the date's digits would be
    // read as part of the length byte.
    for (int n = 0; n < 16; ++n)
        dates += std::string("\x06"
                             "030596");
    EXPECT_EQ(t.files.get("main2.dat"), dates);
    EXPECT_EQ(dates.size(), 112u);
}

TEST(LoadAreaTable, ReadsAllThreeFiles)
{
    TestHost t;
    t.files.put("main.dat", sixteenAreas() + "junk"); // trailing bytes ignored
    MaintSettings settings;
    settings.exempt[4] = 2;
    settings.inactiveDays = 45;
    settings.maxDays = 90;
    std::string raw = settings.encode();
    // The flag is also set in the encoded bytes, so the file surely holds a 2 whatever encode
    // makes of one. The load must hand back 2, not reduce it to 1.
    raw[4] = 2;
    t.files.put("maint.dat", raw);
    std::string dates;
    // The years run from 81 to 96, so area 16 must come back as 010196.
    for (int n = 1; n <= 16; ++n)
        dates += common::AreaDateRecord{"0101" + std::to_string(80 + n)}.encode();
    t.files.put("main2.dat", dates);

    const Loaded loaded = load(t);
    ASSERT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.table.row(1).owner, "Owner 1");
    EXPECT_EQ(loaded.table.row(16).name, "Area 16");
    EXPECT_EQ(loaded.table.row(7).msgCounter, 70);
    EXPECT_EQ(loaded.table.row(16).created, "010196");
    EXPECT_EQ(loaded.settings.exempt[4], 2);
    EXPECT_EQ(loaded.settings.inactiveDays, 45);
    EXPECT_EQ(loaded.settings.maxDays, 90);
    EXPECT_EQ(t.files.get("maint.dat"), raw); // read, not rewritten
}

TEST(LoadAreaTable, ShortFilesReadAsZeroRecords)
{
    TestHost t;
    // Ten bytes end inside the sixteen flags, which puts both limits, at bytes 16 to 19, past the
    // end of the file.
    t.files.put("maint.dat", std::string(10, '\x01'));
    // One record of 7 bytes: area 1 gets its date and area 2 reads as empty, not as today's date.
    t.files.put("main2.dat", common::AreaDateRecord{"030596"}.encode());
    const Loaded loaded = load(t);
    ASSERT_EQ(loaded.status, 0);
    // A cut maint.dat switches both rules off rather than guessing limits.
    EXPECT_EQ(loaded.settings.inactiveDays, 0);
    EXPECT_EQ(loaded.settings.maxDays, 0);
    EXPECT_EQ(loaded.table.row(1).created, "030596");
    EXPECT_TRUE(loaded.table.row(2).created.empty());
    EXPECT_EQ(t.files.get("maint.dat")->size(), 10u);
}

TEST(LoadAreaTable, FailuresEndWithStatusOneAndNeverOverwrite)
{
    const struct {
        const char *name;
        Op op;
        const char *file;
        bool present;       // the file exists before the run
        bool leftAfterward; // the file exists after the run
    } cases[] = {
        {"maint.dat neither opened nor created", Op::create, "maint.dat", false, false},
        {"existing maint.dat cannot be opened", Op::open, "maint.dat", true, true},
        {"new maint.dat not written", Op::write, "maint.dat", false, false},
        {"new maint.dat not flushed", Op::sync, "maint.dat", false, false},
        // Made whole: flushed before it has a name, so its close cannot
        // lose it, and only the step that names it can still fail.
        {"new maint.dat not given its name", Op::link, "maint.dat", false, false},
        {"main2.dat neither opened nor created", Op::create, "main2.dat", false, false},
        {"existing main2.dat cannot be opened", Op::open, "main2.dat", true, true},
        {"new main2.dat not written", Op::write, "main2.dat", false, false},
        {"new main2.dat not flushed", Op::sync, "main2.dat", false, false},
        {"main.dat read error", Op::read, "main.dat", true, true},
        {"maint.dat read error", Op::read, "maint.dat", true, true},
        {"main2.dat read error", Op::read, "main2.dat", true, true},
    };
    for (const auto &c : cases) {
        TestHost t;
        // With a whole main.dat in each case, the armed failure is the only reason left for status
        // 1.
        t.files.put("main.dat", sixteenAreas());
        const std::string kept = "kept";
        // main.dat keeps its sixteen records: with four bytes in it the load would end over the
        // size, and the read error would go untested.
        if (c.present && std::string(c.file) != "main.dat")
            t.files.put(c.file, kept);
        t.files.failOn(c.op, c.file);
        EXPECT_EQ(load(t).status, 1) << c.name;
        EXPECT_EQ(t.files.has(c.file), c.leftAfterward) << c.name;
        if (c.present && std::string(c.file) != "main.dat") {
            EXPECT_EQ(t.files.get(c.file), kept) << c.name;
        }
        EXPECT_EQ(t.files.get("main.dat"), sixteenAreas()) << c.name;
    }
}

TEST(LoadAreaTable, AnExistingFileWhoseOpenFailsOnceIsNeverWrittenOver)
{
    // The open fails once and would work again at once: the sysop's
    // settings and dates must still not give way to defaults.
    for (const char *file : {"maint.dat", "main2.dat"}) {
        TestHost t;
        t.files.put(file, "kept");
        t.files.failOn(Op::open, file, 0, 1);
        EXPECT_EQ(load(t).status, 1) << file;
        EXPECT_EQ(t.files.get(file), "kept") << file;
    }
}

// A main.dat that cannot be opened is treated like a missing one and the run goes on, whereas the
// same failure on maint.dat or main2.dat ends it.
TEST(LoadAreaTable, UnopenableMainDatReadsOffline)
{
    TestHost t;
    t.files.put("main.dat", sixteenAreas());
    t.files.failOn(Op::open, "main.dat");
    const Loaded loaded = load(t);
    EXPECT_EQ(loaded.status, 0);
    EXPECT_EQ(loaded.table.row(3).name, "offline");
}

TEST(SaveAreaRecord, WritesOneRecordAndNothingElse)
{
    TestHost t;
    const std::string before = sixteenAreas();
    t.files.put("main.dat", before);
    AreaTable table;
    // The name has 35 characters and its field holds 32, so the record written must end in "32
    // ch".
    table.row(5) = {"none", "Abandoned! and a name past 32 chars", 51, "030596"};
    EXPECT_EQ(testing_doubles::runProgram(t.host, [&] { saveAreaRecord(t.host, table, 5); }), 0);

    const std::string after = *t.files.get("main.dat");
    ASSERT_EQ(after.size(), before.size());
    // Record 5 covers bytes 264 to 329 (4 * 66 up to 5 * 66). Both sides of it must be unchanged.
    EXPECT_EQ(after.substr(0, 264), before.substr(0, 264));
    EXPECT_EQ(after.substr(330), before.substr(330));
    EXPECT_EQ(after.substr(264, 66), (AreaRecord{"none", "Abandoned! and a name past 32 ch", 51}.encode()));
}

TEST(SaveAreaRecord, MainDatIsNeverCreatedAndAFailedWriteEndsTheRun)
{
    // For the open failure main.dat is left out, so its absence afterwards shows that the save did
    // not make one. The other three operations fail on a file that exists.
    for (Op op : {Op::open, Op::write, Op::sync, Op::close}) {
        TestHost t;
        if (op != Op::open)
            t.files.put("main.dat", sixteenAreas());
        t.files.failOn(op, "main.dat");
        AreaTable table;
        EXPECT_EQ(testing_doubles::runProgram(t.host, [&] { saveAreaRecord(t.host, table, 1); }), 1);
        if (op == Op::open) {
            EXPECT_FALSE(t.files.has("main.dat"));
        }
    }
}

TEST(SaveSettings, OpensOrCreatesAndHoldsSignalsWhileWriting)
{
    TestHost t;
    MaintSettings settings;
    settings.exempt[1] = 1;
    settings.maxDays = 45;
    EXPECT_EQ(testing_doubles::runProgram(t.host, [&] { saveSettings(t.host, settings); }), 0);
    EXPECT_EQ(t.files.get("maint.dat"), settings.encode());
    // One section entered and a depth back at 0: the hold on signals covers the save and is
    // released by its end.
    EXPECT_EQ(t.signals.sections, 1);
    EXPECT_EQ(t.signals.depth, 0);

    // An upper-case maint.dat is written where it is.
    TestHost dos;
    dos.files.put("MAINT.DAT", std::string(20, '\0'));
    EXPECT_EQ(testing_doubles::runProgram(dos.host, [&] { saveSettings(dos.host, settings); }), 0);
    EXPECT_EQ(dos.files.get("MAINT.DAT"), settings.encode());
    EXPECT_FALSE(dos.files.has("maint.dat"));
}

TEST(SaveSettings, AFailedWriteKeepsAnExistingFileAndMakesNoNewOne)
{
    // Even a failed close, the last step here, must leave the twenty old bytes in place, so old
    // and new contents may not mix in maint.dat.
    for (Op op : {Op::write, Op::sync, Op::close}) {
        TestHost existing;
        existing.files.put("maint.dat", std::string(20, '\x07'));
        existing.files.failOn(op, "maint.dat");
        EXPECT_EQ(testing_doubles::runProgram(existing.host, [&] { saveSettings(existing.host, MaintSettings{}); }), 1);
        EXPECT_EQ(existing.files.get("maint.dat"), std::string(20, '\x07'));
    }
    // A new file gets its name only at the link, so a failure at or before that step leaves no
    // maint.dat behind.
    for (Op op : {Op::create, Op::write, Op::sync, Op::link}) {
        TestHost fresh;
        fresh.files.failOn(op, "maint.dat");
        EXPECT_EQ(testing_doubles::runProgram(fresh.host, [&] { saveSettings(fresh.host, MaintSettings{}); }), 1);
        EXPECT_FALSE(fresh.files.has("maint.dat"));
    }
}

TEST(LoadAreaTable, AMainDatOfOtherThanSixteenAreasIsNeverLoaded)
{
    // The previous version's eight 70-byte records, met without the guard.
    TestHost t;
    // These 560 bytes fall short of the 1,056 that sixteen records take. Extra bytes after a full
    // sixteen are accepted, as the "junk" case above shows.
    const std::string previous(8 * 70, 'x');
    t.files.put("main.dat", previous);
    EXPECT_EQ(load(t).status, 1);
    EXPECT_EQ(t.files.get("main.dat"), previous);
}

// A short settings file may come from a copy or another program: it is read
// as the door reads it, and the sysop is told which file and how short.
TEST(LoadAreaTable, AShortSettingsFileIsReadWithAWarning)
{
    struct Case {
        const char *file;
        std::string bytes;
        std::string warning;
    };
    // Fifty bytes are seven whole dates and one byte more. An empty main2.dat counts as short, not
    // as missing: it brings the warning and is not filled with today's date.
    const Case cases[] = {
        {"maint.dat", std::string(10, '\0'),
         "KSWEEP20: maint.dat holds 10 bytes, not 20: what is missing reads as 0, which switches its rule off and "
         "protects nothing"},
        {"main2.dat", std::string(50, '\0'),
         "KSWEEP20: main2.dat holds 50 bytes, not 112: the areas past its end have no creation date (\"Invalid "
         "Dates!!\")"},
        {"main2.dat", std::string(0, '\0'),
         "KSWEEP20: main2.dat holds 0 bytes, not 112: the areas past its end have no creation date (\"Invalid "
         "Dates!!\")"},
    };
    for (const Case &c : cases) {
        TestHost t;
        t.files.put("main.dat", sixteenAreas());
        t.files.put(c.file, c.bytes);
        const Loaded loaded = load(t);
        EXPECT_EQ(loaded.status, 0) << c.file;
        EXPECT_EQ(t.console.errors, std::vector<std::string>{c.warning}) << c.file;
        EXPECT_EQ(t.files.get(c.file), c.bytes) << c.file;
    }
    // Whole files say nothing.
    TestHost whole;
    whole.files.put("main.dat", sixteenAreas());
    // The first load makes maint.dat and main2.dat, the second reads what the first made. Neither
    // may warn.
    load(whole);
    load(whole);
    EXPECT_TRUE(whole.console.errors.empty());
}
