// The service's options: the command line and the same keys in a
// configuration file (lines "key value", '#' starts a comment). The command
// line wins over the file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quarn::site {

struct Options {
  std::string listenHost = "127.0.0.1";
  int listenPort = 8080;
  std::string database = "sqlite:quarn-site.db";
  int threads = 0;  // 0: one per processor, at least 2
  int k1 = 3, k2 = 7;
  std::string latestVersion = "5.02";
  std::string trustedProxy;  // empty: X-Forwarded-For is never believed
  int rateLimit = 60;
  int retentionDays = 730;
  std::string operatorName;
  std::string staticDir;  // empty: looked up beside the program
  std::string newsFile;   // empty: looked up beside the program
  bool help = false, version = false;
};

struct OptionsResult {
  Options options;
  std::string error;  // one line when the options are wrong
};

// Reads the arguments (without the program name); readFile gives a
// configuration file's text or nothing when it cannot be read.
OptionsResult parseOptions(const std::vector<std::string>& args,
                           std::optional<std::string> (*readFile)(const std::string& path));

std::string helpText();

// A database address split up: "sqlite:PATH" or
// "postgresql://user@host:port/db" (the host may be a percent-encoded socket
// folder).
struct DatabaseAddress {
  enum class Kind { Sqlite, Postgresql } kind = Kind::Sqlite;
  std::string path;  // SQLite file
  std::string user, host, database;
  int port = 5432;
};
std::optional<DatabaseAddress> parseDatabase(const std::string& text);

}  // namespace quarn::site
