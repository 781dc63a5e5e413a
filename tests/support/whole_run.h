#pragma once

// A program run in-process on a door in memory: once to its end, and
// stopped before each of its file operations in turn.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/doubles/test_host.h"

namespace test_support {

using Files = std::map<std::string, std::string>;
using Operation = std::pair<testing_doubles::Op, std::string>;
// Lays a door out afresh in an empty directory.
using PutDoor = std::function<void(testing_doubles::MemoryDirectory &)>;
// Runs a program on the host and gives its exit status.
using Program = std::function<int(testing_doubles::TestHost &)>;

// Puts every file of `files` into `directory`.
inline void putFiles(testing_doubles::MemoryDirectory &directory, const Files &files)
{
    for (const auto &[name, bytes] : files)
        directory.put(name, bytes);
}

// One run to its end: the door before and after, its file operations in
// order, and its exit status.
struct WholeRun {
    Files before;
    Files after;
    std::vector<Operation> operations;
    int status = -1;
};

inline WholeRun wholeRun(const PutDoor &put, const Program &program)
{
    testing_doubles::TestHost t;
    put(t.files);
    WholeRun run;
    run.before = t.files.contents();
    t.files.beforeOperation = [&](testing_doubles::Op op, const std::string &name) {
        run.operations.emplace_back(op, name);
    };
    run.status = program(t);
    run.after = t.files.contents();
    return run;
}

// `program` stopped before each operation of `whole` in turn, as a kill
// would stop it, then with what was not flushed lost as well: `stopped`
// looks at what each stop left, and the run after it must end with status
// 0, leaving what `whole` left.
inline void sweepStops(const PutDoor &put, const Program &program, const WholeRun &whole,
                       const std::function<void(const Files &)> &stopped = nullptr)
{
    const std::size_t operations = whole.operations.size();
    for (bool powerLost : {false, true}) {
        for (std::size_t k = 1; k <= operations; ++k) {
            SCOPED_TRACE("stopped before operation " + std::to_string(k) + " of " + std::to_string(operations) +
                         " (on " + whole.operations[k - 1].second + ")" + (powerLost ? ", unflushed data lost" : ""));
            testing_doubles::TestHost t;
            put(t.files);
            t.files.stopBeforeOperation(static_cast<long>(k));
            EXPECT_THROW(program(t), testing_doubles::Stopped);
            if (powerLost)
                t.files.loseUnflushed();
            if (stopped)
                stopped(t.files.contents());
            EXPECT_EQ(program(t), 0);
            EXPECT_EQ(t.files.contents(), whole.after);
        }
    }
}

} // namespace test_support
