// The two manuals in the program's Docs folder, the files F1 and the help
// sign open: complete PDFs, set so that no page ends in a heading, no table
// row is torn apart, a heading stays with its table, no line is set twice
// across a page break and no page is left largely empty, with a table of
// contents that gives the right pages, sharp pictures, typographic quotes,
// and spelled right.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <optional>

#include "game/texts.h"
#include "tools/manual/typography.h"

namespace quarn {
namespace {

const QString kSources = QStringLiteral(QUARN_SOURCE_DIR "/docs/manual/");

QString manualPath(bool english) {
  const std::string_view path = texts::kManual.in(english);
  return QStringLiteral(QUARN_PROGRAM_DIR "/") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// Runs a program with the given input; its output, or nothing when it could
// not run or failed.
std::optional<QString> run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess process;
  process.start(program, args);
  if (!process.waitForStarted(10000)) return std::nullopt;
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(process.readAllStandardOutput());
}

QString readSource(const QString& name) {
  QFile file(kSources + name);
  return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

QString manualTitle(bool english) {
  return english ? QStringLiteral("Quarn \u2013 Operation Manual") : QStringLiteral("Quarn \u2013 Bedienungsanleitung");
}

// The pages of a PDF as their lines of text, without empty lines, without
// the page number at the foot and without the running head (a first line
// that is the given title).
std::vector<QStringList> pageLines(const QString& pdf, const QString& head = {}) {
  const std::optional<QString> text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text) << "pdftotext could not read " << pdf.toStdString();
  std::vector<QStringList> pages;
  if (!text) return pages;
  static const QRegularExpression number(QStringLiteral("^\\d+$"));
  for (const QString& page : text->split(QLatin1Char('\f'))) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
      if (!line.trimmed().isEmpty()) lines << line.trimmed();
    if (!lines.isEmpty() && number.match(lines.last()).hasMatch()) lines.removeLast();
    if (!head.isEmpty() && !lines.isEmpty() && lines.first() == head) lines.removeFirst();
    if (!lines.isEmpty()) pages.push_back(lines);
  }
  return pages;
}

// Quotes of either language left out, so a heading from the source matches
// its typeset form.
QString withoutQuotes(QString s) {
  static const QRegularExpression quotes(QStringLiteral("[\"\u201C\u201D\u201E\u2019']"));
  return s.remove(quotes).simplified();
}

QSet<QString> headings(const QString& markdown) {
  QSet<QString> set;
  static const QRegularExpression heading(QStringLiteral("^#+\\s+(.*)$"));
  for (const QString& line : markdown.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = heading.match(line);
    if (m.hasMatch()) set.insert(withoutQuotes(m.captured(1)));
  }
  return set;
}

// The page on which the last page-ending heading was found, with its text.
std::optional<std::pair<std::size_t, QString>> pageEndingInHeading(const std::vector<QStringList>& pages,
                                                                  const QSet<QString>& heads) {
  for (std::size_t p = 0; p < pages.size(); ++p)
    if (heads.contains(withoutQuotes(pages[p].last()))) return std::make_pair(p + 1, pages[p].last());
  return std::nullopt;
}

// A body line that ends one page and is found again at the top of the next:
// the line drawn twice, once out of sight. The page and the line.
std::optional<std::pair<std::size_t, QString>> lineSetTwice(const std::vector<QStringList>& pages) {
  for (std::size_t p = 0; p + 1 < pages.size(); ++p)
    if (pages[p].last() == pages[p + 1].first()) return std::make_pair(p + 1, pages[p].last());
  return std::nullopt;
}

TEST(Manuals, BothAreCompletePdfsOfSeveralPages) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    QFile file(manualPath(english));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing";
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF")) << "cut short";
    // Every page is an object of type /Page (the page tree is /Pages).
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next()) ++pages;
    EXPECT_GT(pages, 1);
  }
}

