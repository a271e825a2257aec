// The store's standing in memory against the database, and its bounds: a
// held lock, a file deleted or replaced under it, rows that commit out of
// order past a delta read, withdrawals and clean-ups reaching the other
// processes, a database that restarts, a process that starts while others
// write. Each QtStore here stands for one process of the service.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "game/rank_request.h"
#include "site/qt_store.h"
#include "site/tests/site_harness.h"

using namespace quarn::site;
using namespace quarn::site::test;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// How long the other processes' rows take at most to reach a store, with a
// margin for a loaded machine.
constexpr milliseconds kFresh{1300};

using Pairs = std::vector<std::pair<std::int64_t, std::int64_t>>;

Pairs groupBy(TestDb& db) { return db.pairs("SELECT idx, COUNT(*) FROM players GROUP BY idx ORDER BY idx"); }

std::unique_ptr<QtStore> openStore(const TestDb& db) {
  auto s = std::make_unique<QtStore>(*parseDatabase(db.url));
  EXPECT_EQ(s->start(), "");
  return s;
}

StoreStatus put(QtStore& s, std::int64_t id, std::int64_t idx, std::int64_t day = 20000) {
  Standing st;
  return s.submit(std::to_string(id), idx, day, st);
}

// Polls until the store shows what the database holds, or the bound passes.
bool showsDatabase(QtStore& s, TestDb& db, milliseconds bound = kFresh) {
  const auto until = Clock::now() + bound;
  for (;;) {
    if (s.counts() == groupBy(db)) return true;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(50));
  }
}

// Twenty writers at once; how many got Ok and how long the slowest took.
struct Burst {
  int ok = 0;
  milliseconds slowest{0};
};
Burst burst(QtStore& s, std::int64_t firstId) {
  std::atomic<int> ok{0};
  std::atomic<long> slowest{0};
  std::vector<std::thread> ts;
  for (int i = 0; i < 20; ++i)
    ts.emplace_back([&, i] {
      const auto t0 = Clock::now();
      ok += put(s, firstId + i, 1 + i) == StoreStatus::Ok;
      const long ms = std::chrono::duration_cast<milliseconds>(Clock::now() - t0).count();
      long seen = slowest.load();
      while (ms > seen && !slowest.compare_exchange_weak(seen, ms)) {}
      QtStore::closeThreadConnection();
    });
  for (auto& t : ts) t.join();
  return Burst{ok.load(), milliseconds(slowest.load())};
}

// A PostgreSQL connection of the test's own, by name, as another process's.
QSqlDatabase openDirect(const TestDb& db, const std::string& name) {
  const auto a = *parseDatabase(db.url);
  QSqlDatabase c = QSqlDatabase::addDatabase("QPSQL", QString::fromStdString(name));
  c.setHostName(QString::fromStdString(a.host));
  c.setPort(a.port);
  c.setUserName(QString::fromStdString(a.user));
  c.setDatabaseName(QString::fromStdString(a.database));
  if (!c.open()) throw std::runtime_error(name + ": cannot connect");
  return c;
}

