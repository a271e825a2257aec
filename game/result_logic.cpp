/*
 * Turns the two stored win counters into the figures and bars of the result dialog and runs the
 * dialog as a small state machine over the open panel, its mode and two timer flags. The input
 * handlers test these flags, change them and return the action the view must carry out; the ticks
 * come back through switchTimerFired and requestTimerFired. The links stay dead until load() has
 * found a total of at least 10. A request goes through compare or withdraw, then yes, then
 * requestTimerFired, which builds the address from the mode still held.
 */
#include "game/result_logic.h"

#include <algorithm>
#include <cmath>

#include "game/web_host.h"

namespace quarn {
namespace {

// Clamping to this bound before a cast keeps even the doubled value, at most 2e15, exact in a
// double and inside the range of int64.
constexpr double kMaxCounter = 1e15;

// Half steps keep level weights such as 1.5 exact: 12.5 becomes 25. Other fractions go to the
// nearest half, so 1.3 gives 3; NaN and infinity count as 0.
std::int64_t halvesOf(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<std::int64_t>(std::round(std::clamp(value, -kMaxCounter, kMaxCounter) * 2));
}

// C++ division cuts towards zero, so an inexact quotient of operands with opposite signs is
// lowered by one: -7 / 2 gives -3, then -4. b must not be 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// The strings fill ResultTexts by position, so their order must stay that of the struct's fields,
// here and in the English table.
constexpr ResultTexts kGerman{
    "Weiter",
    "Gewonnene Spiele:",
    "Benutzer",
    "Computer",
    "Aktivitäts-Index:",
    "Online mit anderen Spielern vergleichen",
    "Für den Vergleich mit anderen Spielern wird ein Aktivitäts-Index von mindestens 10 benötigt.",
    "Den eigenen Rang aus der Bestenliste entfernen",
    "Möchten Sie jetzt Ihren aktuellen Online-Rang ermitteln?",
    "Möchten Sie Ihren eigenen Rang aus der Liste entfernen?",
    "Ja, fortfahren",
    "Durch den Klick auf \"Ja, fortfahren\" stimmen Sie unserer",
    "Datenschutzerklärung",
    "zu.",
    "Schließen",
};

constexpr ResultTexts kEnglish{
    "Continue",
    "Games won:",
    "User",
    "Computer",
    "Activity index:",
    "Compare with other players online",
    "An activity index of at least 10 is required for comparison with other players.",
    "Remove your own rank from the leaderboard",
    "Would you like to determine your own online rank now?",
    "Would you like to remove your own rank from the leaderboard?",
    "Yes, continue",
    "By clicking on \"Yes, continue\" you agree to our",
    "privacy statement",
    ".",
    "Close",
};

}  // namespace

std::int64_t roundHalfEven(double value) {
  if (!std::isfinite(value)) return 0;
  value = std::clamp(value, -kMaxCounter, kMaxCounter);
  const double f = std::floor(value);
  const double rest = value - f;
  auto whole = static_cast<std::int64_t>(f);
  // A tie goes up only from an odd floor. The test is != 0 because an odd negative gives -1: -2.5
  // has floor -3 and rises to -2.
  if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

ActivityIndex activityIndex(SettingsStore& settings) {
  ActivityIndex a;
  a.y = roundHalfEven(readNumber(settings, settings::kWonY));
  a.c = roundHalfEven(readNumber(settings, settings::kWonC));
  // The rounded counters are added, so the parts shown match the total: 2.5 and 2.5 give 2 + 2 =
  // 4, not 5.
  a.n = a.y + a.c;
  return a;
}

int barRows(std::int64_t count, std::int64_t n) {
  // Index 0 would divide by zero: both bars are then the single base row.
  if (n <= 0 || count <= 0) return 1;
  count = std::min(count, n);
  // The half is a whole-number one: n = 10 gives s = 6, and 17 is reached at n = 32.
  const std::int64_t s = n > 50 ? 22 : std::min<std::int64_t>(1 + n / 2, 17);
  // H / 15 = s * (100 / n) * count / 15, in whole numbers; H at least 30.
  const std::int64_t steps = std::max<std::int64_t>((s * 100 * count) / (15 * n), 2);
  // For 7 wins of n = 10 the steps are 6 * 100 * 7 / 150 = 28, so the bar has 29 rows; the 1 is
  // the base row.
  return static_cast<int>(1 + steps);
}

int checkMultiplier(SettingsStore& settings, const Setting& multiplier) {
  const int fallback = multiplier.key == settings::kCheckK2.key ? kDefaultK2 : kDefaultK1;
  const auto text = settings.read(multiplier);
  if (!text) return fallback;
  const auto v = parseNumber(*text);
  // Missing, unreadable, fractional or out-of-range text ends in the default of its key: 2.5 or 12
  // gives 3 for K1 and 7 for K2.
  if (!v || *v != std::floor(*v) || *v < 1 || *v > 9) return fallback;
  return static_cast<int>(*v);
}

std::string WebAddress::text() const {
  std::string s = host + path;
  for (std::size_t i = 0; i < query.size(); ++i)
    s += (i == 0 ? "?" : "&") + query[i].first + "=" + query[i].second;
  return s;
}

RankRequest rankRequest(SettingsStore& settings, RandomSource& rnd, PanelMode mode) {
  RankRequest r;
  // a and b in halves, from the stored counters as they are.
  std::int64_t a = halvesOf(readNumber(settings, settings::kWonY)) + 2;
  // The + 2 is one whole win in halves. With wonY 12.5 and wonC 4, a is 27 and b is 10, so idx is
  // 2 + 1 = 3.
  std::int64_t b = halvesOf(readNumber(settings, settings::kWonC)) + 2;
  if (mode == PanelMode::Withdraw) {
    r.remove = true;
    // The draws replace the counters read above and are doubled to stay in halves. a must be drawn
    // before b, or the same random sequence gives another request.
    a = 2 * (500 + drawOf(rnd, 400));
    b = 2 * (100 + drawOf(rnd, 10));
  }
  // A stored wonC of -1 or less would make b zero or negative; the division is then skipped and
  // idx is 1.
  r.idx = (b > 0 ? floorDiv(a, b) : 0) + 1;
  r.idxnr = indexDigits(r.idx);
  r.id = identityDigits(readSetting(settings, settings::kIdentity));
  // A negative idx cast to unsigned would become a huge number, so it enters the check value as 0.
  const auto idx = static_cast<std::uint64_t>(std::max<std::int64_t>(r.idx, 0));
  r.sec = checkValue(r.id, idx, checkMultiplier(settings, settings::kCheckK1), checkMultiplier(settings, settings::kCheckK2));
  return r;
}

WebAddress statisticsAddress(SettingsStore& settings, const RankRequest& request, bool english) {
  return WebAddress{webHost(settings), std::string(kStatisticsPath),
                    rankQuery(request.idxnr, request.id, request.sec, request.remove, english)};
}

WebAddress privacyAddress(SettingsStore& settings, bool english) {
  return WebAddress{webHost(settings), english ? "/privacy.php" : "/datenschutz.php", {}};
}

const ResultTexts& resultTexts(bool english) { return english ? kEnglish : kGerman; }

// ---- ResultLogic ---------------------------------------------------------------------

ActivityIndex ResultLogic::load() {
  // Clicks made before a reload no longer count towards the record window. The panel and the
  // timers are left as they are.
  cornerClicks_ = 0;
  index_ = activityIndex(settings_);
  return index_;
}

ResultLogic::Action ResultLogic::compare() {
  if (!linksEnabled() || timer1_ || timer2_) return Action::Ignored;
  if (panelOpen_ && mode_ == PanelMode::Withdraw) {
    panelOpen_ = false;
    // mode_ stays Withdraw until the tick; meanwhile this flag makes compare, withdraw and yes
    // ignore input.
    timer2_ = true;
    return Action::SwitchPanelLater;
  }
  mode_ = PanelMode::Rank;
  panelOpen_ = true;
  return Action::ShowPanel;
}

ResultLogic::Action ResultLogic::withdraw() {
  // Also ignored while the panel switches to rank mode: a "yes" given to the
  // withdraw question must not be sent as a rank request.
  if (!linksEnabled() || timer1_ || timer2_) return Action::Ignored;
  mode_ = PanelMode::Withdraw;
  panelOpen_ = true;
  return Action::ShowPanel;
}

ResultLogic::Action ResultLogic::yes() {
  if (!panelOpen_ || timer1_ || timer2_) return Action::Ignored;
  panelOpen_ = false;
  // From here until the tick neither link can change mode_, so the request matches the question
  // that was answered.
  timer1_ = true;
  return Action::StartRequest;
}

ResultLogic::Action ResultLogic::closePanel() {
  if (!panelOpen_) return Action::Ignored;
  panelOpen_ = false;
  return Action::HidePanel;
}

void ResultLogic::switchTimerFired() {
  if (!timer2_) return;
  timer2_ = false;
  mode_ = PanelMode::Rank;
  panelOpen_ = true;
}

WebAddress ResultLogic::requestTimerFired(const LocalDateTime& now) {
  timer1_ = false;
  // Later requests find the entry filled and leave it alone, so it keeps the time of the first
  // one.
  if (readSetting(settings_, settings::kFirstRequest).empty())
    settings_.write(settings::kFirstRequest, dateText(now) + " " + timeText(now));
  return statisticsAddress(settings_, rankRequest(settings_, rnd_, mode_), english_);
}

ResultLogic::Action ResultLogic::continueLink() {
  // Only a pending request blocks this; a pending panel switch does not.
  return timer1_ ? Action::Ignored : Action::Continue;
}

ResultLogic::Action ResultLogic::key(KeyName key, bool focusTargetHasFocus) {
  switch (key) {
    case KeyName::Escape:
      // With the panel open, the first Escape just closes it and a second one continues.
      return panelOpen_ ? closePanel() : continueLink();
    case KeyName::Enter:
      return continueLink();
    case KeyName::F1:
      return focusTargetHasFocus ? Action::OpenManual : Action::Ignored;
    case KeyName::Other:
      break;
  }
  return Action::Ignored;
}

ResultLogic::Action ResultLogic::cornerClick() {
  if (++cornerClicks_ < kRecordClicks) return Action::Ignored;
  // The count restarts even when there is no record to show, so the next try again takes nine
  // clicks.
  cornerClicks_ = 0;
  return record().empty() ? Action::Ignored : Action::ShowRecord;
}

std::string ResultLogic::record() const { return readSetting(settings_, settings::kFirstRequest); }

WebAddress ResultLogic::privacy() const { return privacyAddress(settings_, english_); }

}  // namespace quarn