TEST(Manuals, NoPageEndsInAHeading) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    const QSet<QString> heads = headings(readSource(english ? QStringLiteral("en.md") : QStringLiteral("de.md")));
    ASSERT_GT(heads.size(), 10);
    const std::vector<QStringList> pages = pageLines(manualPath(english));
    ASSERT_GT(pages.size(), 1u);
    const auto ending = pageEndingInHeading(pages, heads);
    EXPECT_FALSE(ending) << "page " << ending->first << " ends in \"" << ending->second.toStdString() << "\"";
  }
}

TEST(Manuals, NoLineIsSetTwiceAcrossAPageBreak) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    const std::vector<QStringList> pages = pageLines(manualPath(english), manualTitle(english));
    ASSERT_GT(pages.size(), 1u);
    const auto twice = lineSetTwice(pages);
    EXPECT_FALSE(twice) << "page " << twice->first << " ends in \"" << twice->second.toStdString()
                        << "\", and the next page begins with it";
  }
}

// The last page on which a line reads `text` (quotes left aside), from 0.
std::optional<std::size_t> lastPageWithLine(const std::vector<QStringList>& pages, const QString& text) {
  std::optional<std::size_t> found;
  for (std::size_t p = 0; p < pages.size(); ++p)
    for (const QString& line : pages[p])
      if (withoutQuotes(line) == text) found = p;
  return found;
}

QStringList cells(const QString& row) {
  QStringList parts = row.trimmed().split(QLatin1Char('|'));
  if (!parts.isEmpty() && parts.first().trimmed().isEmpty()) parts.removeFirst();
  for (QString& cell : parts) cell = withoutQuotes(cell.remove(QStringLiteral("**")));
  return parts;
}

// A heading whose section opens with a table, after at most one paragraph,
// stands on the page of the table's header and first row, in that order.
TEST(Manuals, AHeadingStaysWithItsTablesHeaderAndFirstRow) {
  static const QRegularExpression heading(QStringLiteral("^#+\\s+(.*)$"));
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    const QStringList source = readSource(english ? QStringLiteral("en.md") : QStringLiteral("de.md")).split(QLatin1Char('\n'));
    const std::vector<QStringList> pages = pageLines(manualPath(english), manualTitle(english));
    ASSERT_GT(pages.size(), 1u);
    int checked = 0;
    for (qsizetype i = 0; i < source.size(); ++i) {
      const QRegularExpressionMatch m = heading.match(source[i]);
      if (!m.hasMatch()) continue;
      qsizetype j = i + 1;
      int paragraphs = 0;
      while (j < source.size() && !source[j].startsWith(QLatin1Char('|'))) {
        const QString line = source[j].trimmed();
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('!'))) break;
        if (!line.isEmpty()) ++paragraphs;
        ++j;
      }
      if (paragraphs > 1 || j + 2 >= source.size() || !source[j].startsWith(QLatin1Char('|'))) continue;
      const QString title = withoutQuotes(m.captured(1));
      const QString header = cells(source[j]).first(), firstRow = cells(source[j + 2]).first().left(12);
      SCOPED_TRACE(title.toStdString());
      const auto page = lastPageWithLine(pages, title);
      ASSERT_TRUE(page);
      const QStringList& lines = pages[*page];
      qsizetype k = lines.lastIndexOf(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$")));
      auto next = [&](const QString& start) {
        while (++k < lines.size())
          if (withoutQuotes(lines[k]).startsWith(start)) return true;
        return false;
      };
      EXPECT_TRUE(next(header)) << "the table's header is not on page " << *page + 1;
      EXPECT_TRUE(next(firstRow)) << "the table's first row is not on page " << *page + 1;
      ++checked;
    }
    EXPECT_GE(checked, 2) << "the manual's tables under headings were not found";
  }
}

