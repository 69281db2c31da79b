#include "bbs/replace_file.h"

#include <cstdio>
#include <random>

#include "bbs/whole_write.h"
#include "format/path_text.h"

namespace bbs {
namespace {

constexpr int kNameTries = 64;

// A name of eight hex digits with the extension $$$: random, so processes
// that start together do not try the same names in the same order.
std::string CandidateName(std::mt19937& random) {
  char name[16];
  std::snprintf(name, sizeof name, "%08X.$$$", static_cast<unsigned>(random()));
  return name;
}

pc::dos::DosResult<pc::dos::Handle> CreateUnique(pc::dos::FileSystem& files,
                                                 const std::string& directory, std::string& path) {
  std::random_device seed;
  std::mt19937 random(seed());
  pc::dos::DosResult<pc::dos::Handle> created{pc::dos::kAccessDenied, 0};
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    path = directory + CandidateName(random);
    created = files.CreateNew(path);
    if (created.error != pc::dos::kFileExists) break;
  }
  return created;
}

}  // namespace

std::optional<ReplaceStep> ReplaceFile(pc::dos::FileSystem& files, const std::string& target,
                                       const std::string& text) {
  // Beside the target, so that the rename stays on one drive.
  std::string directory = target.substr(0, target.size() - format::FileNamePart(target).size());
  std::string replacement;
  auto created = CreateUnique(files, directory, replacement);
  if (!created.ok()) return ReplaceStep::kCreating;
  pc::dos::Handle handle = created.value;
  std::optional<ReplaceStep> failed;
  if (WriteWhole(files, handle, text) != pc::dos::kOk) {
    failed = ReplaceStep::kWriting;
  } else if (files.Commit(handle) != pc::dos::kOk) {
    failed = ReplaceStep::kFlushing;
  }
  if (files.Close(handle) != pc::dos::kOk && !failed) failed = ReplaceStep::kClosing;
  if (!failed && files.RenameReplacing(replacement, target) != pc::dos::kOk) {
    failed = ReplaceStep::kRenaming;
  }
  if (failed) files.Delete(replacement);
  return failed;
}

}  // namespace bbs
