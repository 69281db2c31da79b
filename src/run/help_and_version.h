#pragma once

#include <optional>
#include <string>
#include <vector>

namespace run {

// What `tandrel --help` and `tandrel --version` print. Only exactly these, as
// the only argument: anything else is the BBS's command line for the door.
std::optional<std::string> HelpOrVersionText(const std::vector<std::string>& arguments);

// Prints the text on standard output when it is asked for. True then: the
// program ends with exit code 0 and the door never starts.
bool AnswerHelpOrVersion(int argc, char** argv);

}  // namespace run