// The table of contents lists the chapters after it, each with the page
// where its heading stands.
TEST(Manuals, TheContentsGiveEachChaptersPage) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    const QString source = readSource(english ? QStringLiteral("en.md") : QStringLiteral("de.md"));
    const qsizetype marker = source.indexOf(QStringLiteral("\n[TOC]\n"));
    ASSERT_GT(marker, 0) << "no table of contents";
    QStringList chapters;
    static const QRegularExpression chapter(QStringLiteral("^##\\s+(.*)$"), QRegularExpression::MultilineOption);
    for (auto it = chapter.globalMatch(source, marker); it.hasNext();) chapters << withoutQuotes(it.next().captured(1));
    ASSERT_GT(chapters.size(), 5);
    const std::vector<QStringList> pages = pageLines(manualPath(english), manualTitle(english));
    ASSERT_GT(pages.size(), 1u);
    // The contents are on the first page, a title's page on the line after it.
    const QStringList& first = pages[0];
    for (const QString& title : chapters) {
      SCOPED_TRACE(title.toStdString());
      const qsizetype at = first.indexOf(title);
      ASSERT_GE(at, 0) << "not in the contents";
      ASSERT_LT(at + 1, first.size());
      const auto page = lastPageWithLine(pages, title);
      ASSERT_TRUE(page);
      EXPECT_EQ(first[at + 1], QString::number(*page + 1));
    }
  }
}

// No page but the last is more than a quarter empty: measured on the
// pages' pixels, from the last inked row of the text area to its foot.
TEST(Manuals, NoPageButTheLastIsMoreThanAQuarterEmpty) {
  constexpr double kDpi = 30, kTopCm = 2.0, kBottomCm = 2.4;  // the text area's margins on A4
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                                  manualPath(english), dir.filePath(QStringLiteral("page"))}));
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("page*.pgm")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 1);
    for (qsizetype f = 0; f + 1 < files.size(); ++f) {
      const QImage page = QImage(dir.filePath(files[f])).convertToFormat(QImage::Format_Grayscale8);
      ASSERT_FALSE(page.isNull());
      const int top = static_cast<int>(kTopCm / 2.54 * kDpi);
      const int bottom = page.height() - static_cast<int>(kBottomCm / 2.54 * kDpi);
      int last = top;
      for (int y = top; y < bottom; ++y) {
        const uchar* row = page.constScanLine(y);
        if (std::any_of(row, row + page.width(), [](uchar v) { return v < 200; })) last = y;
      }
      const double empty = static_cast<double>(bottom - last) / (bottom - top);
      EXPECT_LE(empty, 0.25) << "page " << f + 1 << " is " << static_cast<int>(100 * empty) << "% empty";
    }
  }
}

// Every picture carries at least twice the window's pixels for its size on
// paper (a window picture of 1x would give 96 to 180 per inch).
TEST(Manuals, PicturesAreSharpInPrint) {
  for (const bool english : {true, false}) {
    SCOPED_TRACE(manualPath(english).toStdString());
    const std::optional<QString> list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), manualPath(english)});
    ASSERT_TRUE(list) << "pdfimages could not read the manual";
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
    int pictures = 0;
    for (const QString& line : list->split(QLatin1Char('\n')).mid(2)) {
      const QStringList f = line.simplified().split(QLatin1Char(' '));
      if (f.size() < 14) continue;
      ++pictures;
      EXPECT_GE(f[12].toInt(), 190) << line.toStdString();
    }
    EXPECT_GE(pictures, 2);
  }
}

