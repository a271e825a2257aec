// The service as it runs: the real program on a loopback port, real HTTP, a
// real database (SQLite, or PostgreSQL under tools/site_test.sh).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <mutex>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "base/random.h"
#include "game/rank_request.h"
#include "game/result_logic.h"
#include "base/settings.h"
#include "site/core/options.h"
#include "site/qt_store.h"
#include "site/tests/site_harness.h"

using namespace quarn::site::test;

namespace {

// The header is compared with this text as a whole, so a changed order or spacing fails as much as
// a changed rule. Since style-src admits only the site's own sheet and default-src is 'none',
// inline styles and scripts would be blocked, which is why the page tests also look for "style="
// and "<script".
constexpr const char* kCsp =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The address the game would open, without its host.
std::string gameTarget(const std::string& id, std::int64_t idx, bool remove = false, bool english = true, int k1 = 3,
                       int k2 = 7) {
  // The check value is computed from the same id and index as the query, with the given keys. A
  // service running with other keys answers such a target with 403, so k1 and k2 must match its
  // options. An index of 3 goes out as idxnr=00003.
  const auto query = quarn::rankQuery(quarn::indexDigits(idx), id, quarn::checkValue(id, static_cast<std::uint64_t>(idx), k1, k2),
                                      remove, english);
  std::string t(quarn::kStatisticsPath);
  // The first pair is joined with "?", the later ones with "&". Values are appended without
  // percent-encoding, so this works only for values that need none, such as digits.
  for (std::size_t i = 0; i < query.size(); ++i) t += (i ? "&" : "?") + query[i].first + "=" + query[i].second;
  return t;
}

// A number of a JSON answer; -1 for null or missing.
long long field(const std::string& json, const std::string& name) {
  // The first match wins. The entries of the "top" list also have "rank" and "index", so this
  // relies on the answer's own values coming before that list. A fraction is cut at the point, and
  // a real -1 cannot be told from null. The name goes into the pattern unescaped.
  std::smatch m;
  if (std::regex_search(json, m, std::regex("\"" + name + "\":(-?[0-9]+)"))) return std::stoll(m[1]);
  return -1;
}
bool flag(const std::string& json, const std::string& name) {
  // False and missing both give false. The match is on exact text, so a space after the colon
  // would also read as false.
  return json.find("\"" + name + "\":true") != std::string::npos;
}

// The rate limit counts per wall-clock minute. A test that fills a client's
// budget waits out the last seconds of a minute first, so the count does not
// start over in the middle of it.
void clearOfMinuteTurn(int seconds = 10) {
  using namespace std::chrono;
  // Time since the epoch modulo one minute gives the position within the wall-clock minute. With
  // 10 seconds asked for and the clock at second 53, 53 is more than 50, so the thread sleeps 7.05
  // seconds and wakes just after the turn.
  const auto now = system_clock::now().time_since_epoch();
  const auto into = now % minutes(1);
  if (into > minutes(1) - std::chrono::seconds(seconds)) std::this_thread::sleep_for(minutes(1) - into + milliseconds(50));
}

// gtest builds a new fixture object for each test. Services are locals of the test bodies, so they
// are destroyed before the fixture's database object; a service kept as a member would have to be
// declared after db to keep that order.
class Site : public ::testing::Test {
 protected:
  TestDb db;
  std::int64_t players() { return db.scalar("SELECT COUNT(*) FROM players"); }
  // The standing the service shows equals a GROUP BY over the players: a
  // probe player asks at indexes across the range (its own move is exact),
  // then withdraws. On PostgreSQL the other players' rows reach a process
  // within a second.
  void expectShownStandingMatches(int port) {
    if (usePostgres()) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // No test may use this id for a player of its own, because the last step here withdraws it.
    // The probe is a stored player while it asks, so it is part of the player count on both sides
    // of the comparison.
    const std::string probe = "999999999999991";
    for (std::int64_t at : {1, 2, 3, 5, 9, 10, 40, 99, 100, 150, 1000, 9999}) {
      SCOPED_TRACE(at);
      const Reply r = getJson(port, gameTarget(probe, at));
      // A failed ASSERT leaves only this helper, not the calling test, and the probe then stays
      // stored because the withdraw below is not reached.
      ASSERT_EQ(r.status, 200) << r.body;
      EXPECT_EQ(field(r.body, "players"), players());
      // The rank is one more than the number of players with a strictly higher index, so equal
      // players share a rank and the probe does not count against itself. With 5, 5 and 3 stored,
      // the player at 3 has rank 1 + 2 = 3.
      EXPECT_EQ(field(r.body, "rank"), 1 + db.scalar("SELECT COUNT(*) FROM players WHERE idx > " + std::to_string(at)));
    }
    // A withdraw goes by the id: the index sent need not be the stored one (9999 by now), it only
    // has to fit the check value. One call of this helper sends thirteen requests, which matters
    // where a rate limit is on.
    EXPECT_EQ(getJson(port, gameTarget(probe, 7, true)).status, 200);
  }
};

}  // namespace

TEST(SiteEngine, PostgresqlSuiteIsNotSkipped) {
  // tools/site_test.sh runs the suite a second time with the cluster; a
  // missing address there is a failure, never a skip.
  if (usePostgres()) {
    // getenv returns null for an unset variable, and a std::string must not be built from null, so
    // that case is replaced before the comparison.
    ASSERT_FALSE(std::string(std::getenv("QUARN_SITE_PG") ? std::getenv("QUARN_SITE_PG") : "").empty());
  }
}

