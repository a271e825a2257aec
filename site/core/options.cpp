/*
 * Builds the service's options from the command line and configuration files, and splits database
 * addresses. parseOptions first gathers the arguments as key and value pairs, then applies the
 * configuration files, then the other pairs on top. Both sources go through apply, so the same
 * ranges hold for each, and the first error ends the parsing with a one-line message.
 * parseDatabase serves apply as a check only: the option keeps the address as text.
 */
#include "site/core/options.h"

#include <arpa/inet.h>

#include <cctype>
#include <charconv>
#include <map>

#include "site/core/query.h"

namespace quarn::site {
namespace {

// Removing '\r' at the end lets files with Windows line endings work.
std::string trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The whole text must be a number within lo and hi, both included. "80x", "+5" and " 5" fail
// because from_chars stops early or finds no digits, and a number too large for int fails through
// ec.
std::optional<int> wholeNumber(const std::string& s, int lo, int hi) {
  int v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{} || p != s.data() + s.size() || s.empty() || v < lo || v > hi) return std::nullopt;
  return v;
}

// An IPv4 or IPv6 address in its usual text form.
bool validAddress(const std::string& a) {
  // 16 bytes are enough for an IPv6 address, and IPv4 needs 4. inet_pton looks nothing up, so a
  // host name such as "localhost" is refused.
  unsigned char buf[16];
  return inet_pton(AF_INET, a.c_str(), buf) == 1 || inet_pton(AF_INET6, a.c_str(), buf) == 1;
}

// Decides which options take a value and which keys a file may hold. A new key needs a branch in
// apply as well: without one it would be accepted and silently do nothing.
constexpr const char* kValueKeys[] = {"listen", "database", "threads", "k1", "k2", "latest-version", "trusted-proxy",
                                      "rate-limit", "retention-days", "operator", "static-dir", "news", "config"};

bool isValueKey(const std::string& k) {
  for (const char* v : kValueKeys)
    if (k == v) return true;
  return false;
}

// Applies one key; returns an error line or nothing.
std::string apply(Options& o, const std::string& key, const std::string& value) {
  // Builds the message around the rejected value, for example "quarn-site: --threads needs a whole
  // number from 1 to 256: 0".
  auto bad = [&](const char* what) { return "quarn-site: --" + key + " " + what + ": " + value; };
  if (key == "listen") {
    // The last colon separates the port, since an IPv6 host has colons of its own. Its square
    // brackets are taken off before the address is checked.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return bad("needs HOST:PORT");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const auto port = wholeNumber(value.substr(colon + 1), 0, 65535);
    if (!port || !validAddress(host)) return bad("needs HOST:PORT");
    o.listenHost = host;
    o.listenPort = *port;
  } else if (key == "database") {
    // The value is not repeated: it might hold a password.
    if (!parseDatabase(value))
      return "quarn-site: --database needs sqlite:PATH or postgresql://user@host:port/db (no password: use PGPASSWORD or ~/.pgpass)";
    o.database = value;
  } else if (key == "threads") {
    const auto v = wholeNumber(value, 1, 256);
    if (!v) return bad("needs a whole number from 1 to 256");
    o.threads = *v;
  } else if (key == "k1" || key == "k2") {
    const auto v = wholeNumber(value, 1, 9);
    if (!v) return bad("needs a whole number from 1 to 9");
    (key == "k1" ? o.k1 : o.k2) = *v;
  } else if (key == "latest-version") {
    if (value.empty() || value.size() > 32) return bad("needs a version such as 5.02");
    o.latestVersion = value;
  } else if (key == "trusted-proxy") {
    if (!validAddress(value)) return bad("needs an IP address");
    o.trustedProxy = value;
  } else if (key == "rate-limit") {
    const auto v = wholeNumber(value, 0, 1000000);
    if (!v) return bad("needs a whole number from 0 to 1000000");
    o.rateLimit = *v;
  } else if (key == "retention-days") {
    const auto v = wholeNumber(value, 1, 100000);
    if (!v) return bad("needs a whole number from 1 to 100000");
    o.retentionDays = *v;
  } else if (key == "operator") {
    if (value.size() > 300) return bad("is longer than 300 characters");
    o.operatorName = value;
  } else if (key == "static-dir") {
    o.staticDir = value;
  } else if (key == "news") {
    o.newsFile = value;
  }
  // An empty text means success. "config" does not get this far, because parseOptions handles it
  // for both sources.
  return {};
}

}  // namespace

