#include "site/qt_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace quarn::site {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a request waits for its write at most; the request's own bound
// (two seconds) leaves room for the answer after it.
constexpr milliseconds kAnswerBound{1500};
// SQLite: how long the writer waits for a lock another process holds.
constexpr int kSqliteBusyMs = 1000;
// SQLite: how long the health probe waits for the write lock.
constexpr int kProbeBusyMs = 200;
// PostgreSQL: how long the health probe waits for its writer's answer.
constexpr milliseconds kProbeBound{450};
// PostgreSQL: statement and lock bounds of every connection.
constexpr int kStatementMs = 1500;
constexpr int kLockMs = 1000;
// PostgreSQL: the delta read's period and how old the standing of the other
// processes' players may be before a rank is refused.
constexpr milliseconds kRefreshPeriod{250};
constexpr milliseconds kFreshness{1000};
// PostgreSQL: a withdrawn or expired player stays as a row without index
// (a tombstone) this long, so that every process reads its going; a process
// that has not read for half of it rebuilds instead.
constexpr std::int64_t kTombstoneSeconds = 600;
constexpr milliseconds kRebuildAfterGap{kTombstoneSeconds * 1000 / 2};
// PostgreSQL: the writer threads of a process (each its own connection, so
// that the database flushes their commits together), and the lane of the
// thread that reads the other processes' rows and runs the clean-up.
constexpr int kPgWriters = 4;
constexpr int kReaderLane = -1;

// Writers' commits (any number at once) against a reader's snapshot (alone,
// and before any writer that comes after it): each commit is counted before
// a snapshot that could see it, or after the reader counted that snapshot.
class Gate {
 public:
  class Committing {
   public:
    explicit Committing(Gate& g) : g_(g) {
      std::unique_lock<std::mutex> hold(g_.m_);
      g_.cv_.wait(hold, [&] { return !g_.reading_ && g_.readersWaiting_ == 0; });
      ++g_.committing_;
    }
    ~Committing() {
      std::lock_guard<std::mutex> hold(g_.m_);
      if (--g_.committing_ == 0) g_.cv_.notify_all();
    }

   private:
    Gate& g_;
  };
  class Reading {
   public:
    explicit Reading(Gate& g) : g_(g) {
      std::unique_lock<std::mutex> hold(g_.m_);
      ++g_.readersWaiting_;
      g_.cv_.wait(hold, [&] { return g_.committing_ == 0; });
      --g_.readersWaiting_;
      g_.reading_ = true;
    }
    ~Reading() {
      std::lock_guard<std::mutex> hold(g_.m_);
      g_.reading_ = false;
      g_.cv_.notify_all();
    }

   private:
    Gate& g_;
  };

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int committing_ = 0, readersWaiting_ = 0;
  bool reading_ = false;
};

std::int64_t wallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
std::int64_t steadyMs() {
  return std::chrono::duration_cast<milliseconds>(Clock::now().time_since_epoch()).count();
}

// A database error. Its text never holds a value of the request: statements
// are prepared and their values bound, and the text is cut to the driver's
// message with every longer run of digits blanked.
struct DbError : std::runtime_error {
  DbError(const std::string& what, bool retry, bool busy = false) : std::runtime_error(what), retry(retry), busy(busy) {}
  bool retry;
  bool busy;  // SQLite: another connection holds the lock
};

