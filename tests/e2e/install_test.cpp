#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"
#include "sim_machine.h"

namespace {

using e2e::ShellQuoted;

// What a SysOp gets from `cmake --install`: the programs, ready to run, the
// manual page, and the documents and examples beside them.
TEST(Install, PutsTheProgramsTheManualPageAndTheExamplesInPlace) {
  sim::TempDirectory prefix;
  std::filesystem::path build = std::filesystem::path(TANDREL_BINARY).parent_path();
  std::string log = e2e::Shell("cmake --install " + ShellQuoted(build.string()) + " --prefix " +
                               ShellQuoted(prefix.path().string()) + " 2>&1; echo rc=$?");
  ASSERT_NE(log.find("rc=0"), std::string::npos) << log;

  const std::filesystem::path& root = prefix.path();
  for (const char* program : {"bin/tandrel", "bin/mkbbs", "bin/caller", "bin/hslink"}) {
    std::filesystem::path path = root / program;
    ASSERT_TRUE(std::filesystem::exists(path)) << program << "\n" << log;
    EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none)
        << program;
  }
  EXPECT_EQ(e2e::Shell(ShellQuoted((root / "bin/tandrel").string()) + " --version"),
            "Tandrel v0.33\u03B2\n");
  EXPECT_NE(e2e::Shell(ShellQuoted((root / "bin/mkbbs").string()) + " --help").find("mkbbs"),
            std::string::npos);

  std::filesystem::path page = root / "share/man/man1/tandrel.1";
  ASSERT_TRUE(std::filesystem::exists(page)) << log;
  if (e2e::HaveProgram("groff")) {
    // A page man(1) shows without a complaint, with the sections a SysOp looks for.
    std::string lint =
        e2e::Shell("groff -man -Tutf8 -ww -z " + ShellQuoted(page.string()) + " 2>&1");
    EXPECT_EQ(lint, "");
    std::string text = e2e::Shell("groff -man -Tutf8 -P-cbou " + ShellQuoted(page.string()));
    for (const char* section :
         {"SYNOPSIS", "OPTIONS", "THE MACHINE FILE", "SYSOP KEYS", "EXIT STATUS", "ENVIRONMENT"}) {
      EXPECT_NE(text.find(section), std::string::npos) << section;
    }
  }
  for (const char* document :
       {"share/doc/Tandrel/README.md", "share/doc/Tandrel/LICENSE",
        "share/doc/Tandrel/examples/node1.machine", "share/doc/Tandrel/examples/TANDREL.CFG"}) {
    EXPECT_TRUE(std::filesystem::exists(root / document)) << document << "\n" << log;
  }
}

}  // namespace
