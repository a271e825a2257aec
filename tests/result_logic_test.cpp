// The result dialog's logic: activity index, bar rows, the panel and its
// timers, the online request.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "game/result_logic.h"
#include "sim/sim.h"

namespace quarn {
namespace {

using Action = ResultLogic::Action;

// A tie goes to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4. The total of 6 is both
// the raw sum and the sum of the rounded parts, so this case does not tell which of the two n is.
TEST(ResultChart, ActivityIndexRoundsHalvesToEven) {
  MemorySettings s;
  s.write(settings::kWonY, "2.5");
  s.write(settings::kWonC, "3.5");
  const ActivityIndex a = activityIndex(s);
  EXPECT_EQ(a.y, 2);
  EXPECT_EQ(a.c, 4);
  EXPECT_EQ(a.n, 6);
  EXPECT_EQ(roundHalfEven(0.5), 0);
  EXPECT_EQ(roundHalfEven(1.5), 2);
  EXPECT_EQ(roundHalfEven(7.25), 7);
}

TEST(ResultChart, BarRowsFollowTheScaleOfTheIndex) {
  // rows = 1 + floor(H / 15), H = s * (100 / n) * count, at least 30 for a
  // count above 0; s = 1 + floor(n / 2) up to 17, 22 above 50.
  struct Case {
    std::int64_t y, c;
    int userRows, computerRows;
  };
  // The row 1 : 50 needs a fractional 100 / n: cut to an integer it would be 1, H would be 22 * 1
  // * 50 = 1100, and the bar would have 74 rows instead of 144.
  const Case cases[] = {
      {0, 0, 1, 1},          // index 0: the single base row each, no division by zero
      {1, 1, 7, 7},          // n 2: s 2, H 100
      {7, 2, 26, 8},         // n 9: s 5, H 388.9 and 111.1
      {10, 0, 41, 1},        // n 10: s 6, H 600
      {49, 1, 112, 3},       // n 50: s 17, H 1666 and 34
      {1, 50, 3, 144},       // n 51: s 22, H 43.1 and 2156.9
      {1, 99, 3, 146},       // n 100: H 22 is raised to 30
      {1000000, 0, 147, 1},  // large counters: H 2200
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y=" << c.y << " c=" << c.c);
    // The second argument is the total of both counts, not the opponent's count, so both bars
    // share one scale.
    EXPECT_EQ(barRows(c.y, c.y + c.c), c.userRows);
    EXPECT_EQ(barRows(c.c, c.y + c.c), c.computerRows);
  }
}

TEST(ResultChart, RowColours) {
  EXPECT_EQ(userBarColour(0), (Rgb{0, 208, 64}));
  // 146 is the top row of a 147-row bar, the tallest the scale allows (H 2200). Blue starts at 64
  // and grows with the row: 64 + 146 = 210, still within a byte.
  EXPECT_EQ(userBarColour(146), (Rgb{146, 208, 210}));
  EXPECT_EQ(computerBarColour(5), (Rgb{208, 5, 5}));
}

TEST(ResultRequest, SevenWinsAndThreeLossesAtLevelOneSendIdxnr00003) {
  MemorySettings s;
  s.write(settings::kWonY, "7");
  s.write(settings::kWonC, "3");
  s.write(settings::kIdentity, "123");
  ScriptedRandom rnd;
  const RankRequest r = rankRequest(s, rnd, PanelMode::Rank);
  // One is added to each count before the division: (7 + 1) / (3 + 1) = 2, plus 1 gives 3.
  EXPECT_EQ(r.idx, 3);
  EXPECT_EQ(r.idxnr, "00003");
  // The two products are joined as text, not added, and use the plain index 3 rather than the
  // padded "00003".
  EXPECT_EQ(r.sec, std::to_string(kDefaultK1 * 123 * 3) + std::to_string(kDefaultK2 * 123 * 3));
  EXPECT_EQ(statisticsAddress(s, r, true).text(),
            "https://quarn.example.org/app/quarn5_stats/?idxnr=00003&id=123&sec=" + r.sec + "&lang=en");

  // Each key setting is judged on its own: the valid "2" replaces the first key although the
  // second falls back. The slash that ends the host must not appear twice in the address.
  s.write(settings::kCheckK1, "2");
  s.write(settings::kCheckK2, "12");  // not a single digit: the built-in value
  s.write(settings::kWebHost, "http://localhost:8080/");
  const RankRequest k = rankRequest(s, rnd, PanelMode::Rank);
  EXPECT_EQ(k.sec, std::to_string(2 * 123 * 3) + std::to_string(kDefaultK2 * 123 * 3));
  EXPECT_EQ(statisticsAddress(s, k, false).text(),
            "http://localhost:8080/app/quarn5_stats/?idxnr=00003&id=123&sec=" + k.sec + "&lang=de");
}

TEST(ResultRequest, UnroundedHalvesAndLongNumbers) {
  MemorySettings s;
  // Rounding first would change the result: 10.5 and 1.5 would become 10 and 2, and 11 / 3 would
  // lead to index 4 instead of 5.
  s.write(settings::kWonY, "10.5");  // a = 11.5, b = 2.5: idx = 4 + 1
  s.write(settings::kWonC, "1.5");
  ScriptedRandom rnd;
  EXPECT_EQ(rankRequest(s, rnd, PanelMode::Rank).idxnr, "00005");
  // With no losses the added one keeps the divisor at 1: 250001 / 1 + 1 = 250002. Padding fills up
  // to five digits but never cuts.
  s.write(settings::kWonY, "250000");
  s.write(settings::kWonC, "0");
  EXPECT_EQ(rankRequest(s, rnd, PanelMode::Rank).idxnr, "250002");  // longer than five: sent whole
  // The check value is exact beyond 64 bits.
  EXPECT_EQ(multiplyDigits("999999999999999", 18446744073709551615ull),
            "18446744073709533168255926290448385");
  // A zero factor must give a single digit, not an empty string or a row of zeros.
  EXPECT_EQ(multiplyDigits("0", 7), "0");
}

TEST(ResultRequest, AWithdrawSendsRemoveAndAnIdxnrFrom5To9) {
  MemorySettings s;
  // The 300 wins must not show in the index; they would give 302, while a withdraw takes its index
  // from the draws alone.
  s.write(settings::kWonY, "300");
  // The draws: a = 500 + draw of 400, b = 100 + draw of 10.
  struct Case {
    double drawA, drawB;
    const char* idxnr;
  };
  // The extremes of the range: 500 / 109 is cut to 4 and gives 5, 899 / 100 is cut to 8 and gives
  // 9, and 500 / 100 gives 6.
  for (const Case& c : {Case{0.0, 0.999, "00005"}, Case{0.999, 0.0, "00009"}, Case{0.0, 0.0, "00006"}}) {
    ScriptedRandom rnd({c.drawA, c.drawB});
    const RankRequest r = rankRequest(s, rnd, PanelMode::Withdraw);
    EXPECT_TRUE(r.remove);
    EXPECT_EQ(r.idxnr, c.idxnr);
    EXPECT_NE(statisticsAddress(s, r, true).text().find("&remove=1&lang=en"), std::string::npos);
  }
}

class ResultPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // 6 and 4 add up to exactly ten, the smallest index that enables the links; tests that need
    // them disabled lower one count and load again.
    settings.write(settings::kWonY, "6");
    settings.write(settings::kWonC, "4");
    logic.load();
  }
  // Declared before logic because members are initialised in declaration order and logic is built
  // from both. The member does not get in the way of settings::kWonY, since lookup before :: skips
  // variables.
  MemorySettings settings;
  ScriptedRandom rnd;
  ResultLogic logic{settings, rnd, true};
  const LocalDateTime now{2026, 12, 14, 9, 5, 0};
};