std::string scrubbed(const QString& text) {
  std::string s = text.left(200).toStdString();
  int run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    run = (s[i] >= '0' && s[i] <= '9') ? run + 1 : 0;
    if (run >= 4)
      for (std::size_t k = i + 1 - static_cast<std::size_t>(run); k <= i; ++k) s[k] = '#';
  }
  for (auto& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

bool isRetryable(const QSqlError& e) {
  const QString code = e.nativeErrorCode();
  // PostgreSQL: deadlock detected, serialization failure.
  return code == QLatin1String("40P01") || code == QLatin1String("40001");
}
// A wait that ran out (the connection is fine): SQLite busy or locked,
// PostgreSQL lock_timeout or statement_timeout.
bool isBusy(const QSqlError& e) {
  const QString code = e.nativeErrorCode();
  return code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("55P03") ||
         code == QLatin1String("57014") || e.text().contains(QLatin1String("database is locked"));
}

[[noreturn]] void fail(const char* where, const QSqlError& e) {
  throw DbError(std::string(where) + ": " + scrubbed(e.text()), isRetryable(e), isBusy(e));
}

void execPlain(QSqlDatabase db, const char* sql) {
  QSqlQuery q(db);
  if (!q.exec(QString::fromLatin1(sql))) fail(sql, q.lastError());
}

QVariant v(std::int64_t n) { return QVariant::fromValue<qlonglong>(n); }

// ---- Statements -------------------------------------------------------------------------

// SQLite, on the writer's connection.
constexpr const char* kSqlSelect = "SELECT idx, last_day, first_day FROM players WHERE id = ?";
constexpr const char* kSqlInsert = "INSERT INTO players (id, idx, first_day, last_day) VALUES (?, ?, ?, ?)";
constexpr const char* kSqlMove = "UPDATE players SET idx = ?, last_day = ? WHERE id = ?";
constexpr const char* kSqlDelete = "DELETE FROM players WHERE id = ? RETURNING idx";
// The daily clean-up in steps of a thousand (by the last-day index), so that
// the requests queued meanwhile wait for one step, not for all of it.
constexpr const char* kSqlExpire =
    "DELETE FROM players WHERE id IN (SELECT id FROM players WHERE last_day < ? LIMIT 1000) RETURNING id, idx";
constexpr const char* kSqlCounts = "SELECT idx, COUNT(*) FROM players GROUP BY idx";
constexpr const char* kSqlTop = "SELECT id, idx, first_day FROM players WHERE idx > 0 ORDER BY idx DESC, first_day, id LIMIT 20";

// PostgreSQL, on player_rows (the view players shows those on the
// leaderboard). A write stamps the row with its transaction's id, which the
// delta reads of the other processes go by; a player who leaves becomes a
// row without index (gone_at set) until the tombstones are purged. The
// writer's batch takes many players in one statement, their values bound as
// arrays (one player at most once in each).
constexpr const char* kPgUpsertMany =
    "INSERT INTO player_rows AS p (id, idx, first_day, last_day, xid, gone_at) "
    "SELECT t.id, t.idx, t.day, t.day, pg_current_xact_id()::text::bigint, NULL "
    "FROM unnest(?::bigint[], ?::integer[], ?::integer[]) WITH ORDINALITY AS t(id, idx, day, n) ORDER BY t.n "
    "ON CONFLICT (id) DO UPDATE SET idx = excluded.idx, last_day = excluded.last_day, xid = excluded.xid, gone_at = NULL, "
    "first_day = CASE WHEN p.gone_at IS NULL THEN p.first_day ELSE excluded.first_day END "
    "WHERE p.idx <> excluded.idx OR p.last_day <> excluded.last_day OR p.gone_at IS NOT NULL "
    "RETURNING id, first_day";
constexpr const char* kPgFirstDays = "SELECT id, first_day FROM player_rows WHERE id = ANY(?::bigint[])";
constexpr const char* kPgWithdrawMany =
    "UPDATE player_rows SET idx = 0, gone_at = ?, xid = pg_current_xact_id()::text::bigint "
    "WHERE id = ANY(?::bigint[]) AND gone_at IS NULL RETURNING id";
constexpr const char* kPgExpire =
    "UPDATE player_rows SET idx = 0, gone_at = ?, xid = pg_current_xact_id()::text::bigint "
    "WHERE id IN (SELECT id FROM player_rows WHERE last_day < ? AND gone_at IS NULL LIMIT 1000) RETURNING id";
constexpr const char* kPgPurge = "DELETE FROM player_rows WHERE gone_at IS NOT NULL AND gone_at < ?";
constexpr const char* kPgHorizon = "SELECT pg_snapshot_xmin(pg_current_snapshot())::text::bigint";
constexpr const char* kPgDelta = "SELECT id, idx, first_day FROM player_rows WHERE xid >= ?";
constexpr const char* kPgAll = "SELECT id, idx FROM player_rows WHERE gone_at IS NULL";
constexpr const char* kPgProbe = "SELECT pg_current_xact_id()";
constexpr const char* kPing = "SELECT 1";

// The schema, step by step; schema_version holds how many steps ran. The
// counts per index of the first step are kept in memory since the second.
const std::vector<const char*> kFirstStep{
    "CREATE TABLE players (id BIGINT PRIMARY KEY, idx INTEGER NOT NULL, first_day INTEGER NOT NULL, "
    "last_day INTEGER NOT NULL)",
    "CREATE INDEX players_by_rank ON players (idx DESC, first_day, id)",
    "CREATE INDEX players_by_last_day ON players (last_day)",
    "CREATE TABLE index_counts (idx INTEGER PRIMARY KEY, players BIGINT NOT NULL)",
    "CREATE TABLE block_counts (block INTEGER PRIMARY KEY, players BIGINT NOT NULL)",
};
const std::vector<std::vector<const char*>> kSqliteSteps{
    kFirstStep,
    {"DROP TABLE index_counts", "DROP TABLE block_counts"},
};
const std::vector<std::vector<const char*>> kPostgresSteps{
    kFirstStep,
    {"DROP TABLE index_counts", "DROP TABLE block_counts", "ALTER TABLE players RENAME TO player_rows",
     "ALTER TABLE player_rows ADD COLUMN xid BIGINT NOT NULL DEFAULT 0", "ALTER TABLE player_rows ADD COLUMN gone_at BIGINT",
     "CREATE INDEX player_rows_by_xid ON player_rows (xid)",
     "CREATE INDEX player_rows_gone ON player_rows (gone_at) WHERE gone_at IS NOT NULL",
     // What the leaderboard holds, for anyone who reads the database.
     "CREATE VIEW players AS SELECT id, idx, first_day, last_day FROM player_rows WHERE gone_at IS NULL"},
};

// ---- Connections ------------------------------------------------------------------------

std::atomic<int> gConnectionNumber{0};
std::atomic<std::uint64_t> gStoreNumber{1};

// One Qt SQL connection and its prepared statements.
struct Connection {
  QString name;
  bool sqlite = true;
  std::uint64_t store = 0;       // the store it belongs to
  std::uint64_t generation = 0;  // SQLite: the file it was opened on
  std::map<const char*, std::unique_ptr<QSqlQuery>> prepared;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    prepared.clear();
    {
      QSqlDatabase d = QSqlDatabase::database(name, false);
      if (d.isOpen()) d.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
  bool isOpen() const { return db().isOpen(); }

  QSqlQuery& exec(const char* sql, std::initializer_list<QVariant> values) {
    auto& p = prepared[sql];
    if (!p) {
      p = std::make_unique<QSqlQuery>(db());
      p->setForwardOnly(true);
      if (!p->prepare(QString::fromLatin1(sql))) {
        const QSqlError e = p->lastError();
        p.reset();
        fail("prepare", e);
      }
    }
    int i = 0;
    for (const auto& value : values) p->bindValue(i++, value);
    if (!p->exec()) fail(sql, p->lastError());
    return *p;
  }
  void plain(const char* sql) { execPlain(db(), sql); }
  void rollbackQuietly() {
    if (isOpen()) QSqlQuery(db()).exec(QStringLiteral("ROLLBACK"));
  }
};

std::unique_ptr<Connection> openConnection(const DatabaseAddress& a, int busyMs) {
  auto c = std::make_unique<Connection>();
  c->name = QStringLiteral("quarn-site-%1").arg(gConnectionNumber.fetch_add(1));
  c->sqlite = a.kind == DatabaseAddress::Kind::Sqlite;
  QSqlDatabase db = QSqlDatabase::addDatabase(c->sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), c->name);
  if (c->sqlite) {
    db.setDatabaseName(QString::fromStdString(a.path));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
  } else {
    db.setHostName(QString::fromStdString(a.host));
    db.setPort(a.port);
    if (!a.user.empty()) db.setUserName(QString::fromStdString(a.user));
    db.setDatabaseName(QString::fromStdString(a.database));
    db.setConnectOptions(QStringLiteral("connect_timeout=2"));
  }
  if (!db.open()) fail("open", db.lastError());
  if (c->sqlite) {
    c->plain("PRAGMA journal_mode=WAL");
    // With the write-ahead log, NORMAL keeps every committed answer through a
    // crash of the process; only a power cut may lose the last ones.
    c->plain("PRAGMA synchronous=NORMAL");
    // Read through SQLite's page cache, not a mapping of the file: mapped
    // pages count as the process's memory, which would grow with the
    // database (100 MB at a million players instead of 21).
    c->plain("PRAGMA mmap_size=0");
  } else {
    // Every wait on the database has its bound: a statement, a lock, a
    // transaction left open.
    QSqlQuery q(db);
    for (const QString& set : {QStringLiteral("SET statement_timeout = %1").arg(kStatementMs),
                               QStringLiteral("SET lock_timeout = %1").arg(kLockMs),
                               QStringLiteral("SET idle_in_transaction_session_timeout = 5000")})
      if (!q.exec(set)) fail("set", q.lastError());
  }
  return c;
}

// Creates and migrates the schema under a lock, so that two processes
// starting together do not race.
void migrate(Connection& c) {
  const auto& steps = c.sqlite ? kSqliteSteps : kPostgresSteps;
  c.plain(c.sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    if (!c.sqlite) c.plain("SELECT pg_advisory_xact_lock(5142093701)");
    c.plain("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) || !q.next())
      fail("schema_version", q.lastError());
    const int version = q.value(0).toInt();
    q.finish();
    for (std::size_t step = static_cast<std::size_t>(version); step < steps.size(); ++step) {
      for (const char* sql : steps[step]) c.plain(sql);
      QSqlQuery ins(c.db());
      ins.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
      ins.bindValue(0, static_cast<int>(step + 1));
      if (!ins.exec()) fail("schema_version", ins.lastError());
    }
    c.plain("COMMIT");
  } catch (...) {
    c.rollbackQuietly();
    throw;
  }
}

std::vector<TopPlayer> readTop(Connection& c) {
  std::vector<TopPlayer> top;
  auto& q = c.exec(kSqlTop, {});
  while (q.next()) top.push_back(TopPlayer{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
  q.finish();
  return top;
}

thread_local std::unique_ptr<Connection> tConnection;

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

}  // namespace

// ---- The store ----------------------------------------------------------------------------

struct QtStore::Impl {
  // One write of a request, queued for the writer thread.
  struct Job {
    enum Kind { Submit, Withdraw, Expire, Probe } kind = Submit;
    std::int64_t id = 0, index = 0, day = 0;
    int lane = 0;  // the thread that writes it
    // The outcome, under m.
    std::mutex m;
    std::condition_variable cv;
    bool done = false, abandoned = false;
    StoreStatus status = StoreStatus::Unavailable;
    bool removed = false;
    std::int64_t firstDay = 0, deleted = 0;
  };
  struct Change {
    std::int64_t id, from, to, firstDay;
  };

  DatabaseAddress address;
  bool sqlite;

  std::mutex startMutex;
  std::atomic<bool> started{false};
  std::string startError;

  // The standing in memory, and the head of the leaderboard.
  mutable std::shared_mutex tableMutex;
  StandingTable table;
  TopList top;
  bool topStale = true;

  // The health probe's last answer.
  std::mutex probeMutex;
  std::atomic<std::int64_t> probeAtMs{std::numeric_limits<std::int64_t>::min() / 2};
  std::atomic<bool> probeOk{false};

  // The writer, its queue; SQLite: the lock file and the file it has open.
  int lockFd = -1;
  std::vector<std::thread> threads;
  std::mutex queueMutex;
  std::condition_variable queueCv;
  std::deque<std::shared_ptr<Job>> queue;
  bool stopping = false;
  bool firstOpenDone = false;  // the writer's first try to open the file
  std::atomic<std::uint64_t> generation{0};
  std::mutex fileMutex;
  FileId opened;
  bool hasOpened = false;  // under fileMutex
  std::atomic<bool> fileGone{false};

  // PostgreSQL: each player as counted here, and the gate between the
  // writers' commits and the reader's snapshots.
  std::unordered_map<std::int64_t, std::int16_t> counted;  // under tableMutex
  Gate gate;
  std::atomic<bool> ready{false};
  std::atomic<std::int64_t> freshAtMs{0};
  std::atomic<bool> schemaReady{false};

  const std::uint64_t number = gStoreNumber.fetch_add(1);

  explicit Impl(DatabaseAddress a) : address(std::move(a)), sqlite(address.kind == DatabaseAddress::Kind::Sqlite) {}

  // ---- SQLite -------------------------------------------------------------------------

  // The lock file beside the database, held for the process's life: a second
  // process writing the same file would make this one's standing wrong.
  // Returns false with the reason when it cannot be taken.
  bool takeLock(std::string& why) {
    if (lockFd >= 0) return true;
    const std::string path = address.path + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      why = "cannot open " + path + ": " + std::strerror(errno);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      why = errno == EWOULDBLOCK ? "another process writes " + address.path + " (it holds " + path + ")"
                                 : "cannot lock " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    lockFd = fd;
    return true;
  }

  static bool fileIdOf(const std::string& path, FileId& id) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    id = FileId{st.st_dev, st.st_ino};
    return true;
  }

  // Whether the file at the path is the one the writer has open.
  bool sameFile() {
    FileId now;
    const bool exists = fileIdOf(address.path, now);
    std::lock_guard<std::mutex> hold(fileMutex);
    return hasOpened && exists && now == opened;
  }

  void rebuildSqlite(Connection& c) {
    StandingTable fresh;
    c.plain("BEGIN");
    try {
      auto& q = c.exec(kSqlCounts, {});
      while (q.next()) fresh.add(q.value(0).toLongLong(), q.value(1).toLongLong());
      q.finish();
      auto head = readTop(c);
      c.plain("COMMIT");
      std::unique_lock<std::shared_mutex> hold(tableMutex);
      table = fresh;
      top.set(std::move(head));
      topStale = false;
    } catch (...) {
      c.rollbackQuietly();
      throw;
    }
  }

  std::int64_t dataVersion(Connection& c) {
    auto& q = c.exec("PRAGMA data_version", {});
    const std::int64_t n = q.next() ? q.value(0).toLongLong() : -1;
    q.finish();
    return n;
  }

  // Makes sure the writer has the file at the path open and its standing
  // read; false when it cannot write now. A file deleted while open is
  // refused until one is there again (a new empty one is not made behind the
  // operator's back); a file replaced (another at the path) is opened and its
  // standing read anew; a file another connection wrote to is read anew.
  bool writerReady(std::unique_ptr<Connection>& c, std::int64_t& version) {
    FileId now;
    const bool exists = fileIdOf(address.path, now);
    bool wasOpened;
    FileId was;
    {
      std::lock_guard<std::mutex> hold(fileMutex);
      wasOpened = hasOpened;
      was = opened;
    }
    if (wasOpened && !exists) {
      if (!fileGone.exchange(true))
        std::fprintf(stderr, "quarn-site: the database file %s was deleted; writes are refused until it is back\n",
                     address.path.c_str());
      c.reset();
      return false;
    }
    if (c && exists && !(now == was)) {
      std::fprintf(stderr, "quarn-site: the database file %s was replaced; it is opened again and its standing read\n",
                   address.path.c_str());
      c.reset();
    }
    try {
      if (!c) {
        std::string why;
        if (!takeLock(why)) throw DbError(why, false);
        c = openConnection(address, kSqliteBusyMs);
        migrate(*c);
        FileId id;
        if (!fileIdOf(address.path, id)) throw DbError("the database file vanished while opening", false);
        {
          std::lock_guard<std::mutex> hold(fileMutex);
          opened = id;
          hasOpened = true;
        }
        fileGone = false;
        rebuildSqlite(*c);
        version = dataVersion(*c);
        generation.fetch_add(1);
        return true;
      }
      const std::int64_t nowVersion = dataVersion(*c);
      if (nowVersion != version) {
        // Another connection committed to the file (a tool, a restore into
        // the same file): the standing is read anew.
        rebuildSqlite(*c);
        version = dataVersion(*c);
      }
      return true;
    } catch (const DbError& e) {
      std::fprintf(stderr, "quarn-site: database (open): %s\n", e.what());
      if (!e.busy) c.reset();
      return false;
    }
  }

  void noteWrite(bool ok) {
    probeOk = ok;
    probeAtMs = steadyMs();
  }

  static void finish(const std::shared_ptr<Job>& j, StoreStatus status) {
    {
      std::lock_guard<std::mutex> hold(j->m);
      j->status = status;
      j->done = true;
    }
    j->cv.notify_all();
  }

  // Runs one batch in one transaction; false (and nothing applied) when it failed.
  bool writeBatch(Connection& c, const std::vector<std::shared_ptr<Job>>& batch, std::vector<Change>& changes) {
    c.plain("BEGIN IMMEDIATE");
    try {
      for (const auto& j : batch) {
        switch (j->kind) {
          case Job::Submit: {
            auto& sel = c.exec(kSqlSelect, {v(j->id)});
            if (!sel.next()) {
              sel.finish();
              c.exec(kSqlInsert, {v(j->id), v(j->index), v(j->day), v(j->day)}).finish();
              changes.push_back({j->id, 0, j->index, j->day});
              j->firstDay = j->day;
              break;
            }
            const std::int64_t old = sel.value(0).toLongLong(), lastDay = sel.value(1).toLongLong();
            j->firstDay = sel.value(2).toLongLong();
            sel.finish();
            if (old != j->index || lastDay != j->day) {
              c.exec(kSqlMove, {v(j->index), v(j->day), v(j->id)}).finish();
              if (old != j->index) changes.push_back({j->id, old, j->index, j->firstDay});
            }
            break;
          }
          case Job::Probe:
            break;
          case Job::Withdraw: {
            auto& del = c.exec(kSqlDelete, {v(j->id)});
            j->removed = del.next();
            if (j->removed) changes.push_back({j->id, del.value(0).toLongLong(), 0, 0});
            del.finish();
            break;
          }
          case Job::Expire: {
            auto& del = c.exec(kSqlExpire, {v(j->day)});
            j->deleted = 0;
            while (del.next()) {
              changes.push_back({del.value(0).toLongLong(), del.value(1).toLongLong(), 0, 0});
              ++j->deleted;
            }
            del.finish();
            break;
          }
        }
      }
      c.plain("COMMIT");
      return true;
    } catch (...) {
      c.rollbackQuietly();
      changes.clear();
      throw;
    }
  }

  void writerLoop() {
    std::unique_ptr<Connection> c;
    std::int64_t version = -1;
    for (bool first = true;; first = false) {
      std::vector<std::shared_ptr<Job>> batch;
      {
        std::unique_lock<std::mutex> hold(queueMutex);
        // The file is opened at once; then it is looked at every quarter
        // second when nothing is written.
        if (!first) queueCv.wait_for(hold, kRefreshPeriod, [&] { return stopping || !queue.empty(); });
        if (stopping && queue.empty()) break;
        batch = takeJobs(0);
      }
      const bool usable = writerReady(c, version);
      if (first) {
        std::lock_guard<std::mutex> hold(queueMutex);
        firstOpenDone = true;
      }
      if (first) queueCv.notify_all();
      if (!usable) {
        if (!batch.empty()) noteWrite(false);
        for (const auto& j : batch) finish(j, StoreStatus::Unavailable);
        continue;
      }
      if (batch.empty()) continue;
      std::vector<Change> changes;
      bool ok = false;
      try {
        ok = writeBatch(*c, batch, changes);
        // Written into the file that is still at the path? If it was deleted
        // or replaced meanwhile, these writes are not where the next start
        // will look: they are answered as not made.
        if (ok && !sameFile()) {
          ok = false;
          changes.clear();
        }
      } catch (const DbError& e) {
        std::fprintf(stderr, "quarn-site: database (write): %s\n", e.what());
        if (!e.busy) c.reset();
      }
      // A write made or refused is the freshest answer to whether one can be.
      noteWrite(ok);
      if (!ok) {
        for (const auto& j : batch) finish(j, StoreStatus::Unavailable);
        continue;
      }
      bool stale = false;
      {
        std::unique_lock<std::shared_mutex> hold(tableMutex);
        for (const auto& ch : changes) {
          table.move(ch.from, ch.to);
          if (!top.update(TopPlayer{ch.id, ch.to, ch.firstDay})) topStale = true;
        }
        stale = topStale;
      }
      if (stale) {
        try {
          c->plain("BEGIN");
          auto head = readTop(*c);
          c->plain("COMMIT");
          std::unique_lock<std::shared_mutex> hold(tableMutex);
          top.set(std::move(head));
          topStale = false;
        } catch (const DbError& e) {
          c->rollbackQuietly();
          std::fprintf(stderr, "quarn-site: database (top): %s\n", e.what());
        }
      }
      // Our own commits do not count as another connection's.
      try {
        version = dataVersion(*c);
      } catch (const DbError&) {
      }
      for (const auto& j : batch) finish(j, StoreStatus::Ok);
    }
  }

  // The queued jobs of one thread; what waited past its bound has had its
  // 503 already and is dropped. The caller holds queueMutex.
  std::vector<std::shared_ptr<Job>> takeJobs(int lane) {
    std::vector<std::shared_ptr<Job>> taken;
    auto keep = queue.begin();
    for (auto& j : queue) {
      if (j->lane != lane) {
        *keep++ = std::move(j);
        continue;
      }
      std::lock_guard<std::mutex> jm(j->m);
      if (!j->abandoned) taken.push_back(std::move(j));
    }
    queue.erase(keep, queue.end());
    return taken;
  }
  bool hasJobs(int lane) const {
    return std::any_of(queue.begin(), queue.end(), [&](const auto& j) { return j->lane == lane; });
  }

  // Queues a write and waits for it within the bound. PostgreSQL: first
  // for the standing to be read, right after the start or a reconnection;
  // a player's writes always go to the same writer, the clean-up to the
  // reader of the other processes' rows.
  StoreStatus queueJob(const std::shared_ptr<Job>& j, milliseconds bound = kAnswerBound) {
    const auto until = Clock::now() + bound;
    while (!sqlite && !freshEnough()) {
      if (Clock::now() >= until) return StoreStatus::Unavailable;
      std::this_thread::sleep_for(milliseconds(20));
    }
    if (!sqlite)
      j->lane = j->kind == Job::Expire  ? kReaderLane
                : j->kind == Job::Probe ? 0
                                        : static_cast<int>(static_cast<std::uint64_t>(j->id) % kPgWriters);
    {
      std::lock_guard<std::mutex> hold(queueMutex);
      if (stopping) return StoreStatus::Unavailable;
      queue.push_back(j);
    }
    // The threads wait on one condition, each for its own lane.
    if (sqlite) queueCv.notify_one();
    else queueCv.notify_all();
    std::unique_lock<std::mutex> hold(j->m);
    if (!j->cv.wait_until(hold, until, [&] { return j->done; })) {
      j->abandoned = true;
      return StoreStatus::Unavailable;
    }
    return j->status;
  }

  // ---- PostgreSQL ---------------------------------------------------------------------

  // Sets what this process counts for a player; the caller holds tableMutex.
  void countAs(std::int64_t id, std::int64_t index, std::int64_t firstDay) {
    auto it = counted.find(id);
    const std::int64_t old = it == counted.end() ? 0 : it->second;
    // The head of the list also keeps a first day that changed.
    if (!top.update(TopPlayer{id, index, firstDay})) topStale = true;
    if (old == index) return;
    if (index > 0) {
      if (it == counted.end()) counted.emplace(id, static_cast<std::int16_t>(index));
      else it->second = static_cast<std::int16_t>(index);
    } else {
      counted.erase(it);
    }
    table.move(old, index);
  }

  // The whole standing from one snapshot; its horizon starts the delta reads.
  void rebuildPostgres(Connection& c, std::int64_t& horizon) {
    Gate::Reading hold(gate);
    const std::int64_t at = steadyMs();
    c.plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
      c.plain("SET LOCAL statement_timeout = 60000");
      auto& h = c.exec(kPgHorizon, {});
      if (!h.next()) fail("horizon", h.lastError());
      const std::int64_t xmin = h.value(0).toLongLong();
      h.finish();
      std::unordered_map<std::int64_t, std::int16_t> all;
      StandingTable fresh;
      auto& q = c.exec(kPgAll, {});
      while (q.next()) {
        const std::int64_t idx = storedIndex(q.value(1).toLongLong());
        if (idx < 1) continue;
        all.emplace(q.value(0).toLongLong(), static_cast<std::int16_t>(idx));
        fresh.add(idx, 1);
      }
      q.finish();
      auto head = readTop(c);
      c.plain("COMMIT");
      std::unique_lock<std::shared_mutex> hold(tableMutex);
      counted.swap(all);
      table = fresh;
      top.set(std::move(head));
      topStale = false;
      horizon = xmin;
      freshAtMs = at;
      ready = true;
    } catch (...) {
      c.rollbackQuietly();
      throw;
    }
  }

  // Every row changed by a transaction at or after the horizon: those that
  // committed before the last snapshot are read again (harmless: a row says
  // where the player is, not by how much to move), and those still running
  // then are read now whatever order they committed in.
  void deltaPostgres(Connection& c, std::int64_t& horizon) {
    Gate::Reading hold(gate);
    const std::int64_t at = steadyMs();
    c.plain("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
      auto& h = c.exec(kPgHorizon, {});
      if (!h.next()) fail("horizon", h.lastError());
      const std::int64_t xmin = h.value(0).toLongLong();
      h.finish();
      std::vector<TopPlayer> rows;
      auto& q = c.exec(kPgDelta, {v(horizon)});
      while (q.next())
        rows.push_back(TopPlayer{q.value(0).toLongLong(), storedIndex(q.value(1).toLongLong()), q.value(2).toLongLong()});
      q.finish();
      bool stale;
      {
        std::unique_lock<std::shared_mutex> hold(tableMutex);
        for (const auto& r : rows) countAs(r.id, r.index, r.firstDay);
        stale = topStale;
      }
      if (stale) {
        auto head = readTop(c);
        std::unique_lock<std::shared_mutex> hold(tableMutex);
        top.set(std::move(head));
        topStale = false;
      }
      c.plain("COMMIT");
      horizon = xmin;
      freshAtMs = at;
    } catch (...) {
      c.rollbackQuietly();
      throw;
    }
  }

  // A PostgreSQL array of numbers, bound as one value.
  static QVariant arrayOf(const std::vector<std::int64_t>& numbers) {
    std::string text = "{";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (i) text += ',';
      text += std::to_string(numbers[i]);
    }
    return QString::fromStdString(text + "}");
  }

  // Runs one batch of writes in one transaction, a few statements for all of
  // it, and leaves the transaction for the caller to commit. The players go
  // in the order of their ids (two processes' batches then take their row
  // locks in the same order and do not deadlock each other); a player with
  // several writes in the batch has them in rounds, in the order they came.
  // The changes are given in the order they are to be counted; nothing when
  // it failed.
  void writePostgresBatch(Connection& c, std::vector<std::shared_ptr<Job>> batch, std::vector<Change>& changes) {
    std::stable_sort(batch.begin(), batch.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    std::vector<std::vector<Job*>> rounds;
    for (std::size_t i = 0, round = 0; i < batch.size(); ++i) {
      Job* j = batch[i].get();
      round = i > 0 && batch[i - 1]->id == j->id ? round + 1 : 0;
      if (rounds.size() <= round) rounds.emplace_back();
      rounds[round].push_back(j);
    }
    c.plain("BEGIN");
    try {
      for (const auto& round : rounds) {
        std::vector<std::int64_t> ids, indexes, days, gone;
        std::vector<Job*> submits, withdraws;
        for (Job* j : round) {
          if (j->kind == Job::Submit) {
            submits.push_back(j);
            ids.push_back(j->id);
            indexes.push_back(j->index);
            days.push_back(j->day);
          } else {
            withdraws.push_back(j);
            gone.push_back(j->id);
          }
        }
        if (!submits.empty()) {
          // A player whose row already said this is not written; the first
          // day is read for those.
          std::unordered_map<std::int64_t, std::int64_t> firstDays;
          auto& q = c.exec(kPgUpsertMany, {arrayOf(ids), arrayOf(indexes), arrayOf(days)});
          while (q.next()) firstDays[q.value(0).toLongLong()] = q.value(1).toLongLong();
          q.finish();
          if (firstDays.size() < submits.size()) {
            std::vector<std::int64_t> unchanged;
            for (Job* j : submits)
              if (!firstDays.count(j->id)) unchanged.push_back(j->id);
            auto& f = c.exec(kPgFirstDays, {arrayOf(unchanged)});
            while (f.next()) firstDays[f.value(0).toLongLong()] = f.value(1).toLongLong();
            f.finish();
          }
          for (Job* j : submits) {
            const auto it = firstDays.find(j->id);
            j->firstDay = it == firstDays.end() ? j->day : it->second;
            changes.push_back({j->id, 0, j->index, j->firstDay});
          }
        }
        if (!withdraws.empty()) {
          std::set<std::int64_t> removed;
          auto& q = c.exec(kPgWithdrawMany, {v(wallSeconds()), arrayOf(gone)});
          while (q.next()) removed.insert(q.value(0).toLongLong());
          q.finish();
          for (Job* j : withdraws) {
            j->removed = removed.count(j->id) > 0;
            changes.push_back({j->id, 0, 0, 0});
          }
        }
      }
    } catch (...) {
      c.rollbackQuietly();
      changes.clear();
      throw;
    }
  }

  // PostgreSQL: a few writer threads per process, each with its own
  // connection and its own share of the players (by id), write the
  // requests in batches (one transaction, one flush of the log for all that
  // waited on that writer); the reader thread reads the other processes'
  // rows every quarter second and runs the clean-up. A writer's commit and
  // its counting, and the reader's snapshot and its counting, never overlap
  // (the gate), so the standing in memory takes every row in the order the
  // database committed it: a delta read never puts back what a later write
  // of this process changed, and a player's writes land in their order.
  void postgresWriterLoop(int lane) {
    std::unique_ptr<Connection> c;
    std::int64_t failedAt = std::numeric_limits<std::int64_t>::min() / 2;
    for (;;) {
      std::vector<std::shared_ptr<Job>> batch;
      {
        std::unique_lock<std::mutex> hold(queueMutex);
        queueCv.wait(hold, [&] { return stopping || hasJobs(lane); });
        if (stopping && !hasJobs(lane)) break;
        batch = takeJobs(lane);
      }
      // A probe asks whether a write could be made now: it waits at most a
      // fifth of a second for the table's lock and takes the lock every
      // writer takes, so it holds no writer up.
      const auto probes = std::stable_partition(batch.begin(), batch.end(), [](const auto& j) { return j->kind != Job::Probe; });
      for (auto it = probes; it != batch.end(); ++it) {
        bool ok = false;
        try {
          if (!c) c = openConnection(address, 0);
          c->plain("BEGIN");
          c->plain("SET LOCAL lock_timeout = 200");
          c->plain("LOCK TABLE player_rows IN ROW EXCLUSIVE MODE");
          auto& q = c->exec(kPgProbe, {});
          ok = q.next();
          q.finish();
          c->plain("ROLLBACK");
        } catch (const DbError& e) {
          std::fprintf(stderr, "quarn-site: database (health): %s\n", e.what());
          if (c) c->rollbackQuietly();
          if (!e.busy) c.reset();
        }
        finish(*it, ok ? StoreStatus::Ok : StoreStatus::Unavailable);
      }
      batch.erase(probes, batch.end());
      if (batch.empty()) continue;
      std::vector<Change> changes;
      bool ok = false;
      // A database that refused is tried again after a quarter second, not
      // at every request.
      if (!c && steadyMs() - failedAt >= kRefreshPeriod.count()) {
        try {
          c = openConnection(address, 0);
        } catch (const DbError& e) {
          std::fprintf(stderr, "quarn-site: database (write): %s\n", e.what());
          failedAt = steadyMs();
        }
      }
      for (int attempt = 0; c && !ok && attempt < 3; ++attempt) {
        try {
          writePostgresBatch(*c, batch, changes);
          Gate::Committing hold(gate);
          try {
            c->plain("COMMIT");
          } catch (...) {
            c->rollbackQuietly();
            changes.clear();
            throw;
          }
          std::unique_lock<std::shared_mutex> counting(tableMutex);
          for (const auto& ch : changes) countAs(ch.id, ch.to, ch.firstDay);
          ok = true;
        } catch (const DbError& e) {
          // A deadlock with another process's batch is tried again; a
          // bound that ran out leaves the connection as it is.
          if (e.retry) continue;
          std::fprintf(stderr, "quarn-site: database (write): %s\n", e.what());
          if (!e.busy) {
            c.reset();
            failedAt = steadyMs();
          }
          break;
        }
      }
      noteWrite(ok);
      for (const auto& j : batch) finish(j, ok ? StoreStatus::Ok : StoreStatus::Unavailable);
    }
  }

  void postgresReaderLoop() {
    std::unique_ptr<Connection> c;
    std::int64_t horizon = 0, lastPurge = 0;
    for (bool first = true;; first = false) {
      std::vector<std::shared_ptr<Job>> cleanUps;
      {
        std::unique_lock<std::mutex> hold(queueMutex);
        if (!first) queueCv.wait_for(hold, kRefreshPeriod, [&] { return stopping || hasJobs(kReaderLane); });
        if (stopping) break;
        cleanUps = takeJobs(kReaderLane);
      }
      struct FirstDone {
        Impl& m;
        bool on;
        ~FirstDone() {
          if (!on) return;
          {
            std::lock_guard<std::mutex> hold(m.queueMutex);
            m.firstOpenDone = true;
          }
          m.queueCv.notify_all();
        }
      } firstDone{*this, first};
      try {
        if (!c) {
          // A new connection may be to a restarted or restored database:
          // the standing is read whole.
          ready = false;
          c = openConnection(address, 0);
          if (!schemaReady) {
            migrate(*c);
            schemaReady = true;
          }
          rebuildPostgres(*c, horizon);
        }
        // A step of the clean-up; the players it took are counted by the
        // delta read right after it, before its answer.
        for (const auto& j : cleanUps) {
          auto& q = c->exec(kPgExpire, {v(wallSeconds()), v(j->day)});
          j->deleted = 0;
          while (q.next()) ++j->deleted;
          q.finish();
        }
        if (steadyMs() - freshAtMs.load() > kRebuildAfterGap.count()) rebuildPostgres(*c, horizon);
        else deltaPostgres(*c, horizon);
        for (const auto& j : cleanUps) finish(j, StoreStatus::Ok);
        if (wallSeconds() - lastPurge >= 60) {
          lastPurge = wallSeconds();
          c->exec(kPgPurge, {v(wallSeconds() - kTombstoneSeconds)}).finish();
        }
      } catch (const DbError& e) {
        std::fprintf(stderr, "quarn-site: database (refresh): %s\n", e.what());
        ready = false;
        c.reset();
        for (const auto& j : cleanUps) finish(j, StoreStatus::Unavailable);
      }
    }
  }

  bool freshEnough() const { return ready && steadyMs() - freshAtMs.load() <= kFreshness.count(); }

  // A call on the calling thread's own connection (SQLite's probes and
  // reads, PostgreSQL's ping), retried after a deadlock; after any other
  // error the connection is dropped and opened again next time.
  template <typename F>
  StoreStatus onThreadConnection(const char* what, F&& body) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        if (tConnection && (tConnection->store != number || tConnection->generation != generation.load())) tConnection.reset();
        if (!tConnection) {
          // SQLite makes a file where it opens none: a deleted database is
          // not made again empty behind the writer's back.
          if (sqlite && !sameFile()) throw DbError("the database file is not the one the writer has open", false);
          tConnection = openConnection(address, kProbeBusyMs);
          tConnection->store = number;
          tConnection->generation = generation.load();
        }
        body(*tConnection);
        return StoreStatus::Ok;
      } catch (const DbError& e) {
        std::fprintf(stderr, "quarn-site: database (%s): %s\n", what, e.what());
        if (tConnection) tConnection->rollbackQuietly();
        if (e.retry && tConnection && tConnection->isOpen()) continue;
        if (!e.busy) tConnection.reset();
        return StoreStatus::Unavailable;
      }
    }
    return StoreStatus::Unavailable;
  }

  std::string start() {
    if (started.load(std::memory_order_acquire)) return startError;
    std::lock_guard<std::mutex> hold(startMutex);
    if (started.load()) return startError;
    struct Done {
      std::atomic<bool>& flag;
      ~Done() { flag.store(true, std::memory_order_release); }
    } done{started};
    if (sqlite) {
      std::string why;
      // Refused only when another process holds the lock; a folder that
      // cannot be written yet is retried by the writer.
      if (!takeLock(why) && why.rfind("another process", 0) == 0) {
        startError = "quarn-site: " + why;
        return startError;
      }
      threads.emplace_back([this] { writerLoop(); });
      // The first answers find the file open and its standing read.
      std::unique_lock<std::mutex> q(queueMutex);
      queueCv.wait_for(q, std::chrono::seconds(5), [&] { return firstOpenDone; });
    } else {
      // The first standing before the first answer, when the database is there.
      threads.emplace_back([this] { postgresReaderLoop(); });
      for (int lane = 0; lane < kPgWriters; ++lane) threads.emplace_back([this, lane] { postgresWriterLoop(lane); });
      std::unique_lock<std::mutex> q(queueMutex);
      queueCv.wait_for(q, std::chrono::seconds(5), [&] { return firstOpenDone; });
    }
    return startError;
  }

  void stop() {
    {
      std::lock_guard<std::mutex> hold(queueMutex);
      stopping = true;
    }
    queueCv.notify_all();
    for (auto& t : threads)
      if (t.joinable()) t.join();
    std::lock_guard<std::mutex> hold(queueMutex);
    for (const auto& j : queue) finish(j, StoreStatus::Unavailable);
    queue.clear();
  }

  ~Impl() {
    stop();
    if (lockFd >= 0) ::close(lockFd);
  }
};

