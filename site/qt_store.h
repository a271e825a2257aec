// The store on Qt SQL: SQLite (QSQLITE) or PostgreSQL (QPSQL), one code path.
// Each worker thread opens, uses and removes its own connection; after a
// connection error it is reopened and its statements prepared again on the
// next request. A QCoreApplication must exist before the first connection.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "site/core/options.h"
#include "site/core/store.h"

namespace quarn::site {

class QtStore final : public Store {
 public:
  explicit QtStore(DatabaseAddress address);
  ~QtStore() override;

  StoreStatus submit(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) override;
  StoreStatus withdraw(const std::string& id, bool& removed, std::int64_t& players) override;
  StoreStatus ping() override;
  StoreStatus expire(std::int64_t beforeDay, std::int64_t& deleted) override;

  // Closes and removes the calling thread's connection (at a worker's end).
  static void closeThreadConnection();

 private:
  struct Work;
  template <typename F>
  StoreStatus run(const char* what, F&& body);

  DatabaseAddress address_;
  std::mutex* writeMutex_;  // SQLite's writers of this process, one at a time
  std::atomic<bool> schemaReady_{false};
};

}  // namespace quarn::site