TEST_F(ResultPanel, LinksNeedAnIndexOfTen) {
  EXPECT_TRUE(logic.linksEnabled());
  settings.write(settings::kWonC, "3");
  logic.load();
  EXPECT_FALSE(logic.linksEnabled());
  EXPECT_EQ(logic.compare(), Action::Ignored);
  EXPECT_EQ(logic.withdraw(), Action::Ignored);
  EXPECT_FALSE(logic.panelOpen());
}

TEST_F(ResultPanel, QuestionsSwapAtOnceOneWayAndAfterTheSwitchTimerTheOther) {
  EXPECT_EQ(logic.compare(), Action::ShowPanel);
  EXPECT_EQ(logic.mode(), PanelMode::Rank);
  EXPECT_EQ(logic.withdraw(), Action::ShowPanel);  // at once
  EXPECT_EQ(logic.mode(), PanelMode::Withdraw);
  // Going from withdraw back to rank closes the panel first; it reopens with the new question only
  // when the caller reports the switch timer.
  EXPECT_EQ(logic.compare(), Action::SwitchPanelLater);
  EXPECT_FALSE(logic.panelOpen());
  // While the switch is pending the links and "yes" do nothing.
  EXPECT_EQ(logic.compare(), Action::Ignored);
  EXPECT_EQ(logic.withdraw(), Action::Ignored);
  EXPECT_EQ(logic.yes(), Action::Ignored);
  logic.switchTimerFired();
  EXPECT_TRUE(logic.panelOpen());
  EXPECT_EQ(logic.mode(), PanelMode::Rank);
  EXPECT_EQ(logic.closePanel(), Action::HidePanel);
  EXPECT_EQ(logic.closePanel(), Action::Ignored);
}