// The addresses come from the game's own rankRequest and statisticsAddress instead of gameTarget,
// so a change to either the game or the service that breaks their agreement shows up here. A rate
// limit of 0 means no limit.
TEST_F(Site, EveryRequestTheGameBuildsIsAccepted) {
  Service s({"--database", db.url, "--rate-limit", "0"});
  // One SQLite file has one writing process.
  TestDb other;
  // This second service has the other pair of keys. With PostgreSQL both services share one
  // database; with SQLite this one writes to its own file, which therefore gets its own emptiness
  // check at the end. The file's object is declared first so that it outlives the service.
  Service k({"--database", usePostgres() ? db.url : other.url, "--rate-limit", "0", "--k1", "9", "--k2", "1"});
  struct Case {
    const char* wonY;
    const char* wonC;
    const char* id;
    bool english;
    int k1, k2;
  };
  // The ids run from one digit to fifteen, the longest the service takes. The scores include
  // fractions, zeros and one large enough to test the cap on the stored index.
  const Case cases[] = {
      {"7", "3", "123456789012345", true, 3, 7},     {"7", "3", "999999999999999", false, 3, 7},
      {"10", "0", "100000000000000", true, 3, 7},    {"0", "10", "1", false, 3, 7},
      {"5000.5", "0.5", "987654321098765", true, 3, 7}, {"12.5", "3", "555555555555555", false, 9, 1},
      {"99999", "0", "314159265358979", true, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    quarn::MemorySettings settings;
    settings.write(quarn::settings::kWonY, c.wonY);
    settings.write(quarn::settings::kWonC, c.wonC);
    settings.write(quarn::settings::kCheckK1, std::to_string(c.k1));
    settings.write(quarn::settings::kCheckK2, std::to_string(c.k2));
    settings.write(quarn::settings::kIdentity, c.id);
    settings.write(quarn::settings::kWebHost, "http://127.0.0.1");
    // The service is picked by k1 alone. A case with a third pair of keys would need its own
    // service here, or its check value would be refused.
    Service& svc = c.k1 == 3 ? s : k;
    // The order matters: Rank stores the player, then Withdraw removes it. That is what lets the
    // table be empty after the loop.
    for (auto mode : {quarn::PanelMode::Rank, quarn::PanelMode::Withdraw}) {
      // Withdraw draws from the extremes and the middle of their ranges.
      for (const std::vector<double>& draws : {std::vector<double>{0.0, 0.999}, {0.999, 0.0}, {0.5, 0.5}}) {
        quarn::ScriptedRandom rnd(draws);
        const auto request = quarn::rankRequest(settings, rnd, mode);
        const std::string target = quarn::statisticsAddress(settings, request, c.english).text().substr(16);
        const Reply r = getJson(svc.port, target);
        ASSERT_EQ(r.status, 200) << target << " " << r.body;
        if (mode == quarn::PanelMode::Withdraw) {
          // A withdraw sends a drawn index between 5 and 9 instead of the player's real one.
          EXPECT_GE(request.idx, 5);
          EXPECT_LE(request.idx, 9);
          // Only the first of the three withdraws finds a stored player. The later ones are still
          // answered with 200, so the test looks for the key and not for its value.
          EXPECT_NE(r.body.find("\"removed\""), std::string::npos);
        } else {
          // The game may send more than 9999, but the service stores and reports at most 9999.
          EXPECT_EQ(field(r.body, "index"), std::min<long long>(request.idx, 9999));
          break;  // a rank request draws nothing
        }
      }
    }
  }
  EXPECT_EQ(players(), 0);  // every player withdrew again
  if (!usePostgres()) {
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM players"), 0);
  }
  // The table is empty here, so the probe is alone and must be first of one at each index it
  // tries.
  expectShownStandingMatches(s.port);
}

TEST_F(Site, SevenWinsAndThreeLossesAreStoredAndRanked) {
  Service s({"--database", db.url});
  const std::string id = "271828182845904";
  const std::string target = gameTarget(id, 3);
  ASSERT_NE(target.find("idxnr=00003"), std::string::npos);
  const Reply page = request(s.port, target);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Rank 1 of 1"), std::string::npos);
  EXPECT_NE(page.body.find("<svg"), std::string::npos);
  // The chart has to do without inline styles, because the content security policy would make the
  // browser ignore them.
  EXPECT_EQ(page.body.find("style="), std::string::npos);
  EXPECT_EQ(page.body.find("Activity index"), std::string::npos);
  EXPECT_NE(page.body.find("…904"), std::string::npos);
  EXPECT_EQ(page.body.find(id), std::string::npos);  // only the last three digits are shown
  EXPECT_EQ(db.scalar("SELECT idx FROM players WHERE id = " + id), 3);
  const Reply json = getJson(s.port, gameTarget(id, 3, false, false));
  EXPECT_EQ(field(json.body, "rank"), 1);
  EXPECT_EQ(field(json.body, "players"), 1);
  EXPECT_EQ(field(json.body, "index"), 3);
  // With a single player there is nobody to be ahead of, so the answer is null and not zero.
  EXPECT_NE(json.body.find("\"ahead\":null"), std::string::npos);
  EXPECT_NE(json.body.find("[\"3\",1]"), std::string::npos);
  const Reply german = request(s.port, gameTarget(id, 3, false, false));
  EXPECT_NE(german.body.find("Rang 1 von 1"), std::string::npos);
  EXPECT_NE(german.body.find("<html lang=\"de\">"), std::string::npos);
  // No identity in the log.
  EXPECT_EQ(s.stop(), 0);
  const std::string log = s.log();
  EXPECT_NE(log.find("GET /app/quarn5_stats/ 200"), std::string::npos);
  // The last six digits are searched for, so a shortened id in the log would be noticed as well as
  // a full one. The service is stopped before its log is read, so its last lines are included.
  EXPECT_EQ(log.find("845904"), std::string::npos);
}

TEST_F(Site, TiesMovesAndWithdraw) {
  Service s({"--database", db.url});
  struct Step {
    const char* id;
    std::int64_t idx;
    bool remove;
    // aheadPercent is the share of the other players with a lower index, without the fraction: two
    // of three is 66. It is -1 where there are no others, since field() turns null into that. In
    // withdraw rows it is not checked.
    long long rank, players, aheadPercent;  // for a withdraw: rank = removed (1/0)
  };
  const Step steps[] = {
      {"111", 5, false, 1, 1, -1},
      {"222", 5, false, 1, 2, 0},     // a tie shares the rank
      {"333", 3, false, 3, 3, 0},
      {"333", 3, false, 3, 3, 0},     // the same request twice changes nothing
      {"111", 2, false, 3, 3, 0},     // a moved player
      {"444", 4, false, 2, 4, 66},    // ahead of two of the three others
      {"333", 10000, false, 1, 4, 100},  // stored as 9999
      {"222", 7, true, 1, 3, 0},      // withdraw
      {"222", 7, true, 0, 3, 0},      // nothing stored any more
  };
  // Each step builds on the table the earlier ones left, so the rows cannot be reordered. Before
  // 444 joins, the table holds 222 at 5, 333 at 3 and 111 at 2; index 4 then ranks second of four.
  // Moving 333 to the cap puts it ahead of all three others.
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(st.id) + " " + std::to_string(st.idx));
    const Reply r = getJson(s.port, gameTarget(st.id, st.idx, st.remove));
    ASSERT_EQ(r.status, 200) << r.body;
    if (st.remove) {
      EXPECT_EQ(flag(r.body, "removed"), st.rank == 1);
      EXPECT_EQ(field(r.body, "players"), st.players);
      continue;
    }
    EXPECT_EQ(field(r.body, "rank"), st.rank);
    EXPECT_EQ(field(r.body, "players"), st.players);
    EXPECT_EQ(field(r.body, "ahead_percent"), st.aheadPercent);
    EXPECT_EQ(field(r.body, "index"), std::min<std::int64_t>(st.idx, 9999));
  }
  // Sending the index that is already stored changes nothing in the standing, so this serves as a
  // read.
  const Reply last = getJson(s.port, gameTarget("444", 4));
  EXPECT_NE(last.body.find("\"top\":[{\"rank\":1,\"index\":9999,\"id\":\"333\"},{\"rank\":2,\"index\":4,\"id\":\"444\"},"
                           "{\"rank\":3,\"index\":2,\"id\":\"111\"}]"),
            std::string::npos)
      << last.body;
  const Reply html = request(s.port, gameTarget("444", 4));
  // 9999 is the cap and may stand for any higher index, so the page shows it with a plus sign.
  EXPECT_NE(html.body.find("9999+"), std::string::npos);
  expectShownStandingMatches(s.port);
  // Ties in the top ten: the earlier first request first.
  db.scalar("UPDATE players SET first_day = first_day - 5 WHERE id = 111");
  // Moving 111 to 4 ties it with 444 below the 9999 of 333, so both have rank 2. The first day of
  // 111 was set five days back, which decides the order. The move must keep that first day, or the
  // two would no longer differ in it.
  Reply tie = getJson(s.port, gameTarget("111", 4));
  EXPECT_NE(tie.body.find("{\"rank\":2,\"index\":4,\"id\":\"111\"},{\"rank\":2,\"index\":4,\"id\":\"444\"}"), std::string::npos)
      << tie.body;
}

