// The store on Qt SQL: SQLite (QSQLITE) or PostgreSQL (QPSQL). Both keep the
// standing (players per index) in memory, so a rank is a sum in memory and a
// write touches only the player's own row:
//  - SQLite: one writer thread per process commits what the requests have
//    queued in one transaction and answers each once it is durable; a lock
//    file held for the process's life refuses a second writing process; the
//    file at the path is checked before and after each transaction.
//  - PostgreSQL: each process rebuilds the standing at start and after a lost
//    connection and keeps it fresh by a delta read every quarter second (rows
//    changed by transactions at or after the last read's snapshot horizon).
// A Qt SQL connection belongs to the thread that opened it: every thread that
// calls in has its own. A QCoreApplication must exist before the first one.
// See site/README.md.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "site/core/options.h"
#include "site/core/store.h"

namespace quarn::site {

class QtStore final : public Store {
 public:
  explicit QtStore(DatabaseAddress address);
  ~QtStore() override;

  // Takes the database for this process: the schema, the standing, the
  // writer or the refresher thread. Empty on success, also when the database
  // does not answer yet (requests get 503 until it does); an error text when
  // another process writes the same SQLite file. The other calls start the
  // store themselves when this was not called.
  std::string start();
  // Ends the writer or refresher thread after what it has taken on.
  void stop();

  StoreStatus submit(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) override;
  StoreStatus withdraw(const std::string& id, bool& removed, std::int64_t& players) override;
  StoreStatus preview(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) override;
  StoreStatus previewWithdraw(const std::string& id, bool& removed, std::int64_t& players) override;
  StoreStatus ping() override;
  StoreStatus health() override;
  StoreStatus expire(std::int64_t beforeDay, std::int64_t& deleted) override;

  // What this process shows now: the standing at an index (no top ten) and
  // the nonzero counts per index, for checks against the players table.
  Standing standingAt(std::int64_t index) const;
  std::vector<std::pair<std::int64_t, std::int64_t>> counts() const;

  // Closes and removes the calling thread's connection (at a worker's end).
  static void closeThreadConnection();

 private:
  // The player as stored now (index 0: not stored), for the previews.
  StoreStatus storedPlayer(std::int64_t key, std::int64_t& index, std::int64_t& firstDay);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarn::site