// A text made to trip the pages up: sections of every length, so that
// headings fall at every height of a page, and a long table with rows of
// several lines. No page may end in a heading, and every row's text stays
// on one page.
TEST(ManualSetting, HeadingsAndTableRowsStayWholeWhereverThePageBreaks) {
  QString markdown = QStringLiteral("# Sample\n\n");
  QSet<QString> heads{QStringLiteral("Sample")};
  const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog near the riverbank. ");
  for (int s = 0; s < 120; ++s) {
    const QString head = QStringLiteral("Section %1").arg(s);
    heads.insert(head);
    markdown += QStringLiteral("%1 %2\n\n").arg(s % 3 == 2 ? QStringLiteral("###") : QStringLiteral("##"), head);
    // Lengths that step by a few words, so that the sections end at every
    // height of a page; every word is another, so that no two lines read
    // the same. Every fourth section opens with a paragraph that introduces
    // a table.
    if (s % 4 != 1) {
      for (int w = 0; w < 1 + (s * 13) % 97; ++w) markdown += QStringLiteral("s%1w%2 ").arg(s).arg(w);
      markdown += QStringLiteral("\n\n");
    }
    // Paragraphs that introduce a short table or a list stay with it.
    if (s % 2 == 1)
      markdown += QStringLiteral("As follows:\n\n| A | B |\n|---|---|\n| one | two |\n| three | four |\n\n");
    else
      markdown += QStringLiteral("These:\n\n- first\n- second\n- third\n\n");
  }
  markdown += QStringLiteral("## Table\n\n| Key | Text |\n|---|---|\n");
  heads.insert(QStringLiteral("Table"));
  for (int r = 0; r < 60; ++r)
    markdown += QStringLiteral("| row%1 | begin%1 %2 end%1 |\n").arg(r).arg(sentence.repeated(1 + r % 4));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("sample.md"));
  const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
  QFile file(source);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(markdown.toUtf8());
  file.close();
  ASSERT_TRUE(run(QStringLiteral(QUARN_PROGRAM_DIR "/tools/manual/quarn_manual_pdf"),
                  {QStringLiteral("--in"), source, QStringLiteral("--out"), pdf}));

  const std::vector<QStringList> pages = pageLines(pdf);
  ASSERT_GT(pages.size(), 4u);
  const auto ending = pageEndingInHeading(pages, heads);
  EXPECT_FALSE(ending) << "page " << ending->first << " ends in \"" << ending->second.toStdString() << "\"";
  const auto twice = lineSetTwice(pages);
  EXPECT_FALSE(twice) << "page " << twice->first << " ends in \"" << twice->second.toStdString()
                      << "\", and the next page begins with it";
  for (int r = 0; r < 60; ++r) {
    const QString begin = QStringLiteral("begin%1").arg(r), end = QStringLiteral("end%1").arg(r);
    bool whole = false;
    for (const QStringList& page : pages) {
      const QString text = page.join(QLatin1Char(' '));
      const QRegularExpression beginWord(QStringLiteral("\\b%1\\b").arg(begin));
      const QRegularExpression endWord(QStringLiteral("\\b%1\\b").arg(end));
      whole |= text.contains(beginWord) && text.contains(endWord);
    }
    EXPECT_TRUE(whole) << "row " << r << " is split over two pages";
  }
}

