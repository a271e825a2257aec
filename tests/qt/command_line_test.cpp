// The command line: desktop conventions, the edition and plain mode.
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

// --lang is taken out before plain mode is looked for; the edition follows
// it, else the first of the desktop's languages.
TEST(CommandLine, ChoosesTheEdition) {
  struct Case {
    QStringList args;
    QStringList uiLanguages;
    bool english, plain;
  };
  const Case cases[] = {
      {{}, {"de-DE", "en-US"}, false, false},
      {{}, {"de"}, false, false},
      {{}, {"de-AT"}, false, false},
      {{}, {"en-US", "de-DE"}, true, false},
      {{}, {"den"}, true, false},
      {{}, {}, true, false},
      {{"--lang", "en"}, {"de-DE"}, true, false},
      {{"--lang", "de"}, {"en-US"}, false, false},
      {{"--lang", "fr"}, {"de-DE"}, false, false},  // another value is ignored
      {{"--lang", "fr"}, {"en-GB"}, true, false},
      {{"--lang", "de", "/protmode"}, {"en-US"}, false, true},
      {{"--PROTMODE", "--lang", "en"}, {"de-DE"}, true, false},  // only "/protmode" is matched without case
      {{"/ProtMode", "--lang", "en"}, {"de-DE"}, true, true},
      {{"--lang", "xx", "--protmode"}, {"de-DE"}, false, true},
      {{"--lang", "de", "--protmode", "x"}, {"en-US"}, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.args);
    const std::string what = c.args.join(' ').toStdString() + " | " + c.uiLanguages.join(' ').toStdString();
    EXPECT_EQ(line.action, CommandLine::Action::Play) << what;
    EXPECT_EQ(englishEdition(line, c.uiLanguages), c.english) << what;
    EXPECT_EQ(line.plain, c.plain) << what;
    EXPECT_EQ(line.args, c.args) << what;  // a restart passes them on as given
  }
}

}  // namespace
}  // namespace quarn
