// The two manuals in the program's Docs folder, the files F1 and the help
// sign open: complete PDFs, set so that no page ends in a heading and no
// table row is torn apart, with typographic quotes, and spelled right.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <optional>

#include "game/texts.h"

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

// The pages of a PDF as their lines of text, without empty lines and without
// the page number at the foot.
std::vector<QStringList> pageLines(const QString& pdf) {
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

// A text made to trip the pages up: sections of every length, so that
// headings fall at every height of a page, and a long table with rows of
// several lines. No page may end in a heading, and every row's text stays
// on one page.
TEST(ManualSetting, HeadingsAndTableRowsStayWholeWhereverThePageBreaks) {
  QString markdown = QStringLiteral("# Sample\n\n");
  QSet<QString> heads{QStringLiteral("Sample")};
  const QString sentence = QStringLiteral("The quick brown fox jumps over the lazy dog near the riverbank. ");
  const QString word = QStringLiteral("word ");
  for (int s = 0; s < 120; ++s) {
    const QString head = QStringLiteral("Section %1").arg(s);
    heads.insert(head);
    markdown += QStringLiteral("%1 %2\n\n").arg(s % 3 == 2 ? QStringLiteral("###") : QStringLiteral("##"), head);
    // Lengths that step by a few words, so that the sections end at every
    // height of a page.
    // Every fourth section opens with a paragraph that introduces a table.
    if (s % 4 != 1) markdown += word.repeated(1 + (s * 13) % 97) + QStringLiteral("\n\n");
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
  static const QRegularExpression listMark(QStringLiteral("^\\s*(-|\\d+\\.)\\s"));
  static const QRegularExpression marks(QStringLiteral("[#*|\u2013]"));
  for (const auto& [file, dictionary] : {std::pair{QStringLiteral("en.md"), QStringLiteral("en_US")},
                                         std::pair{QStringLiteral("de.md"), QStringLiteral("de_DE")}}) {
    SCOPED_TRACE(file.toStdString());
    QStringList plain;
    for (QString line : readSource(file).split(QLatin1Char('\n'))) {
      if (tableRule.match(line).hasMatch()) continue;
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
