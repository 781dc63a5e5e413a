#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// A text of at most N single-byte characters, stored in files as one length
// byte and N character bytes. Storing a longer text keeps its first N.
template <std::size_t N> class CountedText {
    static_assert(N >= 1 && N <= 255, "a length byte counts to 255");

public:
    static constexpr std::size_t capacity = N;
    static constexpr std::size_t encodedSize = N + 1;

    CountedText() = default;
    CountedText(std::string_view text) { assign(text); }
    CountedText(const char *text) { assign(text); }
    CountedText(const std::string &text) { assign(text); }

    void assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), N))); }
    void append(std::string_view text) { assign(text_ + std::string(text)); }
    void truncate(std::size_t length)
    {
        if (length < text_.size())
            text_.resize(length);
    }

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

    // Writes encodedSize bytes; the bytes past the length are written as 0.
    void encodeTo(char *out) const
    {
        out[0] = static_cast<char>(text_.size());
        for (std::size_t i = 0; i < N; ++i)
            out[1 + i] = i < text_.size() ? text_[i] : '\0';
    }

    // Reads encodedSize bytes. A length byte above the capacity never comes
    // from the door's programs; it is read as the capacity.
    static CountedText decodeFrom(const char *in)
    {
        std::size_t length = static_cast<std::uint8_t>(in[0]);
        if (length > N)
            length = N;
        CountedText result;
        result.text_.assign(in + 1, length);
        return result;
    }

    // True when the length byte at `in` lies within the capacity.
    static bool lengthFits(const char *in) { return static_cast<std::uint8_t>(in[0]) <= N; }

private:
    std::string text_;
};

} // namespace common