QtStore::QtStore(DatabaseAddress address) : impl_(std::make_unique<Impl>(std::move(address))) {}

QtStore::~QtStore() = default;

std::string QtStore::start() { return impl_->start(); }

void QtStore::stop() { impl_->stop(); }

void QtStore::closeThreadConnection() { tConnection.reset(); }

StoreStatus QtStore::submit(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) {
  Impl& m = *impl_;
  if (!m.start().empty()) return StoreStatus::Unavailable;
  const std::int64_t key = std::stoll(id);
  index = storedIndex(index);
  auto j = std::make_shared<Impl::Job>();
  j->kind = Impl::Job::Submit;
  j->id = key;
  j->index = index;
  j->day = day;
  if (m.queueJob(j) != StoreStatus::Ok) return StoreStatus::Unavailable;
  std::shared_lock<std::shared_mutex> hold(m.tableMutex);
  // PostgreSQL: a rank among the other processes' players as they were a
  // moment ago, not as they were before a lost connection.
  if (!m.sqlite && !m.freshEnough()) return StoreStatus::Unavailable;
  out = m.table.standingAt(index);
  out.top = m.top.shownTo(key, index, j->firstDay);
  return StoreStatus::Ok;
}

StoreStatus QtStore::withdraw(const std::string& id, bool& removed, std::int64_t& players) {
  Impl& m = *impl_;
  if (!m.start().empty()) return StoreStatus::Unavailable;
  auto j = std::make_shared<Impl::Job>();
  j->kind = Impl::Job::Withdraw;
  j->id = std::stoll(id);
  if (m.queueJob(j) != StoreStatus::Ok) return StoreStatus::Unavailable;
  removed = j->removed;
  std::shared_lock<std::shared_mutex> hold(m.tableMutex);
  players = m.table.players();
  return StoreStatus::Ok;
}

