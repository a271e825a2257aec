/*
 * Answers requests in two steps. begin picks a route from the path and renders whatever needs no
 * database at once; rank requests go on to stats, which applies the rate limit, the query check
 * and the check value in that order. What passes comes back as DatabaseWork, which finish runs
 * against the store, with busy giving the 503 when the store cannot answer. handle chains both
 * steps on one thread. Static files are read into memory beforehand by loadStaticFiles, and the
 * handler only looks them up.
 */
#include "site/core/handler.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "game/rank_request.h"
#include "site/core/query.h"

namespace quarn::site {
namespace {

// The result is a view into the caller's buffer and lives no longer than it. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool safeName(const std::string& n) {
  // Refusing a leading dot keeps out hidden files as well as "." and "..".
  if (n.empty() || n.size() > 100 || n[0] == '.') return false;
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // hold for bytes above 127.
  for (char c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) return false;
  return true;
}

// Doubles as the list of file kinds that are served: nullptr makes the loader skip the file. The
// comparison is case-sensitive, so "a.PNG" is skipped while "a.png" is image/png.
const char* typeOf(const std::string& name) {
  const auto dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext == "png") return "image/png";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "webp") return "image/webp";
  if (ext == "svg") return "image/svg+xml";
  if (ext == "ico") return "image/x-icon";
  return nullptr;
}

// A PNG's size from its header, 0 × 0 when it is not one.
std::pair<int, int> pngSize(const std::string& data) {
  // The 8 signature bytes are followed by the first chunk's length and type, 4 bytes each, so the
  // width starts at byte 16 and the height at byte 20. Both end within the 24 bytes required here.
  if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  // Reads four bytes with the highest first: 00 00 02 80 gives 2 * 256 + 128 = 640.
  auto be = [&](std::size_t at) {
    return static_cast<int>((static_cast<unsigned char>(data[at]) << 24) | (static_cast<unsigned char>(data[at + 1]) << 16) |
                            (static_cast<unsigned char>(data[at + 2]) << 8) | static_cast<unsigned char>(data[at + 3]));
  };
  return {be(16), be(20)};
}

// Captions of the product page's pictures in both languages, by file name.
// A picture not listed here is captioned with its file name in both.
struct Caption {
  const char* file;
  const char* en;
  const char* de;
};
constexpr Caption kCaptions[] = {
    {"Placing_pieces.png", "Quarn: placing the pieces", "Quarn: die Steine werden gesetzt"},
    {"Sliding_and_jumping.png", "Quarn: sliding and jumping", "Quarn: Ziehen und Springen"},
};

bool wantsJson(std::string_view accept) { return accept.find("application/json") != std::string_view::npos; }

}  // namespace