// The limit is off because the table below leads to more than a hundred requests from one address.
TEST_F(Site, BadInputIsRefusedAndNothingIsStored) {
  Service s({"--database", db.url, "--rate-limit", "0"});
  const std::string id = "123456789012345";
  // This value is right for the id, index 3 and the keys 3 and 7, so a row that changes only one
  // other thing fails for that reason alone. Rows with a malformed id or index no longer fit it
  // either, yet expect 400: the form is judged before the check value, and 403 is kept for
  // well-formed requests whose check value is wrong.
  const std::string sec = quarn::checkValue(id, 3, 3, 7);
  const std::string idxnr = "idxnr=00003", good = "id=" + id, check = "sec=" + sec;
  const std::string base = "/app/quarn5_stats/?";
  struct Case {
    std::string query;
    int status;
  };
  // Keys are decoded before they are compared, so "i%64" is a second "id" and counts as repeated.
  // Values are decoded once: "%2531%2532" becomes "%31%32", which is not digits; a second decoding
  // would turn it into 12 and let it pass as a number.
  const std::vector<Case> cases{
      // missing
      {good + "&" + check, 400}, {idxnr + "&" + check, 400}, {idxnr + "&" + good, 400}, {"", 400},
      // repeated
      {idxnr + "&" + idxnr + "&" + good + "&" + check, 400}, {idxnr + "&" + good + "&" + good + "&" + check, 400},
      {idxnr + "&" + good + "&" + check + "&" + check, 400}, {idxnr + "&" + good + "&" + check + "&lang=en&lang=en", 400},
      {idxnr + "&" + good + "&" + check + "&remove=1&remove=1", 400},
      {idxnr + "&" + good + "&i%64=" + id + "&" + check, 400},
      // not digits
      {"idxnr=3a&" + good + "&" + check, 400}, {idxnr + "&id=12x&" + check, 400}, {idxnr + "&" + good + "&sec=abc", 400},
      {"idxnr=3.0&" + good + "&" + check, 400}, {"idxnr=&" + good + "&" + check, 400}, {idxnr + "&id=&" + check, 400},
      {idxnr + "&" + good + "&sec=", 400}, {"idxnr&" + good + "&" + check, 400},
      // overlong
      {"idxnr=0000000003&" + good + "&" + check, 400}, {idxnr + "&id=1234567890123456&" + check, 400},
      {idxnr + "&" + good + "&sec=" + std::string(51, '1'), 400},
      // zero, negative, huge, leading zero
      {"idxnr=0&" + good + "&" + check, 400}, {"idxnr=00000&" + good + "&" + check, 400}, {idxnr + "&id=0&sec=00", 400},
      {"idxnr=-3&" + good + "&" + check, 400}, {idxnr + "&id=-5&" + check, 400},
      {"idxnr=99999999999999999999&" + good + "&" + check, 400}, {idxnr + "&id=99999999999999999999&" + check, 400},
      {idxnr + "&id=0" + id.substr(1) + "&" + check, 400},
      // lang and remove
      {idxnr + "&" + good + "&" + check + "&lang=xx", 400}, {idxnr + "&" + good + "&" + check + "&lang=EN", 400},
      {idxnr + "&" + good + "&" + check + "&lang=", 400}, {idxnr + "&" + good + "&" + check + "&remove=0", 400},
      {idxnr + "&" + good + "&" + check + "&remove=", 400}, {idxnr + "&" + good + "&" + check + "&remove=true", 400},
      // percent-encoded tricks: decoded once only, broken escapes, control and wide characters
      {idxnr + "&id=%2531%2532&" + check, 400}, {idxnr + "&id=%00" + id.substr(1) + "&" + check, 400},
      {idxnr + "&" + good + "&" + check + "%", 400}, {idxnr + "&" + good + "&" + check + "%2", 400},
      {idxnr + "&id=%zz&" + check, 400}, {idxnr + "&id=123%26id%3D5&" + check, 400}, {idxnr + "&id=+" + id + "&" + check, 400},
      {"idxnr=%2B3&" + good + "&" + check, 400}, {"idxnr=%EF%BC%93&" + good + "&" + check, 400},
      {idxnr + "&id=%20" + id + "&" + check, 400}, {idxnr + "&" + good + "&" + check + "&lang=en%00", 400},
      {idxnr + "&" + good + "&" + check + "&x=%", 400}, {idxnr + "&" + good + "&" + check + "&x=%G1", 400},
      {idxnr + "&" + good + "&" + check + "&x=%zz'&utm=1", 400},
      // a quote in every key
      {"idxnr=3'&" + good + "&" + check, 400}, {idxnr + "&id=" + id + "'&" + check, 400},
      {idxnr + "&" + good + "&" + check + "'", 400}, {idxnr + "&" + good + "&" + check + "&lang=en'", 400},
      {idxnr + "&" + good + "&" + check + "&remove=1'", 400}, {idxnr + "&id=1%27%20OR%20%271%27=%271&" + check, 400},
      {"idxnr=3%22&" + good + "&" + check, 400}, {idxnr + "&id'=" + id + "&" + check, 400},
      // a wrong check value
      {idxnr + "&" + good + "&sec=" + sec.substr(1), 403}, {idxnr + "&" + good + "&sec=0" + sec, 403},
      {"idxnr=00004&" + good + "&" + check, 403}, {idxnr + "&id=123456789012346&" + check, 403},
      {idxnr + "&" + good + "&sec=" + quarn::checkValue(id, 3, 7, 3), 403},
      {idxnr + "&" + good + "&" + check.substr(0, check.size() - 1) + "0&remove=1", 403},
  };
  for (const Case& c : cases) {
    for (bool json : {false, true}) {
      // The reply is not const because operator[] on its headers needs a mutable object. Header
      // names are looked up in lower case.
      Reply r = json ? getJson(s.port, base + c.query) : request(s.port, base + c.query);
      EXPECT_EQ(r.status, c.status) << c.query;
      if (json) EXPECT_NE(r.body.find("\"error\":"), std::string::npos) << c.query;
      else EXPECT_NE(r.body.find("<h1>"), std::string::npos) << c.query;
      EXPECT_EQ(r.headers["cache-control"], "no-store");
    }
  }
  EXPECT_EQ(players(), 0);
  // The fault is told in the request's language; unknown keys are ignored.
  const Reply de = request(s.port, base + good + "&" + check + "&lang=de");
  EXPECT_NE(de.body.find("fehlt der Wert &quot;idxnr&quot;"), std::string::npos) << de.body;
  // Even an ignored key must have valid escapes: "%7A" is a proper one, while "%zz" in the same
  // place is refused in the table above.
  EXPECT_EQ(request(s.port, base + idxnr + "&" + good + "&" + check + "&x=%7A'&utm=1").status, 200);
  EXPECT_EQ(request(s.port, base + "idxnr=3&id=" + id + "&" + check).status, 200);  // padding is not required
  // Both accepted requests name the same id, so they leave one row.
  EXPECT_EQ(players(), 1);
}

