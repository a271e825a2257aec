// The network side under a hostile or unlucky client: the stop with
// connections still open, a stalled database, the connection bounds, memory
// under slow readers, the framing rules, the rate limit's address keys and
// what reaches the log. The real program on loopback ports, real HTTP.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "game/rank_request.h"
#include "site/tests/site_harness.h"

using namespace quarn::site::test;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string rankTarget(const std::string& id, std::int64_t idx, bool remove = false, bool english = true) {
  const auto query =
      quarn::rankQuery(quarn::indexDigits(idx), id, quarn::checkValue(id, static_cast<std::uint64_t>(idx), 3, 7), remove, english);
  std::string t(quarn::kStatisticsPath);
  for (std::size_t i = 0; i < query.size(); ++i) t += (i ? "&" : "?") + query[i].first + "=" + query[i].second;
  return t;
}

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A raw connection from a chosen loopback address (127.0.0.0/8 is all this
// machine), so that one test can be several clients.
struct Conn {
  asio::io_context ioc;
  tcp::socket socket{ioc};
  Conn(int port, const std::string& from = "127.0.0.1") {
    socket.open(tcp::v4());
    socket.bind({asio::ip::make_address(from), 0});
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
  }
  void send(const std::string& bytes) { asio::write(socket, asio::buffer(bytes)); }
  // What arrives until the peer closes or nothing comes for the time.
  std::string readAll(int ms = 3000) {
    socket.non_blocking(true);
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    char buf[8192];
    while (Clock::now() < end) {
      boost::system::error_code ec;
      const auto n = socket.read_some(asio::buffer(buf), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      got.append(buf, n);
      if (ec) break;
    }
    return got;
  }
  // The status of the first answer (0: closed without one).
  int status(int ms = 3000) {
    const std::string got = readAll(ms);
    return got.rfind("HTTP/1.1 ", 0) == 0 && got.size() >= 12 ? std::stoi(got.substr(9, 3)) : 0;
  }
};

std::string get(const std::string& target, const std::string& extra = "") {
  return "GET " + target + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
}

long statusField(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + ":", 0) == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// The process's processor time in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

}  // namespace

// A stop while connections are answered: one whose answer finishes during
// the stop and then stays open, kept alive; one that never reads its large
// answer (its write still runs when the grace ends). The process ends by
// itself with status 0, the first as soon as its answer is written.
TEST(SiteHttp, SigtermWithKeptAliveConnectionsExitsZero) {
  TestDb db;
  const std::string folder = db.folder + "/static";
  std::filesystem::create_directories(folder);
  const std::size_t size = 7 * 1024 * 1024;
  std::ofstream(folder + "/big.png", std::ios::binary) << std::string(size, 'x');
  struct Case {
    const char* what;
    bool reads;
    int seconds;  // the longest the stop may take
  };
  const Case cases[] = {
      {"reads its answer during the stop and stays", true, 4},
      {"never reads its answer", false, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Service s({"--database", db.url, "--static-dir", folder});
    ASSERT_EQ(request(s.port, rankTarget("5", 10)).status, 200);
    std::vector<std::unique_ptr<Conn>> held;
    for (int i = 0; i < 4; ++i) {
      held.push_back(std::make_unique<Conn>(s.port));
      held.back()->send(get("/static/big.png"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t = Clock::now();
    int status = -1;
    std::thread stopper([&] { status = s.stop(15); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (c.reads)
      for (auto& h : held) {
        // The whole answer, then the connection stays open on this side.
        std::string got;
        char buf[65536];
        boost::system::error_code ec;
        while (got.size() < size && !ec) got.append(buf, h->socket.read_some(asio::buffer(buf), ec));
        EXPECT_GE(got.size(), size);
      }
    stopper.join();
    EXPECT_EQ(status, 0) << s.log().substr(0, 2000);
    EXPECT_LT(msSince(t), c.seconds * 1000.0);
  }
}

// A database held by another client: the requests that need it get the
// short 503 within 2.5 s, the pages that need none answer at their usual
// speed meanwhile, and once the lock is gone everything answers 200 again.
// A stop in the middle of it ends within its grace and answers every waiting
// request.
TEST(SiteHttp, StalledDatabaseHoldsUpOnlyItsOwnRequests) {
  TestDb db;
  for (bool stopDuringStall : {false, true}) {
    SCOPED_TRACE(stopDuringStall ? "stopped during the stall" : "lock released");
    Service s({"--database", db.url, "--rate-limit", "0"});
    ASSERT_EQ(getJson(s.port, rankTarget("11", 4)).status, 200);
    db.holdLock();
    std::atomic<int> answered{0}, unavailable{0}, late{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 20; ++w)
      writers.emplace_back([&, w] {
        const auto t = Clock::now();
        Conn c(s.port);
        c.send(get(rankTarget(std::to_string(100 + w), 5 + w), "Accept: application/json\r\nConnection: close\r\n"));
        const std::string got = c.readAll(6000);
        if (msSince(t) > 2500) ++late;
        if (got.rfind("HTTP/1.1 ", 0) == 0) ++answered;
        if (got.rfind("HTTP/1.1 503", 0) == 0 && got.find("\"error\"") != std::string::npos) ++unavailable;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (stopDuringStall) {
      const auto t = Clock::now();
      EXPECT_EQ(s.stop(15), 0);
      EXPECT_LT(msSince(t), 5000);
    } else {
      double slowest = 0;
      for (int i = 0; i < 10; ++i) {
        const auto t = Clock::now();
        EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
        slowest = std::max(slowest, msSince(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      EXPECT_LT(slowest, 50);
      EXPECT_EQ(request(s.port, "/healthz").status, 503);
    }
    for (auto& t : writers) t.join();
    EXPECT_EQ(answered.load(), 20);
    EXPECT_EQ(unavailable.load(), 20);
    EXPECT_EQ(late.load(), 0);
    db.releaseLock();
    if (stopDuringStall) continue;
    int status = 0;
    for (int i = 0; i < 30 && status != 200; ++i) {
      status = getJson(s.port, rankTarget("12", 4)).status;
      if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the health probe's answer is kept a second
    EXPECT_EQ(request(s.port, "/healthz").status, 200);
    EXPECT_EQ(s.stop(15), 0);
  }
}

// One address may hold 64 connections; the next gets a 503 it can read, not
// a silent close, while other addresses and the trusted proxy still get in.
// The cap on all connections answers the same way.
TEST(SiteHttp, ConnectionBoundsAnswer503) {
  // Over a thousand connections on both sides: the descriptor limits must
  // allow them (a default soft limit of 1024 would not).
  constexpr int kFiles = 2400;
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_max < static_cast<rlim_t>(kFiles)) GTEST_SKIP() << "the hard descriptor limit is below " << kFiles;
  if (lim.rlim_cur < static_cast<rlim_t>(kFiles)) {
    lim.rlim_cur = kFiles;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lim), 0);
  }
  TestDb db;
  Service s({"--database", db.url, "--trusted-proxy", "127.0.0.9"}, false, kFiles);
  std::vector<std::unique_ptr<Conn>> idle;
  for (int i = 0; i < 64; ++i) idle.push_back(std::make_unique<Conn>(s.port));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  {
    Conn over(s.port);
    over.send(get("/privacy.php"));
    const std::string got = over.readAll();
    EXPECT_EQ(got.rfind("HTTP/1.1 503", 0), 0u) << got;
    EXPECT_NE(got.find("Content-Security-Policy:"), std::string::npos);
  }
  for (const char* from : {"127.0.0.2", "127.0.0.9"}) {
    Conn other(s.port, from);
    other.send(get("/privacy.php", "Connection: close\r\n"));
    EXPECT_EQ(other.status(), 200) << from;
  }
  // The proxy is not bounded per address, only by the cap on all (1024).
  std::vector<std::unique_ptr<Conn>> proxied;
  for (int i = 0; i < 1024 - 64; ++i) proxied.push_back(std::make_unique<Conn>(s.port, "127.0.0.9"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Conn full(s.port, "127.0.0.9");
  full.send(get("/privacy.php"));
  EXPECT_EQ(full.status(), 503);
  idle.clear();
  proxied.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
}

// 300 clients that ask for the largest picture and never read: the file is
// held once, so the service's peak memory stays far below one copy each.
TEST(SiteHttp, SlowReadersShareOneCopyOfAFile) {
  TestDb db;
  const std::string folder = db.folder + "/static";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/big.png", std::ios::binary) << std::string(7 * 1024 * 1024, 'x');
  Service s({"--database", db.url, "--static-dir", folder});
  std::vector<std::unique_ptr<Conn>> readers;
  for (int i = 0; i < 300; ++i) {
    readers.push_back(std::make_unique<Conn>(s.port, "127.0.1." + std::to_string(1 + i / 50)));
    readers.back()->send(get("/static/big.png"));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long hwmKb = statusField(s.pid, "VmHWM");
  EXPECT_GT(hwmKb, 0);
  EXPECT_LT(hwmKb, 60 * 1024) << "peak memory in kB";
  readers.clear();
  EXPECT_EQ(request(s.port, "/static/big.png").body.size(), 7u * 1024 * 1024);
}

// At the descriptor limit the accept loop waits instead of spinning; once
// connections end, new ones are answered again.
TEST(SiteHttp, DescriptorLimitDoesNotSpin) {
  TestDb db;
  Service s({"--database", db.url, "--threads", "2"}, false, 64);
  std::vector<std::unique_ptr<Conn>> held;
  for (int i = 0; i < 80; ++i) held.push_back(std::make_unique<Conn>(s.port, "127.0.2." + std::to_string(1 + i / 40)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long before = cpuTicks(s.pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long ticks = cpuTicks(s.pid) - before;
  EXPECT_LT(ticks, 2 * sysconf(_SC_CLK_TCK) / 10) << "processor ticks in 2 s";
  held.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(request(s.port, "/privacy.php").status, 200);
}

// The framing of a request without a body, as HTTP/1.1 wants it.
TEST(SiteHttp, TransferCodingsAndHostAreChecked) {
  TestDb db;
  Service s({"--database", db.url});
  struct Case {
    const char* head;
    int status;
  };
  const Case cases[] = {
      {"GET /privacy.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n", 501},
      {"GET /privacy.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\n", 501},
      {"GET /privacy.php HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n", 501},
      {"GET /privacy.php HTTP/1.0\r\nTransfer-Encoding: chunked\r\n", 400},
      {"GET /privacy.php HTTP/1.0\r\nTransfer-Encoding: gzip\r\n", 400},
      {"GET /privacy.php HTTP/1.1\r\n", 400},
      {"GET /privacy.php HTTP/1.1\r\nHost: x\r\nHost: y\r\n", 400},
      {"GET /privacy.php HTTP/1.0\r\nHost: x\r\nHost: y\r\n", 400},
      {"GET /privacy.php HTTP/1.0\r\n", 200},
      {"GET /privacy.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n", 200},
  };
  for (const Case& c : cases) {
    Conn conn(s.port);
    conn.send(std::string(c.head) + "\r\n");
    const std::string got = conn.readAll();
    SCOPED_TRACE(c.head);
    ASSERT_GE(got.size(), 12u);
    EXPECT_EQ(std::stoi(got.substr(9, 3)), c.status);
  }
}

// The rate limit behind the trusted proxy, given in either spelling of its
// address: an IPv4 client by its address, an IPv6 client by its /64.
TEST(SiteHttp, RateLimitKeysAndTrustedProxySpellings) {
  for (const char* proxy : {"127.0.0.1", "::ffff:127.0.0.1"}) {
    SCOPED_TRACE(proxy);
    TestDb db;
    Service s({"--database", db.url, "--rate-limit", "3", "--trusted-proxy", proxy});
    const auto now = std::chrono::system_clock::now().time_since_epoch() % std::chrono::minutes(1);
    if (now > std::chrono::seconds(50)) std::this_thread::sleep_for(std::chrono::minutes(1) - now + std::chrono::milliseconds(50));
    auto ask = [&](const std::string& client) {
      return request(s.port, rankTarget("77", 10), "GET", {{"Accept", "application/json"}, {"X-Forwarded-For", client}}).status;
    };
    struct Step {
      const char* client;
      int status;
    };
    const Step steps[] = {
        {"198.51.100.1", 200}, {"198.51.100.1", 200}, {"198.51.100.1", 200}, {"198.51.100.1", 429},
        {"198.51.100.2", 200},
        // One /64, four addresses: the fourth request is one too many.
        {"2001:db8:1:2::1", 200}, {"2001:db8:1:2::2", 200}, {"2001:db8:1:2:ffff::3", 200}, {"2001:db8:1:2::4", 429},
        {"2001:db8:1:3::1", 200},
    };
    for (const Step& st : steps) EXPECT_EQ(ask(st.client), st.status) << st.client;
  }
}

// Neither the service's log nor its answers' paths carry a player's
// identity, however the query is spelled.
TEST(SiteHttp, TheLogHoldsNoIdentity) {
  TestDb db;
  Service s({"--database", db.url});
  const std::string id = "987654321098765";
  const std::string targets[] = {
      "/app/quarn5_stats/%3Fidxnr=3&id=" + id + "&sec=1",
      "/app/quarn5_stats/;id=" + id,
      "/nowhere&id=" + id,
      "/x%26id%3D" + id,
      rankTarget(id, 3),
  };
  for (const auto& t : targets) request(s.port, t);
  const std::string log = s.log();
  EXPECT_EQ(log.find(id), std::string::npos) << log;
  EXPECT_NE(log.find("GET /app/quarn5_stats/... 404"), std::string::npos) << log;
}

// HEAD of the statistics page: GET's head, its length too, and nothing stored.
TEST(SiteHttp, HeadOfTheStatisticsPageCarriesGetsLengthAndStoresNothing) {
  TestDb db;
  Service s({"--database", db.url, "--rate-limit", "0"});
  for (int i = 1; i <= 12; ++i) ASSERT_EQ(getJson(s.port, rankTarget(std::to_string(500 + i), i * 3)).status, 200);
  struct Case {
    const char* what;
    std::string target;
    bool json;
  };
  const Case cases[] = {
      {"a new player", rankTarget("42", 9999), false},
      {"a new player, json", rankTarget("43", 7), true},
      {"a move into the top ten", rankTarget("505", 40, false, false), false},
      {"the same index again", rankTarget("506", 18), true},
      {"a withdrawal", rankTarget("507", 21, true), false},
      {"a withdrawal of no one", rankTarget("44", 5, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> accept{{"Accept", c.json ? "application/json" : "text/html"}};
    const auto before = db.pairs("SELECT id, idx FROM players ORDER BY id");
    Reply head = request(s.port, c.target, "HEAD", accept);
    EXPECT_EQ(db.pairs("SELECT id, idx FROM players ORDER BY id"), before);
    Reply got = request(s.port, c.target, "GET", accept);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(got.body.size()));
    EXPECT_EQ(head.headers["content-type"], got.headers["content-type"]);
    EXPECT_EQ(head.headers["cache-control"], "no-store");
  }
}

// What the pages say: a title of their own each, the index described and
// told apart from the activity index, the German in German, and the
// player's own row marked in the top ten.
TEST(SiteHttp, PagesSayWhatTheyShow) {
  TestDb db;
  // A picture with a German edition (a PNG header is enough for its size).
  const std::string folder = db.folder + "/static";
  std::filesystem::create_directories(folder);
  for (const char* name : {"/Placing_pieces.png", "/Placing_pieces.de.png"})
    std::ofstream(folder + name, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x02\0\0\0\x01", 24);
  Service s({"--database", db.url, "--rate-limit", "0", "--static-dir", folder});
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(getJson(s.port, rankTarget(std::to_string(700 + i), 10 * i)).status, 200);
  struct Page {
    std::string target;
    const char* title;
    std::vector<const char*> texts;
  };
  const Page pages[] = {
      {rankTarget("702", 20), "Online rank – Quarn",
       {"<tr class=\"own\"><td class=\"n\">2</td><td class=\"n\">20</td><td>…702 <strong>(you)</strong>",
        "(your count + 1) divided by (the computer´s count + 1), plus 1", "not the activity index"}},
      {rankTarget("703", 30, false, false), "Online-Rang – Quarn",
       {"<tr class=\"own\"><td class=\"n\">1</td>", "<strong>(Sie)</strong>", "nicht der Aktivitäts-Index"}},
      {rankTarget("701", 10, true), "Rank removed – Quarn", {}},
      {"/privacy.php", "Privacy statement – Quarn", {"This site is run by the maker of Quarn."}},
      {"/datenschutz.php", "Datenschutzerklärung – Quarn", {"Diese Seite wird vom Hersteller von Quarn betrieben."}},
      {"/quarn/en.php", "Quarn – Nine Men´s Morris for the desktop", {"<img src=\"/static/Placing_pieces.png\""}},
      {"/quarn/", "Quarn – Mühle für den Schreibtisch", {"<img src=\"/static/Placing_pieces.de.png\""}},
      {"/updates/en.php", "Updates – Quarn", {"Quarn: what changed"}},
      {"/updates/", "Aktualisierungen – Quarn", {"<h3>Version 5.02</h3>", "<li>Mühle gegen den Computer auf drei Stufen"}},
      {"/nowhere", "Page not found – Quarn", {}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(p.target);
    const Reply r = request(s.port, p.target);
    EXPECT_NE(r.body.find("<title>" + std::string(p.title) + "</title>"), std::string::npos) << r.body.substr(0, 400);
    for (const char* text : p.texts) EXPECT_NE(r.body.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(request(s.port, "/datenschutz.php").body.find("von der Hersteller"), std::string::npos);
  // Each page shows one edition of the picture, never both.
  EXPECT_EQ(request(s.port, "/quarn/en.php").body.find("Placing_pieces.de"), std::string::npos);
  const std::string german = request(s.port, "/quarn/").body;
  EXPECT_EQ(german.find("/static/Placing_pieces.png"), std::string::npos);
  EXPECT_EQ(request(s.port, "/updates/").body.find("Your results"), std::string::npos);
}
