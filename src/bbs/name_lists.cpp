/*
 * Loads lists of words from the BBS's system directory and applies them: one bars names by
 * wildcard pattern, the other restores capitals in descriptions. A NameList keeps a pointer to the
 * heap given to Load, so that heap must outlive the list. Both searches upper-case the text but
 * not the entry, so an entry containing a lower-case letter finds nothing.
 */
#include "bbs/name_lists.h"

#include "format/case_map.h"
#include "format/path_text.h"
#include "pc/dos/ascii_case.h"
#include "pc/dos/text_file.h"

namespace bbs {

uint16_t NameList::Load(pc::dos::FileSystem& files, std::string_view systemDirectory,
                        std::string_view fileName, format::Heap& heap) {
  // Cleared before the file is opened, so a failed open leaves no entries from an earlier load.
  entries_.clear();
  heap_ = &heap;
  std::string path = format::EnsureDirSlash(systemDirectory) + std::string(fileName);
  pc::dos::TextFile file(files);
  if (uint16_t opened = file.OpenRead(path); opened != pc::dos::kOk) return opened;
  while (true) {
    std::string line;
    auto read = file.ReadLine(line, kNameListEntryLength);
    if (!read.ok()) {
      // The entry being read stays in the count, empty.
      if (entries_.size() < kMaxNameListEntries) entries_.emplace_back();
      file.Close();
      return read.error;
    }
    if (!read.value) break;
    // Lines past the room are read to the end of the file and not kept.
    if (entries_.size() < kMaxNameListEntries) {
      entries_.push_back(format::HeapString::Store(heap, line));
    }
  }
  return file.Close();
}

std::string NameList::Entry(int index) const {
  if (heap_ == nullptr || index < 0 || static_cast<size_t>(index) >= entries_.size()) return {};
  return entries_[static_cast<size_t>(index)].Read(*heap_);
}

uint16_t LoadBarredNames(pc::dos::FileSystem& files, std::string_view systemDirectory,
                         format::Heap& heap, NameList& list) {
  return list.Load(files, systemDirectory, kBarredNamesFile, heap);
}

uint16_t LoadUpcaseWords(pc::dos::FileSystem& files, std::string_view systemDirectory,
                         format::Heap& heap, NameList& list) {
  return list.Load(files, systemDirectory, kUpcaseWordsFile, heap);
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // Needed as a case of its own: in the loop the '*' would stop on the last letter of "README",
  // and the '.' would then fail against it.
  if (pattern == "*.*") return true;
  size_t i = 0;  // 0-based: position i + 1 of the rules
  size_t j = 0;
  while (true) {
    // One character of the name may be left over: that is what lets "FOO.*"
    // take "FOO.EXE", as the '*' never takes a name's last character.
    if (i >= pattern.size()) return j + 1 >= name.size() || name[j] == ' ';
    // Pattern left over with the name used up is no match, even if only a '*' remains: "FOO*" does
    // not take "FOO".
    if (j >= name.size()) return false;
    if (format::UpperChar(name[j]) == pattern[i] || pattern[i] == '?') {
      ++i;
      ++j;
    } else if (pattern[i] == '*') {
      while (name[j] != ' ' && name[j] != '.' && j + 1 < name.size()) ++j;
      // There is no backtracking. For "*.EXE" and "SETUP.EXE" the '*' moves to the dot at index 5,
      // and the rest must match character by character.
      ++i;
    } else {
      return false;
    }
  }
}

bool IsBarredName(const NameList& barredNames, std::string_view name) {
  for (int k = 0; k < barredNames.count(); ++k) {
    if (MatchesPattern(barredNames.Entry(k), name)) return true;
  }
  return false;
}

std::string ProperCase(std::string_view text) {
  std::string result(text);
  bool wordStart = true;
  for (char& c : result) {
    c = pc::AsciiLower(c);
    if (wordStart) {
      // Anything but a letter leaves the word start pending, so "(new 3d" becomes "(New 3D".
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
        wordStart = false;
      }
    } else if (c == ' ') {
      wordStart = true;
    }
  }
  return result;
}

std::string ApplyUpcaseWords(const NameList& upcaseWords, std::string_view text) {
  std::string result(text);
  for (int k = 0; k < upcaseWords.count(); ++k) {
    std::string word = upcaseWords.Entry(k);
    if (word.empty()) continue;
    // The place found in the upper-cased copy is used in the result itself, so both must have the
    // same length. The search ignores word bounds: "ZIP" turns "Unzipper" into "UnZIPper".
    size_t at = format::UpperText(result).find(word);
    if (at != std::string::npos) result.replace(at, word.size(), word);
  }
  return result;
}

std::string CaseDescription(const NameList& upcaseWords, std::string_view description) {
  // ProperCase has to run first, as it would lower the capitals that the list puts back.
  return ApplyUpcaseWords(upcaseWords, ProperCase(description));
}

}  // namespace bbs
