// quarn-site: the maker's site of Quarn. See site/README.md.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "site/core/handler.h"
#include "site/qt_store.h"
#include "site/server.h"

using namespace quarn::site;
namespace fs = std::filesystem;

namespace {

// Gives nothing only when the file cannot be opened. A file longer than the limit is cut there
// without an error.
std::optional<std::string> readText(const std::string& path, std::size_t limit = 1 << 20) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(limit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(limit));
  // gcount holds what was really read, also when the file ended before the limit, so the zero
  // padding is dropped.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// parseOptions is handed a function of one argument; the default limit of readText is not part of
// its type, so this wrapper supplies it.
std::optional<std::string> readConfig(const std::string& path) { return readText(path); }

// Installed files are looked up relative to the program itself, not to the directory it was
// started from. Without /proc the current directory stands in.
fs::path programDir() {
  std::error_code ec;
  const auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : exe.parent_path();
}

// The first of the places that exists: installed, the build tree, the sources.
std::string firstExisting(std::initializer_list<fs::path> places) {
  // With an error code, exists does not throw; a place that cannot be examined counts as absent
  // and the next one is tried.
  std::error_code ec;
  for (const auto& p : places)
    if (fs::exists(p, ec)) return p.string();
  return {};
}

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const OptionsResult parsed = parseOptions(args, &readConfig);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return 2;
  }
  const Options& o = parsed.options;
  if (o.help) {
    std::fputs(helpText().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("quarn-site %s\n", QUARN_SITE_VERSION);
    return 0;
  }
  const auto database = parseDatabase(o.database);
  if (!database) {
    std::fprintf(stderr, "quarn-site: --database needs sqlite:PATH or postgresql://user@host:port/db\n");
    return 2;
  }

  // The SQL driver plugins need an application object before any connection.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QCoreApplication app(qtArgc, qtArgv);

  const fs::path bin = programDir();
  SiteText site;
  site.operatorName = o.operatorName;
  site.retentionDays = o.retentionDays;
  site.latestVersion = o.latestVersion;
  const std::string staticDir =
      !o.staticDir.empty() ? o.staticDir
                           : firstExisting({bin / "../share/quarn-site/static", bin / "site/static",
                                            fs::path(QUARN_SITE_SOURCE_DIR) / "static"});
  const std::string newsFile =
      !o.newsFile.empty() ? o.newsFile
                          : firstExisting({bin / "../share/quarn-site/NEWS", fs::path(QUARN_SITE_SOURCE_DIR) / "../NEWS"});
  if (!newsFile.empty()) site.news = readText(newsFile, 256 * 1024).value_or("");
  // The German edition of the changes: FILE.de beside a --news FILE, else
  // the installed one or the sources'.
  const std::string newsDeFile =
      !o.newsFile.empty() ? firstExisting({o.newsFile + ".de"})
                          : firstExisting({bin / "../share/quarn-site/NEWS.de", fs::path(QUARN_SITE_SOURCE_DIR) / "NEWS.de"});
  if (!newsDeFile.empty()) site.newsDe = readText(newsDeFile, 256 * 1024).value_or("");
  auto files = loadStaticFiles(staticDir, site.pictures);

  QtStore store(*database);
  // A database that does not answer now is no reason to stop: requests get
  // 503 until it does. Another process writing the same SQLite file is.
  if (const std::string refused = store.start(); !refused.empty()) {
    std::fprintf(stderr, "%s\n", refused.c_str());
    return 1;
  }

  RateLimiter limiter(o.rateLimit);
  Metrics metrics;
  Handler handler(o, std::move(site), std::move(files), store, limiter, metrics, &nowSeconds);
  ServerLimits limits;
  limits.exempt = o.trustedProxy;  // behind nginx every connection comes from it
  // Database threads wait on the store's writers, not on a processor or a
  // connection of their own: the writers commit what they have queued
  // together, so more of them make larger groups.
  limits.databaseThreads = 64;
  Server server(handler, metrics, limits);
  if (const auto e = server.listen(o.listenHost, o.listenPort); !e.empty()) {
    std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.address().c_str());
  std::fflush(stdout);

  const int threads = o.threads > 0 ? o.threads : std::max(2u, std::thread::hardware_concurrency());
  server.run(
      threads,
      [&] {
        std::int64_t deleted = 0;
        if (store.expire(nowSeconds() / 86400 - o.retentionDays, deleted) == StoreStatus::Ok && deleted > 0)
          std::fprintf(stderr, "quarn-site: %lld players not seen for %d days deleted\n", static_cast<long long>(deleted),
                       o.retentionDays);
      },
      [] { QtStore::closeThreadConnection(); });
  std::fprintf(stderr, "quarn-site: stopped\n");
  return 0;
}