// On an error the options may be partly filled, so the caller has to look at error before using
// them. --help and --version only set a flag, and the remaining arguments are still checked.
OptionsResult parseOptions(const std::vector<std::string>& args,
                           std::optional<std::string> (*readFile)(const std::string& path)) {
  OptionsResult r;
  std::vector<std::pair<std::string, std::string>> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      r.options.help = true;
      continue;
    }
    if (a == "--version") {
      r.options.version = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      r.error = "quarn-site: unexpected argument: " + a;
      return r;
    }
    std::string key = a.substr(2), value;
    // Splitting at the first '=' lets the value contain more of them: "--operator=A=B" gives
    // "A=B".
    const auto eq = key.find('=');
    if (eq != std::string::npos) {
      value = key.substr(eq + 1);
      key = key.substr(0, eq);
    } else if (isValueKey(key)) {
      if (i + 1 >= args.size()) {
        r.error = "quarn-site: --" + key + " needs a value";
        return r;
      }
      // Moving i on keeps the value from being read as an option in the next round.
      value = args[++i];
    }
    // Catches unknown names in both forms: with '=' nothing has checked the key yet, and without
    // it the key arrives here with an empty value.
    if (!isValueKey(key)) {
      r.error = "quarn-site: unknown option --" + key;
      return r;
    }
    given.emplace_back(key, value);
  }
  // The file first, then the command line over it.
  for (const auto& [k, v] : given) {
    // Several files are applied in the order given, so a later one overrides an earlier one.
    if (k != "config") continue;
    const auto text = readFile(v);
    if (!text) {
      r.error = "quarn-site: cannot read the configuration file " + v;
      return r;
    }
    std::size_t lineNo = 0, pos = 0;
    // The position size + 1 marks the end, so a last line without a newline is still read. For "k1
    // 3", of length 4, no newline is found, pos becomes 5 and the loop stops.
    while (pos <= text->size()) {
      const auto nl = text->find('\n', pos);
      std::string line = text->substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      pos = nl == std::string::npos ? text->size() + 1 : nl + 1;
      // Counted before blank lines and comments are skipped, so the number in a message matches
      // the line in the file.
      ++lineNo;
      line = trim(line);
      if (line.empty() || line[0] == '#') continue;
      // Only the first separator counts: "operator A B" gives the value "A B", and "k1=3" works
      // like "k1 3".
      const auto sp = line.find_first_of(" \t=");
      const std::string key = line.substr(0, sp);
      const std::string value = sp == std::string::npos ? "" : trim(line.substr(sp + 1));
      // Refusing "config" here keeps one file from pulling in another.
      if (!isValueKey(key) || key == "config") {
        r.error = "quarn-site: " + v + ":" + std::to_string(lineNo) + ": unknown key " + key;
        return r;
      }
      if (auto e = apply(r.options, key, value); !e.empty()) {
        r.error = e + " (" + v + ":" + std::to_string(lineNo) + ")";
        return r;
      }
    }
  }
  // Pairs are applied in order, so the last of a repeated option wins.
  for (const auto& [k, v] : given) {
    if (k == "config") continue;
    if (auto e = apply(r.options, k, v); !e.empty()) {
      r.error = e;
      return r;
    }
  }
  return r;
}

// The defaults and ranges are written out by hand and have to be changed together with Options and
// apply.
std::string helpText() {
  return "Usage: quarn-site [OPTION]...\n"
         "The maker's site of Quarn: the online rank, the privacy, product and update pages.\n\n"
         "  --listen HOST:PORT        address to listen on (default 127.0.0.1:8080; port 0 picks a free one)\n"
         "  --database URL            sqlite:/path/site.db (default sqlite:quarn-site.db)\n"
         "                            or postgresql://user@host:port/db\n"
         "  --threads N               network threads (default: one per processor, at least 2); requests that\n"
         "                            need the database run on threads of their own\n"
         "  --k1 N, --k2 N            the multipliers of the check value, 1 to 9 (default 3 and 7)\n"
         "  --latest-version TEXT     the version the update page names (default 5.02)\n"
         "  --trusted-proxy ADDR      believe X-Forwarded-For only from this address\n"
         "  --rate-limit N            rank requests a minute per client address, 0 = off (default 60)\n"
         "  --retention-days N        delete players not seen for N days (default 730)\n"
         "  --operator TEXT           who runs the site, named on the privacy pages\n"
         "  --static-dir DIR          pictures of the product page\n"
         "  --news FILE               the list of changes for the update page\n"
         "  --config FILE             the same keys, one \"key value\" a line\n"
         "  --help, --version\n";
}

std::optional<DatabaseAddress> parseDatabase(const std::string& text) {
  DatabaseAddress d;
  if (text.rfind("sqlite:", 0) == 0) {
    // The path is taken literally, with no percent-decoding.
    d.path = text.substr(7);
    if (d.path.empty()) return std::nullopt;
    return d;
  }
  std::string rest;
  // 13 and 11 are the lengths of the two accepted prefixes. The rest of "site@db1:5433/rank"
  // splits into user site, host db1, port 5433 and database rank.
  if (text.rfind("postgresql://", 0) == 0) rest = text.substr(13);
  else if (text.rfind("postgres://", 0) == 0) rest = text.substr(11);
  else return std::nullopt;
  d.kind = DatabaseAddress::Kind::Postgresql;
  // The first slash ends the host part, which is why a socket folder must be percent-encoded:
  // "%2Frun%2Fpg/rank" has the host "/run/pg".
  const auto slash = rest.find('/');
  if (slash == std::string::npos || slash + 1 >= rest.size()) return std::nullopt;
  d.database = rest.substr(slash + 1);
  std::string authority = rest.substr(0, slash);
  const auto at = authority.rfind('@');
  if (at != std::string::npos) {
    d.user = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // A password never goes on a command line: libpq reads PGPASSWORD or ~/.pgpass.
    if (d.user.find(':') != std::string::npos || d.user.empty()) return std::nullopt;
  }
  const auto colon = authority.rfind(':');
  if (colon != std::string::npos && authority.find(']') == std::string::npos) {
    const auto port = wholeNumber(authority.substr(colon + 1), 1, 65535);
    if (!port) return std::nullopt;
    // Without a port in the address the default of 5432 stays.
    d.port = *port;
    authority = authority.substr(0, colon);
  }
  // Decoded only after the splitting, so an encoded slash or colon is not mistaken for a
  // separator. Text that cannot be decoded, or an empty host, rejects the address.
  const auto host = percentDecode(authority);
  const auto db = percentDecode(d.database);
  if (!host || host->empty() || !db || db->empty()) return std::nullopt;
  d.host = *host;
  d.database = *db;
  return d;
}

}  // namespace quarn::site
