#pragma once

// Many nodes of one BBS: a tree whose nodes share the door directory, TEMP,
// the areas and the caller log, a door per node, and the project's caller
// tool on each node's line.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bbs/caller_record.h"
#include "bbs/drop_file.h"
#include "e2e_support.h"
#include "mkbbs/drop_files.h"
#include "mkbbs/text_layouts.h"

namespace e2e {

inline constexpr double kPatience = 90;  // 32 doors and their transfers share the machine

inline std::string NodeText(int node) {
  return (node < 10 ? "0" : "") + std::to_string(node);
}

// The project's caller tool on a door's line, as a ZMODEM terminal: keys go
// in through a pipe, the door's screen comes out of another, and the tool
// answers the door's transfers itself, receiving into its download directory
// and ending the upload half without files.
class ToolCaller {
 public:
  ToolCaller(int port, const std::filesystem::path& downloads,
             const std::vector<std::string>& uploads) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::string tool = std::string(CALLER_BINARY);
    std::string target = "127.0.0.1:" + std::to_string(port);
    std::string directory = downloads.string();
    std::vector<const char*> args = {tool.c_str(), target.c_str(),   "--wait",         "60",
                                     "--raw",      "--download-dir", directory.c_str()};
    for (const std::string& upload : uploads) {
      args.push_back("--upload");
      args.push_back(upload.c_str());
    }
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) dup2(quiet, 2);
      for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
      execv(args[0], const_cast<char* const*>(args.data()));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    keys_ = in[1];
    screen_ = out[0];
  }
  ~ToolCaller() {
    if (keys_ >= 0) close(keys_);
    if (screen_ >= 0) close(screen_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ToolCaller(const ToolCaller&) = delete;
  ToolCaller& operator=(const ToolCaller&) = delete;

  void Send(const std::string& keys) {
    if (keys_ >= 0 && write(keys_, keys.data(), keys.size()) < 0) return;
  }
  // Reads until `text` has come after what the last wait found.
  bool WaitForNext(const std::string& text, double seconds) {
    return WaitForAny({text}, seconds) == 0;
  }
  // Reads until one of the texts has come after what the last wait found;
  // the first to come, or -1 at the deadline.
  int WaitForAny(const std::vector<std::string>& texts, double seconds) {
    auto deadline = DeadlineIn(seconds);
    auto first = [&]() -> std::pair<int, size_t> {
      std::pair<int, size_t> best{-1, std::string::npos};
      for (size_t i = 0; i < texts.size(); ++i) {
        size_t at = shown_.find(texts[i], from_);
        if (at < best.second) best = {static_cast<int>(i), at};
      }
      return best;
    };
    while (first().first < 0) {
      if (closed_ || Clock::now() >= deadline) return -1;
      pollfd ready{screen_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t n = read(screen_, buffer, sizeof buffer);
      if (n <= 0) {
        closed_ = true;
      } else {
        shown_.append(buffer, static_cast<size_t>(n));
      }
    }
    auto [index, at] = first();
    from_ = at + texts[static_cast<size_t>(index)].size();
    return index;
  }
  const std::string& shown() const { return shown_; }

 private:
  pid_t pid_ = -1;
  int keys_ = -1;
  int screen_ = -1;
  std::string shown_;
  size_t from_ = 0;
  bool closed_ = false;
};

// A BBS tree for many nodes: each node has its drop file in a directory of
// its own and a machine file whose COM1 listens on a port of its own; the
// rest (door directory, TEMP, areas, upload directory, caller log) is shared.
class NodesBbs {
 public:
  explicit NodesBbs(const std::filesystem::path& directory) : directory_(directory) {
    options_.caller.connectSpeed = 38400;
    options_.caller.ansiGraphics = false;
    options_.transferProgram = std::filesystem::path(HSLINK_BINARY);
    // No timed event: the credit must not depend on the hour the test runs at.
    options_.events = {mkbbs::EventFields{}};
    tree_ = mkbbs::GenerateBbsDirectory(directory, options_);
    for (const mkbbs::GeneratedArea& area : tree_.areas) {
      if (area.fields.accessLevel <= options_.caller.securityLevel && !area.fields.exactLevel &&
          area.directory != tree_.uploadDirectory && downloadArea_.empty()) {
        downloadArea_ = area.directory;
      }
    }
  }

  const mkbbs::BbsTree& tree() const { return tree_; }
  std::filesystem::path Host(const std::string& dosPath) const { return tree_.HostPath(dosPath); }
  std::string DoorLog() const { return ReadHostFile(Host(tree_.bbsDirectory + "CALLERS.TMP")); }

  // A file of the node's own in an area every caller may download from:
  // bytes of every value, so that the transfer's escaping is crossed too.
  std::string AddDownload(int node) {
    std::string name = "NODE" + NodeText(node) + ".BIN";
    std::string content;
    uint32_t value = 2166136261u * static_cast<uint32_t>(node + 1);
    size_t size = 20000 + static_cast<size_t>(node) * 731;
    for (size_t i = 0; i < size; ++i) {
      value = value * 1103515245u + 12345u;
      content += static_cast<char>(value >> 24);
    }
    sim::WriteHostFile(Host(downloadArea_ + name), content);
    return name;
  }
  std::string DownloadPath(const std::string& name) const { return downloadArea_ + name; }
  std::string DropDirectory(int node) const {
    return tree_.bbsDirectory + "NODE" + NodeText(node) + "\\";
  }
  // The caller record as the last door to close wrote it back (into the
  // BBS directory the drop file names, which the nodes here share).
  bbs::CallerRecord WrittenBack() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadHostFile(Host(tree_.bbsDirectory + "SFDOORS.DAT")));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    bbs::CallerRecord record;
    bbs::ParseSpitfireLines(lines, record);
    return record;
  }

  // The node's drop file and machine file; returns the door's switches.
  std::vector<std::string> PrepareNode(int node, int port, bool withEms) {
    std::string dropDirectory = DropDirectory(node);
    std::vector<std::string> lines =
        mkbbs::SpitfireDropLines(options_.caller, node, tree_.bbsDirectory);
    sim::WriteHostFile(Host(dropDirectory + "SFDOORS.DAT"), mkbbs::JoinLines(lines));
    mkbbs::BbsOptions nodeOptions = options_;
    nodeOptions.serialBinding = "tcp-listen 127.0.0.1:" + std::to_string(port);
    std::string machine = mkbbs::MachineFileText(tree_, nodeOptions);
    if (!withEms) machine += "[ems]\nkilobytes = 0\n";
    std::filesystem::path machineFile = directory_ / ("node" + NodeText(node) + ".ini");
    sim::WriteHostFile(machineFile, machine);
    return {TANDREL_BINARY, "/DAT=" + dropDirectory, "TANDREL_MACHINE=" + machineFile.string()};
  }

 private:
  std::filesystem::path directory_;
  mkbbs::BbsOptions options_ = SampleBbsOptions();
  mkbbs::BbsTree tree_;
  std::string downloadArea_;
};

