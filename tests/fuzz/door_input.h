#pragma once

// The fuzz input of a whole run: how the night or the upgrade is started
// and what its door directory holds, taken from raw bytes.
//
//   byte 0      the command line: 0 or 1 the night, 2 "/S", 3 "/C"
//   bytes 1-3   the clock's year (1993 + b % 8), month, day
//   bytes 4-6   a fault: operation (0 none, else Op (b - 1) % 10), the name
//               it hits (index into `names`), how many to let pass first
//   then        entries: a name index, a 16-bit little-endian length, that
//               many bytes; the length FFFF puts a FIFO there instead, the
//               name index 0 takes the bytes as the keys typed
//
// pack_door.py writes a directory in this form, for seeds.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/doubles/test_host.h"

namespace fuzz {

inline constexpr std::array<const char *, 31> names = {
    "keys",     "main.dat", "main2.dat", "maint.dat", "user.dat",     "log.txt",  "msga.dat", "msgb.dat",
    "msgc.dat", "msgd.dat", "msge.dat",  "msgf.dat",  "msgg.dat",     "msgh.dat", "msgi.dat", "msgj.dat",
    "msgk.dat", "msgl.dat", "msgm.dat",  "msgn.dat",  "msgo.dat",     "msgp.dat", "MAIN.DAT", "MSGA.DAT",
    "USER.DAT", "user.cpy", "main.cpy",  "msga.tmp",  "privatea.dat", "node.1",   "a.bsy"};

struct DoorInput {
    std::string argument;
    bool faulted = false;
};

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string_view bytes(std::size_t count)
    {
        const std::size_t n = std::min(count, size_ - at_);
        const std::string_view out(reinterpret_cast<const char *>(data_ + at_), n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Lays the input out in `t`: clock, fault, files and keys.
inline DoorInput layOut(const std::uint8_t *data, std::size_t size, testing_doubles::TestHost &t)
{
    Reader in(data, size);
    DoorInput door;
    static constexpr std::array<const char *, 4> arguments = {"", "", "/S", "/C"};
    door.argument = arguments[in.byte() % arguments.size()];
    t.clock.time.year = 1993 + in.byte() % 8;
    t.clock.time.month = 1 + in.byte() % 12;
    t.clock.time.day = 1 + in.byte() % 31;

    const std::uint8_t op = in.byte();
    const std::string faultName = names[in.byte() % names.size()];
    const int skip = in.byte();
    if (op != 0) {
        t.files.failOn(static_cast<testing_doubles::Op>((op - 1) % 10), faultName, skip, 1);
        door.faulted = true;
    }

    while (!in.done()) {
        const std::string name = names[in.byte() % names.size()];
        const std::size_t length = in.byte() | (static_cast<std::size_t>(in.byte()) << 8);
        if (length == 0xFFFF) {
            t.files.putSpecial(name, testing_doubles::MemoryDirectory::Kind::fifo);
            continue;
        }
        const std::string bytes(in.bytes(length));
        if (name == "keys")
            t.keyboard.type(bytes);
        else
            t.files.put(name, bytes);
    }
    return door;
}

} // namespace fuzz
