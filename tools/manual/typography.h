// The manuals' typography, shared by the manual maker and its tests.
#pragma once

#include <QRegularExpression>
#include <QString>

namespace quarn::manual {

// Straight double quotes become opening and closing quotes of the language
// (“…” in English, „…“ in German) and straight apostrophes become ’; code
// spans in backticks stay as they are. Quotes come in pairs within a
// paragraph, a table row or a list item: the first of a pair opens and the
// second closes, whatever stands around them, so that a quoted blank or a
// quoted sign (" ? ") closes as it opened.
inline QString typographicQuotes(const QString& text, bool german) {
  const QChar open = german ? QChar(0x201E) : QChar(0x201C);
  const QChar close = german ? QChar(0x201C) : QChar(0x201D);
  // A new line that is blank or starts a block of its own (a table row, a
  // list item, a heading, a picture) starts a new paragraph.
  static const QRegularExpression blockStart(QStringLiteral("^\\s*([|#!]|[-*+]\\s|\\d+\\.\\s)"));
  QString out;
  out.reserve(text.size());
  bool code = false, quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\n')) {
      code = false;
      const qsizetype end = text.indexOf(QLatin1Char('\n'), i + 1);
      const QString next = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
      if (next.trimmed().isEmpty() || blockStart.match(next).hasMatch()) quoted = false;
      out += c;
      continue;
    }
    if (c == QLatin1Char('`')) code = !code;
    if (code) {
      out += c;
      continue;
    }
    if (c == QLatin1Char('"')) {
      out += quoted ? close : open;
      quoted = !quoted;
    } else if (c == QLatin1Char('\'')) {
      out += QChar(0x2019);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quarn::manual
