// The result dialog without its widgets: the activity index, the bar chart's
// rows, the confirmation panel and its timers, the online request and the
// hidden record window. The dialog (app/result_dialog.*) and the headless
// driver both run on it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/profile.h"
#include "game/rank_request.h"
#include "base/random.h"
#include "base/settings.h"
#include "game/rgb.h"

namespace quarn {

// ---- Counters, activity index and chart ---------------------------------------------

// A counter rounded to the nearest whole number, halves to even (3.5 -> 4, 2.5 -> 2).
std::int64_t roundHalfEven(double value);

struct ActivityIndex {
  std::int64_t y = 0;  // "wonY" rounded
  std::int64_t c = 0;  // "wonC" rounded
  std::int64_t n = 0;  // y + c, the activity index
};
ActivityIndex activityIndex(SettingsStore& settings);

// The links need an activity index of at least 10.
inline constexpr std::int64_t kMinIndexForRank = 10;
inline bool rankLinksEnabled(std::int64_t n) { return n >= kMinIndexForRank; }

// The number of pixel rows of a bar for `count` won games at activity index
// n: 1 + floor(H / 15) with H = s * (100 / n) * count, at least 30 when count
// > 0, s = 1 + floor(n / 2) at most 17, 22 above 50. With n = 0 both bars are
// the single base row.
int barRows(std::int64_t count, std::int64_t n);

// The chart's geometry in the dialog.
inline constexpr int kChartBaseRow = 240;
inline constexpr int kUserBarLeft = 72, kComputerBarLeft = 144, kBarWidth = 40;

// The colour of the k-th row from the bottom (k from 0).
inline Rgb userBarColour(int k) { return {k, 208, k + 64}; }
inline Rgb computerBarColour(int k) { return {208, k, k}; }

// ---- Confirmation panel and the request ------------------------------------------------

enum class PanelMode { Rank, Withdraw };

// Timers of the dialog.
inline constexpr int kRequestTimerMs = 250;  // Timer1: sends the request
inline constexpr int kSwitchTimerMs = 500;   // Timer2: reopens the panel in rank mode
inline constexpr int kContinueWaitMs = 800;
inline constexpr int kRecordClicks = 9;

// The multipliers of the request's check value: settings::kCheckK1 and
// kCheckK2, single digits.
inline constexpr int kDefaultK1 = 3, kDefaultK2 = 7;
int checkMultiplier(SettingsStore& settings, const Setting& multiplier);

// A web address as path and ordered query items; the Qt side builds a QUrl
// with QUrlQuery from it, the headless driver prints it.
struct WebAddress {
  std::string host;  // scheme and host, e.g. https://quarn.example.org
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  std::string text() const;  // host + path + "?k=v&..." (every value is plain ASCII)
};

// What the request sends.
struct RankRequest {
  std::int64_t idx = 0;
  std::string idxnr;  // idx padded with zeros to five characters
  std::string id;     // digits of "Boot" "id"
  std::string sec;    // K1 * id * idx followed by K2 * id * idx
  bool remove = false;
};
// a = "wonY" + 1 and b = "wonC" + 1, unrounded; in withdraw mode a = 500 +
// draw of 400 and b = 100 + draw of 10. idx = floor(a / b) + 1.
RankRequest rankRequest(SettingsStore& settings, RandomSource& rnd, PanelMode mode);
WebAddress statisticsAddress(SettingsStore& settings, const RankRequest& request, bool english);
WebAddress privacyAddress(SettingsStore& settings, bool english);

// The dialog's texts in the edition's language.
struct ResultTexts {
  const char* continueLink;
  const char* chartTitle;
  const char* userCaption;
  const char* computerCaption;
  const char* indexCaption;
  const char* compareLink;
  const char* notice;
  const char* withdrawLink;
  const char* rankQuestion;
  const char* withdrawQuestion;
  const char* yesLink;
  const char* consentBefore;  // up to the privacy link
  const char* privacyLink;
  const char* consentAfter;   // placed directly after the link
  const char* closeTip;
};
const ResultTexts& resultTexts(bool english);

// The dialog's state: the panel (hidden, open in rank or withdraw mode), its
// two timers and the corner clicks. Every input handler says what the view
// has to do; inputs that are ignored return Ignored.
class ResultLogic {
 public:
  enum class Action {
    Ignored,
    ShowPanel,          // set the question of mode() and show the panel
    HidePanel,
    SwitchPanelLater,   // hide the panel, hourglass, start Timer2; the panel reopens when it fires
    StartRequest,       // hourglass, hide the panel, start Timer1
    Continue,           // "Weiter"/"Continue"
    OpenManual,
    ShowRecord,         // the message box "Prot" with "Boot" "pp"
  };

  ResultLogic(SettingsStore& settings, RandomSource& rnd, bool english)
      : settings_(settings), rnd_(rnd), english_(english) {}

  // Loading (also on a click on the background): corner clicks 0, the index.
  ActivityIndex load();

  bool panelOpen() const { return panelOpen_; }
  PanelMode mode() const { return mode_; }  // the question the panel shows
  bool requestPending() const { return timer1_; }
  bool linksEnabled() const { return rankLinksEnabled(index_.n); }
  const ActivityIndex& index() const { return index_; }

  Action compare();
  Action withdraw();
  Action yes();
  Action closePanel();
  // Timer2's tick: the panel open in rank mode.
  void switchTimerFired();
  // Timer1's tick: writes "Boot" "pp" at the first request ever and gives the
  // address to open.
  WebAddress requestTimerFired(const LocalDateTime& now);
  Action continueLink();
  enum class KeyName { Escape, Enter, F1, Other };
  Action key(KeyName key, bool focusTargetHasFocus);
  Action cornerClick();
  std::string record() const;  // "Boot" "pp"
  WebAddress privacy() const;

 private:
  SettingsStore& settings_;
  RandomSource& rnd_;
  bool english_;
  ActivityIndex index_;
  bool panelOpen_ = false;
  PanelMode mode_ = PanelMode::Rank;
  bool timer1_ = false;
  bool timer2_ = false;
  int cornerClicks_ = 0;
};

}  // namespace quarn
