#pragma once

#include <string>
#include <string_view>

namespace run {

// The program's name as the log lines give it.
inline constexpr std::string_view kProgramName = "Tandrel";
// A blank, the release and the code-page-437 beta sign.
inline constexpr std::string_view kVersionTag = " v0.33\xE1";

// What the banner and the SysOp's transfer lines show.
inline constexpr std::string_view kProductTitle = "Tandrel";
inline constexpr std::string_view kSubtitle = "Two-Way File Transfers";

// The product title with the version tag.
inline std::string TitleText() {
  return std::string(kProductTitle) + std::string(kVersionTag);
}

// The title, " - " and the subtitle.
inline std::string TitleLine() {
  return TitleText() + " - " + std::string(kSubtitle);
}

}  // namespace run
