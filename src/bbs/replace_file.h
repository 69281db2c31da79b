#pragma once

#include <optional>
#include <string>

#include "pc/dos/file_system.h"

namespace bbs {

// The step of a whole-file replacement that failed.
enum class ReplaceStep { kCreating, kWriting, kFlushing, kClosing, kRenaming };

// Writes `text` to a new file beside `target`, under a name created new (as
// DOS's create-unique service makes one), so that no other process writing
// the same target at the same time shares it; flushes it, and renames it over
// `target` in one step. Every reader sees the old file whole or the new one
// whole; on any failure the new file is deleted and the old one untouched.
std::optional<ReplaceStep> ReplaceFile(pc::dos::FileSystem& files, const std::string& target,
                                       const std::string& text);

}  // namespace bbs
