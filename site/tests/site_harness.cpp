/*
 * Gives a test a throwaway database, the real service as a child process, and blocking HTTP over
 * loopback to talk to it. A test passes a TestDb's url to a Service, whose constructor returns
 * once the child has printed its port; requests then go to that port. TestDb keeps a Qt connection
 * of its own, so a test can check what the service stored or lock it out. Setup failures are
 * thrown as std::runtime_error, and the destructors end the child and remove the temporary files.
 */
#include "site/tests/site_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "site/core/options.h"

namespace quarn::site::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Qt loads its SQL drivers as plugins and wants an application object first. QCoreApplication
// keeps references to argc and argv, so both are static.
void ensureApp() {
  static int argc = 1;
  static char name[] = "quarn_site_tests";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Keeps folders and connection names apart within one process; the process id in the paths does so
// between processes.
std::atomic<int> gCounter{0};

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

bool usePostgres() { return env("QUARN_SITE_ENGINE") == "postgresql"; }

Reply request(int port, const std::string& target, const std::string& method,
              const std::map<std::string, std::string>& headers) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  http::request<http::empty_body> req;
  req.method_string(method);
  req.target(target);
  req.version(11);
  req.set(http::field::host, "127.0.0.1");
  // The caller's headers are set after this, so they can replace Host and Connection.
  req.keep_alive(false);
  for (const auto& [k, v] : headers) req.set(k, v);
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(16 * 1024 * 1024);
  // The answer to HEAD may state a Content-Length but has no body; without this the parser would
  // wait for one.
  parser.skip(method == "HEAD");
  http::read(socket, buffer, parser);
  Reply r;
  r.status = static_cast<int>(parser.get().result_int());
  for (const auto& f : parser.get()) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header that comes twice keeps its last value.
    r.headers[name] = std::string(f.value());
  }
  r.body = parser.get().body();
  return r;
}

Reply getJson(int port, const std::string& target) { return request(port, target, "GET", {{"Accept", "application/json"}}); }

int rawStatus(int port, const std::string& bytes) {
  asio::io_context ioc;
  tcp::socket socket(ioc);
  socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  beast::error_code ec;
  // A write error does not end the call: the service may have answered and closed before taking
  // all the bytes, and that answer can still be read.
  asio::write(socket, asio::buffer(bytes), ec);
  std::string got;
  char buf[4096];
  for (;;) {
    const auto n = socket.read_some(asio::buffer(buf), ec);
    got.append(buf, n);
    if (ec || got.find("\r\n\r\n") != std::string::npos) break;
  }
  // In "HTTP/1.1 503" the prefix takes 9 characters and the status the next 3, hence at least 12.
  if (got.rfind("HTTP/1.1 ", 0) != 0 || got.size() < 12) return 0;
  return std::stoi(got.substr(9, 3));
}

TestDb::TestDb() {
  ensureApp();
  const int n = gCounter.fetch_add(1);
  folder = (std::filesystem::temp_directory_path() / ("quarn-site-test-" + std::to_string(getpid()) + "-" + std::to_string(n))).string();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  connection_ = "test-" + std::to_string(n);
  if (!usePostgres()) {
    url = "sqlite:" + folder + "/site.db";
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", QString::fromStdString(connection_));
    db.setDatabaseName(QString::fromStdString(folder + "/site.db"));
    // Waits up to 5 s for a lock the service holds instead of failing at once.
    db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
    if (!db.open()) throw std::runtime_error("cannot open the test database");
    return;
  }
  const std::string base = env("QUARN_SITE_PG");  // postgresql://user@host:port
  if (base.empty()) throw std::runtime_error("QUARN_SITE_ENGINE=postgresql needs QUARN_SITE_PG");
  const std::string name = "site_test_" + std::to_string(getpid()) + "_" + std::to_string(n);
  // CREATE DATABASE has to run from an existing database, so the first connection goes to
  // "postgres". The parsed host, port and user serve the second one too.
  const auto admin = parseDatabase(base + "/postgres");
  if (!admin) throw std::runtime_error("QUARN_SITE_PG is not a PostgreSQL address");
  {
    // The handle and its query must be gone before removeDatabase, which expects a connection no
    // longer in use; hence the inner block.
    QSqlDatabase a = QSqlDatabase::addDatabase("QPSQL", QString::fromStdString(connection_ + "-admin"));
    a.setHostName(QString::fromStdString(admin->host));
    a.setPort(admin->port);
    a.setUserName(QString::fromStdString(admin->user));
    a.setDatabaseName("postgres");
    if (!a.open()) throw std::runtime_error("cannot reach the test cluster: " + a.lastError().text().toStdString());
    QSqlQuery q(a);
    if (!q.exec(QString::fromStdString("CREATE DATABASE " + name)))
      throw std::runtime_error("CREATE DATABASE: " + q.lastError().text().toStdString());
    a.close();
  }
  QSqlDatabase::removeDatabase(QString::fromStdString(connection_ + "-admin"));
  url = base + "/" + name;
  QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", QString::fromStdString(connection_));
  db.setHostName(QString::fromStdString(admin->host));
  db.setPort(admin->port);
  db.setUserName(QString::fromStdString(admin->user));
  db.setDatabaseName(QString::fromStdString(name));
  if (!db.open()) throw std::runtime_error("cannot open the test database");
}