TEST_F(Site, PagesRoutesAndHeaders) {
  const std::string news = db.folder + "/NEWS";
  // The text contains "<", "&" and quotes so that the updates page can be checked for escaping
  // them.
  std::ofstream(news) << "5.02\n- <b>bold</b> & \"quoted\"\n";
  const std::string pictures = db.folder + "/static";
  std::filesystem::create_directories(pictures);
  // A 2 × 1 PNG header is enough for its size.
  for (const char* name : {"/board-design-0.png", "/Placing_pieces.png"})
    std::ofstream(pictures + name, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x01", 24);
  // This file lies one level above the folder given as --static-dir, exactly where
  // "/static/../secret.png" would lead if the path were followed.
  std::ofstream(db.folder + "/secret.png") << "not for the web";
  Service s({"--database", db.url, "--operator", "<Club & \"Co\">", "--latest-version", "5.03", "--news", news,
             "--static-dir", pictures});
  struct Page {
    const char* path;
    const char* lang;
    const char* text;
  };
  // The sizes in the img tag come from the 24 bytes written above: 8 of signature, 4 of chunk
  // length, 4 of "IHDR", then width 2 and height 1 in 4 bytes each. Their string needs its
  // explicit length because it contains zero bytes. The last row shows that the path sets the
  // language of a page and "lang" does not; 730 days is the retention when no option sets it.
  const Page pages[] = {
      {"/privacy.php", "en", "&lt;Club &amp; &quot;Co&quot;&gt;"},
      {"/datenschutz.php", "de", "&lt;Club &amp; &quot;Co&quot;&gt;"},
      {"/quarn/", "de", "<img src=\"/static/board-design-0.png\" alt=\"Quarn: board design 0\" width=\"2\" height=\"1\">"},
      {"/quarn/", "de", "<figcaption>Quarn: die Steine werden gesetzt</figcaption>"},
      {"/quarn/en.php", "en", "<figcaption>Quarn: placing the pieces</figcaption>"},
      {"/quarn/en.php", "en", "apt install"},
      {"/updates/", "de", "Aktuelle Version: 5.03"},
      {"/updates/en.php", "en", "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;quoted&quot;"},
      {"/privacy.php?lang=de", "en", "730 days"},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.path);
    Reply r = request(s.port, p.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_NE(r.body.find("<html lang=\"" + std::string(p.lang) + "\">"), std::string::npos);
    EXPECT_NE(r.body.find(p.text), std::string::npos) << r.body;
    EXPECT_NE(r.body.find("<link rel=\"stylesheet\" href=\"/site.css\">"), std::string::npos);
    EXPECT_EQ(r.body.find("style="), std::string::npos);
    EXPECT_EQ(r.body.find("<script"), std::string::npos);
  }
  // The list mixes a page, the style sheet, the icon, a picture, an unknown path and a statistics
  // request without a query, because the headers must be on error answers too.
  const char* every[] = {"/privacy.php", "/site.css", "/favicon.ico", "/static/board-design-0.png", "/nowhere", "/app/quarn5_stats/"};
  for (const char* path : every) {
    SCOPED_TRACE(path);
    Reply r = request(s.port, path);
    EXPECT_EQ(r.headers["content-security-policy"], kCsp);
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
    EXPECT_EQ(r.headers["referrer-policy"], "no-referrer");
    EXPECT_EQ(r.headers.count("set-cookie"), 0u);
  }
  EXPECT_EQ(request(s.port, "/site.css").headers["content-type"], "text/css; charset=utf-8");
  EXPECT_EQ(request(s.port, "/favicon.ico").headers["content-type"], "image/svg+xml");
  EXPECT_EQ(request(s.port, "/static/board-design-0.png").headers["content-type"], "image/png");
  // Unknown paths, traversal and methods.
  for (const char* path : {"/nowhere", "/quarn", "/static/../secret.png", "/static/%2e%2e/secret.png", "/static/secret.png",
                           "/static/", "/app/quarn5_stats", "//privacy.php", "/privacy.php/", "*"})
    EXPECT_EQ(request(s.port, path).status, 404) << path;
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE"}) {
    Reply r = request(s.port, "/privacy.php", method);
    EXPECT_EQ(r.status, 405) << method;
    // HTTP requires a 405 answer to list the permitted methods in Allow.
    EXPECT_EQ(r.headers["allow"], "GET, HEAD");
  }
  // HEAD answers like GET and stores nothing.
  Reply head = request(s.port, gameTarget("42", 12), "HEAD");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.headers["cache-control"], "no-store");
  // HEAD goes through the same checks as GET, so an incomplete query is refused here too. The
  // player count below shows that the valid HEAD request stored nothing.
  EXPECT_EQ(request(s.port, "/app/quarn5_stats/?idxnr=1", "HEAD").status, 400);
  EXPECT_EQ(request(s.port, "/privacy.php", "HEAD").headers["content-length"],
            std::to_string(request(s.port, "/privacy.php").body.size()));
  EXPECT_EQ(players(), 0);
  // Health and metrics: only a direct loopback client.
  EXPECT_EQ(request(s.port, "/healthz").status, 200);
  const Reply metrics = request(s.port, "/metrics");
  EXPECT_EQ(metrics.status, 200);
  // The counter carries the route's name and not the requested path. It has a value because this
  // test has already fetched the privacy page.
  EXPECT_NE(metrics.body.find("quarn_site_requests_total{route=\"privacy\",status=\"200\"}"), std::string::npos);
  EXPECT_NE(metrics.body.find("quarn_site_request_duration_seconds_bucket{le=\"+Inf\"}"), std::string::npos);
}

