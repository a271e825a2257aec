// The site's pages (HTML5, one stylesheet, German and English) and the JSON
// answers of the statistics page. Every value shown is escaped here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "site/core/query.h"
#include "site/core/standing.h"

namespace quarn::site {

std::string escapeHtml(std::string_view text);
std::string jsonString(std::string_view text);
const std::string& stylesheet();
const std::string& siteIcon();  // the site's icon, an SVG

struct Picture {
  std::string name;  // file name below /static/
  int width = 0, height = 0;
  std::string nameDe;  // its German edition (NAME.de.png), empty when there is none
  int widthDe = 0, heightDe = 0;
  std::string alt;    // English caption
  std::string altDe;  // German caption
};

struct SiteText {
  std::string operatorName;  // empty: the maker of Quarn
  int retentionDays = 730;
  std::string latestVersion;
  std::vector<Picture> pictures;
  std::string news;    // the NEWS file; empty when there is none
  std::string newsDe;  // its German edition; empty: the German page shows the English one, labelled
};

std::string statsPage(Lang lang, const Standing& s);
std::string withdrawPage(Lang lang, bool removed, std::int64_t players);
std::string faultText(Lang lang, const QueryCheck& check);
std::string messagePage(Lang lang, int status, std::string_view message);
std::string privacyPage(Lang lang, const SiteText& site);
std::string productPage(Lang lang, const SiteText& site);
std::string updatesPage(Lang lang, const SiteText& site);
std::string chartSvg(Lang lang, const Standing& s);

std::string rankJson(const Standing& s);
std::string withdrawJson(bool removed, std::int64_t players);
std::string errorJson(std::string_view message);

// A status's short text in the language ("Not Found", "Nicht gefunden").
std::string statusText(Lang lang, int status);

}  // namespace quarn::site
