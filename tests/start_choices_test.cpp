// The start dialog's choices: what the controls show after loading and what
// every choice writes, in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/start_choices.h"
#include "sim/script.h"
#include "sim/sim.h"
#include "tests/state_access.h"

#include <sstream>

namespace quarn {
namespace {

// A store that keeps the writes in order.
class WriteLog : public MemorySettings {
 public:
  using MemorySettings::write;
  void write(std::string_view section, std::string_view key, std::string_view value) override {
    // Every write is logged, also one that stores the value already there, so the tests can tell a
    // repeated write from none.
    log.push_back(std::string(section) + "/" + std::string(key) + "=" + std::string(value));
    // The qualified call goes straight to the base class; an unqualified one would call this
    // override again without end.
    MemorySettings::write(section, key, value);
  }
  // A value stored before the test, not logged.
  void preset(const Setting& s, std::string_view value) { MemorySettings::write(s.section, s.key, value); }
  std::vector<std::string> log;
};

using Writes = std::vector<std::string>;

TEST(StartChoicesLoad, EmptyStoreShowsTheDefaults) {
  WriteLog s;
  // The arguments are the store, whether the language is English, whether a sound player exists,
  // and the guest round flag.
  StartChoices c(s, true, true, 0);
  EXPECT_EQ(c.colour(), ColourChoice::WinnerBegins);
  // The index counts from 0 and the stored level from 1, so the default level 2 shows as index 1.
  EXPECT_EQ(c.levelIndex(), 1);
  EXPECT_FALSE(c.limitTicked());
  EXPECT_FALSE(c.guestTicked());
  EXPECT_TRUE(c.soundLinkEnabled());
  EXPECT_EQ(c.soundLinkText(), "Sound off");
  EXPECT_TRUE(s.log.empty());  // loading writes nothing
}

TEST(StartChoicesLoad, ControlsFollowTheSettings) {
  struct Case {
    const char* color;
    const char* colorAuto;
    const char* level;
    const char* limit;
    const char* sound;
    int guestRound;
    bool english;
    ColourChoice colour;
    int levelIndex;
    bool limit_;
    const char* soundText;
    bool guest;
  };
  // Color_auto=1 takes precedence over Color, so the first row shows WinnerBegins despite Color=1.
  // The unknown level 7 falls back to index 1. The sound text names what a click would do, not the
  // present state.
  const Case cases[] = {
      {"1", "1", "3", "1", "0", 1, false, ColourChoice::WinnerBegins, 2, true, "Ton einschalten", true},
      {"1", "0", "1", "0", "1", 0, false, ColourChoice::White, 0, false, "Ton ausschalten", false},
      {"0", "0", "2", "0", "0", 0, true, ColourChoice::Black, 1, false, "Sound on", false},
      {"1", "0", "7", "1", "1", 1, true, ColourChoice::White, 1, true, "Sound off", true},
  };
  for (const Case& k : cases) {
    WriteLog s;
    s.preset(settings::kColor, k.color);
    s.preset(settings::kColorAuto, k.colorAuto);
    s.preset(settings::kLevel, k.level);
    s.preset(settings::kLimit, k.limit);
    s.preset(settings::kSound, k.sound);
    StartChoices c(s, k.english, true, k.guestRound);
    SCOPED_TRACE(std::string(k.color) + k.colorAuto + k.level + k.limit + k.sound);
    EXPECT_EQ(c.colour(), k.colour);
    EXPECT_EQ(c.levelIndex(), k.levelIndex);
    EXPECT_EQ(c.limitTicked(), k.limit_);
    EXPECT_EQ(c.soundLinkText(), k.soundText);
    EXPECT_EQ(c.guestTicked(), k.guest);
  }
}

// The stored value says sound on, but without a player the link offers "Sound on" as if it were
// off, and a click writes nothing. The stored value stays at 1 until close() writes 0.
TEST(StartChoicesLoad, WithoutSoundPlayerTheLinkIsDisabledAndOffersSoundOn) {
  for (bool english : {true, false}) {
    WriteLog s;
    s.preset(settings::kSound, "1");
    StartChoices c(s, english, false, 0);
    EXPECT_FALSE(c.soundLinkEnabled());
    EXPECT_EQ(c.soundLinkText(), english ? "Sound on" : "Ton einschalten");
    c.clickSound();
    EXPECT_TRUE(s.log.empty());
    // The next close switches the sound off.
    c.close();
    EXPECT_EQ(s.read(settings::kSound), "0");
  }
}

TEST(StartChoices, EachChoiceWritesItsSettings) {
  struct Case {
    const char* name;
    void (*act)(StartChoices&);
    Writes writes;
  };
  // WinnerBegins leaves the stored Color alone, while the two fixed colours write Color first and
  // then switch Color_auto off. An index of -1, no entry selected, stores level 2. The guest tick
  // is not a setting and writes nothing. Design starts from its default 3, so one step gives 7.
  const Case cases[] = {
      {"winner", [](StartChoices& c) { c.chooseColour(ColourChoice::WinnerBegins); }, {"Settings/Color_auto=1"}},
      {"black",
       [](StartChoices& c) { c.chooseColour(ColourChoice::Black); },
       {"Settings/Color=0", "Settings/Color_auto=0"}},
      {"white",
       [](StartChoices& c) { c.chooseColour(ColourChoice::White); },
       {"Settings/Color=1", "Settings/Color_auto=0"}},
      {"easy", [](StartChoices& c) { c.chooseLevel(0); }, {"Settings/Level=1"}},
      {"normal", [](StartChoices& c) { c.chooseLevel(1); }, {"Settings/Level=2"}},
      {"difficult", [](StartChoices& c) { c.chooseLevel(2); }, {"Settings/Level=3"}},
      {"no entry", [](StartChoices& c) { c.chooseLevel(-1); }, {"Settings/Level=2"}},
      {"limit twice", [](StartChoices& c) { c.toggleLimit(), c.toggleLimit(); }, {"Settings/Limit=1", "Settings/Limit=0"}},
      {"guest", [](StartChoices& c) { c.toggleGuest(); }, {}},
      {"sound twice", [](StartChoices& c) { c.clickSound(), c.clickSound(); }, {"Settings/Sound=0", "Settings/Sound=1"}},
      {"design", [](StartChoices& c) { c.stepDesign(); }, {"Settings/Design=7"}},
  };
  // The same writes are expected in both languages: only the texts may depend on the language, not
  // the stored values.
  for (bool english : {true, false})
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      WriteLog s;
      s.preset(settings::kColor, "1");  // Color 1 under "Winner begins"
      StartChoices c(s, english, true, 0);
      k.act(c);
      EXPECT_EQ(s.log, k.writes);
    }
}

TEST(StartChoices, SoundLinkNamesTheNextAction) {
  WriteLog s;
  StartChoices c(s, false, true, 0);
  c.clickSound();
  EXPECT_EQ(c.soundLinkText(), "Ton einschalten");
  c.clickSound();
  EXPECT_EQ(c.soundLinkText(), "Ton ausschalten");
}

// The steps form one ring: 0, 1, 3, 7, 8, 9, 4, 6, 5, 10 and back to 0. A number outside the ring,
// such as 2, 11 or 3.5, restarts at 0. Text that is no number is first read as the default 3 and
// so leads to 7.
TEST(StartChoices, DesignCycle) {
  const std::pair<const char*, int> steps[] = {{"0", 1}, {"1", 3},  {"3", 7},   {"7", 8},   {"8", 9}, {"9", 4},
                                               {"4", 6}, {"6", 5},  {"5", 10},  {"10", 0},  {"2", 0}, {"11", 0},
                                               {"-1", 0}, {"3.5", 0}, {"abc", 7}};  // unreadable: the default 3
  for (const auto& [stored, next] : steps) {
    SCOPED_TRACE(stored);
    WriteLog s;
    s.preset(settings::kDesign, stored);
    StartChoices c(s, true, true, 0);
    EXPECT_EQ(c.stepDesign(), next);
    EXPECT_EQ(s.read(settings::kDesign), std::to_string(next));
  }
  EXPECT_EQ(computerLabelColour(0), (Rgb{32, 32, 32}));
  EXPECT_EQ(computerLabelColour(5), (Rgb{255, 255, 255}));
}

TEST(StartChoices, CloseWritesEveryChoice) {
  struct Case {
    ColourChoice colour;
    int level;
    bool limit;
    bool soundOff;
    Writes writes;
  };
  // The writes come in a fixed order: colour, level, sound, limit. Values still at their default
  // are written too, as Sound=1 and Limit=0 in the second row show. WinnerBegins again writes no
  // Color, so its list is one entry shorter.
  const Case cases[] = {
      {ColourChoice::WinnerBegins,
       2,
       true,
       true,
       {"Settings/Color_auto=1", "Settings/Level=3", "Settings/Sound=0", "Settings/Limit=1"}},
      {ColourChoice::Black,
       0,
       false,
       false,
       {"Settings/Color=0", "Settings/Color_auto=0", "Settings/Level=1", "Settings/Sound=1", "Settings/Limit=0"}},
      {ColourChoice::White,
       1,
       false,
       true,
       {"Settings/Color=1", "Settings/Color_auto=0", "Settings/Level=2", "Settings/Sound=0", "Settings/Limit=0"}},
  };
  for (bool english : {true, false})
    for (const Case& k : cases) {
      WriteLog s;
      StartChoices c(s, english, true, 0);
      c.chooseColour(k.colour);
      c.chooseLevel(k.level);
      // The store starts empty, with the limit off and the sound on, so a single toggle or click
      // reaches the wanted state.
      if (k.limit) c.toggleLimit();
      if (k.soundOff) c.clickSound();
      // The choices above have already logged their own writes; clearing them leaves only what
      // close() writes.
      s.log.clear();
      c.close();
      EXPECT_EQ(s.log, k.writes);
    }
}

// close() has to write the state that was loaded. If it wrote a fixed 1, merely opening and
// closing the dialog would turn the sound back on.
TEST(StartChoices, SoundSwitchedOffStaysOffThroughTheClose) {
  for (bool english : {true, false}) {
    WriteLog s;
    s.preset(settings::kSound, "0");
    StartChoices c(s, english, true, 0);
    c.close();
    EXPECT_EQ(s.read(settings::kSound), "0");
  }
}

TEST(StartChoices, Addresses) {
  WriteLog s;
  // Both objects share one store, so they differ only in language.
  StartChoices en(s, true, true, 0), de(s, false, true, 0);
  EXPECT_EQ(en.manualPath("/opt/quarn/"), "/opt/quarn/Docs/Operation_Manual.pdf");
  EXPECT_EQ(de.manualPath("/opt/quarn/"), "/opt/quarn/Docs/Bedienungsanleitung.pdf");
  EXPECT_EQ(en.updatePage(), "https://quarn.example.org/updates/en.php");
  EXPECT_EQ(de.updatePage(), "https://quarn.example.org/updates/");
  EXPECT_EQ(en.productPage(), "https://quarn.example.org/quarn/en.php");
  EXPECT_EQ(de.productPage(), "https://quarn.example.org/quarn/");
  // The host is changed after both objects were built, and the page must follow at once, so it has
  // to be looked up at each call and not kept from the constructor.
  s.write(settings::kWebHost, "https://www.example.com/");
  EXPECT_EQ(de.productPage(), "https://www.example.com/quarn/");
}

}  // namespace
}  // namespace quarn