// Returns the files by name and appends to pictures without clearing it. An empty or missing
// folder is no error and gives an empty map. Contents are read once, so a file changed on disk
// later is not noticed by the map.
std::map<std::string, StaticFile> loadStaticFiles(const std::string& dir, std::vector<Picture>& pictures) {
  std::map<std::string, StaticFile> files;
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const char* type = typeOf(name);
    // The limit is 8 MiB, and a file of exactly that size still passes. When the size cannot be
    // read, file_size returns the largest value of its type, so the same comparison skips the
    // file.
    if (!safeName(name) || !type || !entry.is_regular_file(ec) || entry.file_size(ec) > 8 * 1024 * 1024) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that could not be opened is left out. An empty one sets the fail state on ss, not on
    // in, and is kept with an empty body.
    if (!in) continue;
    files[name] = StaticFile{std::make_shared<const std::string>(ss.str()), type};
  }
  // NAME.de.png is the German edition of NAME.png: shown in its place on the
  // German page, not as a picture of its own.
  auto germanOf = [](const std::string& name) {
    return name.size() > 7 && name.compare(name.size() - 7, 7, ".de.png") == 0;
  };
  // This needs a second pass because a folder is listed in no fixed order, so a German edition may
  // be read after its partner. Walking the map also puts the pictures in order of file name.
  for (const auto& [name, file] : files) {
    if (file.contentType != std::string("image/png") || germanOf(name)) continue;
    Picture p;
    p.name = name;
    std::tie(p.width, p.height) = pngSize(*file.body);
    // Cuts off the four characters ".png": "Board.png" looks for "Board.de.png". Without a match
    // the German fields keep their defaults.
    if (const auto de = files.find(name.substr(0, name.size() - 4) + ".de.png"); de != files.end()) {
      p.nameDe = de->first;
      std::tie(p.widthDe, p.heightDe) = pngSize(*de->second.body);
    }
    const std::string& fileName = name;  // clang 14 cannot capture a structured binding
    const auto known =
        std::find_if(std::begin(kCaptions), std::end(kCaptions), [&](const Caption& c) { return fileName == c.file; });
    if (known != std::end(kCaptions)) {
      p.alt = known->en;
      p.altDe = known->de;
    } else {
      // The fallback caption turns "Board_view-2.png" into "Quarn: Board view 2".
      std::string alt = name.substr(0, name.rfind('.'));
      std::replace(alt.begin(), alt.end(), '-', ' ');
      std::replace(alt.begin(), alt.end(), '_', ' ');
      p.alt = p.altDe = "Quarn: " + alt;
    }
    pictures.push_back(std::move(p));
  }
  return files;
}

// The options are copied, but store, limiter and metrics are kept as references and must outlive
// the handler.
Handler::Handler(const Options& options, SiteText site, std::map<std::string, StaticFile> files, Store& store,
                 RateLimiter& limiter, Metrics& metrics, std::function<std::int64_t()> nowSeconds)
    : options_(options), site_(std::move(site)), files_(std::move(files)), store_(store), limiter_(limiter),
      metrics_(metrics), now_(std::move(nowSeconds)) {}

std::string Handler::clientAddress(const HttpRequest& r) const {
  if (!options_.trustedProxy.empty() && sameAddress(r.peer, options_.trustedProxy) && !r.forwardedFor.empty()) {
    // Each proxy appends the address it saw, so only the last entry comes from the trusted proxy;
    // earlier ones are whatever the client sent. "a, b" gives "b".
    std::string_view last = r.forwardedFor;
    const auto comma = last.rfind(',');
    if (comma != std::string_view::npos) last = last.substr(comma + 1);
    last = trimmed(last);
    // An empty entry, or one longer than 45 characters, falls back to the connection's own
    // address.
    if (!last.empty() && last.size() <= 45) return std::string(last);
  }
  return std::string(r.peer);
}

bool Handler::directLoopback(const HttpRequest& r) const {
  if (!r.peerLoopback) return false;
  // A proxy on the same machine also connects over loopback, so the forwarding headers are what
  // tell its requests from direct local ones.
  if (!options_.trustedProxy.empty() && sameAddress(r.peer, options_.trustedProxy) && r.forwarded) return false;
  return true;
}

HttpResponse Handler::html(int status, Lang lang, std::string body) const {
  (void)lang;
  HttpResponse r;
  r.status = status;
  r.contentType = "text/html; charset=utf-8";
  r.body = std::move(body);
  return r;
}

HttpResponse Handler::fault(int status, Lang lang, const std::string& message, bool json) const {
  HttpResponse r;
  r.status = status;
  r.noStore = true;
  if (json) {
    r.contentType = "application/json";
    r.body = errorJson(message);
  } else {
    r = html(status, lang, messagePage(lang, status, message));
    // html returned a whole new response, so the flag set above is lost and has to be set again.
    r.noStore = true;
  }
  return r;
}

HttpResponse Handler::handle(const HttpRequest& request) {
  Answer a = begin(request);
  return a.needsDatabase ? finish(a.work) : std::move(a.response);
}

