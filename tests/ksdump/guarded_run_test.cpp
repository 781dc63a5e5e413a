/*
 * Runs callables that return or throw through runGuarded, captures what it writes in a temporary
 * file, and compares status and text with a table of expected endings.
 */
#include "ksdump/guarded_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct Ended {
    int status;
    std::string errors;
};

Ended ended(const std::function<int()> &body)
{
    std::FILE *errors = std::tmpfile();
    const int status = ksdump::runGuarded(body, errors);
    std::string written;
    // Moves back to the start, since the position is after the written text; C also requires a
    // reposition or flush between writing and reading one stream.
    std::rewind(errors);
    // An int keeps EOF distinct from a byte of 0xFF.
    for (int c; (c = std::fgetc(errors)) != EOF;)
        written += static_cast<char>(c);
    std::fclose(errors);
    return {status, written};
}

} // namespace

TEST(KsdumpGuardedRun, AnExceptionEndsWithStatusOneAndItsReason)
{
    struct Case {
        const char *what;
        std::function<int()> body;
        Ended expected;
    };
    // A returned 2 passes through silently; the escape byte 0x1b in a reason is expected as the
    // four characters \x1b.
    const Case cases[] = {
        {"a status", [] { return 2; }, {2, ""}},
        {"memory", []() -> int { throw std::bad_alloc(); }, {1, "ksdump: out of memory\n"}},
        {"a reason",
         []() -> int { throw std::runtime_error("msga.dat: \x1b[2J"); },
         {1, "ksdump: msga.dat: \\x1b[2J\n"}},
        {"anything", []() -> int { throw 7; }, {1, "ksdump: stopped by an unknown error\n"}},
    };
    for (const Case &c : cases) {
        const Ended got = ended(c.body);
        EXPECT_EQ(got.status, c.expected.status) << c.what;
        EXPECT_EQ(got.errors, c.expected.errors) << c.what;
    }
}