// In steps of a thousand, each its own short transaction, so that the
// requests queued meanwhile wait for one step, not for all of it.
StoreStatus QtStore::expire(std::int64_t beforeDay, std::int64_t& deleted) {
  Impl& m = *impl_;
  if (!m.start().empty()) return StoreStatus::Unavailable;
  deleted = 0;
  for (;;) {
    auto j = std::make_shared<Impl::Job>();
    j->kind = Impl::Job::Expire;
    j->day = beforeDay;
    if (m.queueJob(j) != StoreStatus::Ok) return StoreStatus::Unavailable;
    deleted += j->deleted;
    if (j->deleted < 1000) return StoreStatus::Ok;
  }
}

StoreStatus QtStore::ping() {
  if (!impl_->start().empty()) return StoreStatus::Unavailable;
  // SQLite: a connection of its own would make a new empty file where the
  // database was deleted; the writer's file is asked for instead.
  if (impl_->sqlite) return impl_->sameFile() ? StoreStatus::Ok : StoreStatus::Unavailable;
  return impl_->onThreadConnection("ping", [](Connection& c) {
    auto& q = c.exec(kPing, {});
    if (!q.next()) fail("ping", q.lastError());
    q.finish();
  });
}

StoreStatus QtStore::health() {
  Impl& m = *impl_;
  if (!m.start().empty()) return StoreStatus::Unavailable;
  const std::int64_t now = steadyMs();
  const auto cached = [&] { return m.probeOk.load() ? StoreStatus::Ok : StoreStatus::Unavailable; };
  if (now - m.probeAtMs.load() < 1000) return cached();
  // One probe at a time; the others take the last answer.
  std::unique_lock<std::mutex> probing(m.probeMutex, std::try_to_lock);
  if (!probing.owns_lock()) return cached();
  bool ok;
  if (m.sqlite) {
    // The file the writer has open is still the one at the path, and the
    // write lock can be had within a fifth of a second (it is given back at
    // once; the writer's own queue is not waited for).
    ok = m.sameFile() && m.onThreadConnection("health", [](Connection& c) {
      c.plain("BEGIN IMMEDIATE");
      c.plain("ROLLBACK");
    }) == StoreStatus::Ok;
  } else {
    // One of the writers tries whether it could write now (on its own
    // connection: the request threads keep none).
    auto j = std::make_shared<Impl::Job>();
    j->kind = Impl::Job::Probe;
    ok = m.freshEnough() && m.queueJob(j, kProbeBound) == StoreStatus::Ok;
  }
  m.probeOk = ok;
  m.probeAtMs = steadyMs();
  return ok ? StoreStatus::Ok : StoreStatus::Unavailable;
}

