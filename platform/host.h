#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/directory_lock.h"
#include "platform/directory_questions.h"
#include "platform/keyboard.h"
#include "platform/signals.h"

namespace platform {

// Everything a program reaches of the host, handed to it at start.
struct Host {
    Console &console;
    Keyboard &keyboard;
    Clock &clock;
    Directory &files;
    // What a change to `files` would meet, for a run that only previews it.
    DirectoryQuestions &questions;
    Signals &signals;
    // The hold on the door directory, so that one run at a time works on
    // its files; hosts without one lock nothing.
    DirectoryLock &lock = noDirectoryLock();
};

// A wait shows what was written before it, then sleeps.
inline void wait(Host &host, int milliseconds)
{
    host.console.flush();
    host.clock.sleepMilliseconds(milliseconds);
}

} // namespace platform