TEST_F(Site, RateLimitAndTrustedProxy) {
  Service s({"--database", db.url, "--rate-limit", "3", "--trusted-proxy", "127.0.0.1"});
  // The wait comes after the service's start, so the time the start takes cannot use up the
  // margin.
  clearOfMinuteTurn();
  auto stats = [&](const std::string& client) {
    std::map<std::string, std::string> h{{"Accept", "application/json"}};
    // The last entry is the one that counts, because a proxy appends the address it saw, while
    // earlier entries are whatever the client sent. The first entry is the same for all clients
    // here, so separate budgets show that the last one is used.
    if (!client.empty()) h["X-Forwarded-For"] = "203.0.113.9, " + client;
    return request(s.port, gameTarget("77", 10), "GET", h);
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stats("198.51.100.1").status, 200);
  Reply limited = stats("198.51.100.1");
  EXPECT_EQ(limited.status, 429);
  // The count starts over with the next minute, so 60 seconds is enough wherever in the minute the
  // client was refused.
  EXPECT_EQ(limited.headers["retry-after"], "60");
  EXPECT_NE(limited.body.find("\"error\""), std::string::npos);
  EXPECT_EQ(stats("198.51.100.2").status, 200);  // another client behind the proxy
  EXPECT_EQ(request(s.port, "/privacy.php").status, 200);  // pages are not limited
  // Through the proxy nothing counts as loopback.
  EXPECT_EQ(request(s.port, "/healthz", "GET", {{"X-Forwarded-For", "127.0.0.1"}}).status, 403);
  EXPECT_EQ(request(s.port, "/metrics", "GET", {{"X-Real-IP", "127.0.0.1"}}).status, 403);
  EXPECT_EQ(request(s.port, "/healthz").status, 200);
  // Without a trusted proxy the header is not believed: the connection's address counts.
  TestDb other;
  Service plain({"--database", usePostgres() ? db.url : other.url, "--rate-limit", "2"});
  clearOfMinuteTurn();
  int ok = 0;
  for (int i = 0; i < 4; ++i)
    ok += request(plain.port, gameTarget("78", 10), "GET", {{"X-Forwarded-For", "192.0.2." + std::to_string(i)}}).status == 200;
  // Each of the four requests claims a different address, but all come from one connection address
  // and share its budget of 2. Believing the header would give 4.
  EXPECT_EQ(ok, 2);
}

