#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// How a text of at most `capacity` characters is stored: one length byte,
// then `capacity` character bytes. A length byte above the capacity never
// comes from the door's programs; it is read as the capacity.
inline std::string_view storedText(const char *in, std::size_t capacity)
{
    return {in + 1, std::min<std::size_t>(static_cast<std::uint8_t>(in[0]), capacity)};
}

// Writes capacity + 1 bytes: `text` cut to the capacity, the bytes past
// its length 0.
inline void storeText(char *out, std::string_view text, std::size_t capacity)
{
    const std::size_t length = std::min(text.size(), capacity);
    out[0] = static_cast<char>(length);
    std::copy_n(text.data(), length, out + 1);
    std::fill_n(out + 1 + length, capacity - length, '\0');
}

// True when the length byte at `in` lies within `capacity`.
inline bool storedLengthFits(const char *in, std::size_t capacity)
{
    return static_cast<std::uint8_t>(in[0]) <= capacity;
}

// A text of at most N single-byte characters, stored in files as one length
// byte and N character bytes (storeText, storedText). Storing a longer text
// keeps its first N.
template <std::size_t N> class CountedText {
    static_assert(N >= 1 && N <= 255, "a length byte counts to 255");

public:
    static constexpr std::size_t capacity = N;

    CountedText() = default;
    CountedText(std::string_view text) { assign(text); }
    CountedText(const char *text) { assign(text); }
    CountedText(const std::string &text) { assign(text); }

    void assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), N))); }

    const std::string &str() const { return text_; }
    std::string_view view() const { return text_; }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    char operator[](std::size_t index) const { return text_[index]; }
    char &operator[](std::size_t index) { return text_[index]; }

    // Exact comparison: same length, same bytes, case counts.
    bool operator==(const CountedText &) const = default;
    bool operator==(std::string_view other) const { return text_ == other; }
    bool operator==(const char *other) const { return text_ == other; }
    bool operator==(const std::string &other) const { return text_ == other; }

private:
    std::string text_;
};

} // namespace common