TestDb::~TestDb() {
  // The lock connection goes first, while the folder with its database file still exists.
  releaseLock();
  {
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(connection_), false);
    db.close();
  }
  QSqlDatabase::removeDatabase(QString::fromStdString(connection_));
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Runs the query again on failure, so it should be one that may be repeated. Attempts 0 to 50 are
// each followed by a 100 ms pause and attempt 51 throws, after about 5.1 s of pauses. With a
// single column the second number is 0.
std::vector<std::pair<std::int64_t, std::int64_t>> TestDb::pairs(const std::string& sql) {
  for (int attempt = 0;; ++attempt) {
    QSqlDatabase db = QSqlDatabase::database(QString::fromStdString(connection_));
    if (!db.isOpen()) db.open();
    QSqlQuery q(db);
    if (q.exec(QString::fromStdString(sql))) {
      std::vector<std::pair<std::int64_t, std::int64_t>> rows;
      while (q.next()) rows.emplace_back(q.value(0).toLongLong(), q.record().count() > 1 ? q.value(1).toLongLong() : 0);
      return rows;
    }
    // The schema may not exist yet, or the cluster was restarted: try again.
    if (attempt > 50) throw std::runtime_error("query failed: " + q.lastError().text().toStdString());
    // Closing makes the next round open a new connection, which a restarted cluster requires.
    db.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// No row gives 0, the same as a stored 0.
std::int64_t TestDb::scalar(const std::string& sql) {
  const auto rows = pairs(sql);
  return rows.empty() ? 0 : rows.front().first;
}

// The lock lasts as long as the transaction left open on a second connection. On PostgreSQL the
// players table must exist by now, so let the service create it first.
void TestDb::holdLock() {
  const QString name = QString::fromStdString(connection_ + "-lock");
  QSqlDatabase main = QSqlDatabase::database(QString::fromStdString(connection_));
  QSqlDatabase db = QSqlDatabase::cloneDatabase(main, name);
  if (!db.open()) throw std::runtime_error("cannot open the lock connection");
  QSqlQuery q(db);
  const bool ok = usePostgres() ? q.exec("BEGIN") && q.exec("LOCK TABLE players IN ACCESS EXCLUSIVE MODE")
                                : q.exec("BEGIN EXCLUSIVE");
  if (!ok) throw std::runtime_error("cannot take the lock: " + q.lastError().text().toStdString());
  locked_ = true;
}

// Does nothing without a lock, so the destructor can call it after a test already has.
void TestDb::releaseLock() {
  if (!locked_) return;
  const QString name = QString::fromStdString(connection_ + "-lock");
  {
    QSqlDatabase db = QSqlDatabase::database(name, false);
    QSqlQuery q(db);
    q.exec("ROLLBACK");
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
  locked_ = false;
}

Service::Service(std::vector<std::string> args, bool asNobody, int fileLimit) {
  static std::atomic<int> number{0};
  logFile = (std::filesystem::temp_directory_path() /
             ("quarn-site-log-" + std::to_string(getpid()) + "-" + std::to_string(number.fetch_add(1)) + ".txt")).string();
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  // Port 0 lets the system pick a free port, which the child then reports on its standard output.
  std::vector<std::string> all{QUARN_SITE_PATH, "--listen", "127.0.0.1:0"};
  all.insert(all.end(), args.begin(), args.end());
  pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    // Opened before the change of user, so the log stays writable for a service running as nobody.
    const int err = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err, 2);
    close(out[0]);
    if (fileLimit > 0) {
      // Sets the soft and hard limits alike, before root is given up, since raising the hard one
      // needs privilege.
      const rlimit lim{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
      if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(121);
    }
    if (asNobody && getuid() == 0) {
      const passwd* pw = getpwnam("nobody");
      // The group changes first: after setuid the process may no longer change it.
      if (!pw || setgid(pw->pw_gid) != 0 || setuid(pw->pw_uid) != 0) _exit(120);
    }
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached when execv fails; _exit skips the exit handlers and stream buffers copied from the
    // test.
    _exit(127);
  }
  // With this end left open, the read below would not see the end of the pipe if the child died
  // early.
  close(out[1]);
  // The first line: "listening on 127.0.0.1:PORT".
  std::string line;
  pollfd p{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Short waits let the loop check its 20 s deadline even when the child prints nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char buf[256];
    const auto n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  const std::string prefix = "listening on 127.0.0.1:";
  if (line.rfind(prefix, 0) != 0) {
    // A constructor that throws gets no destructor call, so the child is killed and reaped here.
    stop(9);
    throw std::runtime_error("quarn-site did not start: " + line + " " + log());
  }
  port = std::stoi(line.substr(prefix.size()));
}

Service::~Service() {
  if (pid > 0) stop(9);
  std::error_code ec;
  std::filesystem::remove(logFile, ec);
}

// Blocks until the child has ended. An exit with 0 gives 0, a death by signal 9 gives 128 + 9 =
// 137, and a second call gives -1. Resetting pid keeps a later call from signalling a process that
// has been given the same number.
int Service::stop(int sig) {
  if (pid <= 0) return -1;
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Service::log() const {
  std::ifstream in(logFile);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Takes the name of the variable, not the command; its value runs in the shell, and the call waits
// for it.
void clusterCommand(const char* variable) {
  const std::string cmd = env(variable);
  if (cmd.empty()) throw std::runtime_error(std::string(variable) + " is not set");
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error(std::string(variable) + " failed");
}

}  // namespace quarn::site::test
