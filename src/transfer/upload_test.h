#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace transfer {

// How the SysOp's upload test ended for one file.
struct UploadTestResult {
  bool passed = false;
  std::string outcome;  // for the log: "exit code 3", "killed after 60 seconds", ...
};

// The TEST= text split at blanks into the program and its arguments: a %f
// in a word stands for the file's host path, which goes last when the text
// has no %f. No word is ever split again or handed to a shell, so whatever
// the path holds stays that one argument.
std::vector<std::string> UploadTestWords(std::string_view testText, std::string_view hostFile);

// Runs the test on the file at hostFile and waits for it at most `seconds`
// on the machine's clock; past that the program is killed. The machine
// idles all the while and waitHook (the door's: carrier, SysOp keys,
// inactivity) runs after every pass. The program is a host path, or a DOS
// path mapped to one.
UploadTestResult RunUploadTest(pc::Machine& machine, const std::function<void()>& waitHook,
                               std::string_view testText, const std::string& hostFile, int seconds);

}  // namespace transfer
