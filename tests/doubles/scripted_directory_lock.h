#pragma once

#include <string>

#include "platform/directory_lock.h"

namespace testing_doubles {

// A directory lock that another run holds for the first `heldTries` tries
// (-1: for ever), or that cannot be taken at all (`failing`). Records
// whether this run holds it now and how often it was taken.
class ScriptedDirectoryLock : public platform::DirectoryLock {
public:
    int heldTries = 0;
    bool failing = false;
    bool holding = false;
    int tries = 0;
    int takes = 0;

    Attempt tryTake() override
    {
        ++tries;
        if (failing)
            return Attempt::failed;
        if (heldTries != 0) {
            if (heldTries > 0)
                --heldTries;
            return Attempt::held;
        }
        if (!holding)
            ++takes;
        holding = true;
        return Attempt::taken;
    }
    void release() override { holding = false; }
    std::string where() const override { return "/door"; }
    std::string reason() const override { return "No locks available"; }
};

} // namespace testing_doubles
