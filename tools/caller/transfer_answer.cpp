/*
 * Turns a detected session start into a run of rz or sz on the line, or into a short closing
 * exchange done here without a child. Both runs go through RunOnLine, which blocks until the
 * program has ended, and the bytes it left unread travel back through Answer. The one thing
 * remembered between sessions is whether the uploads have gone out, so the same object has to
 * serve them all.
 */
#include "caller/transfer_answer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "hslink/child_program.h"
#include "pc/host/write_all.h"

namespace caller {
namespace {

using pc::host::WriteAll;

constexpr int kEndWaitMilliseconds = 10000;
constexpr int kZfinRepeatMilliseconds = 2000;
constexpr std::string_view kZfinHeader =
    "*\x18"
    "B08";
constexpr std::string_view kRequestHeader =
    "*\x18"
    "B01";

void Say(const std::string& text) {
  std::string line = "caller: " + text + "\r\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The lrzsz program on the line; the line's modes as the relay had them after it.
// A door that hangs up leaves a download in part, which must stay whole up to
// where it broke for a later --resume to go on from.
hslink::ChildEnd RunOnLine(const std::vector<std::string>& argv, int lineFd,
                           const std::filesystem::path& directory) {
  // Puts the line's modes back when this function returns, after the child has ended; RunChild
  // itself leaves the line non-blocking.
  hslink::LineModes modes(lineFd);
  hslink::ChildWatch watch;
  watch.killWhenLineGone = true;
  return hslink::RunChild(argv, directory.string(), {lineFd, lineFd}, watch);
}

// A child that was never started has neither exit code nor signal and reads as "signal 0".
std::string Status(const hslink::ChildEnd& end) {
  return end.exited ? "exit code " + std::to_string(end.exitCode)
                    : "signal " + std::to_string(end.signal);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", seconds);
  return text;
}

}  // namespace

TransferAnswer::TransferAnswer(AnswerSettings settings) : settings_(std::move(settings)) {}

std::string TransferAnswer::Answer(ZmodemStart kind, int lineFd) {
  if (kind == ZmodemStart::kOffer) return Receive(lineFd);
  if (kind == ZmodemStart::kRequest) return Send(lineFd);
  return {};
}

std::string TransferAnswer::Receive(int lineFd) {
  Say("download: receiving into " + settings_.downloadDirectory.string());
  auto start = std::chrono::steady_clock::now();
  std::vector<std::string> argv = {"rz", "-v"};
  if (settings_.resume) argv.push_back("--resume");
  hslink::ChildEnd end = RunOnLine(argv, lineFd, settings_.downloadDirectory);
  Say("download ended with " + Status(end) + " after " + Seconds(SecondsSince(start)));
  return end.unread;
}

std::string TransferAnswer::Send(int lineFd) {
  if (uploadsSent_ || settings_.uploads.empty()) {
    bool ended = EndSessionWithoutFiles(lineFd);
    Say(ended ? "upload: nothing to send" : "upload: the door's receiver did not answer");
    return {};
  }
  // Set before sz runs, so an upload that fails is not tried again at the next request.
  uploadsSent_ = true;
  Say("upload: sending " + std::to_string(settings_.uploads.size()) + " file(s)");
  auto start = std::chrono::steady_clock::now();
  // The "--" keeps a path that begins with a dash from being read as an option.
  std::vector<std::string> argv = {"sz", "-v", "--"};
  argv.insert(argv.end(), settings_.uploads.begin(), settings_.uploads.end());
  // With an empty directory the child does not change directory, so relative upload paths are
  // resolved from where this program runs.
  hslink::ChildEnd end = RunOnLine(argv, lineFd, {});
  Say("upload ended with " + Status(end) + " after " + Seconds(SecondsSince(start)));
  return end.unread;
}

bool EndSessionWithoutFiles(int lineFd) {
  const std::string zfin = HexHeader(kZfin);
  if (!WriteAll(lineFd, zfin)) return false;
  std::string seen;
  auto start = std::chrono::steady_clock::now();
  auto lastZfin = start;
  char buffer[1024];
  while (SecondsSince(start) * 1000 < kEndWaitMilliseconds) {
    pollfd fd{lineFd, POLLIN, 0};
    if (poll(&fd, 1, 200) < 0 && errno != EINTR) return false;
    // Input is looked at before a hang-up, so a ZFIN sent just before the line closed is still
    // read.
    if ((fd.revents & POLLIN) != 0) {
      ssize_t n = read(lineFd, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
      if (n > 0) seen.append(buffer, static_cast<size_t>(n));
    } else if ((fd.revents & (POLLHUP | POLLERR)) != 0) {
      return false;
    }
    // Searches all that came since our last repeated ZFIN, so a header split over two reads is
    // found. It comes before the request test: a ZFIN that follows a repeated ZRINIT ends the
    // session.
    if (seen.find(kZfinHeader) != std::string::npos) return WriteAll(lineFd, "OO");
    // The receiver asks again when our ZFIN was lost or came too early.
    bool askedAgain = seen.find(kRequestHeader) != std::string::npos;
    auto now = std::chrono::steady_clock::now();
    if (askedAgain || now - lastZfin > std::chrono::milliseconds(kZfinRepeatMilliseconds)) {
      if (!WriteAll(lineFd, zfin)) return false;
      lastZfin = now;
      // Without this the same ZRINIT would be found on each pass and answered with another ZFIN.
      seen.clear();
    }
  }
  return false;
}

}  // namespace caller
