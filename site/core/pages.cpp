/*
 * Builds the HTML pages, the stylesheet, the icon and the JSON answers as strings; reading
 * requests and sending answers is left to the caller. Each page function collects its body in b
 * from heading, para and its own markup, then hands it to page, which adds the frame. Plain text
 * becomes HTML through escapeHtml, while para and the body of page take finished HTML, so a value
 * has to be escaped exactly once on its way. The JSON functions quote their texts with jsonString
 * instead. Apart from two constant strings built on first use, the functions share no state.
 */
#include "site/core/pages.h"

#include <algorithm>
#include <cstdio>

namespace quarn::site {
namespace {

bool de(Lang l) { return l == Lang::De; }
std::string t(Lang l, const char* en, const char* ger) { return de(l) ? ger : en; }
std::string num(std::int64_t v) { return std::to_string(v); }
// From kMaxIndex on, the exact number gives way to a fixed text; rankJson still sends the exact
// one beside it.
std::string indexText(std::int64_t idx) { return idx >= kMaxIndex ? "9999+" : num(idx); }

// The frame of every page: language, viewport, the stylesheet and the links
// between the pages in the page's language.
std::string page(Lang lang, std::string_view title, std::string_view body) {
  // The title is plain text and is escaped here, while body goes in as it stands, so the caller
  // must have escaped the values in it.
  std::string s = "<!DOCTYPE html>\n<html lang=\"";
  s += de(lang) ? "de" : "en";
  s += "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  s += escapeHtml(title);
  // A title that begins with the name does not get it twice: "Updates" becomes "Updates – Quarn",
  // but "Quarn – Mühle für den Schreibtisch" stays as it is.
  if (title.rfind("Quarn", 0) != 0) s += " – Quarn";
  s += "</title>\n<link rel=\"stylesheet\" href=\"/site.css\">\n<link rel=\"icon\" href=\"/favicon.ico\" type=\"image/svg+xml\">\n</head>\n<body>\n<main>\n";
  s += body;
  s += "</main>\n<footer>\n<nav>";
  // The language link has a fixed target whichever page is being built, since page is not told the
  // address of the current one.
  if (de(lang))
    s += "<a href=\"/quarn/\">Quarn</a> <a href=\"/updates/\">Aktualisierungen</a> <a href=\"/datenschutz.php\">Datenschutzerklärung</a>"
         " <a href=\"/quarn/en.php\" hreflang=\"en\" lang=\"en\">English</a>";
  else
    s += "<a href=\"/quarn/en.php\">Quarn</a> <a href=\"/updates/en.php\">Updates</a> <a href=\"/privacy.php\">Privacy statement</a>"
         " <a href=\"/quarn/\" hreflang=\"de\" lang=\"de\">Deutsch</a>";
  s += "</nav>\n</footer>\n</body>\n</html>\n";
  return s;
}

// Takes plain text, unlike para; text that is already escaped would be escaped twice here.
std::string heading(std::string_view text) { return "<h1>" + escapeHtml(text) + "</h1>\n"; }
// The argument goes in unchanged so that it can hold links. A caller with plain text passes it
// through escapeHtml first.
std::string para(std::string_view html) { return "<p>" + std::string(html) + "</p>\n"; }

// Returns escaped HTML that can go straight into para. Without a name it gives a phrase in lower
// case, meant for the middle of a sentence.
std::string operatorText(Lang lang, const SiteText& site) {
  if (!site.operatorName.empty()) return escapeHtml(site.operatorName);
  return t(lang, "the maker of Quarn", "der Hersteller von Quarn");
}

}  // namespace

// Works in a single pass, so the ampersands it writes are not escaped again; a second call on the
// result would do just that. Both kinds of quote are replaced, which makes the result fit for
// quoted attribute values as well as for text. The bytes of UTF-8 letters pass through unchanged.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // HTML does not allow a NUL byte, so U+FFFD, here in UTF-8, takes its place.
      case '\0': out += "\xEF\xBF\xBD"; break;
      default: out += c;
    }
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  // The unsigned type matters: as negative signed values, the bytes of UTF-8 letters would count
  // as below 0x20 and be written as wrong escapes.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Built on the first call and kept until the program ends, so the reference stays valid and later