Answer Handler::begin(const HttpRequest& request) {
  const std::string_view target = request.target;
  const auto q = target.find('?');
  const std::string_view path = target.substr(0, q);
  // The test for npos matters: npos + 1 wraps to 0, and the whole target would be taken as the
  // query.
  const std::string_view query = q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
  const bool json = wantsJson(request.accept);
  const bool head = request.method == "HEAD";

  // Paths are compared as sent, without percent-decoding, and apart from /static/ they must match
  // in full: "/quarn" without its slash stays Other and gets 404.
  Route route = Route::Other;
  if (path == kStatisticsPath) route = Route::Stats;
  else if (path == "/privacy.php" || path == "/datenschutz.php") route = Route::Privacy;
  else if (path == "/quarn/" || path == "/quarn/en.php") route = Route::Product;
  else if (path == "/updates/" || path == "/updates/en.php") route = Route::Updates;
  else if (path == "/site.css" || path == "/favicon.ico") route = Route::Stylesheet;
  else if (path.rfind("/static/", 0) == 0) route = Route::Static;
  else if (path == "/healthz") route = Route::Health;
  else if (path == "/metrics") route = Route::Metrics;

  Answer a;
  HttpResponse& r = a.response;
  if (request.method != "GET" && !head) {
    r = fault(405, Lang::En, statusText(Lang::En, 405), json && route == Route::Stats);
    r.headers.emplace_back("Allow", "GET, HEAD");
    // This branch returns before the common assignment at the end, so it sets the route itself.
    r.route = route;
    return a;
  }

  switch (route) {
    case Route::Stats:
      // Assigns into the same Answer, so the reference r stays valid and now names the response
      // stats made.
      a = stats(request, query, json);
      break;
    case Route::Privacy: {
      const Lang lang = path == "/privacy.php" ? Lang::En : Lang::De;
      r = html(200, lang, privacyPage(lang, site_));
      break;
    }
    case Route::Product: {
      const Lang lang = path == "/quarn/en.php" ? Lang::En : Lang::De;
      r = html(200, lang, productPage(lang, site_));
      break;
    }
    case Route::Updates: {
      const Lang lang = path == "/updates/en.php" ? Lang::En : Lang::De;
      r = html(200, lang, updatesPage(lang, site_));
      break;
    }
    case Route::Stylesheet:
      // The stylesheet and the icon are built in, so every page has both
      // whatever the static folder holds.
      r.contentType = path == "/site.css" ? "text/css; charset=utf-8" : "image/svg+xml";
      r.body = path == "/site.css" ? stylesheet() : siteIcon();
      r.headers.emplace_back("Cache-Control", "max-age=3600");
      break;
    case Route::Static: {
      // The 8 is the length of "/static/". The rest is only a key into the loaded map; no file is
      // opened here.
      const auto it = files_.find(std::string(path.substr(8)));
      if (it == files_.end()) {
        r = html(404, Lang::En, messagePage(Lang::En, 404, "There is no page at this address. – Unter dieser Adresse gibt es keine Seite."));
      } else {
        r.contentType = it->second.contentType;
        // Only the pointer is copied, so many answers can send the same bytes at once.
        r.shared = it->second.body;
        r.headers.emplace_back("Cache-Control", "max-age=3600");
      }
      break;
    }
    case Route::Health:
    case Route::Metrics:
      if (!directLoopback(request)) {
        r = html(403, Lang::En, messagePage(Lang::En, 403, "This address answers only on the machine itself."));
        break;
      }
      r.noStore = true;
      if (route == Route::Health) {
        // Only the health check has to ask the store; the counters are in memory and are written
        // out right here.
        a.needsDatabase = true;
        a.work.route = Route::Health;
        a.work.head = head;
      } else {
        r.contentType = "text/plain; version=0.0.4; charset=utf-8";
        r.body = metrics_.text();
      }
      break;
    default:
      r = html(404, Lang::En, messagePage(Lang::En, 404, "There is no page at this address. – Unter dieser Adresse gibt es keine Seite."));
      break;
  }
  // Set last because html, fault and stats replace the whole response, including its route.
  r.route = route;
  return a;
}

std::string Handler::unavailableText(Lang lang) {
  return lang == Lang::De ? "Die Rangliste ist gerade nicht erreichbar. Bitte versuchen Sie es später erneut."
                          : "The leaderboard cannot be reached right now. Please try again later.";
}

