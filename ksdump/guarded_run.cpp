#include "ksdump/guarded_run.h"

#include <exception>
#include <new>
#include <string>

#include "platform/shown_text.h"

namespace ksdump {

int runGuarded(const std::function<int()> &body, std::FILE *errors)
{
    std::string reason;
    try {
        return body();
    } catch (const std::bad_alloc &) {
        reason = "out of memory";
    } catch (const std::exception &e) {
        reason = e.what();
    } catch (...) {
        reason = "stopped by an unknown error";
    }
    // Standard output may end part-way; the status tells a reader so.
    std::fflush(stdout);
    std::fprintf(errors, "ksdump: %s\n", platform::shownUtf8(reason).c_str());
    return 1;
}

} // namespace ksdump