// A second connection of the test's own that holds the database's lock:
// SQLite through another process (python3's sqlite3, BEGIN EXCLUSIVE),
// PostgreSQL through a session holding LOCK TABLE ... ACCESS EXCLUSIVE.
class HeldLock {
 public:
  explicit HeldLock(TestDb& db) {
    if (usePostgres()) {
      name_ = "held-lock-" + std::to_string(getpid());
      QSqlQuery q(openDirect(db, name_));
      if (!q.exec("BEGIN") || !q.exec("LOCK TABLE player_rows IN ACCESS EXCLUSIVE MODE"))
        throw std::runtime_error("held lock: " + q.lastError().text().toStdString());
      return;
    }
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);  // else its standard input never ends
      close(fromChild[0]);
      const std::string path = db.url.substr(7);
      execlp("python3", "python3", "-c",
             "import sqlite3, sys\n"
             "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
             "c.execute('BEGIN EXCLUSIVE')\n"
             "print('held', flush=True)\n"
             "sys.stdin.read()\n",
             path.c_str(), nullptr);
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    release_ = toChild[1];
    // The whole line is read and the pipe kept open until the release, so the
    // holder never writes into a closed pipe (which would end it, and the lock).
    held_ = fromChild[0];
    std::string line;
    for (char c = 0; c != '\n';) {
      if (read(held_, &c, 1) != 1) throw std::runtime_error("held lock: python3 did not take the lock");
      line.push_back(c);
    }
    if (line != "held\n") throw std::runtime_error("held lock: python3 said " + line);
  }
  ~HeldLock() { release(); }
  void release() {
    if (usePostgres() && !name_.empty()) {
      {
        QSqlDatabase c = QSqlDatabase::database(QString::fromStdString(name_), false);
        QSqlQuery(c).exec("ROLLBACK");
        c.close();
      }
      QSqlDatabase::removeDatabase(QString::fromStdString(name_));
      name_.clear();
    }
    if (pid_ > 0) {
      close(release_);
      waitpid(pid_, nullptr, 0);
      close(held_);
      pid_ = -1;
    }
  }

 private:
  std::string name_;
  pid_t pid_ = -1;
  int release_ = -1;
  int held_ = -1;
};

// A PostgreSQL connection of the test's own, for writes the way another
// process (or an operator) makes them.
class Direct {
 public:
  explicit Direct(const TestDb& db, const std::string& name) : name_(name) { openDirect(db, name_); }
  ~Direct() {
    QSqlDatabase::database(QString::fromStdString(name_), false).close();
    QSqlDatabase::removeDatabase(QString::fromStdString(name_));
  }
  void exec(const std::string& sql) {
    QSqlQuery q(QSqlDatabase::database(QString::fromStdString(name_)));
    if (!q.exec(QString::fromStdString(sql))) throw std::runtime_error(sql + ": " + q.lastError().text().toStdString());
  }

 private:
  std::string name_;
};

}  // namespace

TEST(Store, HeldLockGives503InTimeAndRecovers) {
  TestDb db;
  auto s = openStore(db);
  ASSERT_EQ(put(*s, 1, 5), StoreStatus::Ok);
  {
    HeldLock lock(db);
    const Burst held = burst(*s, 100);
    EXPECT_EQ(held.ok, 0);
    EXPECT_LT(held.slowest, milliseconds(2500));
    // Health gives the truth within its second of caching.
    std::this_thread::sleep_for(milliseconds(1050));
    const auto t0 = Clock::now();
    EXPECT_EQ(s->health(), StoreStatus::Unavailable);
    EXPECT_LT(Clock::now() - t0, milliseconds(500));
  }
  const Burst after = burst(*s, 200);
  EXPECT_EQ(after.ok, 20);
  EXPECT_EQ(s->health(), StoreStatus::Ok);
  EXPECT_TRUE(showsDatabase(*s, db, milliseconds(0)) || showsDatabase(*s, db));
}

TEST(Store, ConcurrentWritesAreCountedAsStored) {
  // Many requests at once, moves, ties, withdrawals of the same players:
  // the standing in memory equals a GROUP BY over what was stored.
  TestDb db;
  auto s = openStore(db);
  std::vector<std::thread> ts;
  std::atomic<int> failed{0};
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(t + 11));
      for (int i = 0; i < 150; ++i) {
        const std::string id = std::to_string(1 + rng() % 60);
        Standing st;
        bool removed = false;
        std::int64_t n = 0;
        const StoreStatus r = rng() % 8 == 0 ? s->withdraw(id, removed, n) : s->submit(id, 1 + rng() % 300, 20000 + i % 3, st);
        failed += r != StoreStatus::Ok;
      }
      QtStore::closeThreadConnection();
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_TRUE(showsDatabase(*s, db, milliseconds(0)));
  // The answer's own rank is exact at once.
  Standing st;
  ASSERT_EQ(s->submit("999", 150, 20001, st), StoreStatus::Ok);
  EXPECT_EQ(st.rank, 1 + db.scalar("SELECT COUNT(*) FROM players WHERE idx > 150"));
  EXPECT_EQ(st.players, db.scalar("SELECT COUNT(*) FROM players"));
}

