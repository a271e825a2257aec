// The profile file: its eleven lines, the data blocks it accepts, the
// identity and the score keeping that rewrites it.
#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>
#include <vector>

#include "game/profile.h"
#include "game/profile_scoring.h"
#include "game/score_keeping.h"

namespace quarn {
namespace {

// Writes profile texts, damages them line by line and checks what the reader still accepts.
// profileText turns an identity and two counters into text and parseProfile takes them back, or
// yields nothing when no block is valid. restoreProfile carries such a result into the settings at
// start-up, and ProfileScoreKeeping goes the other way, writing a new text after each counted
// result. The tests address lines by index from 0, with the numbers of the data block at 6 to 9,
// so a change to the layout touches nearly all of them.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // A last line without CR LF still counts, while a text that ends in CR LF gets no empty line
    // after it: "a\r\nb\r\n" gives two lines.
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string replaceLine(const std::string& text, int index, const std::string& with) {
  auto lines = linesOf(text);
  // The index is not checked, so the text must have that line.
  lines[index] = with;
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST(ProfileFile, ElevenLinesEndedByCrLfInEitherLanguage) {
  const std::string rule(57, '=');
  const ProfileData data{"512345678901", 1.5, 3};
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "German");
    const std::string text = profileText(data, english);
    const auto lines = linesOf(text);
    ASSERT_EQ(lines.size(), 11u);
    // Checked apart from the line count, because linesOf would also find eleven lines if the last
    // one lacked its end.
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // No bare line feed: every line end is CR LF.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_EQ(text[i - 1], '\r');
      }
    }
    EXPECT_EQ(lines[0], english ? "Quarn, version 5.02 -- Profile File" : "Quarn, Version 5.02 -- Profildatei");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], english ? "Backup this file at regular intervals so that"
                                : "Sichern Sie diese Datei in regelmäßigen Abständen,");
    EXPECT_EQ(lines[3], english ? "you can restore your game results later."
                                : "um Ihre Spielergebnise später wiederherstellen zu können.");
    EXPECT_EQ(lines[4], rule);
    EXPECT_EQ(lines[5], "[Data]");
    EXPECT_EQ(lines[10], "[End]");
    // The printed form: a blank for the sign, digits with a decimal point, a trailing blank.
    const std::regex number("^ [0-9]+(\\.5)? $");
    // Only whole numbers and halves pass: " 3 " and " 1.5 " do, " 1,5 " does not. The twelve-digit
    // identity must also appear in full, not with an exponent.
    for (int i = 6; i <= 9; ++i) EXPECT_TRUE(std::regex_match(lines[i], number)) << lines[i];
  }
}