// The player as stored now: the index (0 when not stored) and first day.
// SQLite reads the row on the calling thread's own connection (a read waits
// for no writer); PostgreSQL's players are counted in memory.
StoreStatus QtStore::storedPlayer(std::int64_t key, std::int64_t& index, std::int64_t& firstDay) {
  Impl& m = *impl_;
  index = 0;
  if (m.sqlite)
    return m.onThreadConnection("preview", [&](Connection& c) {
      auto& q = c.exec(kSqlSelect, {v(key)});
      if (q.next()) {
        index = q.value(0).toLongLong();
        firstDay = q.value(2).toLongLong();
      }
      q.finish();
    });
  std::shared_lock<std::shared_mutex> hold(m.tableMutex);
  if (const auto it = m.counted.find(key); it != m.counted.end()) index = it->second;
  for (const TopPlayer& p : m.top.players())
    if (p.id == key) firstDay = p.firstDay;
  return StoreStatus::Ok;
}

StoreStatus QtStore::preview(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) {
  Impl& m = *impl_;
  if (!m.start().empty() || health() != StoreStatus::Ok) return StoreStatus::Unavailable;
  const std::int64_t key = std::stoll(id);
  index = storedIndex(index);
  std::int64_t old = 0, firstDay = day;
  if (storedPlayer(key, old, firstDay) != StoreStatus::Ok) return StoreStatus::Unavailable;
  // The player's move on a copy of the standing.
  std::shared_lock<std::shared_mutex> hold(m.tableMutex);
  auto table = std::make_unique<StandingTable>(m.table);
  table->move(old, index);
  out = table->standingAt(index);
  out.top = m.top.shownTo(key, index, firstDay);
  return StoreStatus::Ok;
}

StoreStatus QtStore::previewWithdraw(const std::string& id, bool& removed, std::int64_t& players) {
  Impl& m = *impl_;
  if (!m.start().empty() || health() != StoreStatus::Ok) return StoreStatus::Unavailable;
  std::int64_t old = 0, firstDay = 0;
  if (storedPlayer(std::stoll(id), old, firstDay) != StoreStatus::Ok) return StoreStatus::Unavailable;
  std::shared_lock<std::shared_mutex> hold(m.tableMutex);
  removed = old > 0;
  players = m.table.players() - (removed ? 1 : 0);
  return StoreStatus::Ok;
}

Standing QtStore::standingAt(std::int64_t index) const {
  std::shared_lock<std::shared_mutex> hold(impl_->tableMutex);
  return impl_->table.standingAt(index);
}

std::vector<std::pair<std::int64_t, std::int64_t>> QtStore::counts() const {
  std::shared_lock<std::shared_mutex> hold(impl_->tableMutex);
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  for (std::int64_t i = 1; i <= kMaxIndex; ++i)
    if (const auto n = impl_->table.at(i)) out.emplace_back(i, n);
  return out;
}

}  // namespace quarn::site