TEST(Store, TopTenFollowsMovesAndMarksTheOwnRow) {
  TestDb db;
  auto s = openStore(db);
  for (int i = 1; i <= 25; ++i) ASSERT_EQ(put(*s, i, 100 + i), StoreStatus::Ok);  // 25 leads
  Standing st;
  // The leader drops to the bottom: the list is read again and the 11th moves up.
  ASSERT_EQ(s->submit("25", 1, 20000, st), StoreStatus::Ok);
  ASSERT_EQ(st.top.size(), 10u);
  EXPECT_EQ(st.top.front().index, 124);
  EXPECT_EQ(st.top.back().index, 115);
  for (const auto& e : st.top) EXPECT_FALSE(e.own);
  ASSERT_EQ(s->submit("3", 200, 20000, st), StoreStatus::Ok);
  EXPECT_EQ(st.top.front().index, 200);
  EXPECT_TRUE(st.top.front().own);
  EXPECT_EQ(st.top.front().tail, "3");
  bool removed = false;
  std::int64_t n = 0;
  ASSERT_EQ(s->withdraw("3", removed, n), StoreStatus::Ok);
  ASSERT_EQ(s->submit("1", 101, 20000, st), StoreStatus::Ok);
  EXPECT_EQ(st.top.front().index, 124);
  EXPECT_EQ(st.top.back().index, 115);
}

// The players per index of the SQLite file at the path now, over a new
// connection (the test database's own stays on the file it opened).
Pairs groupByAt(const std::string& path) {
  static int n = 0;
  const QString name = QStringLiteral("fresh-%1").arg(++n);
  Pairs rows;
  {
    QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
    c.setDatabaseName(QString::fromStdString(path));
    if (!c.open()) throw std::runtime_error("cannot open " + path);
    QSqlQuery q(c);
    if (!q.exec("SELECT idx, COUNT(*) FROM players GROUP BY idx ORDER BY idx")) throw std::runtime_error("group by");
    while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    q.finish();
    c.close();
  }
  QSqlDatabase::removeDatabase(name);
  return rows;
}

TEST(Store, SqliteFileDeletedOrReplacedUnderIt) {
  if (usePostgres()) GTEST_SKIP() << "SQLite only";
  TestDb db;
  const std::string path = db.url.substr(7);
  auto s = openStore(db);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(put(*s, i, i), StoreStatus::Ok);
  ASSERT_EQ(s->health(), StoreStatus::Ok);

  // Another connection writes the same file (a tool; a restore into it):
  // the standing is read again.
  db.scalar("INSERT INTO players (id, idx, first_day, last_day) VALUES (77, 40, 1, 1)");
  EXPECT_TRUE(showsDatabase(*s, db));

  // A copy made now (an older backup), restored later over the path.
  const std::string backup = db.folder + "/backup.db";
  db.scalar("VACUUM INTO '" + backup + "'");
  for (int i = 6; i <= 9; ++i) ASSERT_EQ(put(*s, i, 100 + i), StoreStatus::Ok);

  // Deleted: writes are refused (nothing goes into the deleted file), and
  // health says so at once.
  std::filesystem::remove(path);
  std::this_thread::sleep_for(milliseconds(1100));
  EXPECT_EQ(s->health(), StoreStatus::Unavailable);
  EXPECT_EQ(put(*s, 50, 3), StoreStatus::Unavailable);
  EXPECT_FALSE(std::filesystem::exists(path));

  // The backup restored at the path: opened again, its standing read.
  std::filesystem::rename(backup, path);
  std::filesystem::remove(path + "-wal");
  std::filesystem::remove(path + "-shm");
  std::this_thread::sleep_for(milliseconds(400));
  ASSERT_EQ(put(*s, 51, 3), StoreStatus::Ok);
  const Pairs restored = groupByAt(path);
  EXPECT_EQ(s->counts(), restored);
  std::int64_t total = 0;
  for (const auto& [idx, count] : restored) total += count;
  EXPECT_EQ(total, 7);  // the first five, the tool's 77, and 51
  std::this_thread::sleep_for(milliseconds(1100));
  EXPECT_EQ(s->health(), StoreStatus::Ok);
}