TEST(ProfileFile, IdentityAndCountersRoundTripWhateverTheLocale) {
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied at once, since the next setlocale call may overwrite the text behind the pointer.
  const std::string saved = before ? before : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // may be missing; the file must not depend on it
  // Halves are exact in a double, so the counters can be compared with EXPECT_EQ. The last
  // identity has fifteen digits, the most that survives; the sixteen digits tested further down
  // become 0.
  const std::vector<ProfileData> cases{
      {"512345678901", 1.5, 3}, {"0", 0, 0}, {"7", 1000.5, 2.5}, {"999999999999999", 123456789.5, 0.5}};
  for (const auto& data : cases) {
    const auto back = parseProfile(profileText(data, true));
    ASSERT_TRUE(back) << data.id;
    EXPECT_EQ(back->id, data.id);
    EXPECT_EQ(back->wonY, data.wonY);
    EXPECT_EQ(back->wonC, data.wonC);
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(ProfileFile, ADecimalCommaReadsLikeAPoint) {
  const std::string text = profileText({"42", 1.5, 2.5}, false);
  std::string comma = text;
  for (int i = 6; i <= 9; ++i) {
    std::string line = linesOf(text)[i];
    for (char& c : line)
      if (c == '.') c = ',';
    comma = replaceLine(comma, i, line);
  }
  ASSERT_NE(comma, text);  // a half was written somewhere
  const auto back = parseProfile(comma);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->wonY, 1.5);
  EXPECT_EQ(back->wonC, 2.5);
}

TEST(ProfileFile, TooLongAnIdentityIsWrittenAsZero) {
  const auto back = parseProfile(profileText({"1234567890123456", 1, 1}, true));
  ASSERT_TRUE(back);
  // The block itself stays valid; only the identity is lost.
  EXPECT_EQ(back->id, "0");
}

TEST(ProfileFile, WhichBlocksAreTaken) {
  // The different identities show which of the two blocks was taken.
  const std::string first = profileText({"111", 1, 2}, true);
  const std::string second = profileText({"222", 3.5, 4}, false);
  // A complete block except for its [End] line.
  const std::string block = "[Data]\r\n" + linesOf(first)[6] + "\r\n" + linesOf(first)[7] + "\r\n" +
                            linesOf(first)[8] + "\r\n" + linesOf(first)[9] + "\r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* id;  // nullptr: nothing taken
  };
  // The last valid block wins, and a broken one after it does not cancel it. "[Data] here" does
  // not open a block, and bare line feeds are accepted although the writer uses CR LF.
  const Case cases[] = {
      {"text before the block", "my notes\r\n[Data] here\r\n" + first, "111"},
      {"two valid blocks", first + second, "222"},
      {"line feeds only", "[Data]\n" + linesOf(first)[6] + "\n" + linesOf(first)[7] + "\n" +
                              linesOf(first)[8] + "\n" + linesOf(first)[9] + "\n[End]\n",
       "111"},
      {"wrong check value", replaceLine(first, 6, " 12345 "), nullptr},
      {"a changed counter", replaceLine(first, 8, " 700 "), nullptr},
      {"missing [End]", replaceLine(first, 10, "[Ende]"), nullptr},
      {"block cut short", block, nullptr},
      {"valid block, then a broken one", first + replaceLine(second, 6, " 1 "), "111"},
      {"not a number", replaceLine(first, 7, " abc "), nullptr},
      {"no block", "hello\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = parseProfile(c.text);
    if (c.id == nullptr) {
      EXPECT_FALSE(data);
    } else {
      ASSERT_TRUE(data);
      EXPECT_EQ(data->id, c.id);
    }
  }
}

TEST(ProfileFile, StartUpRestoresOrKeepsOrMakesANewIdentity) {
  const LocalDateTime now{2025, 3, 7, 12, 34, 56};
  // One draw for each of the two new identities made in the loop below.
  ScriptedRandom rnd({0.5, 0.5});
  const std::string valid = profileText({"999", 4.5, 2}, true);

  MemorySettings restored;
  restored.write(settings::kIdentity, "1");
  EXPECT_TRUE(restoreProfile(valid, restored, now, rnd));
  EXPECT_EQ(readSetting(restored, settings::kIdentity), "999");
  EXPECT_EQ(readSetting(restored, settings::kWonY), "4.5");
  EXPECT_EQ(readNumber(restored, settings::kWonC), 2);

  // A file without a valid block changes nothing.
  MemorySettings kept;
  kept.write(settings::kIdentity, "77");
  kept.write(settings::kWonY, "3");
  // The return value tells whether the store was written: true for a restored profile and for a
  // new identity, false here.
  EXPECT_FALSE(restoreProfile(replaceLine(valid, 6, " 0 "), kept, now, rnd));
  EXPECT_EQ(readSetting(kept, settings::kIdentity), "77");
  EXPECT_EQ(readSetting(kept, settings::kWonY), "3");

  // A missing or empty file: a new identity and both counters 0, whatever the store held.
  for (const std::optional<std::string>& file : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    MemorySettings fresh;
    fresh.write(settings::kIdentity, "77");
    fresh.write(settings::kWonY, "3");
    EXPECT_TRUE(restoreProfile(file, fresh, now, rnd));
    // date 07.03.2025: "5", "03", 45296 seconds, "07", 10 + draw of 89 at 0.5 = 54.
    EXPECT_EQ(readSetting(fresh, settings::kIdentity), "503452960754");
    EXPECT_EQ(readNumber(fresh, settings::kWonY), 0);
    EXPECT_EQ(readNumber(fresh, settings::kWonC), 0);
  }
}

TEST(ProfileFile, DateTextsAndIdentityForm) {
  const LocalDateTime t{2030, 11, 4, 0, 0, 5};
  EXPECT_EQ(dateText(t), "04.11.2030");
  EXPECT_EQ(timeText(t), "00:00:05");
  // Date and time follow each other without a blank.
  EXPECT_EQ(minuteStamp(t), "04.11.203000:00");
  // A year ending in 0 would begin the identity with 0; it is dropped, so the
  // identity reads back from the file as it was made.
  ScriptedRandom low({0.0});
  const std::string id = newIdentity(t, low);
  // Month 11, the 5 seconds since midnight without padding, day 04, and 10 as the lowest draw.
  EXPECT_EQ(id, "11" "5" "04" "10");
  ScriptedRandom high({0.999999});
  // The highest draw is 10 + 88 = 98, so the last part keeps two digits whatever the random
  // number.
  EXPECT_EQ(newIdentity(t, high).substr(id.size() - 2), "98");
  EXPECT_EQ(parseProfile(profileText({id, 0, 0}, true))->id, id);
  EXPECT_EQ(identityDigits(" 0042 "), "42");
  // One wrong character makes the whole identity 0; the digits before it are not kept.
  EXPECT_EQ(identityDigits("12a"), "0");
}

class CountingScore : public ScorePort {
 public:
  void recordPlayerWin(bool) override { ++calls; }
  void ScoreComputerWin(bool) override { ++calls; }
  void ScoreDraw(bool) override { ++calls; }
  int calls = 0;
};

TEST(ProfileScoreKeeping, EveryCountedResultRewritesTheFileFromTheNewCounters) {
  MemorySettings settings;
  settings.write(settings::kLevel, "2");
  SettingsScoreKeeping inner(settings);
  std::vector<std::string> files;
  // The callback reads the settings anew on each call, so the inner score keeping must have
  // updated them before it runs. Otherwise the first file would still hold 0 instead of 1.5.
  ProfileScoreKeeping score(inner, [&] { files.push_back(profileText(profileFromSettings(settings), true)); });

  score.recordPlayerWin(false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(parseProfile(files.back())->wonY, 1.5);
  score.ScoreDraw(false);
  score.ScoreComputerWin(false);
  ASSERT_EQ(files.size(), 3u);
  // At level 2 the win gave the player 1.5; the draw and the computer's win together add 1.5 for
  // the player and 3 for the computer.
  EXPECT_EQ(parseProfile(files.back())->wonY, 3);
  EXPECT_EQ(parseProfile(files.back())->wonC, 3);
  // A guest round counts nothing, so the file is left alone.
  score.recordPlayerWin(true);
  score.ScoreComputerWin(true);
  EXPECT_EQ(files.size(), 3u);
}

}  // namespace
}  // namespace quarn
