#pragma once

#include <optional>
#include <string>

#include "platform/directory.h"

namespace ksweep {

// Why a removal, or the recovery of one, cannot go on. Its helpers give it
// back; removeArea and recoverRemoval alone end the run with it, with
// status 1. With `failure`, the operation's reason words the line and
// `text` follows it (what it leaves, or nothing); without, `text` is the
// whole line.
struct RemovalFailure {
    std::optional<platform::FileFailure> failure;
    std::string text;
};

} // namespace ksweep
