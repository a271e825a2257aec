#include "site/qt_store.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quarn::site {
namespace {

// A database error. Its text never holds a value of the request: statements
// are prepared and their values bound, and the text is cut to the driver's
// message with every longer run of digits blanked.
struct DbError : std::runtime_error {
  DbError(const std::string& what, bool retry) : std::runtime_error(what), retry(retry) {}
  bool retry;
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

enum Stmt {
  Insert, SelectCurrent, SelectPlayer, SelectPlayerLocked, Move, Touch, Delete, UpsertIndex, UpsertBlock, Counts, Blocks, Top,
  Ping, Expire, StmtCount
};

const char* sqlOf(Stmt s) {
  switch (s) {
    case Insert: return "INSERT INTO players (id, idx, first_day, last_day) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO NOTHING";
    case SelectCurrent: return "SELECT idx, last_day FROM players WHERE id = ?";
    case SelectPlayer: return "SELECT idx FROM players WHERE id = ?";
    case SelectPlayerLocked: return "SELECT idx FROM players WHERE id = ? FOR UPDATE";
    case Move: return "UPDATE players SET idx = ?, last_day = ? WHERE id = ?";
    case Touch: return "UPDATE players SET last_day = ? WHERE id = ? AND last_day <> ?";
    case Delete: return "DELETE FROM players WHERE id = ?";
    case UpsertIndex:
      return "INSERT INTO index_counts (idx, players) VALUES (?, ?) "
             "ON CONFLICT (idx) DO UPDATE SET players = index_counts.players + excluded.players";
    case UpsertBlock:
      return "INSERT INTO block_counts (block, players) VALUES (?, ?) "
             "ON CONFLICT (block) DO UPDATE SET players = block_counts.players + excluded.players";
    case Counts: return "SELECT idx, players FROM index_counts WHERE idx < ? OR (idx >= ? AND idx < ?)";
    case Blocks: return "SELECT block, players FROM block_counts";
    case Top: return "SELECT id, idx FROM players ORDER BY idx DESC, first_day, id LIMIT 10";
    case Ping: return "SELECT 1";
    case Expire: return "DELETE FROM players WHERE last_day < ? RETURNING idx";
    case StmtCount: break;
  }
  return "";
}

// The schema, step by step; schema_version holds how many steps ran.
const std::vector<std::vector<const char*>> kMigrations{
    {
        "CREATE TABLE players (id BIGINT PRIMARY KEY, idx INTEGER NOT NULL, first_day INTEGER NOT NULL, "
        "last_day INTEGER NOT NULL)",
        "CREATE INDEX players_by_rank ON players (idx DESC, first_day, id)",
        "CREATE INDEX players_by_last_day ON players (last_day)",
        "CREATE TABLE index_counts (idx INTEGER PRIMARY KEY, players BIGINT NOT NULL)",
        "CREATE TABLE block_counts (block INTEGER PRIMARY KEY, players BIGINT NOT NULL)",
    },
};

struct Connection {
  QString name;
  bool sqlite = true;
  std::map<int, std::unique_ptr<QSqlQuery>> prepared;
  QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
};

thread_local std::unique_ptr<Connection> tConnection;
std::atomic<int> gConnectionNumber{0};

void dropConnection() {
  if (!tConnection) return;
  const QString name = tConnection->name;
  tConnection->prepared.clear();
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isOpen()) db.close();
  }
  tConnection.reset();
  QSqlDatabase::removeDatabase(name);
}

bool isRetryable(const QSqlError& e) {
  const QString code = e.nativeErrorCode();
  // PostgreSQL: deadlock detected, serialization failure, unique violation of a concurrent insert.
  return code == QLatin1String("40P01") || code == QLatin1String("40001");
}

[[noreturn]] void fail(const char* where, const QSqlError& e) {
  throw DbError(std::string(where) + ": " + scrubbed(e.text()), isRetryable(e));
}

void execPlain(QSqlDatabase& db, const char* sql) {
  QSqlQuery q(db);
  if (!q.exec(QString::fromLatin1(sql))) fail(sql, q.lastError());
}

// SQLite lets one writer in at a time. The workers of this process queue on a
// mutex per database file instead of in SQLite's busy handler, which sleeps
// in steps of milliseconds; another process is still held off by BEGIN
// IMMEDIATE and the busy timeout.
std::mutex* writeMutexOf(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  std::lock_guard<std::mutex> hold(guard);
  auto& m = mutexes[path];
  if (!m) m = std::make_unique<std::mutex>();
  return m.get();
}

}  // namespace

// The statements of one operation on the calling thread's connection.
struct QtStore::Work {
  Connection& c;
  std::mutex* writeMutex = nullptr;  // SQLite only
  std::unique_lock<std::mutex> writing{};
  bool open = false;

