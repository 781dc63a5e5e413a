// The end-to-end tests run the programs on libfaketime's clock (1996, and
// waits shortened). Without it they would run on today's date and fail for
// no fault of the programs, so each one is skipped instead, saying why.

#include <gtest/gtest.h>

#include "tests/e2e/program_runner.h"

namespace {

class SkipWithoutFaketime : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (e2e::faketimeLibrary().empty())
            GTEST_SKIP() << "libfaketime was not found when the build was configured: install the faketime "
                            "package and configure again";
    }
};

// Before the test body runs: a skip noted here keeps the body from running.
[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SkipWithoutFaketime);
    return true;
}();

} // namespace
