#include "kslift/replacement_file.h"

#include <utility>

#include "common/record_io.h"

namespace kslift {

ReplacementFile::ReplacementFile(platform::Directory &files, std::string temporaryName, std::string targetName)
    : files_(files), temporaryName_(std::move(temporaryName)), targetName_(std::move(targetName))
{
}

bool ReplacementFile::create()
{
    file_ = files_.createTruncated(temporaryName_);
    return file_ != nullptr;
}

bool ReplacementFile::write(std::int64_t index, std::string_view record)
{
    return common::writeRecord(*file_, index, record);
}

bool ReplacementFile::commit()
{
    if (common::finishAndRelease(file_) && files_.replace(temporaryName_, targetName_))
        return true;
    files_.remove(temporaryName_);
    return false;
}

void ReplacementFile::discard()
{
    common::closeAndRelease(file_);
    files_.remove(temporaryName_);
}

} // namespace kslift
