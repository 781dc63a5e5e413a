#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ksdump {

using Json = nlohmann::ordered_json;

// What is wrong with a file, to be said in one sentence: each problem in
// turn, and of the damaged records the first and how many in all.
class Problems {
public:
    void add(std::string what) { parts_.push_back(std::move(what)); }
    void damagedRecord(std::int64_t index, const std::string &what);
    bool any() const { return !parts_.empty() || damaged_ > 0; }
    // The sentence, or null for a sound file.
    Json json() const;

private:
    std::vector<std::string> parts_;
    std::string firstDamage_;
    std::int64_t damaged_ = 0;
};

// "1 byte", "3 bytes"
std::string plural(std::int64_t count, const char *one, const char *many);

} // namespace ksdump