TEST_F(ResultPanel, ARequestClosesThePanelAndBlocksLinksAndContinueUntilItIsSent) {
  EXPECT_EQ(logic.yes(), Action::Ignored);  // no panel open
  logic.withdraw();
  EXPECT_EQ(logic.yes(), Action::StartRequest);
  EXPECT_FALSE(logic.panelOpen());
  EXPECT_TRUE(logic.requestPending());
  EXPECT_EQ(logic.compare(), Action::Ignored);
  EXPECT_EQ(logic.withdraw(), Action::Ignored);
  EXPECT_EQ(logic.continueLink(), Action::Ignored);
  EXPECT_EQ(logic.key(ResultLogic::KeyName::Enter, true), Action::Ignored);
  EXPECT_EQ(logic.key(ResultLogic::KeyName::Escape, true), Action::Ignored);

  // Two draws for the withdraw index, pushed before the timer fires: a = 700 and b = 105, so the
  // index is 7.
  rnd.push(0.5);
  rnd.push(0.5);
  const WebAddress a = logic.requestTimerFired(now);
  // The parameters run idxnr, id, sec, remove, lang. The panel is already closed here, so the mode
  // has to outlive it until the request is built.
  EXPECT_EQ(a.query.at(3), (std::pair<std::string, std::string>{"remove", "1"}));  // the question shown
  EXPECT_EQ(readSetting(settings, settings::kFirstRequest), "14.12.2026 09:05:00");
  EXPECT_EQ(logic.continueLink(), Action::Continue);

  // "pp" is written at the first request only.
  logic.compare();
  logic.yes();
  const WebAddress b = logic.requestTimerFired(LocalDateTime{2027, 1, 1, 10, 0, 0});
  EXPECT_EQ(b.query.back(), (std::pair<std::string, std::string>{"lang", "en"}));
  EXPECT_EQ(b.query.size(), 4u);  // no remove
  EXPECT_EQ(readSetting(settings, settings::kFirstRequest), "14.12.2026 09:05:00");
}

TEST_F(ResultPanel, KeysInBothPanelStates) {
  using K = ResultLogic::KeyName;
  EXPECT_EQ(logic.key(K::Escape, true), Action::Continue);
  EXPECT_EQ(logic.key(K::Enter, false), Action::Continue);
  logic.compare();
  // Enter continues even with a question open; it does not answer yes. The panel stays open, so
  // the next Escape only hides it.
  EXPECT_EQ(logic.key(K::Enter, true), Action::Continue);
  EXPECT_EQ(logic.key(K::Escape, true), Action::HidePanel);
  EXPECT_FALSE(logic.panelOpen());
  EXPECT_EQ(logic.key(K::F1, true), Action::OpenManual);
  EXPECT_EQ(logic.key(K::F1, false), Action::Ignored);
}