// One node's door and its caller's line.
class NodeVisit {
 public:
  static int& Visits() {
    static int visits = 0;
    return visits;
  }
  NodeVisit(NodesBbs& bbs, int node, bool withEms, const std::filesystem::path& work,
            std::vector<std::string> uploads = {})
      : node_(node),
        downloads_(work / ("received" + NodeText(node) + "-" + std::to_string(Visits()++))),
        uploads_(std::move(uploads)) {
    std::filesystem::create_directories(downloads_);
    port_ = FreeLoopbackPort();
    std::vector<std::string> start = bbs.PrepareNode(node, port_, withEms);
    output_ = work / ("door" + NodeText(node) + "-" + std::to_string(Visits()) + ".txt");
    door_.emplace(std::vector<std::string>{start[0], start[1]}, std::vector<std::string>{start[2]},
                  output_);
  }

  void Connect() { caller_.emplace(port_, downloads_, uploads_); }
  bool Expect(const std::string& text) {
    if (caller_->WaitForNext(text, kPatience)) return true;
    failure_ += "node " + std::to_string(node_) + " never saw \"" + text + "\"\n";
    return false;
  }
  void Send(const std::string& bytes) { caller_->Send(bytes); }
  // Queues the file by name and starts the transfer up to the prompt.
  bool QueueAndAskToStart(const std::string& name) {
    if (!Expect("Enter Command")) return false;
    Send("d");
    if (!Expect("Enter Command")) return false;
    Send("a");
    if (!Expect("File to download?")) return false;
    Send(name + "\r");
    if (!Expect("File to download?")) return false;
    Send("\r");
    if (!Expect("Enter Command")) return false;
    Send("s");
    return Expect("to start transfer? ");
  }
  // Enter at the prompt; the caller tool takes what the transfer sends.
  void Start() { Send("\r"); }
  // S at the main menu and Enter at the prompt: a transfer of uploads only.
  bool StartFromMenu() {
    if (!Expect("Enter Command")) return false;
    Send("s");
    if (!Expect("to start transfer? ")) return false;
    Send("\r");
    return true;
  }
  // Answers each description the door asks for, until the statistics.
  bool AnswerDescriptions(const std::string& answer) {
    for (;;) {
      int seen =
          caller_->WaitForAny({"File description?", "Press any key to continue...."}, kPatience);
      if (seen == 1) return true;
      if (seen < 0) {
        failure_ += "node " + std::to_string(node_) + " never reached the statistics\n";
        return false;
      }
      Send(answer + "\r");
    }
  }
  // The caller's terminal goes, and the line with it.
  void HangUp() { caller_.reset(); }
  // Past the statistics, back at the menu, and out of the door.
  bool Leave() {
    if (!Expect("Press any key to continue....")) return false;
    return LeaveFromStatistics();
  }
  bool LeaveFromStatistics() {
    Send(" ");
    if (!Expect("Enter Command")) return false;
    Send("q");
    std::optional<int> exit = door_->WaitExit(kPatience);
    if (exit != 0) failure_ += "node " + std::to_string(node_) + ": door did not end with 0\n";
    return exit == 0;
  }

  // The names and contents of what the caller received.
  std::map<std::string, std::string> Received() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(downloads_)) {
      files[entry.path().filename().string()] = ReadHostFile(entry.path());
    }
    return files;
  }
  const std::string& failure() const { return failure_; }
  std::string shown() const { return caller_ ? caller_->shown() : std::string(); }
  std::string Output() const { return ReadHostFile(output_); }
  int node() const { return node_; }
  ChildProcess& door() { return *door_; }

 private:
  int node_;
  int port_ = -1;
  std::filesystem::path downloads_;
  std::filesystem::path output_;
  std::optional<ChildProcess> door_;
  std::vector<std::string> uploads_;
  std::optional<ToolCaller> caller_;
  std::string failure_;
};

inline bool HaveLrzsz() {
  return HaveProgram("sz") && HaveProgram("rz");
}

}  // namespace e2e
