/*
 * Hands the gathered text to the stream and remembers any failure for failed().
 */
#include "ksdump/output.h"

namespace ksdump {

void Output::flush()
{
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), to_) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    if (std::fflush(to_) != 0)
        failed_ = true;
}

} // namespace ksdump