TEST_F(ResultPanel, TheNinthCornerClickShowsTheConsentRecord) {
  // The ninth click ends a round even with nothing to show: once the record exists, eight more
  // clicks are still ignored.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(logic.cornerClick(), Action::Ignored);  // no record yet
  settings.write(settings::kFirstRequest, "14.12.2026 09:05:00");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(logic.cornerClick(), Action::Ignored);
  EXPECT_EQ(logic.cornerClick(), Action::ShowRecord);
  // Without the reset in load() these five clicks would count, and the fourth click of the loop
  // below would already show the record.
  for (int i = 0; i < 5; ++i) logic.cornerClick();
  logic.load();  // loading starts the count again
  for (int i = 0; i < 8; ++i) EXPECT_EQ(logic.cornerClick(), Action::Ignored);
  EXPECT_EQ(logic.cornerClick(), Action::ShowRecord);
}

TEST(ResultRequest, PrivacyPagePerLanguage) {
  MemorySettings s;
  // The language picks a different page here instead of adding a lang parameter.
  EXPECT_EQ(privacyAddress(s, true).text(), "https://quarn.example.org/privacy.php");
  EXPECT_EQ(privacyAddress(s, false).text(), "https://quarn.example.org/datenschutz.php");
}

}  // namespace
}  // namespace quarn

namespace quarn::sim {
namespace {

// Keeps the matching lines in output order. A line is added once per prefix it starts with, so
// prefixes that overlap would duplicate it.
std::vector<std::string> eventLines(const std::string& text, const std::vector<std::string>& prefixes) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    for (const auto& p : prefixes)
      if (l.rfind(p, 0) == 0) v.push_back(l);
  return v;
}

// The abandoned game matters twice: it lifts the total from 9 to 10, which enables the links, and
// it makes the index (7 + 1) / (3 + 1) + 1 = 3.
TEST(ResultScript, TheDriverRunsTheDialogsLogic) {
  // 7 wins and 2 losses at level 1; abandoning the game makes it 7 : 3.
  std::istringstream in(
      "start\nkey Escape\nanswer yes\n"
      "result compare\nresult privacy\nresult yes\n"
      "result withdraw\nresult compare\nresult yes\n"
      "result corner\nresult corner\nresult corner\nresult corner\nresult corner\nresult corner\n"
      "result corner\nresult corner\nresult corner\n"
      "result compare\nkey Escape\nkey Enter\n");
  std::ostringstream out, err;
  const int status = run({"--set", "Settings/wonY=7", "--set", "Settings/wonC=2", "--set", "Settings/Level=1", "--set",
                          "Boot/id=123", "script", "-"},
                         in, out, err);
  ASSERT_EQ(status, 0) << err.str();
  const std::string open = "open https://quarn.example.org/app/quarn5_stats/?idxnr=00003&id=123&sec=" +
                           std::to_string(kDefaultK1 * 123 * 3) + std::to_string(kDefaultK2 * 123 * 3) + "&lang=en";
  auto got = eventLines(out.str(), {"open", "setting Boot", "dialog message", "dialog start"});
  got.erase(got.begin());  // the start dialog at start-up
  // Must stop the test on failure, because got[1] is read next.
  ASSERT_EQ(got.size(), 6u) << out.str();
  // The consent record: the driver's calendar day and the virtual time of the first request.
  const std::string pp = got[1].substr(got[1].find('=') + 1);
  // Only the date, hour and start of the time are fixed here; the full value is taken from the
  // output and must then return unchanged in the record dialog.
  EXPECT_EQ(pp.rfind("01.01.2000 12:00:", 0), 0u) << pp;
  const std::vector<std::string> expected{
      "open https://quarn.example.org/privacy.php",
      "setting Boot/pp=" + pp,  // written once
      open,
      open,  // the withdraw question was switched back to the rank question
      "dialog message " + pp,
      "dialog start",
  };
  EXPECT_EQ(got, expected);
  // A script that begins with a result command, with no game ended before it, fails with status 2.
  // The dereferenced temporary is an lvalue that lives until the whole expression ends, so the
  // driver can read from it.
  EXPECT_EQ(run({"script", "-"}, *std::make_unique<std::istringstream>("result compare\n"), out, err), 2);
}

}  // namespace
}  // namespace quarn::sim
