// What the service tests share: the real quarn-site started on a loopback
// port, a plain HTTP client, and a fresh database of the engine under test
// (SQLite by default; PostgreSQL when QUARN_SITE_ENGINE=postgresql, with the
// cluster of tools/site_test.sh).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quarn::site::test {

struct Reply {
  int status = 0;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// One request on a new connection.
Reply request(int port, const std::string& target, const std::string& method = "GET",
              const std::map<std::string, std::string>& headers = {});
Reply getJson(int port, const std::string& target);
// Raw bytes; the status of the answer (0 when the connection closed without one).
int rawStatus(int port, const std::string& bytes);

bool usePostgres();

// A fresh database: a new SQLite file in a temporary folder, or a new
// PostgreSQL database in the test cluster.
class TestDb {
 public:
  TestDb();
  ~TestDb();
  std::string url;     // for --database
  std::string folder;  // temporary folder (the SQLite file's)
  std::int64_t scalar(const std::string& sql);
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs(const std::string& sql);
  // Another client holds the players' lock, as a stuck writer would: SQLite
  // BEGIN EXCLUSIVE, PostgreSQL LOCK TABLE ... ACCESS EXCLUSIVE; until release.
  void holdLock();
  void releaseLock();

 private:
  std::string connection_;
  bool locked_ = false;
};

// The running program.
class Service {
 public:
  // fileLimit: the process's descriptor limit (0: the test's own).
  explicit Service(std::vector<std::string> args, bool asNobody = false, int fileLimit = 0);
  ~Service();
  int port = 0;
  pid_t pid = -1;
  std::string logFile;
  int stop(int signal = 15);  // the exit status (128 + signal when killed)
  std::string log() const;
};

// Runs a command of the test cluster (QUARN_SITE_PG_STOP / _START).
void clusterCommand(const char* variable);

}  // namespace quarn::site::test