// calls copy nothing. The page functions write the class names used here, such as panel, news and
// own, so a rename has to be made in both places.
const std::string& stylesheet() {
  // The colours of the game's dialogs: the dark brown background, the light
  // texts, the pale underlined links and the lighter brown of the panel.
  static const std::string css = R"(html { background: #3a2a1e; color: #ffe0c0; }
body { margin: 0; font-family: Arial, "Liberation Sans", "DejaVu Sans", sans-serif; font-size: 1rem; line-height: 1.45; }
main { max-width: 42rem; margin: 0 auto; padding: 1rem; box-sizing: border-box; overflow-wrap: anywhere; }
footer { max-width: 42rem; margin: 0 auto; padding: 0.5rem 1rem 2rem; box-sizing: border-box; border-top: 1px solid #684a34; }
footer nav { display: flex; flex-wrap: wrap; gap: 0.4rem 1.2rem; }
h1 { font-size: 1.4rem; margin: 0.4rem 0 1rem; }
h2 { font-size: 1.1rem; margin: 1.4rem 0 0.5rem; }
a { color: #e4e0dd; text-decoration: underline; }
a:hover, a:focus { color: #ffffff; }
.panel { background: #684a34; border: 1px solid #8a6a50; padding: 0.7rem 1rem; margin: 1rem 0; }
.big { font-size: 1.6rem; font-weight: bold; }
.chart { width: 100%; height: auto; max-width: 36rem; display: block; }
img { max-width: 100%; height: auto; display: block; margin: 0.5rem 0; }
figure { margin: 1rem 0; }
figcaption { font-size: 0.9rem; }
table { width: 100%; border-collapse: collapse; }
th, td { text-align: left; padding: 0.25rem 0.4rem; border-bottom: 1px solid #684a34; }
td.n, th.n { text-align: right; }
tr.own td { background: #684a34; color: #ffffff; font-weight: bold; }
tr.own strong { color: #00d040; }
pre, code { font-family: "DejaVu Sans Mono", monospace; background: #2c2017; }
pre { padding: 0.6rem; white-space: pre-wrap; overflow-wrap: anywhere; }
ul { padding-left: 1.2rem; }
.news h2 { font-size: 1.05rem; }
.news h3 { font-size: 1rem; margin: 1rem 0 0.4rem; }
.news li { margin: 0.2rem 0; }
)";
  return css;
}

// One constant string handed out by reference, as in stylesheet. The frame links /favicon.ico with
// the type image/svg+xml, which fits this text and not the ending of that address.
const std::string& siteIcon() {
  // The board in the dialog colours: three nested squares joined at their
  // middles, a light and a dark piece.
  static const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32" width="32" height="32">)"
      R"(<rect width="32" height="32" rx="4" fill="#684a34"/>)"
      R"(<g fill="none" stroke="#ffe0c0" stroke-width="1.6">)"
      R"(<rect x="4" y="4" width="24" height="24"/><rect x="9" y="9" width="14" height="14"/>)"
      R"(<rect x="13.5" y="13.5" width="5" height="5"/><path d="M16 4V13.5M16 18.5V28M4 16H13.5M18.5 16H28"/></g>)"
      R"(<circle cx="4" cy="4" r="3.2" fill="#ffffff"/><circle cx="23" cy="23" r="3.2" fill="#2c2017" stroke="#ffe0c0"/>)"
      "</svg>\n";
  return svg;
}

// Bars are scaled to the largest count, so the tallest one reaches from base 170 up to top 30,
// which is 140 units. The ninth bar starts at 12 + 8 * 39 = 324 and ends at 354, where the axis
// ends too. A tenth would start at 363, outside the view box, unless barW or gap shrank.
std::string chartSvg(Lang lang, const Standing& s) {
  // Nine bars over a 360 wide view box that scales with the page.
  const int w = 360, base = 170, top = 30, barW = 30, gap = 9, left = 12;
  // Starting at 1 keeps the division below from dividing by zero when every count is 0.
  std::int64_t most = 1;
  for (auto n : s.chart) most = std::max(most, n);
  const int own = bucketOf(s.index);
  // The fixed id ties the title to aria-labelledby, so a page can hold only one such chart.
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 " + num(w) + " 200\" width=\"" + num(w) +
                    "\" height=\"200\" role=\"img\" aria-labelledby=\"chart-title\" xmlns=\"http://www.w3.org/2000/svg\">\n";
  svg += "<title id=\"chart-title\">" +
         escapeHtml(t(lang, "Players by index; your bar is marked", "Spieler nach Index; Ihr Balken ist markiert")) +
         "</title>\n";
  svg += "<line x1=\"" + num(left - 4) + "\" y1=\"" + num(base) + "\" x2=\"" + num(w - 6) + "\" y2=\"" + num(base) +
         "\" stroke=\"#e4e0dd\" stroke-width=\"2\"/>\n";
  for (int i = 0; i < kBuckets; ++i) {
    const int x = left + i * (barW + gap);
    // Multiplies before dividing, because count / most alone would be 0 for every bar below the
    // largest. With most = 700, a count of 350 gives 350 * 140 / 700 = 70. A count of 3 gives 0
    // and is raised to 2, so that a bucket with few players can still be seen; only an empty one
    // has no height.
    const int h = s.chart[i] == 0 ? 0 : std::max(2, static_cast<int>((s.chart[i] * (base - top)) / most));
    const bool mine = i == own;
    svg += "<rect x=\"" + num(x) + "\" y=\"" + num(base - h) + "\" width=\"" + num(barW) + "\" height=\"" + num(h) +
           "\" fill=\"" + (mine ? "#00d040" : "#c9a27e") + "\"" +
           (mine ? " stroke=\"#ffe0c0\" stroke-width=\"2\"" : "") + "/>\n";
    // The count stands 5 units above its bar, at y = 25 for the tallest, which is why top leaves
    // room.
    svg += "<text x=\"" + num(x + barW / 2) + "\" y=\"" + num(base - h - 5) +
           "\" text-anchor=\"middle\" font-size=\"11\" fill=\"#ffe0c0\">" + num(s.chart[i]) + "</text>\n";
    svg += "<text x=\"" + num(x + barW / 2) + "\" y=\"" + num(base + 15) +
           "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#e4e0dd\">" + escapeHtml(kBucketNames[i]) + "</text>\n";
    // The baseline of this mark is 170 + 29 = 199, just inside the view box of height 200 and
    // below the bucket name at 185.
    if (mine)
      svg += "<text x=\"" + num(x + barW / 2) + "\" y=\"" + num(base + 29) +
             "\" text-anchor=\"middle\" font-size=\"10\" font-weight=\"bold\" fill=\"#00d040\">" +
             escapeHtml(t(lang, "you", "Sie")) + "</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// What the index on the leaderboard is, in both languages: the game sends it,
// the site only ranks it.
constexpr const char* kIndexEn =
    "The game keeps two counts: the games you won and the games the computer won, where a game at Easy counts 1, at "
    "Normal 1.5 and at Difficult 2, and a draw counts for both. Your index is the whole part of (your count + 1) "
    "divided by (the computer´s count + 1), plus 1. It grows with the share of the games you win, not with how many "
    "you play: winning as often as the computer gives 2.";
// Says the same as kIndexEn and has to change with it. With counts of 7 and 3 the rule gives (7 +
// 1) / (3 + 1) = 2, plus 1, so index 3.
constexpr const char* kIndexDe =
    "Das Spiel führt zwei Zähler: die von Ihnen gewonnenen Spiele und die vom Computer gewonnenen, wobei ein Spiel auf "
    "der Stufe Leicht 1, auf Normal 1,5 und auf Schwierig 2 zählt und ein Unentschieden für beide. Ihr Index ist der "
    "ganzzahlige Teil von (Ihr Zähler + 1) geteilt durch (Zähler des Computers + 1), plus 1. Er wächst mit dem Anteil "
    "der Spiele, die Sie gewinnen, nicht mit ihrer Zahl: Wer so oft gewinnt wie der Computer, hat den Index 2.";
// For the same counts of 7 and 3 the activity index would be 10, while the index ranked here is 3.
constexpr const char* kNotActivityEn =
    "This index is not the activity index of the game´s result window: that one is the sum of the two counts and "
    "only decides from when on you may compare yourself online (from 10).";
constexpr const char* kNotActivityDe =
    "Dieser Index ist nicht der Aktivitäts-Index im Ergebnisfenster des Spiels: Der ist die Summe der beiden Zähler "
    "und entscheidet nur, ab wann Sie sich online vergleichen können (ab 10).";

// Nothing is ranked or counted here: the figures come ready in the Standing, and the rows follow
// the order of s.top.
std::string statsPage(Lang lang, const Standing& s) {
  std::string b = heading(t(lang, "Your online rank", "Ihr Online-Rang"));
  b += "<div class=\"panel\">\n<p class=\"big\">" +
       escapeHtml(de(lang) ? "Rang " + num(s.rank) + " von " + num(s.players)
                           : "Rank " + num(s.rank) + " of " + num(s.players)) +
       "</p>\n";
  b += para(escapeHtml(t(lang, "Your index: ", "Ihr Index: ") + indexText(s.index)));
  // Without a share the sentence is left out; rankJson writes null in the same case.
  if (s.hasShare())
    b += para(escapeHtml(de(lang) ? "Sie liegen vor " + num(s.sharePercent()) + " % der anderen Spieler."
                                  : "You are ahead of " + num(s.sharePercent()) + " % of the other players."));
  b += "</div>\n<h2>" + escapeHtml(t(lang, "Players by index", "Spieler nach Index")) + "</h2>\n";
  b += chartSvg(lang, s);
  b += "<h2>" + escapeHtml(t(lang, "The top ten", "Die besten zehn")) + "</h2>\n<table>\n<thead><tr><th class=\"n\">" +
       escapeHtml(t(lang, "Rank", "Rang")) + "</th><th class=\"n\">Index</th><th>" +
       escapeHtml(t(lang, "Player (last three digits)", "Spieler (letzte drei Ziffern)")) + "</th></tr></thead>\n<tbody>\n";
  for (const auto& e : s.top) {
    // The class colours the player's own row and the "(you)" below names it, so the mark does not
    // rest on colour alone.
    b += e.own ? "<tr class=\"own\">" : "<tr>";
    b += "<td class=\"n\">" + num(e.rank) + "</td><td class=\"n\">" + escapeHtml(indexText(e.index)) + "</td><td>…" +
         escapeHtml(e.tail);
    if (e.own) b += " <strong>" + escapeHtml(t(lang, "(you)", "(Sie)")) + "</strong>";
    b += "</td></tr>\n";
  }
  b += "</tbody>\n</table>\n";
  b += "<h2>" + escapeHtml(t(lang, "How the index is made", "Wie der Index entsteht")) + "</h2>\n";
  b += para(escapeHtml(t(lang, kIndexEn, kIndexDe)));
  b += para(escapeHtml(t(lang, kNotActivityEn, kNotActivityDe)));
  // The text is escaped on its own and the link added afterwards; escaping both together would
  // show the link as source text.
  b += para(escapeHtml(t(lang,
                         "To leave the list, choose \"Remove your own rank from the leaderboard\" in the game´s result window.",
                         "Um die Liste zu verlassen, wählen Sie im Ergebnisfenster des Spiels \"Den eigenen Rang aus der "
                         "Bestenliste entfernen\".")) +
            " <a href=\"" + (de(lang) ? "/datenschutz.php" : "/privacy.php") + "\">" +
            escapeHtml(t(lang, "What is stored", "Was gespeichert wird")) + "</a>");
  return page(lang, t(lang, "Online rank", "Online-Rang"), b);
}

// Both outcomes give an ordinary page, and removed only picks the sentence, so withdrawing a
// second time is not treated as an error.
std::string withdrawPage(Lang lang, bool removed, std::int64_t players) {
  std::string b = heading(t(lang, "Your rank", "Ihr Rang"));
  if (removed)
    b += para(escapeHtml(t(lang, "Your rank has been removed from the leaderboard. Nothing about you is stored any more.",
                           "Ihr Rang wurde aus der Bestenliste entfernt. Über Sie ist nichts mehr gespeichert.")));
  else
    b += para(escapeHtml(t(lang, "Nothing was stored about you, so there was nothing to remove.",
                           "Über Sie war nichts gespeichert, es gab also nichts zu entfernen.")));
  b += para(escapeHtml(de(lang) ? "Spieler in der Liste: " + num(players) : "Players on the list: " + num(players)));
  return page(lang, t(lang, "Rank removed", "Rang entfernt"), b);
}

// Returns plain text, which heading and page escape. A status without a case of its own gets the
// general word.
std::string statusText(Lang lang, int status) {
  switch (status) {
    case 400: return t(lang, "Bad request", "Fehlerhafte Anfrage");
    case 403: return t(lang, "Check value wrong", "Prüfwert falsch");
    case 404: return t(lang, "Page not found", "Seite nicht gefunden");
    case 405: return t(lang, "Method not allowed", "Methode nicht erlaubt");
    case 413: return t(lang, "Request too large", "Anfrage zu groß");
    case 429: return t(lang, "Too many requests", "Zu viele Anfragen");
    case 431: return t(lang, "Request header too large", "Anfragekopf zu groß");
    case 503: return t(lang, "Temporarily unavailable", "Vorübergehend nicht verfügbar");
    default: return t(lang, "Error", "Fehler");
  }
}

// Puts the fault found by checkRankQuery into a sentence. The result is plain text with quotes in
// it and still needs the escaping that messagePage and errorJson do. The key in it is one of the
// fixed names that checkRankQuery sets, not text taken from the request.
std::string faultText(Lang lang, const QueryCheck& c) {
  const std::string key = "\"" + c.key + "\"";
  switch (c.fault) {
    case QueryFault::BadEncoding:
      return t(lang, "The address contains a broken %-escape.", "Die Adresse enthält eine fehlerhafte %-Kodierung.");
    case QueryFault::Missing:
      return de(lang) ? "Der Adresse fehlt der Wert " + key + "." : "The address lacks the value " + key + ".";
    case QueryFault::Repeated:
      return de(lang) ? "Die Adresse enthält den Wert " + key + " mehrfach." : "The address holds the value " + key + " more than once.";
    case QueryFault::Malformed:
      // English only, because checkRankQuery answers in English whenever lang itself is malformed.
      if (c.key == "lang") return "The value \"lang\" must be \"de\" or \"en\".";
      if (c.key == "remove")
        return t(lang, "The value \"remove\" must be 1 when it is given.", "Der Wert \"remove\" muss 1 sein, wenn er angegeben ist.");
      if (c.key == "id")
        return t(lang, "The value \"id\" must be a whole number of 1 to 15 digits without leading zero.",
                 "Der Wert \"id\" muss eine ganze Zahl aus 1 bis 15 Ziffern ohne führende Null sein.");
      if (c.key == "sec")
        return t(lang, "The value \"sec\" must be 1 to 50 digits.", "Der Wert \"sec\" muss aus 1 bis 50 Ziffern bestehen.");
      // What is left is idxnr, the one key without a test of its own. A new key that can be
      // malformed needs a branch above, or it would get this text.
      return t(lang, "The value \"idxnr\" must be a whole number of 1 to 9 digits, at least 1.",
               "Der Wert \"idxnr\" muss eine ganze Zahl aus 1 bis 9 Ziffern sein, mindestens 1.");
    case QueryFault::None: break;
  }
  return {};
}

// The status only chooses the words here; the status of the HTTP answer is up to the caller.
std::string messagePage(Lang lang, int status, std::string_view message) {
  std::string b = heading(statusText(lang, status));
  b += para(escapeHtml(message));
  return page(lang, statusText(lang, status), b);
}

// Only the operator and the number of days vary. The rest is fixed prose about what the service
// stores and deletes, so a change in that behaviour has to be made here too, in both languages.
std::string privacyPage(Lang lang, const SiteText& site) {
  const std::string op = operatorText(lang, site);
  const std::string days = num(site.retentionDays);
  std::string b;
  if (de(lang)) {
    b += heading("Datenschutzerklärung");
    // German needs a separate sentence when there is no name: after "von", the nominative "der
    // Hersteller" from operatorText would be wrong grammar.
    b += "<h2>Wer diese Seite betreibt</h2>\n" +
         para(site.operatorName.empty() ? "Diese Seite wird vom Hersteller von Quarn betrieben."
                                        : "Diese Seite wird betrieben von " + op + ".");
    b += "<h2>Was gespeichert wird</h2>\n" +
         para("Wenn Sie im Spiel „Online mit anderen Spielern vergleichen“ bestätigen, speichert der Dienst genau vier "
              "Angaben: die Kennnummer, die das Spiel bei seinem ersten Start aus dem Datum und der Uhrzeit dieses Starts "
              "und einer Zufallszahl bildet (hintereinander: die letzte Ziffer der Jahreszahl, der Monat, die Sekunden "
              "seit Mitternacht, der Tag und eine Zahl von 10 bis 98), Ihren Index (aus "
              "Ihren Siegen und denen des Computers, wie ihn die Seite des Online-Rangs beschreibt), das Datum Ihrer ersten und das Datum Ihrer letzten "
              "Anfrage. Kein Name, keine Uhrzeit, keine Adresse, keine Cookies.") +
         para("In der Bestenliste erscheinen von Ihrer Kennnummer nur die letzten drei Ziffern.");
    b += "<h2>Wie lange</h2>\n" +
         para("Spieler, die " + days + " Tage lang keine Anfrage gesendet haben, löscht der Dienst einmal am Tag.");
    b += "<h2>Wie Sie sich austragen</h2>\n" +
         para("Wählen Sie im Ergebnisfenster des Spiels „Den eigenen Rang aus der Bestenliste entfernen“ und "
              "bestätigen Sie. Der Dienst löscht dann alles, was er über Sie gespeichert hat.");
    b += "<h2>Ihre Adresse im Netz</h2>\n" +
         para("Der Webserver sieht wie jeder Webserver die Adresse Ihres Browsers, solange er Ihre Anfrage beantwortet. "
              "Der Dienst nutzt sie nur, um zu viele Anfragen in kurzer Zeit abzuweisen, und speichert sie nicht; "
              "sein Protokoll enthält weder Ihre Adresse noch Ihre Kennnummer.");
  } else {
    b += heading("Privacy statement");
    // One sentence is enough in English, since a name and the phrase from operatorText both fit
    // after "by".
    b += "<h2>Who runs this site</h2>\n" + para("This site is run by " + op + ".");
    b += "<h2>What is stored</h2>\n" +
         para("When you confirm \"Compare with other players online\" in the game, the service stores exactly four "
              "things: the identity number that the game makes from the date and time of its first start and a random "
              "number (one after the other: the last digit of the year, the month, the seconds since midnight, the "
              "day and a number from 10 to 98), your index (made from "
              "your wins and the computer´s, as the online rank page explains), the date of your first and the date of your last request. "
              "No name, no time of day, no address, no cookies.") +
         para("The leaderboard shows only the last three digits of your identity number.");
    b += "<h2>For how long</h2>\n" +
         para("Players who have sent no request for " + days + " days are deleted by the service once a day.");
    b += "<h2>How to withdraw</h2>\n" +
         para("Choose \"Remove your own rank from the leaderboard\" in the game´s result window and confirm. The "
              "service then deletes everything it has stored about you.");
    b += "<h2>Your network address</h2>\n" +
         para("Like every web server, the web server sees your browser´s address while it answers your request. The "
              "service uses it only to turn away too many requests in a short time and keeps none of it; its log holds "
              "neither your address nor your identity number.");
  }
  return page(lang, t(lang, "Privacy statement", "Datenschutzerklärung"), b);
}

std::string productPage(Lang lang, const SiteText& site) {
  std::string b = heading("Quarn");
  if (de(lang)) {
    b += para("Quarn ist das Mühlespiel für den Schreibtisch: Sie spielen gegen den Computer auf drei Stufen, in "
              "zehn Designs, mit Ton, einer Wertung Ihrer Siege und auf Wunsch einem Online-Rang.");
  } else {
    b += para("Quarn is Nine Men´s Morris for the desktop: you play against the computer at three levels, in ten "
              "designs, with sound, a score of your wins and, if you wish, an online rank.");
  }
  for (const auto& p : site.pictures) {
    const std::string& caption = de(lang) ? p.altDe : p.alt;
    // The German page shows the German edition of a picture where there is one.
    const bool german = de(lang) && !p.nameDe.empty();
    const int w = german ? p.widthDe : p.width, h = german ? p.heightDe : p.height;
    b += "<figure><img src=\"/static/" + escapeHtml(german ? p.nameDe : p.name) + "\" alt=\"" + escapeHtml(caption) + "\"";
    // Sizes left at 0 give no attributes. With both, the browser can reserve the room before the
    // picture has loaded.
    if (w > 0 && h > 0) b += " width=\"" + num(w) + "\" height=\"" + num(h) + "\"";
    b += "><figcaption>" + escapeHtml(caption) + "</figcaption></figure>\n";
  }
  b += "<h2>" + escapeHtml(t(lang, "Install", "Installieren")) + "</h2>\n";
  b += para(escapeHtml(t(lang, "On Debian 12 or a system built on it, install the Debian package with:",
                         "Unter Debian 12 oder einem darauf beruhenden System installieren Sie das Debian-Paket mit:")));
  b += "<pre><code>sudo apt install ./quarn_*_amd64.deb</code></pre>\n";
  b += para(escapeHtml(t(lang, "The game then appears in the menu of your desktop as \"Quarn\".",
                         "Das Spiel erscheint danach im Menü Ihres Desktops als „Quarn“.")));
  return page(lang, t(lang, "Quarn – Nine Men´s Morris for the desktop", "Quarn – Mühle für den Schreibtisch"), b);
}

// The list of changes as HTML: an underlined line is a heading ("===" the
// file's title, "---" a version), "- " starts an item of a list and indented
// lines go on with it, other lines make paragraphs; a blank line ends either.
// The text wraps with the page instead of the file's 72 columns.
std::string newsHtml(std::string_view text) {
  // The lines are views into text and are not copied, so they are valid only while the caller's
  // buffer is.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    // With CRLF line ends, a remaining '\r' would keep underline from matching.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
  }
  // At least three characters are needed, so "--" stays text. The size test also rules out an
  // empty line, for which find_first_not_of returns npos as well.
  auto underline = [](std::string_view l, char c) { return l.size() >= 3 && l.find_first_not_of(c) == std::string_view::npos; };
  std::string out, open;  // open: "p", "ul" or ""
  // Has to run before a new block begins. The last item of a list stays open until then, because
  // lines that continue it may still follow.
  auto close = [&] {
    if (open == "ul") out += "</li>\n</ul>\n";
    else if (open == "p") out += "</p>\n";
    open.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = lines[i];
    // Only the line below tells whether this one is a heading; after the last line an empty view
    // takes its place.
    const std::string_view next = i + 1 < lines.size() ? lines[i + 1] : std::string_view{};
    // Comes before the test for "- ", so an underlined line is a heading whatever it starts with.
    // The lines "1.2", "---", "- New" and "  sound" give an h3 heading "1.2" and a list with the
    // single item "New sound".
    if (!l.empty() && (underline(next, '=') || underline(next, '-'))) {
      close();
      const char* tag = underline(next, '=') ? "h2" : "h3";
      out += std::string("<") + tag + ">" + escapeHtml(l) + "</" + tag + ">\n";
      // Steps over the underline, which would otherwise be handled as text of its own.
      ++i;
      continue;
    }
    if (l.find_first_not_of(" \t") == std::string_view::npos) {
      close();
      continue;
    }
    // Only a dash in the first column starts an item; an indented one inside a list is joined to
    // the item's text.
    if (l.rfind("- ", 0) == 0) {
      if (open == "ul") out += "</li>\n<li>";
      else {
        close();
        out += "<ul>\n<li>";
        open = "ul";
      }
      out += escapeHtml(l.substr(2));
      continue;
    }
    const bool indented = l.front() == ' ' || l.front() == '\t';
    // Blank lines were handled above, so there is a character to find and the position is not
    // npos.
    l.remove_prefix(l.find_first_not_of(" \t"));
    // The line break turns into one space. A line that is not indented does not continue an item:
    // it reaches the last branch, which closes the list and opens a paragraph.
    if (open == "ul" && indented) {
      out += " " + escapeHtml(l);
    } else if (open == "p") {
      out += " " + escapeHtml(l);
    } else {
      close();
      out += "<p>" + escapeHtml(l);
      open = "p";
    }
  }
  // The text may end inside a list or a paragraph.
  close();
  return out;
}

std::string updatesPage(Lang lang, const SiteText& site) {
  std::string b = heading(t(lang, "Updates", "Aktualisierungen"));
  b += "<div class=\"panel\"><p class=\"big\">" +
       escapeHtml((de(lang) ? "Aktuelle Version: " : "Latest version: ") + site.latestVersion) + "</p></div>\n";
  b += "<h2>" + escapeHtml(t(lang, "What changed", "Was sich geändert hat")) + "</h2>\n";
  // The English page does not look at newsDe, so it shows the notice even when only a German list
  // exists.
  if (de(lang) && !site.newsDe.empty()) {
    b += "<div class=\"news\">\n" + newsHtml(site.newsDe) + "</div>\n";
  } else if (site.news.empty()) {
    b += para(escapeHtml(t(lang, "No list of changes is available.", "Es liegt keine Liste der Änderungen vor.")));
  } else {
    if (de(lang)) b += para("Die Liste der Änderungen liegt nur auf Englisch vor:");
    // The attribute overrides the page's "de" for this part, so that a screen reader, for example,
    // reads the English text as English.
    b += std::string("<div class=\"news\"") + (de(lang) ? " lang=\"en\"" : "") + ">\n" + newsHtml(site.news) + "</div>\n";
  }
  return page(lang, t(lang, "Updates", "Aktualisierungen"), b);
}

// The answer has the same keys in each case: without a share, "ahead" and "ahead_percent" are null
// and not left out.
std::string rankJson(const Standing& s) {
  std::string j = "{\"rank\":" + num(s.rank) + ",\"players\":" + num(s.players) + ",\"index\":" + num(s.index) +
                  ",\"index_text\":" + jsonString(indexText(s.index)) + ",\"ahead\":";
  if (s.hasShare()) {
    char buf[32];
    // The decimal sign follows the C locale, so this is valid JSON only while LC_NUMERIC uses a
    // point.
    std::snprintf(buf, sizeof buf, "%.6f", s.share());
    j += buf;
  } else {
    j += "null";
  }
  j += ",\"ahead_percent\":" + (s.hasShare() ? num(s.sharePercent()) : std::string("null"));
  j += ",\"chart\":[";
  // The buckets are pairs in an array, which keeps their order for the reader; an object would not
  // promise one.
  for (int i = 0; i < kBuckets; ++i) j += std::string(i ? "," : "") + "[" + jsonString(kBucketNames[i]) + "," + num(s.chart[i]) + "]";
  // The name is taken from the same table as the names in "chart", so a reader can find the
  // player's own bar by comparing them.
  j += "],\"own_bucket\":" + jsonString(kBucketNames[bucketOf(s.index)]) + ",\"top\":[";
  for (std::size_t i = 0; i < s.top.size(); ++i)
    j += std::string(i ? "," : "") + "{\"rank\":" + num(s.top[i].rank) + ",\"index\":" + num(s.top[i].index) +
         ",\"id\":" + jsonString(s.top[i].tail) + "}";
  return j + "]}\n";
}

std::string withdrawJson(bool removed, std::int64_t players) {
  // The leading std::string is needed, since + cannot join two C strings.
  return std::string("{\"removed\":") + (removed ? "true" : "false") + ",\"players\":" + num(players) + "}\n";
}

std::string errorJson(std::string_view message) { return "{\"error\":" + jsonString(message) + "}\n"; }

}  // namespace quarn::site