TEST_F(Site, MalformedAndOversizedRequests) {
  Service s({"--database", db.url});
  // 9000 characters are over the service's limit for the request head, whether they stand in a
  // header field or in the request line.
  const std::string big(9000, 'a');
  EXPECT_EQ(rawStatus(s.port, "GET /privacy.php HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n"), 431);
  EXPECT_EQ(rawStatus(s.port, "GET /privacy.php?" + big + " HTTP/1.1\r\nHost: x\r\n\r\n"), 431);
  // A request with a body is refused whatever its size, here 5 bytes, and also when it is chunked
  // and its length is not announced.
  EXPECT_EQ(rawStatus(s.port, "GET /privacy.php HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"), 413);
  EXPECT_EQ(rawStatus(s.port, "GET /privacy.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"), 413);
  EXPECT_EQ(rawStatus(s.port, "NONSENSE\r\n\r\n"), 400);
  EXPECT_EQ(rawStatus(s.port, "GET /privacy.php HTTP/1.1\r\nBad Header\r\n\r\n"), 400);
  // Still answering afterwards.
  EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
}

TEST_F(Site, UnavailableDatabaseAnswers503AndRecovers) {
  if (usePostgres()) {
    Service s({"--database", db.url});
    // This request succeeds before the cluster stops, so this service has to cope with losing a
    // database it was already using. The service started later has never reached it, and both must
    // recover.
    EXPECT_EQ(getJson(s.port, gameTarget("31", 11)).status, 200);
    clusterCommand("QUARN_SITE_PG_STOP");
    const Reply down = getJson(s.port, gameTarget("32", 11));
    EXPECT_EQ(down.status, 503);
    EXPECT_NE(down.body.find("\"error\""), std::string::npos);
    EXPECT_EQ(request(s.port, gameTarget("32", 11)).status, 503);
    EXPECT_EQ(request(s.port, "/healthz").status, 503);
    EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
    // A service started while the database is down starts anyway.
    Service late({"--database", db.url});
    EXPECT_EQ(request(late.port, "/healthz").status, 503);
    clusterCommand("QUARN_SITE_PG_START");
    for (Service* svc : {&s, &late}) {
      int status = 0;
      // Up to 100 tries with 200 ms between them give the database about 20 seconds to come back.
      // Repeating the submission is harmless, since the same id and index lead to one row.
      for (int i = 0; i < 100 && status != 200; ++i) {
        status = getJson(svc->port, gameTarget("32", 11)).status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      EXPECT_EQ(status, 200);
      EXPECT_EQ(request(svc->port, "/healthz").status, 200);
    }
    // Players 31 and 32, the latter stored once however many tries and services sent it.
    EXPECT_EQ(players(), 2);
    return;
  }
  // SQLite in a folder the service may not write: it runs as nobody, because
  // root can write anywhere.
  const std::string folder = db.folder + "/locked";
  std::filesystem::create_directories(folder);
  // The service runs as another user here and must be able to pass through the parent folder to
  // reach the locked one. Mode 0555 then lets it look inside but not create the database file.
  chmod(db.folder.c_str(), 0755);
  chmod(folder.c_str(), 0555);
  Service s({"--database", "sqlite:" + folder + "/site.db"}, true);
  const Reply down = getJson(s.port, gameTarget("31", 11));
  EXPECT_EQ(down.status, 503);
  EXPECT_NE(down.body.find("\"error\""), std::string::npos);
  EXPECT_EQ(request(s.port, gameTarget("31", 11, false, false)).status, 503);
  EXPECT_EQ(request(s.port, "/healthz").status, 503);
  EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
  // Once the folder may be written, the service recovers by itself.
  chmod(folder.c_str(), 0777);
  // There is no retry loop as with PostgreSQL: the first request after the change of mode must
  // already succeed.
  EXPECT_EQ(getJson(s.port, gameTarget("31", 11)).status, 200);
  EXPECT_EQ(request(s.port, "/healthz").status, 200);
  EXPECT_EQ(s.stop(), 0);
}

TEST_F(Site, ConcurrentMovesFromTwoProcessesKeepTheCounts) {
  Service a({"--database", db.url, "--rate-limit", "0", "--threads", "3"});
  if (!usePostgres()) {
    // A second process writing the same SQLite file is refused at its start
    // (its standing in memory would miss the first one's writes); the moves
    // then all go to the one process.
    try {
      Service refused({"--database", db.url});
      ADD_FAILURE() << "a second process started on the same file";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("another process writes"), std::string::npos) << e.what();
    }
  }
  // b is declared for both databases, so with SQLite it needs a file of its own to be able to
  // start. It gets no requests then, because portB points to a.
  Service b(usePostgres() ? std::vector<std::string>{"--database", db.url, "--rate-limit", "0", "--threads", "3"}
                          : std::vector<std::string>{"--database", "sqlite:" + db.folder + "/unused.db"});
  const int portB = usePostgres() ? b.port : a.port;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int t = 0; t < 6; ++t)
    clients.emplace_back([&, t] {
      // Fixed seeds make each client send the same requests in every run; only the way the clients
      // interleave differs.
      std::mt19937 rng(static_cast<unsigned>(t + 1));
      for (int i = 0; i < 120; ++i) {
        // Only 30 ids for 720 requests, so the threads often move or withdraw the same player at
        // the same time.
        const std::string id = std::to_string(1 + rng() % 30);
        // About a quarter of the indexes lie between 1 and 20, which makes ties likely. The others
        // reach up to 12000 and so also pass the cap of 9999.
        const std::int64_t idx = rng() % 4 == 0 ? 1 + rng() % 20 : 1 + rng() % 12000;
        const bool remove = rng() % 10 == 0;
        // Each client switches port with every request, so with PostgreSQL one player's moves
        // reach both processes.
        const int port = (t + i) % 2 ? a.port : portB;
        if (getJson(port, gameTarget(id, idx, remove)).status != 200) ++failures;
      }
    });
  for (auto& c : clients) c.join();
  EXPECT_EQ(failures.load(), 0);
  // On an empty table the comparison of the standing below would show very little.
  EXPECT_GT(players(), 0);
  expectShownStandingMatches(a.port);
  expectShownStandingMatches(portB);
  EXPECT_EQ(a.stop(), 0);
  EXPECT_EQ(b.stop(), 0);
}

