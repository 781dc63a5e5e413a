#pragma once

#include "common/previous_records.h"
#include "common/records.h"

namespace kslift {

// One record of the previous layout in the 2.0 layout.
common::UserRecord convertUserRecord(const common::UserRecordV1 &old);
common::AreaRecord convertAreaRecord(const common::AreaRecordV1 &old);
common::MessageRecord convertMessageRecord(const common::MessageRecordV1 &old);

} // namespace kslift
