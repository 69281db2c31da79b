#include "pc/dos/text_file.h"

#include <algorithm>
#include <cstring>

namespace pc::dos {
namespace {

constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr size_t kReadBlock = 4096;
// A rewritten file goes out whenever this much is buffered; an appended one
// only at Flush or Close.
constexpr size_t kWriteBlock = 4096;
// Append looks for a Ctrl-Z in the last block only, as the runtime library does.
constexpr int32_t kEndMarkSearch = 128;
constexpr uint8_t kReadMode = OpenMode(kReadAccess, kDenyNone);
constexpr uint8_t kWriteMode = OpenMode(kWriteAccess, kDenyNone);
constexpr uint8_t kReadWriteMode = OpenMode(kReadWriteAccess, kDenyNone);

}  // namespace

TextFile::~TextFile() {
  if (isOpen()) Close();
}

uint16_t TextFile::OpenHandle(DosResult<Handle> opened, Mode mode) {
  if (!opened.ok()) return opened.error;
  handle_ = opened.value;
  mode_ = mode;
  buffer_.clear();
  readPosition_ = 0;
  endOfFile_ = false;
  lineFeedMaySkip_ = false;
  pendingLine_.clear();
  return kOk;
}

uint16_t TextFile::OpenRead(std::string_view path) {
  if (isOpen()) Close();
  return OpenHandle(files_.Open(path, kReadMode), Mode::kRead);
}

uint16_t TextFile::OpenWrite(std::string_view path) {
  if (isOpen()) Close();
  return OpenHandle(files_.Create(path), Mode::kWrite);
}

uint16_t TextFile::OpenAppend(std::string_view path) {
  if (isOpen()) Close();
  auto opened = files_.Open(path, kReadWriteMode);
  if (opened.error == kAccessDenied) opened = files_.Open(path, kWriteMode);
  uint16_t error = OpenHandle(opened, Mode::kAppend);
  if (error != kOk) return error;
  error = RemoveEndOfFileMark();
  if (error == kOk) error = files_.Seek(handle_, 0, kFromEnd).error;
  if (error != kOk) {
    files_.Close(handle_);
    mode_ = Mode::kClosed;
  }
  return error;
}

// Text after a Ctrl-Z would never be read, so appending starts at the mark.
uint16_t TextFile::RemoveEndOfFileMark() {
  auto end = files_.Seek(handle_, 0, kFromEnd);
  if (!end.ok()) return end.error;
  uint32_t tailLength = std::min<uint32_t>(end.value, kEndMarkSearch);
  if (tailLength == 0) return kOk;
  auto start = files_.Seek(handle_, -static_cast<int32_t>(tailLength), kFromEnd);
  if (!start.ok()) return start.error;
  std::vector<uint8_t> tail(tailLength);
  auto read = files_.Read(handle_, tail);
  // A write-only handle cannot look; the file is then taken as it is.
  if (read.error == kAccessDenied) return kOk;
  if (!read.ok()) return read.error;
  auto mark = std::find(tail.begin(), tail.begin() + read.value, kEndOfFile);
  if (mark == tail.begin() + read.value) return kOk;
  auto at =
      files_.Seek(handle_, static_cast<int32_t>(start.value + (mark - tail.begin())), kFromStart);
  if (!at.ok()) return at.error;
  return files_.Truncate(handle_);
}

DosResult<bool> TextFile::Fill() {
  if (readPosition_ < buffer_.size()) return {kOk, true};
  if (endOfFile_) return {kOk, false};
  buffer_.resize(kReadBlock);
  readPosition_ = 0;
  auto read = files_.Read(handle_, buffer_);
  if (!read.ok()) {
    buffer_.clear();
    return {read.error, false};
  }
  buffer_.resize(read.value);
  if (read.value == 0) endOfFile_ = true;
  return {kOk, read.value > 0};
}

DosResult<bool> TextFile::ReadLine(std::string& line, size_t maxLength) {
  if (mode_ != Mode::kRead)
    return {mode_ == Mode::kClosed ? uint16_t{kInvalidHandle} : uint16_t{kAccessDenied}, false};
  bool gotAny = !pendingLine_.empty();
  while (true) {
    auto more = Fill();
    if (!more.ok()) return {more.error, false};
    if (!more.value) break;
    if (lineFeedMaySkip_) {
      lineFeedMaySkip_ = false;
      if (buffer_[readPosition_] == kLineFeed) {
        ++readPosition_;
        continue;
      }
    }
    // The characters up to the line's end, or to the buffer's, in one piece.
    size_t stop = FindStop(readPosition_);
    size_t room = maxLength - std::min(maxLength, pendingLine_.size());
    pendingLine_.append(reinterpret_cast<const char*>(&buffer_[readPosition_]),
                        std::min(stop - readPosition_, room));
    if (stop > readPosition_) gotAny = true;
    readPosition_ = stop;
    if (stop == buffer_.size()) continue;
    uint8_t c = buffer_[stop];
    if (c == kEndOfFile) {
      // Ctrl-Z ends the file: nothing after it is ever read.
      endOfFile_ = true;
      buffer_.clear();
      readPosition_ = 0;
      break;
    }
    ++readPosition_;
    gotAny = true;
    lineFeedMaySkip_ = c == kCarriageReturn;
    break;
  }
  // The caller's string goes on as the next line's, so its room is used again.
  line.swap(pendingLine_);
  pendingLine_.clear();
  return {kOk, gotAny};
}

// The first line feed, carriage return or Ctrl-Z in the buffer from `from`
// on, or the buffer's end.
size_t TextFile::FindStop(size_t from) const {
  const uint8_t* start = buffer_.data() + from;
  size_t length = buffer_.size() - from;
  for (uint8_t stop : {kLineFeed, kCarriageReturn, kEndOfFile}) {
    if (const void* found = std::memchr(start, stop, length)) {
      length = static_cast<size_t>(static_cast<const uint8_t*>(found) - start);
    }
  }
  return from + length;
}

bool TextFile::AtEnd() {
  if (mode_ != Mode::kRead) return true;
  if (!pendingLine_.empty()) return false;
  while (true) {
    auto more = Fill();
    // A refused read is not the end: the next ReadLine reports it.
    if (!more.ok()) return false;
    if (!more.value) return true;
    uint8_t c = buffer_[readPosition_];
    if (lineFeedMaySkip_ && c == kLineFeed) {
      lineFeedMaySkip_ = false;
      ++readPosition_;
      continue;
    }
    return c == kEndOfFile;
  }
}

uint16_t TextFile::Write(std::string_view text) {
  if (mode_ != Mode::kWrite && mode_ != Mode::kAppend) {
    return mode_ == Mode::kClosed ? kInvalidHandle : kAccessDenied;
  }
  buffer_.insert(buffer_.end(), text.begin(), text.end());
  if (mode_ == Mode::kWrite && buffer_.size() >= kWriteBlock) return Flush();
  return kOk;
}

uint16_t TextFile::WriteLine(std::string_view text) {
  uint16_t error = Write(text);
  return error != kOk ? error : Write("\r\n");
}

uint16_t TextFile::Flush() {
  if (mode_ != Mode::kWrite && mode_ != Mode::kAppend) return kOk;
  if (buffer_.empty()) return kOk;
  auto written = files_.Write(handle_, buffer_);
  if (!written.ok()) return written.error;
  bool complete = written.value == buffer_.size();
  buffer_.erase(buffer_.begin(), buffer_.begin() + written.value);
  return complete ? uint16_t{kOk} : uint16_t{kDiskFull};
}

uint16_t TextFile::Close() {
  if (!isOpen()) return kInvalidHandle;
  uint16_t error = Flush();
  uint16_t closed = files_.Close(handle_);
  mode_ = Mode::kClosed;
  buffer_.clear();
  return error != kOk ? error : closed;
}

}  // namespace pc::dos
