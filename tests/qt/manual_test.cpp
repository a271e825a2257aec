// The two manuals in the program's Docs folder, the files F1 and the help
// sign open.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "game/texts.h"

namespace quarn {
namespace {

TEST(Manuals, BothAreCompletePdfsOfSeveralPages) {
  for (const bool english : {true, false}) {
    const std::string_view path = texts::kManual.in(english);
    SCOPED_TRACE(std::string(path));
    QFile file(QStringLiteral(QUARN_PROGRAM_DIR "/") + QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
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

}  // namespace
}  // namespace quarn
