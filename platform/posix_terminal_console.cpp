#include "platform/posix_terminal_console.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/posix_write_all.h"
#include "platform/shown_text.h"

namespace platform {

namespace {

// SGR foreground codes of the DOS colours 0 to 15: the DOS order (blue
// before red) is not the ANSI one.
constexpr std::array<int, 16> sgrOfColour = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// A number as decimal text, without allocating.
struct Decimal {
    char digits[16];
    std::size_t length;
    std::string_view view() const { return {digits, length}; }
};

Decimal decimal(int value)
{
    Decimal text{};
    const std::to_chars_result result = std::to_chars(text.digits, text.digits + sizeof text.digits, value);
    text.length = static_cast<std::size_t>(result.ptr - text.digits);
    return text;
}

// Termination signals wait while held output is being written: a handler
// that came in the middle of a write could not know how much of it had
// reached the terminal.
class TerminationBlocked {
public:
    TerminationBlocked()
    {
        sigset_t termination;
        sigemptyset(&termination);
        sigaddset(&termination, SIGTERM);
        sigaddset(&termination, SIGHUP);
        ::sigprocmask(SIG_BLOCK, &termination, &previous_);
    }
    ~TerminationBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    TerminationBlocked(const TerminationBlocked &) = delete;
    TerminationBlocked &operator=(const TerminationBlocked &) = delete;

private:
    sigset_t previous_{};
};

} // namespace

TerminalConsole::TerminalConsole(int fd, int errorFd, TerminalRestore *restore, Output output)
    : fd_(fd), errorFd_(errorFd), errorsToJournal_(isJournalStream(errorFd)), restore_(restore),
      holding_(output == Output::held), held_(std::make_unique<HeldOutput>())
{
    if (restore_ != nullptr) {
        restore_->setScreen(fd_);
        restore_->setHeldOutput(held_.get());
    }
}

TerminalConsole::~TerminalConsole()
{
    writeOut();
    if (restore_ != nullptr)
        restore_->setHeldOutput(nullptr);
}

void TerminalConsole::append(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (filled_ == HeldOutput::capacity)
            writeOut();
        const std::size_t room = std::min(bytes.size(), HeldOutput::capacity - filled_);
        std::memcpy(held_->bytes + filled_, bytes.data(), room);
        filled_ += room;
        bytes.remove_prefix(room);
    }
}

void TerminalConsole::appendCp437(std::string_view text)
{
    for (const char byte : text) {
        if (HeldOutput::capacity - filled_ < maxCp437Utf8Bytes)
            writeOut();
        filled_ += putCp437AsUtf8(static_cast<unsigned char>(byte), held_->bytes + filled_);
    }
}

void TerminalConsole::publish(int column)
{
    // The bytes are in place before the handler can see them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    held_->end = static_cast<std::sig_atomic_t>(filled_);
    finished_ = false;
    column_ = column < 1 ? 1 : column;
    if (restore_ != nullptr)
        restore_->setLineOpen(column_ > 1);
    if (!holding_)
        writeOut();
}

// Write failures are ignored, and what failed is dropped: a terminal that
// went away must not stop the work on the data files.
void TerminalConsole::writeOut()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    held_->end = static_cast<std::sig_atomic_t>(filled_);
    if (filled_ == 0)
        return;
    TerminationBlocked blocked;
    while (held_->begin < held_->end) {
        const std::sig_atomic_t begin = held_->begin;
        const ssize_t written = ::write(fd_, held_->bytes + begin, static_cast<std::size_t>(held_->end - begin));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        held_->begin = begin + static_cast<std::sig_atomic_t>(written);
    }
    // `end` first, so that the handler never sees written bytes as held.
    held_->end = 0;
    held_->begin = 0;
    filled_ = 0;
}

void TerminalConsole::clearScreen()
{
    append("\x1b[H\x1b[2J");
    publish(1);
}

void TerminalConsole::setColour(int colour)
{
    if (colour < 0 || colour > 15)
        return;
    const Decimal code = decimal(sgrOfColour[static_cast<std::size_t>(colour)]);
    std::string_view parts[] = {"\x1b[", code.view(), "m"};
    for (std::string_view part : parts)
        append(part);
    publish(column_);
}

void TerminalConsole::moveTo(int column, int row)
{
    const Decimal rowText = decimal(row);
    const Decimal columnText = decimal(column);
    for (std::string_view part :
         {std::string_view("\x1b["), rowText.view(), std::string_view(";"), columnText.view(), std::string_view("H")})
        append(part);
    publish(column);
}

void TerminalConsole::write(std::string_view text)
{
    if (text.empty())
        return;
    appendCp437(text);
    publish(column_ + static_cast<int>(text.size()));
}

void TerminalConsole::writeUtf8(std::string_view text)
{
    const std::string shown = shownUtf8(text);
    if (shown.empty())
        return;
    append(shown);
    int characters = 0;
    for (const char c : shown)
        characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    publish(column_ + characters);
}

void TerminalConsole::lineEnd()
{
    append("\n");
    publish(1);
}

void TerminalConsole::backspace()
{
    append("\b");
    publish(column_ - 1);
}

void TerminalConsole::flush()
{
    writeOut();
}

void TerminalConsole::finish()
{
    if (finished_)
        return;
    append(column_ > 1 ? "\n\x1b[0m" : "\x1b[0m");
    publish(1);
    writeOut();
    finished_ = true;
}

void TerminalConsole::writeError(std::string_view line, Severity severity)
{
    // What the screen shows comes first, as when each call went out at once.
    writeOut();
    std::string out = errorsToJournal_ ? withJournalLevel(shownUtf8(line), severity) : shownUtf8(line);
    out += '\n';
    writeAllTo(errorFd_, out);
}

} // namespace platform
