/*
 * Gathers what is wrong with one file and renders it as a single sentence, the added parts first
 * and the damaged records last.
 */
#include "ksdump/problems.h"

namespace ksdump {

void Problems::damagedRecord(std::int64_t index, const std::string &what)
{
    // The post-increment lets the first call alone set the text; later ones just count.
    if (damaged_++ == 0)
        firstDamage_ = "record " + std::to_string(index) + ": " + what;
}

Json Problems::json() const
{
    std::vector<std::string> all = parts_;
    if (damaged_ > 0)
        all.push_back(firstDamage_ +
                      (damaged_ > 1 ? " (" + std::to_string(damaged_) + " damaged records in all)" : ""));
    if (all.empty())
        return nullptr;
    std::string sentence = all.front();
    for (std::size_t i = 1; i < all.size(); ++i)
        sentence += "; " + all[i];
    return sentence;
}

std::string plural(std::int64_t count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace ksdump
