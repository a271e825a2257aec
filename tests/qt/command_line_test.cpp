// The command line: desktop conventions and plain mode.
#include <gtest/gtest.h>

#include "app/command_line.h"

namespace quarn {
namespace {

TEST(CommandLine, ReadsHelpVersionAndPlainMode) {
  struct Case {
    QStringList args;
    CommandLine::Action action;
    bool plain;
  };
  const Case cases[] = {
      {{}, CommandLine::Action::Play, false},
      {{"/protmode"}, CommandLine::Action::Play, true},
      {{"/PROTMODE"}, CommandLine::Action::Play, true},
      {{"--protmode"}, CommandLine::Action::Play, true},
      {{"/protmode", "x"}, CommandLine::Action::Play, false},  // only the whole command line counts
      {{"/protmodex"}, CommandLine::Action::Play, false},
      {{"--help"}, CommandLine::Action::Help, false},
      {{"/protmode", "--version"}, CommandLine::Action::Version, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << c.args.join(' ').toStdString();
    EXPECT_EQ(line.plain, c.plain) << c.args.join(' ').toStdString();
  }
}

}  // namespace
}  // namespace quarn
