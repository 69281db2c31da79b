/*
 * Lists, measures and moves entries of host directories, taking a link as an entry of its own.
 * KeepHostEntry looks for a free name and leaves the move to MoveAcross, which first tries a
 * rename that refuses to replace. Between file systems a file is copied under a scratch name, and
 * a directory is made anew and its entries moved one by one. A file's original is unlinked only
 * after its copy has the final name.
 */
#include "pc/kept_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "pc/dos/file_stamp.h"
#include "pc/dos/host_directory.h"
#include "pc/host/write_all.h"

namespace pc {
namespace {

using host::WriteAll;

constexpr int kMostTries = 1000;

std::string Join(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// The listing is read to its end before it is returned, so callers may move entries away while
// they go through it. A directory that cannot be opened gives the same empty list as an empty one.
std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return names;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

uint64_t BytesBelow(const std::string& path, int depth) {
  struct stat info;
  // lstat does not follow links, so they count as 0 bytes and cannot lead the walk in a circle.
  if (lstat(path.c_str(), &info) != 0) return 0;
  if (S_ISREG(info.st_mode)) return static_cast<uint64_t>(info.st_size);
  // The path first asked about has depth 0; directories are opened down to depth 16 and add
  // nothing below that.
  if (!S_ISDIR(info.st_mode) || depth > 16) return 0;
  uint64_t bytes = 0;
  for (const std::string& name : NamesIn(path)) bytes += BytesBelow(Join(path, name), depth + 1);
  return bytes;
}

bool CopyContents(int in, int out) {
  char buffer[65536];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(out, buffer, static_cast<size_t>(got))) return false;
  }
}

// Copies a regular file to a new `to` that did not exist: written under a
// scratch name beside it, synced, then linked under `to`, which fails
// rather than replace anything. The original stays; false leaves nothing new.
bool CopyFileAcross(const std::string& from, const std::string& to) {
  // Fails if a link has taken the file's place since the caller's lstat; fstat then checks the
  // very file that was opened.
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  struct stat info;
  if (fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(in);
    return false;
  }
  // Beside the target means on the target's file system, where the finished copy can take its
  // final name without being copied again.
  std::string scratch = to + ".partial-" + std::to_string(getpid());
  int out = open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    close(in);
    return false;
  }
  // The data must be on disk before the copy gets its name, because the caller then deletes the
  // original.
  bool copied = CopyContents(in, out) && fsync(out) == 0;
  close(in);
  // close can be the first to report a write error, so its result counts as part of the copy.
  if (close(out) != 0) copied = false;
  if (copied) {
    timespec times[2] = {info.st_atim, info.st_mtim};
    utimensat(AT_FDCWD, scratch.c_str(), times, 0);
    copied = dos::RenameHostNoReplace(scratch, to) == 0;
  }
  // Done in either case: after a failure this removes the partial copy, after a success the file
  // lives on under `to`.
  unlink(scratch.c_str());
  return copied;
}

bool MoveAcross(const std::string& from, const std::string& to, int depth);

bool MoveDirectoryAcross(const std::string& from, const std::string& to, int depth) {
  // mkdir fails when the name is taken, so nothing is merged into an existing directory.
  if (depth > 16 || mkdir(to.c_str(), 0755) != 0) return false;
  bool all = true;
  for (const std::string& name : NamesIn(from)) {
    // The move stands to the left of && so that the remaining entries are still tried after one
    // has failed.
    all = MoveAcross(Join(from, name), Join(to, name), depth + 1) && all;
  }
  // rmdir takes only an empty directory, so one that gained an entry meanwhile stays.
  if (all) rmdir(from.c_str());
  return all;
}

// Moves one entry to a name that must be free; false leaves the original.
bool MoveAcross(const std::string& from, const std::string& to, int depth) {
  int error = dos::RenameHostNoReplace(from, to);
  if (error == 0) return true;
  // EXDEV means two different file systems; copying is no answer to any other error, such as a
  // name already taken.
  if (error != EXDEV) return false;
  struct stat info;
  if (lstat(from.c_str(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return MoveDirectoryAcross(from, to, depth);
  // Anything but a file or a directory (a link, a pipe) is no upload.
  if (!S_ISREG(info.st_mode) || !CopyFileAcross(from, to)) return false;
  unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<HostEntry> DescribeHostEntry(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  HostEntry entry;
  size_t slash = path.find_last_of('/');
  entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
  entry.directory = S_ISDIR(info.st_mode);
  entry.bytes = BytesBelow(path, 0);
  entry.stamp = dos::StampFromHostTime(info.st_mtime);
  return entry;
}

std::vector<HostEntry> ListHostEntries(const std::string& directory) {
  std::vector<HostEntry> entries;
  for (const std::string& name : NamesIn(directory)) {
    if (auto entry = DescribeHostEntry(Join(directory, name))) entries.push_back(*entry);
  }
  return entries;
}

std::optional<std::string> KeepHostEntry(const std::string& from, const std::string& toDirectory,
                                         const std::string& name) {
  // The result is not looked at, since an existing directory makes this fail too; a directory that
  // is really missing makes the move fail.
  mkdir(toDirectory.c_str(), 0755);
  for (int n = 0; n < kMostTries; ++n) {
    // For a.txt the tries are a.txt, a.txt.1, a.txt.2 and so on up to a.txt.999.
    std::string kept = n == 0 ? name : name + "." + std::to_string(n);
    std::string to = Join(toDirectory, kept);
    struct stat there;
    if (lstat(to.c_str(), &there) == 0) continue;
    if (MoveAcross(from, to, 0)) return kept;
    // Taken between the look and the move by another node: try the next.
    if (lstat(to.c_str(), &there) != 0) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pc