  Work(Connection& connection, std::mutex* mutex) : c(connection), writeMutex(mutex) {}
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;
  // A transaction still open here was cut short by an error: it is rolled
  // back before the write lock is given up.
  ~Work() {
    if (open) {
      auto db = c.db();
      if (db.isOpen()) QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
  }
  QSqlQuery& q(Stmt s) {
    auto& p = c.prepared[s];
    if (!p) {
      auto db = c.db();
      p = std::make_unique<QSqlQuery>(db);
      p->setForwardOnly(true);
      if (!p->prepare(QString::fromLatin1(sqlOf(s)))) {
        const QSqlError e = p->lastError();
        p.reset();
        fail("prepare", e);
      }
    }
    return *p;
  }
  QSqlQuery& exec(Stmt s, std::initializer_list<QVariant> values) {
    QSqlQuery& query = q(s);
    int i = 0;
    for (const auto& v : values) query.bindValue(i++, v);
    if (!query.exec()) fail(sqlOf(s), query.lastError());
    return query;
  }
  // A transaction that writes (after reading first).
  void begin() {
    if (c.sqlite && writeMutex) writing = std::unique_lock<std::mutex>(*writeMutex);
    auto db = c.db();
    open = true;
    execPlain(db, c.sqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  }
  // A transaction that only reads: one consistent view, no lock.
  void beginRead() {
    auto db = c.db();
    open = true;
    execPlain(db, "BEGIN");
  }
  void commit() {
    auto db = c.db();
    execPlain(db, "COMMIT");
    open = false;
    if (writing.owns_lock()) writing.unlock();
  }
  // Adds to the counts in ascending order of index, then of block, so two
  // writers never wait for each other in a circle.
  void adjust(const std::map<std::int64_t, std::int64_t>& deltas) {
    std::map<std::int64_t, std::int64_t> blocks;
    for (const auto& [idx, d] : deltas) {
      if (d == 0) continue;
      exec(UpsertIndex, {QVariant::fromValue<qlonglong>(idx), QVariant::fromValue<qlonglong>(d)}).finish();
      blocks[blockOf(idx)] += d;
    }
    for (const auto& [b, d] : blocks)
      if (d != 0) exec(UpsertBlock, {QVariant::fromValue<qlonglong>(b), QVariant::fromValue<qlonglong>(d)}).finish();
  }
  std::array<std::int64_t, kBlocks> blockCounts() {
    std::array<std::int64_t, kBlocks> blocks{};
    auto& query = exec(Blocks, {});
    while (query.next()) {
      const auto b = query.value(0).toLongLong();
      if (b >= 0 && b < kBlocks) blocks[static_cast<std::size_t>(b)] = query.value(1).toLongLong();
    }
    query.finish();
    return blocks;
  }
};

QtStore::QtStore(DatabaseAddress address)
    : address_(std::move(address)),
      writeMutex_(address_.kind == DatabaseAddress::Kind::Sqlite ? writeMutexOf(address_.path) : nullptr) {}

QtStore::~QtStore() = default;

void QtStore::closeThreadConnection() { dropConnection(); }

template <typename F>
StoreStatus QtStore::run(const char* what, F&& body) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    try {
      if (!tConnection) {
        auto c = std::make_unique<Connection>();
        c->name = QStringLiteral("quarn-site-%1").arg(gConnectionNumber.fetch_add(1));
        c->sqlite = address_.kind == DatabaseAddress::Kind::Sqlite;
        QSqlDatabase db = QSqlDatabase::addDatabase(c->sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), c->name);
        if (c->sqlite) {
          db.setDatabaseName(QString::fromStdString(address_.path));
          db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        } else {
          db.setHostName(QString::fromStdString(address_.host));
          db.setPort(address_.port);
          if (!address_.user.empty()) db.setUserName(QString::fromStdString(address_.user));
          db.setDatabaseName(QString::fromStdString(address_.database));
          db.setConnectOptions(QStringLiteral("connect_timeout=3"));
        }
        tConnection = std::move(c);
        if (!db.open()) fail("open", db.lastError());
        if (tConnection->sqlite) {
          execPlain(db, "PRAGMA journal_mode=WAL");
          // With the write-ahead log, NORMAL keeps every committed answer
          // through a crash of the process; only a power cut may lose the
          // last ones.
          execPlain(db, "PRAGMA synchronous=NORMAL");
          execPlain(db, "PRAGMA mmap_size=268435456");
        }
        if (!schemaReady_.load()) {
          // The schema is created and migrated under a lock, so that two
          // processes starting together do not race.
          Work w(*tConnection, writeMutex_);
          w.begin();
          if (!tConnection->sqlite) execPlain(db, "SELECT pg_advisory_xact_lock(5142093701)");
          execPlain(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
          QSqlQuery v(db);
          if (!v.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) || !v.next())
            fail("schema_version", v.lastError());
          const int version = v.value(0).toInt();
          v.finish();
          for (std::size_t step = static_cast<std::size_t>(version); step < kMigrations.size(); ++step) {
            for (const char* sql : kMigrations[step]) execPlain(db, sql);
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
            ins.bindValue(0, static_cast<int>(step + 1));
            if (!ins.exec()) fail("schema_version", ins.lastError());
          }
          w.commit();
          schemaReady_ = true;
        }
      }
      Work w(*tConnection, writeMutex_);
      body(w);
      return StoreStatus::Ok;
    } catch (const DbError& e) {
      std::fprintf(stderr, "quarn-site: database (%s): %s\n", what, e.what());
      const bool retry = e.retry && tConnection && tConnection->db().isOpen();
      if (retry) {
        auto db = tConnection->db();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        continue;
      }
      // Anything else: the connection is dropped and opened again next time.
      if (tConnection && tConnection->db().isOpen()) {
        auto db = tConnection->db();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
      }
      dropConnection();
      return StoreStatus::Unavailable;
    }
  }
  return StoreStatus::Unavailable;
}