namespace quarn {
namespace {

std::string runScript(const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  sim::run({"script", "-"}, in, out, err);
  // Events and errors are joined and the status is dropped, so a caller can search for either, but
  // the text does not show how they were interleaved.
  return out.str() + err.str();
}

// The driver's start dialog writes through the same choices; a design step
// resets the game variables and empties the board of the finished game.
TEST(StartChoicesInTheDriver, ChooseCommandsWriteAndTheDesignStepEmptiesTheBoard) {
  const std::string out = runScript(
      "choose colour white\nchoose level 1\nchoose limit\nchoose sound\nchoose design\n");
  for (const char* line : {"setting Settings/Color=1", "setting Settings/Color_auto=0", "setting Settings/Level=1",
                           "setting Settings/Limit=1", "setting Settings/Sound=0", "setting Settings/Design=7"})
    EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line;
  // After "start" the dialog is closed, and the choice has to be refused with the number of its
  // line.
  EXPECT_NE(runScript("start\nchoose design\n").find("line 2: 'choose' needs an open dialog"), std::string::npos);

  std::ostringstream events;
  sim::Harness h(sim::CommonOptions{}, &events);
  // Form_Load keeps TrapWatch, so it is set by hand here to see it at 0 after the design step,
  // which also clears the game variables.
  memoryOf(stateOf(h.game())).TrapWatch = 3;
  // The game is broken off with pieces on the board. "answer continue" brings the start dialog
  // back, which "choose" needs, and the design step then has a finished position to clear.
  std::istringstream script("start\nwait 400\nclick 5\nkey Escape\nanswer yes\nanswer continue\nchoose design\n");
  sim::ScriptRunner(h, script).run();
  EXPECT_EQ(posOf(h.state()).Board, BoardArray{});
  EXPECT_EQ(memoryOf(h.state()).TrapWatch, 0);
  EXPECT_EQ(posOf(h.state()).HumanPlaced, 0);
}
}  // namespace
}  // namespace quarn
