#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <memory>
#include <string>

#include "host_files.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/file_system.h"
#include "sim_machine.h"

namespace pc::dos {

// A file system whose drive C: is a fresh temporary directory.
class DosTest : public ::testing::Test {
 protected:
  DosTest() { MakeFileSystem(); }

  void MakeFileSystem(std::string currentBelowRoot = "") {
    FileSystemSetup setup;
    setup.drives.push_back({'C', drive.path().string()});
    setup.hostCurrentDirectory = (drive.path() / currentBelowRoot).string();
    files = std::make_unique<FileSystem>(setup);
  }

  std::string Host(const std::string& relative) const { return (drive.path() / relative).string(); }

  std::string ReadAll(std::string_view dosPath) {
    auto handle = files->Open(dosPath, kReadAccess);
    if (!handle.ok()) return "<error " + std::to_string(handle.error) + ">";
    std::string text;
    uint8_t buffer[256];
    while (true) {
      auto read = files->Read(handle.value, buffer);
      if (!read.ok() || read.value == 0) break;
      text.append(reinterpret_cast<char*>(buffer), read.value);
    }
    files->Close(handle.value);
    return text;
  }

  uint16_t WriteAll(std::string_view dosPath, std::string_view text) {
    auto handle = files->Create(dosPath);
    if (!handle.ok()) return handle.error;
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    auto written = files->Write(handle.value, bytes);
    files->Close(handle.value);
    return written.error;
  }

  // Long unchanged, so that its index is kept between look-ups.
  void Settle(const std::string& relative) {
    ASSERT_TRUE(sim::DateHostDirectory(Host(relative), -3600));
  }

  // Changed as far as the test can tell however slowly it runs: its time is
  // ahead of the clock, so its index is never kept.
  void Freshen(const std::string& relative) {
    ASSERT_TRUE(sim::DateHostDirectory(Host(relative), 3600));
  }

  // Everything a program could learn about one DOS name, as text.
  std::string Answers(const std::string& dosPath) {
    std::string text;
    FindData data;
    for (uint16_t e = files->FindFirst(dosPath, kDirectory | kHidden | kSystem, data);;
         e = files->FindNext(data)) {
      text += "find " + std::to_string(e);
      if (e != kOk) break;
      text += " " + data.name + " " + std::to_string(data.size) + ";";
    }
    if (!HasWildcards(dosPath)) {
      text += " | read " + ReadAll(dosPath);
      auto full = files->FullPath(dosPath);
      text += " | full " + std::to_string(full.error) + " " + full.value;
      auto host = files->HostPath(dosPath);
      text += " | host " + std::to_string(host.error) + " " + host.value;
      text += " | attributes " + std::to_string(files->GetAttributes(dosPath).error);
    }
    return text;
  }

  sim::TempDirectory drive;
  std::unique_ptr<FileSystem> files;
};

inline std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace pc::dos
