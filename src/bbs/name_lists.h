#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/heap.h"
#include "format/heap_string.h"
#include "pc/dos/file_system.h"

namespace bbs {

inline constexpr uint16_t kMaxNameListEntries = 2000;
inline constexpr size_t kNameListEntryLength = 79;

// SFNOUP.DAT (barred-name patterns) or SFUPCASE.DAT (words kept in
// capitals), in file order. Entries past the 2000th are read and not kept.
class NameList {
 public:
  // Reads EnsureDirSlash(systemDirectory) + fileName; returns the DOS result
  // of the file operations (start-up ignores it). A missing file leaves the
  // list empty.
  uint16_t Load(pc::dos::FileSystem& files, std::string_view systemDirectory,
                std::string_view fileName, format::Heap& heap);

  uint16_t count() const { return static_cast<uint16_t>(entries_.size()); }
  std::string Entry(int index) const;  // 0-based; empty when it did not fit

 private:
  std::vector<format::HeapString> entries_;
  format::Heap* heap_ = nullptr;
};

inline constexpr std::string_view kBarredNamesFile = "SFNOUP.DAT";
inline constexpr std::string_view kUpcaseWordsFile = "SFUPCASE.DAT";

uint16_t LoadBarredNames(pc::dos::FileSystem& files, std::string_view systemDirectory,
                         format::Heap& heap, NameList& list);
uint16_t LoadUpcaseWords(pc::dos::FileSystem& files, std::string_view systemDirectory,
                         format::Heap& heap, NameList& list);

// The SFNOUP.DAT wildcard match: `?` any one character, `*` the name's
// characters up to the next '.' or blank; only the name is upper-cased.
bool MatchesPattern(std::string_view pattern, std::string_view name);
// True when some barred-name entry matches the name.
bool IsBarredName(const NameList& barredNames, std::string_view name);

// Lower case, then the first letter of every blank-separated word upper-cased.
std::string ProperCase(std::string_view text);
// Each entry found in the upper-cased text replaces its first occurrence.
std::string ApplyUpcaseWords(const NameList& upcaseWords, std::string_view text);
// What an upload description becomes when properCaseDescriptions is set.
std::string CaseDescription(const NameList& upcaseWords, std::string_view description);

}  // namespace bbs