TEST_F(Site, KillNineLosesNoAnsweredRequest) {
  auto s = std::make_unique<Service>(std::vector<std::string>{"--database", db.url, "--rate-limit", "0", "--threads", "4"});
  std::mutex lock;
  std::vector<std::string> answered;
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  const int port = s->port;
  for (int t = 0; t < 4; ++t)
    clients.emplace_back([&, t] {
      for (int i = 0; !stop; ++i) {
        // Each thread has its own range of ids, thread 0 from 1000000 and thread 1 from 2000000,
        // so no id is sent twice and a lost one cannot be hidden by a later request.
        const std::string id = std::to_string((t + 1) * 1000000 + i);
        try {
          // Only answered requests are recorded. One that was under way at the kill may or may not
          // be stored, so the test checks that the answered ids are in the table and not the
          // reverse.
          if (getJson(port, gameTarget(id, 1 + i % 50)).status == 200) {
            std::lock_guard g(lock);
            answered.push_back(id);
          }
        } catch (const std::exception&) {
          return;  // the service is gone
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  // The kill comes before the stop flag is set, so it hits while the clients are still sending. A
  // process ended by signal 9 is reported as 128 + 9 = 137, as a shell does.
  EXPECT_EQ(s->stop(9), 128 + 9);
  stop = true;
  for (auto& c : clients) c.join();
  // This guards against a pass with nothing to compare. It must stay after the joins: a failed
  // ASSERT returns at once, and destroying a thread that is still joinable ends the whole test
  // program.
  ASSERT_GT(answered.size(), 10u);
  // After a restart every answered submission is there.
  Service again({"--database", db.url});
  // With SQLite this also shows that the killed process leaves no claim on the file that would
  // keep the next one from starting.
  EXPECT_EQ(request(again.port, "/healthz").status, 200);
  std::set<std::int64_t> stored;
  for (const auto& [id, _] : db.pairs("SELECT id, idx FROM players")) stored.insert(id);
  for (const auto& id : answered) EXPECT_EQ(stored.count(std::stoll(id)), 1u) << id;
  expectShownStandingMatches(again.port);
}

TEST_F(Site, SigtermFinishesAndExitsZero) {
  Service s({"--database", db.url});
  // A kept-alive connection that sends nothing does not hold the stop up.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket idle(ioc);
  // The socket stays open until the end of the test, so the client side does not end the
  // connection; the service has to drop it itself to stop within the 5 seconds.
  idle.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(s.port)});
  EXPECT_EQ(request(s.port, gameTarget("5", 10)).status, 200);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(s.stop(15), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(SiteOptions, BadOptionsGiveOneLineAndStatusTwo) {
  struct Case {
    const char* args;
    int status;
  };
  // Key values 0 and 10 are refused, while 1 and 9 are used elsewhere in these tests. "--k1" and
  // "--unknown" stand for a missing value and an unknown name.
  const Case cases[] = {
      {"--help", 0}, {"--version", 0}, {"--k1 0", 2}, {"--k2 10", 2}, {"--k1", 2}, {"--threads x", 2},
      {"--listen 127.0.0.1", 2}, {"--listen nohost:80", 2}, {"--database mysql://x", 2}, {"--rate-limit -1", 2},
      {"--retention-days 0", 2}, {"--unknown", 2}, {"--config /nonexistent/file", 2}, {"stray", 2},
      {"--database postgresql://u:secret@h/db", 2},
  };
  for (const Case& c : cases) {
    // The order of the redirections matters: stderr is first sent to the pipe, then stdout alone
    // is discarded. The other way round both would be lost and err would stay empty.
    const std::string cmd = std::string(QUARN_SITE_PATH) + " " + c.args + " 2>&1 >/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string err;
    char buf[512];
    while (const auto n = fread(buf, 1, sizeof buf, p)) err.append(buf, n);
    // pclose returns a wait status, not the exit code, so it has to go through WEXITSTATUS. The
    // pipe is read to its end first.
    const int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    if (c.status == 2) {
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.args << ": " << err;
    }
  }
}

TEST_F(Site, ConfigFileAndPortZero) {
  const std::string conf = db.folder + "/site.conf";
  // Each line holds an option name without its dashes, a space and the value, which runs to the
  // end of the line: "Quarn Club" keeps its space. Lines starting with "#" are comments.
  std::ofstream(conf) << "# the maker's site\ntrusted-proxy 127.0.0.1\noperator Quarn Club\nrate-limit 1\n";
  Service s({"--config", conf, "--database", db.url, "--rate-limit", "0"});  // the command line wins
  EXPECT_NE(request(s.port, "/privacy.php").body.find("run by Quarn Club"), std::string::npos);
  // With the file's limit of 1 the second request would be refused, so three successes show that
  // the 0 from the command line is in force.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(request(s.port, gameTarget("9", 10)).status, 200);
}

TEST_F(Site, RetentionDeletesPlayersNotSeenForLong) {
  // The daily clean-up's storage step, on the service's own store.
  quarn::site::QtStore store(*quarn::site::parseDatabase(db.url));
  quarn::site::Standing st;
  struct Player {
    const char* id;
    std::int64_t index, day;
  };
  // Days are plain numbers here, so the test does not depend on the clock. With the limit at 150,
  // the last days 100, 50 and 149 fall below it and three players go, one of them only a day
  // short.
  for (const Player& p : {Player{"1", 5, 100}, Player{"2", 5, 200}, Player{"3", 150, 50}, Player{"4", 9999, 149}})
    ASSERT_EQ(store.submit(p.id, p.index, p.day, st), quarn::site::StoreStatus::Ok);
  ASSERT_EQ(store.submit("2", 5, 300, st), quarn::site::StoreStatus::Ok);  // seen again later
  std::int64_t deleted = 0;
  ASSERT_EQ(store.expire(150, deleted), quarn::site::StoreStatus::Ok);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(db.pairs("SELECT id, last_day FROM players"), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 300}}));
  // Being seen again on day 300 moved only the last day; the first stays at 200.
  EXPECT_EQ(db.scalar("SELECT first_day FROM players"), 200);
  // The store's own counts per index must follow the deletion, or the standing would go on
  // including deleted players. One player at index 5 remains.
  EXPECT_EQ(store.counts(), db.pairs("SELECT idx, COUNT(*) FROM players GROUP BY idx ORDER BY idx"));
  // The connection belongs to the thread that used the store, so it is closed from this same
  // thread.
  quarn::site::QtStore::closeThreadConnection();
}
