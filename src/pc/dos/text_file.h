#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_error.h"
#include "pc/dos/file_system.h"

namespace pc::dos {

// The runtime library's text file over a DOS handle, buffered in memory.
// Lines end at CR LF, at LF or at a lone CR; Ctrl-Z ends the file. Written
// lines end with CR LF.
//
// A file opened with OpenAppend keeps everything written to it until Flush or
// Close and hands it to DOS in one write at the end of the file, which the
// file system turns into one O_APPEND write: lines that several nodes append
// to one shared log never interleave or overwrite each other.
class TextFile {
 public:
  // The file system must outlive the text file.
  explicit TextFile(FileSystem& files) : files_(files) {}
  ~TextFile();  // closes, writing out what is buffered
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  uint16_t OpenRead(std::string_view path);    // Reset
  uint16_t OpenWrite(std::string_view path);   // Rewrite: created or emptied
  uint16_t OpenAppend(std::string_view path);  // Append: an existing file, at its end
  bool isOpen() const { return mode_ != Mode::kClosed; }

  // False at the end of the file. Characters past maxLength are read and
  // dropped. A read refused by another process's lock returns its error and
  // loses nothing: the same call may simply be tried again.
  DosResult<bool> ReadLine(std::string& line, size_t maxLength = 255);
  // True when no character is left before the end of the file or a Ctrl-Z.
  bool AtEnd();

  uint16_t Write(std::string_view text);
  uint16_t WriteLine(std::string_view text);
  uint16_t Flush();
  uint16_t Close();

 private:
  enum class Mode { kClosed, kRead, kWrite, kAppend };

  uint16_t OpenHandle(DosResult<Handle> opened, Mode mode);
  uint16_t RemoveEndOfFileMark();
  // Makes at least one unread byte available; false at the end of the file.
  DosResult<bool> Fill();
  size_t FindStop(size_t from) const;

  FileSystem& files_;
  Handle handle_ = 0;
  Mode mode_ = Mode::kClosed;
  std::vector<uint8_t> buffer_;
  size_t readPosition_ = 0;
  bool endOfFile_ = false;
  bool lineFeedMaySkip_ = false;  // the last line ended at a CR: an LF right after belongs to it
  std::string pendingLine_;       // what a line read that failed midway had gathered
};

}  // namespace pc::dos
