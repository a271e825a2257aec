/*
 * Loads an INI file into memory once, answers reads from there, and rewrites the complete file
 * after each write and each removal that changed something. Comment lines and lines without an
 * equals sign are skipped on loading, so the first save drops them from the file. Quoting on save
 * and unquoting on load must stay matched, or values change between runs.
 */
#include "sim/ini_settings.h"

#include <fstream>
#include <stdexcept>

namespace quarn::sim {
namespace {

std::string trim(const std::string& s) {
  // The carriage return is included so that files with CR LF line ends read the same; a blank-only
  // string becomes empty.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// A value in double quotes keeps blanks and special characters.
std::string unquote(const std::string& v) {
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return v;
  std::string out;
  for (std::size_t i = 1; i + 1 < v.size(); ++i) {
    // A backslash makes the next character literal, so "a\"b" yields a"b. The bound keeps the
    // closing quote from being taken as that character: a lone backslash just before it is kept as
    // it is.
    if (v[i] == '\\' && i + 2 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

std::string quoteIfNeeded(const std::string& v) {
  // Blanks at either end need quotes because loading trims the bare value. Quotes and backslashes
  // inside are escaped for unquote.
  const bool needs = !v.empty() && (v.front() == ' ' || v.back() == ' ' ||
                                    v.find_first_of(";,\"=#\\") != std::string::npos);
  if (!needs) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

IniSettings::IniSettings(std::string path) : path_(std::move(path)) {
  std::ifstream in(path_);
  if (!in) {
    std::ifstream probe(path_, std::ios::binary);
    if (probe.good()) throw std::runtime_error("cannot read " + path_);
    return;  // a new store
  }
  // Keys that come before the first section header land here.
  std::string section = "General";
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    // Only the first equals sign splits, so a=b=c gives key a with value b=c. A key repeated in
    // its section takes the last value.
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    values_[section][trim(line.substr(0, eq))] = unquote(trim(line.substr(eq + 1)));
  }
}

std::optional<std::string> IniSettings::read(std::string_view section, std::string_view key) {
  const auto s = values_.find(std::string(section));
  if (s == values_.end()) return std::nullopt;
  const auto k = s->second.find(std::string(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

void IniSettings::write(std::string_view section, std::string_view key, std::string_view value) {
  values_[std::string(section)][std::string(key)] = std::string(value);
  save();
}

void IniSettings::remove(std::string_view section, std::string_view key) {
  const auto s = values_.find(std::string(section));
  // Removing an absent key leaves the file untouched.
  if (s == values_.end() || s->second.erase(std::string(key)) == 0) return;
  save();
}

void IniSettings::save() const {
  std::ofstream out(path_, std::ios::trunc);
  bool first = true;
  for (const auto& [section, keys] : values_) {
    // remove can leave a section without keys; skipping it avoids a bare header.
    if (keys.empty()) continue;
    if (!first) out << '\n';
    first = false;
    out << '[' << section << "]\n";
    for (const auto& [key, value] : keys) out << key << '=' << quoteIfNeeded(value) << '\n';
  }
}

}  // namespace quarn::sim