TEST(Store, PostgresqlRowsReachTheOtherProcesses) {
  if (!usePostgres()) GTEST_SKIP() << "PostgreSQL only";
  TestDb db;
  auto a = openStore(db);
  auto b = openStore(db);
  for (int i = 1; i <= 30; ++i) ASSERT_EQ(put(i % 2 ? *a : *b, i, 1 + i % 7), StoreStatus::Ok);
  EXPECT_TRUE(showsDatabase(*a, db));
  EXPECT_TRUE(showsDatabase(*b, db));

  // One player's requests at both processes count once, at the last index.
  ASSERT_EQ(put(*a, 500, 5), StoreStatus::Ok);
  ASSERT_EQ(put(*b, 500, 9), StoreStatus::Ok);
  EXPECT_TRUE(showsDatabase(*a, db));
  EXPECT_TRUE(showsDatabase(*b, db));
  EXPECT_EQ(a->standingAt(9).players, db.scalar("SELECT COUNT(*) FROM players"));

  // A withdrawal at one process, and the other's daily clean-up.
  bool removed = false;
  std::int64_t n = 0;
  ASSERT_EQ(a->withdraw("500", removed, n), StoreStatus::Ok);
  EXPECT_TRUE(removed);
  ASSERT_EQ(put(*a, 600, 3, 100), StoreStatus::Ok);  // last seen long ago
  ASSERT_EQ(put(*a, 601, 4, 100), StoreStatus::Ok);
  std::int64_t deleted = 0;
  ASSERT_EQ(b->expire(1000, deleted), StoreStatus::Ok);
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(showsDatabase(*a, db));
  EXPECT_TRUE(showsDatabase(*b, db));

  // Out of order: a transaction that has its id before a delta read and
  // commits after later ones committed, past several reads.
  Direct slow(db, "slow-writer");
  slow.exec("BEGIN");
  slow.exec("UPDATE player_rows SET idx = 4000, xid = pg_current_xact_id()::text::bigint WHERE id = 1");
  for (int i = 700; i < 720; ++i) ASSERT_EQ(put(*b, i, 2), StoreStatus::Ok);
  std::this_thread::sleep_for(milliseconds(800));
  slow.exec("COMMIT");
  EXPECT_TRUE(showsDatabase(*a, db));
  EXPECT_TRUE(showsDatabase(*b, db));
  EXPECT_EQ(a->standingAt(3999).rank, 2);
  QtStore::closeThreadConnection();
}

TEST(Store, PostgresqlProcessStartingWhileOthersWrite) {
  if (!usePostgres()) GTEST_SKIP() << "PostgreSQL only";
  TestDb db;
  auto a = openStore(db);
  std::atomic<bool> stop{false};
  std::atomic<int> failed{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(t + 3));
      while (!stop) failed += put(*a, 1 + rng() % 400, 1 + rng() % 2000) != StoreStatus::Ok;
      QtStore::closeThreadConnection();
    });
  std::this_thread::sleep_for(milliseconds(300));
  auto late = openStore(db);
  std::this_thread::sleep_for(milliseconds(500));
  stop = true;
  for (auto& w : writers) w.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_TRUE(showsDatabase(*late, db));
  EXPECT_TRUE(showsDatabase(*a, db));
}