StoreStatus QtStore::submit(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) {
  const auto key = QVariant::fromValue<qlonglong>(std::stoll(id));
  const auto idx = QVariant::fromValue<qlonglong>(index);
  const auto today = QVariant::fromValue<qlonglong>(day);
  // The rank, the chart and the top ten, read in the open transaction.
  auto standing = [&](Work& w) {
    std::vector<std::pair<std::int64_t, std::int64_t>> counts;
    const std::int64_t from = blockOf(index) * kBlockSize;
    auto& cq = w.exec(Counts, {QVariant::fromValue<qlonglong>(kBlockSize), QVariant::fromValue<qlonglong>(from),
                               QVariant::fromValue<qlonglong>(from + kBlockSize)});
    while (cq.next()) counts.emplace_back(cq.value(0).toLongLong(), cq.value(1).toLongLong());
    cq.finish();
    out = standingFrom(index, counts, w.blockCounts());
    auto& top = w.exec(Top, {});
    while (top.next())
      out.top.push_back(TopEntry{0, top.value(1).toLongLong(), identityTail(top.value(0).toString().toStdString())});
    top.finish();
    rankTop(out.top);
  };
  return run("rank", [&](Work& w) {
    // A request that would change nothing (same index, already seen today)
    // is answered from a read alone.
    w.beginRead();
    auto& cur = w.exec(SelectCurrent, {key});
    const bool current = cur.next() && cur.value(0).toLongLong() == index && cur.value(1).toLongLong() == day;
    cur.finish();
    if (current) {
      standing(w);
      w.commit();
      return;
    }
    w.commit();

    w.begin();
    auto& ins = w.exec(Insert, {key, idx, today, today});
    const bool added = ins.numRowsAffected() == 1;
    ins.finish();
    if (added) {
      w.adjust({{index, 1}});
    } else {
      auto& sel = w.exec(w.c.sqlite ? SelectPlayer : SelectPlayerLocked, {key});
      // Deleted between the insert and here by a withdraw or the daily
      // clean-up in another process: the whole request runs again.
      if (!sel.next()) throw DbError("player vanished", true);
      const std::int64_t old = sel.value(0).toLongLong();
      sel.finish();
      if (old != index) {
        w.exec(Move, {idx, today, key}).finish();
        w.adjust({{old, -1}, {index, 1}});
      } else {
        w.exec(Touch, {today, key, today}).finish();
      }
    }
    if (w.c.sqlite) {
      // SQLite has one writer at a time: the write lock is given up before
      // the reading, which other workers can do at the same time.
      w.commit();
      w.beginRead();
    }
    standing(w);
    w.commit();
  });
}

StoreStatus QtStore::withdraw(const std::string& id, bool& removed, std::int64_t& players) {
  const auto key = QVariant::fromValue<qlonglong>(std::stoll(id));
  return run("withdraw", [&](Work& w) {
    w.begin();
    auto& sel = w.exec(w.c.sqlite ? SelectPlayer : SelectPlayerLocked, {key});
    removed = sel.next();
    const std::int64_t old = removed ? sel.value(0).toLongLong() : 0;
    sel.finish();
    if (removed) {
      w.exec(Delete, {key}).finish();
      w.adjust({{old, -1}});
    }
    players = 0;
    for (auto n : w.blockCounts()) players += n;
    w.commit();
  });
}

StoreStatus QtStore::ping() {
  return run("ping", [&](Work& w) {
    auto& q = w.exec(Ping, {});
    if (!q.next()) fail("ping", q.lastError());
    q.finish();
  });
}

StoreStatus QtStore::expire(std::int64_t beforeDay, std::int64_t& deleted) {
  return run("expire", [&](Work& w) {
    w.begin();
    std::map<std::int64_t, std::int64_t> deltas;
    deleted = 0;
    auto& q = w.exec(Expire, {QVariant::fromValue<qlonglong>(beforeDay)});
    while (q.next()) {
      --deltas[q.value(0).toLongLong()];
      ++deleted;
    }
    q.finish();
    w.adjust(deltas);
    w.commit();
  });
}

}  // namespace quarn::site