// Quotes pair up within a paragraph, a table row or a list item, whatever
// stands around them; code keeps its straight quotes.
TEST(ManualTypography, QuotesPairUpWithinTheirParagraph) {
  struct Case {
    const char* in;
    bool german;
    const char* out;
  };
  const Case cases[] = {
      {"Choose \"Start Game\".", false, "Choose \u201CStart Game\u201D."},
      {"| \" ? \" | Opens this manual. |", false, "| \u201C ? \u201D | Opens this manual. |"},
      {"| \" ? \" | \u00D6ffnet |", true, "| \u201E ? \u201C | \u00D6ffnet |"},
      {"**\"Start Game\"** and (see \"Keys\")", false, "**\u201CStart Game\u201D** and (see \u201CKeys\u201D)"},
      {"a \"quote that runs\non\" in one paragraph", false, "a \u201Cquote that runs\non\u201D in one paragraph"},
      {"| \"unclosed |\n| \"next\" |", false, "| \u201Cunclosed |\n| \u201Cnext\u201D |"},
      {"- \"unclosed\n- \"next\"", false, "- \u201Cunclosed\n- \u201Cnext\u201D"},
      {"`\"code\"` in Nine Men's Morris", false, "`\"code\"` in Nine Men\u2019s Morris"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(manual::typographicQuotes(QString::fromUtf8(c.in), c.german).toStdString(), c.out);
  }
}

TEST(Manuals, QuotesAreTypographicAndTheGameTextsKeepTheirApostrophes) {
  struct Case {
    bool english;
    QString open, close, gameText;
  };
  for (const Case& c : {Case{true, QStringLiteral("\u201C"), QStringLiteral("\u201D"), QStringLiteral("It\u00B4s your turn.")},
                        Case{false, QStringLiteral("\u201E"), QStringLiteral("\u201C"), QStringLiteral("Sie sind am Zug.")}}) {
    SCOPED_TRACE(manualPath(c.english).toStdString());
    QString text;
    for (const QStringList& page : pageLines(manualPath(c.english))) text += page.join(QLatin1Char('\n'));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QLatin1Char('"'))) << "a straight double quote";
    EXPECT_TRUE(text.contains(c.open + c.gameText + c.close)) << c.gameText.toStdString();
    // The help sign, a quoted sign between blanks, is quoted as any text
    // (pdftotext may leave the blanks out).
    EXPECT_TRUE(text.contains(QRegularExpression(c.open + QStringLiteral("\\s*\\?\\s*") + c.close)))
        << "the help sign's quotes";
    // No closing quote where a quotation begins, no opening one where it ends.
    const QRegularExpression closeAtStart(QStringLiteral("(^|\\s)") + c.close + QStringLiteral("\\w"));
    const QRegularExpression openAtEnd(QStringLiteral("[\\w.:]") + c.open + QStringLiteral("(\\s|$)"));
    EXPECT_FALSE(text.contains(closeAtStart)) << text.mid(text.indexOf(closeAtStart), 40).toStdString();
    EXPECT_FALSE(text.contains(openAtEnd)) << text.mid(text.indexOf(openAtEnd) - 30, 40).toStdString();
    // Nine Men’s Morris: a typewriter apostrophe becomes a typographic one.
    EXPECT_FALSE(text.contains(QLatin1Char('\''))) << "a straight apostrophe";
  }
}

// Spelling of both sources with the system's dictionaries and the game's own
// words. Code, picture files and the Markdown marks are not words.
TEST(Manuals, SpellingPassesHunspell) {
  const QString words = kSources + QStringLiteral("words.txt");
  ASSERT_TRUE(readSource(QStringLiteral("words.txt")).contains(QStringLiteral("Quarn")));
  static const QRegularExpression code(QStringLiteral("`[^`]*`"));
  static const QRegularExpression pictureFiles(QStringLiteral("\\]\\([^)]*\\)"));
  static const QRegularExpression tableRule(QStringLiteral("^\\|[-| ]+\\|$"));
  static const QRegularExpression contents(QStringLiteral("^\\[TOC\\]$"));
  static const QRegularExpression listMark(QStringLiteral("^\\s*(-|\\d+\\.)\\s"));
  static const QRegularExpression marks(QStringLiteral("[#*|\u2013]"));
  for (const auto& [file, dictionary] : {std::pair{QStringLiteral("en.md"), QStringLiteral("en_US")},
                                         std::pair{QStringLiteral("de.md"), QStringLiteral("de_DE")}}) {
    SCOPED_TRACE(file.toStdString());
    QStringList plain;
    for (QString line : readSource(file).split(QLatin1Char('\n'))) {
      if (tableRule.match(line).hasMatch() || contents.match(line).hasMatch()) continue;
      line.remove(code).replace(pictureFiles, QStringLiteral("]")).remove(listMark).replace(marks, QStringLiteral(" "));
      plain << line;
    }
    ASSERT_GT(plain.size(), 50);
    const std::optional<QString> wrong =
        run(QStringLiteral("hunspell"),
            {QStringLiteral("-l"), QStringLiteral("-i"), QStringLiteral("utf-8"), QStringLiteral("-d"), dictionary,
             QStringLiteral("-p"), words},
            plain.join(QLatin1Char('\n')).toUtf8());
    ASSERT_TRUE(wrong) << "hunspell with " << dictionary.toStdString() << " did not run";
    QStringList unknown = wrong->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    unknown.removeDuplicates();
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QStringLiteral(", ")).toStdString();
  }
}

}  // namespace
}  // namespace quarn