TEST(Store, PostgresqlRebuildsAfterARestart) {
  if (!usePostgres()) GTEST_SKIP() << "PostgreSQL only";
  TestDb db;
  auto a = openStore(db);
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(put(*a, i, i), StoreStatus::Ok);
  // A change no delta read sees (one that bypasses the service, as a restore
  // from a backup does, to a row read before): only a rebuild finds it.
  std::this_thread::sleep_for(milliseconds(600));
  {
    Direct op(db, "operator");
    op.exec("UPDATE player_rows SET idx = 77 WHERE id = 3");
  }
  std::this_thread::sleep_for(milliseconds(600));
  EXPECT_NE(a->counts(), groupBy(db));
  clusterCommand("QUARN_SITE_PG_KILL");
  EXPECT_EQ(put(*a, 11, 11), StoreStatus::Unavailable);
  EXPECT_EQ(a->health(), StoreStatus::Unavailable);
  clusterCommand("QUARN_SITE_PG_START");
  StoreStatus st = StoreStatus::Unavailable;
  for (int i = 0; i < 50 && st != StoreStatus::Ok; ++i) {
    st = put(*a, 12, 12);
    if (st != StoreStatus::Ok) std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_EQ(st, StoreStatus::Ok);
  EXPECT_TRUE(showsDatabase(*a, db));
  QtStore::closeThreadConnection();
}

namespace {

std::string rankTarget(std::int64_t id, std::int64_t idx, bool remove = false) {
  const std::string digits = std::to_string(id);
  const auto query =
      quarn::rankQuery(quarn::indexDigits(idx), digits, quarn::checkValue(digits, static_cast<std::uint64_t>(idx), 3, 7), remove, true);
  std::string t(quarn::kStatisticsPath);
  for (std::size_t i = 0; i < query.size(); ++i) t += (i ? "&" : "?") + query[i].first + "=" + query[i].second;
  return t;
}

long long jsonField(const std::string& json, const std::string& name) {
  std::smatch m;
  if (std::regex_search(json, m, std::regex("\"" + name + "\":(-?[0-9]+)"))) return std::stoll(m[1]);
  return -1;
}

}  // namespace

TEST(Store, PostgresqlThreeProcessesThroughKillsKeepEveryAnswer) {
  // Three services on one database take random moves and withdrawals; one
  // of them and then the database server are killed with SIGKILL during
  // it. Every answered request is in the database (or a later one of the
  // same player that was cut off unanswered), and the standing each service
  // shows equals a GROUP BY over the players once its second has passed.
  if (!usePostgres()) GTEST_SKIP() << "PostgreSQL only";
  TestDb db;
  std::vector<std::unique_ptr<Service>> services;
  for (int i = 0; i < 3; ++i)
    services.push_back(std::make_unique<Service>(std::vector<std::string>{"--database", db.url, "--rate-limit", "0", "--threads", "4"}));
  std::vector<int> ports;
  for (auto& s : services) ports.push_back(s->port);
  std::atomic<bool> killed{false}, stop{false};
  struct Action {
    std::int64_t idx;  // 0: withdrawn
    bool answered;
  };
  constexpr int kClients = 6, kIds = 40;
  std::vector<std::map<std::int64_t, std::vector<Action>>> actions(kClients);
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  struct Join {  // also when a step below throws
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Join() {
      stop = true;
      for (auto& c : threads)
        if (c.joinable()) c.join();
    }
  } join{stop, clients};
  for (int t = 0; t < kClients; ++t)
    clients.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(100 + t));
      while (!stop) {
        const std::int64_t id = 1000000 * (t + 1) + rng() % kIds;  // each client its own players
        const bool remove = rng() % 10 == 0;
        const std::int64_t idx = remove ? 5 : 1 + rng() % 3000;
        int which = static_cast<int>(rng() % 3);
        if (which == 1 && killed) which = 2;
        bool ok = false;
        try {
          ok = getJson(ports[static_cast<std::size_t>(which)], rankTarget(id, idx, remove)).status == 200;
        } catch (const std::exception&) {
        }
        actions[static_cast<std::size_t>(t)][id].push_back(Action{remove ? 0 : idx, ok});
        answered += ok;
      }
    });
  std::this_thread::sleep_for(milliseconds(800));
  EXPECT_EQ(services[1]->stop(9), 128 + 9);
  killed = true;
  std::this_thread::sleep_for(milliseconds(700));
  clusterCommand("QUARN_SITE_PG_KILL");
  clusterCommand("QUARN_SITE_PG_START");
  std::this_thread::sleep_for(milliseconds(1000));
  stop = true;
  for (auto& c : clients) c.join();
  EXPECT_GT(answered.load(), 100);

  // Each player's row is its last answered request, or one after it that
  // got no answer (cut off after its commit).
  std::map<std::int64_t, std::int64_t> stored;
  for (const auto& [id, idx] : db.pairs("SELECT id, idx FROM players")) stored[id] = idx;
  int checked = 0;
  for (const auto& perClient : actions)
    for (const auto& [id, list] : perClient) {
      std::size_t last = list.size();
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].answered) last = i;
      if (last == list.size()) continue;
      std::set<std::int64_t> allowed{list[last].idx};
      for (std::size_t i = last + 1; i < list.size(); ++i) allowed.insert(list[i].idx);
      const std::int64_t now = stored.count(id) ? stored[id] : 0;
      EXPECT_EQ(allowed.count(now), 1u) << "player " << id << " stored at " << now;
      ++checked;
    }
  EXPECT_GT(checked, 50);

  // The killed one started again; every service's standing after its second.
  services[1] = std::make_unique<Service>(std::vector<std::string>{"--database", db.url, "--rate-limit", "0"});
  ports[1] = services[1]->port;
  for (std::size_t i = 0; i < services.size(); ++i) {
    SCOPED_TRACE("service " + std::to_string(i));
    int health = 0;
    for (int k = 0; k < 100 && health != 200; ++k) {
      health = request(ports[i], "/healthz").status;
      if (health != 200) std::this_thread::sleep_for(milliseconds(100));
    }
    ASSERT_EQ(health, 200);
    std::this_thread::sleep_for(kFresh);  // the other services' probes reach this one
    const std::int64_t probe = 999999999999990 + static_cast<std::int64_t>(i);
    for (std::int64_t at : {1, 2, 4, 10, 100, 500, 1000, 2000, 2999, 3000}) {
      const Reply r = getJson(ports[i], rankTarget(probe, at));
      ASSERT_EQ(r.status, 200) << r.body;
      EXPECT_EQ(jsonField(r.body, "players"), db.scalar("SELECT COUNT(*) FROM players")) << at;
      EXPECT_EQ(jsonField(r.body, "rank"), 1 + db.scalar("SELECT COUNT(*) FROM players WHERE idx > " + std::to_string(at))) << at;
    }
    EXPECT_EQ(getJson(ports[i], rankTarget(probe, 5, true)).status, 200);
  }
}

TEST(Store, CleanUpInStepsDeletesAllThatExpired) {
  // More players than one step of the clean-up takes, between the others.
  TestDb db;
  auto s = openStore(db);
  for (int i = 0; i < 2600; ++i) ASSERT_EQ(put(*s, 1 + i, 1 + i % 50, i % 5 == 0 ? 20000 : 100), StoreStatus::Ok);
  std::int64_t deleted = 0;
  ASSERT_EQ(s->expire(1000, deleted), StoreStatus::Ok);
  EXPECT_EQ(deleted, 2080);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM players"), 520);
  EXPECT_TRUE(showsDatabase(*s, db, milliseconds(0)));
  QtStore::closeThreadConnection();
}
