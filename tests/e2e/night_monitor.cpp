// A monitor of the nightly run as a sysop would write one: it reads only
// the document KSWEEP20 --report --json writes on standard output, and
// tells a good night from every other by "ok" alone. Exit status 0 and
// "good night" for a good one; 1 and what went wrong for any other, a
// missing or unreadable document included.
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace {

int tell(const nlohmann::json &document)
{
    if (document["ok"] == true) {
        std::cout << "good night\n";
        return 0;
    }
    std::cout << "failed (status " << document.value("status", -1) << ")";
    if (document.contains("reason") && document["reason"].is_string())
        std::cout << ": " << document["reason"].get<std::string>();
    for (const auto &warning : document.value("warnings", nlohmann::json::array()))
        std::cout << "; warned: " << warning.get<std::string>();
    std::cout << "\n";
    return 1;
}

} // namespace

int main()
{
    // A member of another type than the format's is no document either.
    try {
        const std::string input{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        const nlohmann::json document = nlohmann::json::parse(input, nullptr, false);
        if (document.is_object() && document.contains("ok"))
            return tell(document);
    } catch (const std::exception &) {
    }
    std::cout << "failed: no document\n";
    return 1;
}
