/*
 * Copies one file to a new name through a buffer the caller lends, with each DOS step going
 * through CopyFileCalls, whose methods here just forward to the file system. CopyFile opens both
 * files and hands them to an OpenPair, whose loop moves the bytes; stamp, commit and the two
 * closes follow in that order. Once both files are open, a failure before the destination's close
 * goes through Abandon.
 */
#include "transfer/copy_file.h"

namespace transfer {

using pc::dos::DosResult;
using pc::dos::FileStamp;
using pc::dos::Handle;

DosResult<Handle> CopyFileCalls::Open(std::string_view path, uint8_t openMode) {
  return files_.Open(path, openMode);
}
DosResult<Handle> CopyFileCalls::CreateNew(std::string_view path) {
  return files_.CreateNew(path);
}
DosResult<uint32_t> CopyFileCalls::Read(Handle handle, std::span<uint8_t> buffer) {
  return files_.Read(handle, buffer);
}
DosResult<uint32_t> CopyFileCalls::Write(Handle handle, std::span<const uint8_t> data) {
  return files_.Write(handle, data);
}
DosResult<FileStamp> CopyFileCalls::GetStamp(Handle handle) {
  return files_.GetStamp(handle);
}
uint16_t CopyFileCalls::SetStamp(Handle handle, FileStamp stamp) {
  return files_.SetStamp(handle, stamp);
}
uint16_t CopyFileCalls::Commit(Handle handle) {
  return files_.Commit(handle);
}
uint16_t CopyFileCalls::Close(Handle handle) {
  return files_.Close(handle);
}
uint16_t CopyFileCalls::Delete(std::string_view path) {
  return files_.Delete(path);
}

namespace {

constexpr uint8_t kAccessBits = 0x07;

// Both files open; the ways the copy can end from here on.
struct OpenPair {
  CopyFileCalls& dos;
  Handle source;
  Handle destination;
  std::string_view destinationPath;

  // Closes both files before the delete, so the partial copy is not removed while still open. The
  // results of these calls are dropped, and the caller gets the failure that led here.
  uint16_t Abandon(uint16_t result) {
    dos.Close(destination);
    dos.Close(source);
    dos.Delete(destinationPath);
    return result;
  }

  // Leaves both files open on kCopied, for the stamp and the commit. The buffer must not be empty,
  // since a read of 0 bytes counts as the end of the source.
  uint16_t CopyBytes(std::span<uint8_t> buffer) {
    for (;;) {
      DosResult<uint32_t> got = dos.Read(source, buffer);
      if (!got.ok()) return Abandon(kReadFailed);
      if (got.value == 0) return kCopied;
      DosResult<uint32_t> put = dos.Write(destination, buffer.first(got.value));
      // DOS reports a full disk as a successful write with a short count, so 4096 bytes read and
      // 1000 written is a failure.
      if (!put.ok() || put.value < got.value) return Abandon(kWriteFailed);
    }
  }
};

}  // namespace

uint16_t CopyFile(CopyFileCalls& dos, std::string_view source, std::string_view destination,
                  std::span<uint8_t> buffer, uint8_t openMode) {
  // Replaces the low three bits alone: 0x42 keeps its 0x40 and has the 2 exchanged for read
  // access.
  uint8_t readOnly = static_cast<uint8_t>((openMode & ~kAccessBits) | pc::dos::kReadAccess);
  DosResult<Handle> in = dos.Open(source, readOnly);
  if (!in.ok()) return kSourceNotOpened;
  DosResult<Handle> out = dos.CreateNew(destination);
  if (!out.ok()) {
    dos.Close(in.value);
    return kDestinationNotCreated;
  }
  OpenPair pair{dos, in.value, out.value, destination};
  if (uint16_t result = pair.CopyBytes(buffer); result != kCopied) return result;
  // Stamped after the last write, because writing gives a file the current date and time.
  DosResult<FileStamp> stamp = dos.GetStamp(in.value);
  if (!stamp.ok()) return pair.Abandon(kStampNotRead);
  if (dos.SetStamp(out.value, stamp.value) != pc::dos::kOk) return pair.Abandon(kStampNotSet);
  // A file that is listed must be on the disk, not in a cache a power loss empties.
  if (dos.Commit(out.value) != pc::dos::kOk) return pair.Abandon(kWriteFailed);
  if (dos.Close(out.value) != pc::dos::kOk) {
    dos.Close(in.value);
    return kDestinationNotClosed;
  }
  dos.Close(in.value);
  return kCopied;
}

}  // namespace transfer