// Also used by finish when the store reports a failure, so a timeout and a failed call look the
// same to the client.
HttpResponse Handler::busy(const DatabaseWork& w) const {
  HttpResponse r;
  if (w.route == Route::Health) {
    r.status = 503;
    r.noStore = true;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "database unavailable\n";
  } else {
    r = fault(503, w.lang, unavailableText(w.lang), w.json);
    r.headers.emplace_back("Retry-After", "5");
  }
  r.route = w.route;
  return r;
}

HttpResponse Handler::finish(const DatabaseWork& w) {
  HttpResponse r;
  r.route = w.route;
  r.noStore = true;
  if (w.route == Route::Health) {
    const bool up = store_.health() == StoreStatus::Ok;
    r.status = up ? 200 : 503;
    r.contentType = "text/plain; charset=utf-8";
    r.body = up ? "ok\n" : "database unavailable\n";
    return r;
  }
  const RankQuery& rq = w.query;
  const Lang lang = w.lang;
  r.contentType = w.json ? "application/json" : "text/html; charset=utf-8";
  if (rq.remove) {
    bool removed = false;
    std::int64_t players = 0;
    // The outcome comes back through removed and players, which are used only after the status is
    // known to be Ok.
    const StoreStatus st = w.head ? store_.previewWithdraw(rq.id, removed, players) : store_.withdraw(rq.id, removed, players);
    if (st != StoreStatus::Ok) return busy(w);
    r.body = w.json ? withdrawJson(removed, players) : withdrawPage(lang, removed, players);
    return r;
  }
  Standing s;
  // Whole days of 86400 seconds: 172800 gives day 2. The time was taken in stats, so work that
  // waits past midnight still counts for the day it arrived.
  const std::int64_t day = w.now / 86400;
  const StoreStatus st = w.head ? store_.preview(rq.id, storedIndex(rq.idx), day, s) : store_.submit(rq.id, storedIndex(rq.idx), day, s);
  if (st != StoreStatus::Ok) return busy(w);
  r.body = w.json ? rankJson(s) : statsPage(lang, s);
  return r;
}

Answer Handler::stats(const HttpRequest& request, std::string_view query, bool json) {
  Answer a;
  const std::int64_t now = now_();
  // Parsed before the rate limit because the 429 message already needs the language. Faulty
  // queries pass through the limiter too, since their fault is reported only afterwards.
  QueryCheck check = checkRankQuery(query);
  const Lang lang = check.lang;
  // The limiter gets the number of the minute: seconds 120 to 179 all give 2.
  if (!limiter_.allow(rateKey(clientAddress(request)), now / 60)) {
    a.response = fault(429, lang,
                       lang == Lang::De ? "Zu viele Anfragen von Ihrer Adresse. Bitte versuchen Sie es in einer Minute erneut."
                                        : "Too many requests from your address. Please try again in a minute.",
                       json);
    a.response.headers.emplace_back("Retry-After", "60");
    return a;
  }
  if (!check.ok()) {
    a.response = fault(400, lang, faultText(lang, check), json);
    return a;
  }
  // A mismatch ends here, before any database work exists, which is why the message can say that
  // nothing was changed.
  if (!checkValueMatches(check.query, options_.k1, options_.k2)) {
    a.response = fault(403, lang,
                       lang == Lang::De ? "Der Prüfwert passt nicht zur Anfrage. Es wurde nichts geändert."
                                        : "The check value does not match the request. Nothing was changed.",
                       json);
    return a;
  }
  a.needsDatabase = true;
  a.work.route = Route::Stats;
  a.work.lang = lang;
  a.work.json = json;
  // HEAD answers with the head GET would have (its length too) and stores nothing.
  a.work.head = request.method == "HEAD";
  // The query can be moved because check is not used again; the language was copied out earlier.
  a.work.query = std::move(check.query);
  a.work.now = now;
  return a;
}

}  // namespace quarn::site
