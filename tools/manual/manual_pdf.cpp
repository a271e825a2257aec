// Turns a manual written in Markdown into an A4 PDF: headings, paragraphs,
// lists, tables, pictures and a table of contents, with a running head and
// page numbers.
//
// Usage: quarn_manual_pdf --in TEXT.md --out FILE.pdf [--pictures DIR] [--title TITLE]
//                         [--lang en|de]
//
// A picture is a line of its own, "![Caption](file.png)", or several pictures
// side by side, "![Caption](a.png b.png c.png)"; the files are looked up in
// DIR and the caption is set below them. A file drawn at twice the window's
// size is named file@2x.png and is taken before file.png: it is set at the
// same size and is sharp in print. When neither is there (the pictures were
// not made), the picture and its caption are left out. A line "[TOC]" is
// replaced by the list of the chapters (the "##" headings) that follow it,
// each with its page.
//
// Qt's Markdown reader parses the text, but the pages are set here, block by
// block, because a QTextDocument laid out on pages knows nothing of keeping
// things together: a heading is kept with the start of what follows it, a
// paragraph that introduces a list or a table with its first lines, a table
// is split only between rows and runs on under its header row (a short one
// moves to the next page whole when that leaves little space), a paragraph
// is split only between lines and leaves at least two lines on either page,
// and a picture that does not fit is first made smaller and otherwise lets
// the following text of its chapter fill the page and opens the next one.
// Straight quotes become the language's typographic ones.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tools/manual/typography.h"

namespace {

// All sizes are in the document's units, 1/96 inch.
constexpr double kUnitsPerCm = 96.0 / 2.54;
constexpr double kMarginSide = 2.2 * kUnitsPerCm;
constexpr double kMarginTop = 2.0 * kUnitsPerCm;
constexpr double kMarginBottom = 2.4 * kUnitsPerCm;
constexpr double kPictureWidth = 500.0;   // the widest a single picture is set
constexpr double kSmallestPicture = 0.6;  // a picture may shrink to this share to fit a page
constexpr double kShortTable = 0.2;        // share of a page up to which a table may stay whole
constexpr double kMovableGap = 0.15;       // share of a page a short table may leave empty by moving on
constexpr std::size_t kShortTableRows = 6;  // rows, header included, up to which a table stays whole
constexpr double kPrintPixelsPerUnit = 300.0 / 96.0;  // a picture's pixels are kept up to 300 per inch
constexpr double kContentsNumberWidth = 30.0;  // the page numbers' column in the table of contents
constexpr double kParagraphGap = 7.0;
constexpr double kListIndent = 20.0;
constexpr double kListGap = 4.0;
constexpr double kCellPadding = 5.0;
constexpr double kCaptionGap = 5.0;
constexpr double kPictureGap = 14.0;   // below a picture's caption
constexpr double kRowPictureGap = 12.0;  // between pictures side by side
const QColor kHeadingColour(92, 56, 30);
const QColor kRuleColour(176, 150, 128);
const QColor kHeaderFill(240, 230, 218);
const QColor kFootColour(120, 96, 80);

struct Options {
  QString in, out, pictures, title;
  QString lang = QStringLiteral("en");
};

bool parse(const QStringList& args, Options& o) {
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString& key = args[i];
    const QString& value = args[i + 1];
    if (key == QLatin1String("--in")) o.in = value;
    else if (key == QLatin1String("--out")) o.out = value;
    else if (key == QLatin1String("--pictures")) o.pictures = value;
    else if (key == QLatin1String("--title")) o.title = value;
    else if (key == QLatin1String("--lang") && (value == QLatin1String("en") || value == QLatin1String("de"))) o.lang = value;
    else return false;
  }
  return (args.size() % 2) == 1 && !o.in.isEmpty() && !o.out.isEmpty();
}

// ---- Blocks of the manual -------------------------------------------------------------

QFont bodyFont() {
  QFont body;
  body.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  body.setPointSizeF(10.5);
  return body;
}

// A document of its own for one paragraph, list item, cell or caption: the
// text with its inline formats, laid out at the given width.
std::shared_ptr<QTextDocument> ownDocument(const QTextDocumentFragment& fragment, double width,
                                           Qt::Alignment alignment = Qt::AlignLeft) {
  auto doc = std::make_shared<QTextDocument>();
  doc->setDefaultFont(bodyFont());
  doc->setDocumentMargin(0);
  QTextCursor cursor(doc.get());
  cursor.insertFragment(fragment);
  // A fragment taken from a list item arrives behind an empty block of its
  // own; that block goes.
  while (doc->blockCount() > 1 && doc->begin().length() <= 1) {
    QTextCursor first(doc.get());
    first.deleteChar();
  }
  // The fragment brings the block formats of its origin (list membership,
  // indents, heading levels, margins); here every block is plain.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextCursor c(b);
    QTextBlockFormat f;
    f.setAlignment(alignment);
    f.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(f);
  }
  doc->setTextWidth(width);
  return doc;
}

QTextDocumentFragment blockFragment(const QTextBlock& block) {
  QTextCursor c(block);
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  return c.selection();
}

QTextDocumentFragment cellFragment(const QTextTableCell& cell) {
  QTextCursor c = cell.firstCursorPosition();
  c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return c.selection();
}

// The tops and bottoms of a document's lines, in its own coordinates.
std::vector<std::pair<double, double>> lineSpans(const QTextDocument& doc) {
  std::vector<std::pair<double, double>> spans;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QRectF box = doc.documentLayout()->blockBoundingRect(b);
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      spans.emplace_back(box.top() + line.y(), box.top() + line.y() + line.height());
    }
  }
  return spans;
}

struct Unit {
  enum Kind { Heading, Text, Table, Picture, Contents } kind = Text;
  int level = 0;                 // heading level
  int chapter = -1;              // heading: its line in the table of contents
  double indent = 0;             // text: left indent (list items)
  QString marker;                // text: the bullet or number of a list item
  bool lastOfList = false;       // text: the last item of a list (a paragraph's gap follows)
  std::shared_ptr<QTextDocument> doc;                              // heading, text, caption
  std::vector<std::vector<std::shared_ptr<QTextDocument>>> rows;  // table rows of cells
  std::vector<double> columns;                                     // table column widths
  std::vector<QImage> images;                                      // picture(s) side by side
  std::vector<QSizeF> sizes;     // picture: each one's size in the window's pixels
  std::vector<std::shared_ptr<QTextDocument>> entries;             // contents: the chapters' titles
};

// Column widths of a table: a column gets the width its longest cell wants
// (up to two fifths of the page), and the column that wants most takes the rest.
std::vector<double> columnWidths(const QTextTable& table, double width) {
  const int n = table.columns();
  std::vector<double> ideal(n, 0);
  for (int r = 0; r < table.rows(); ++r)
    for (int c = 0; c < n; ++c) {
      auto doc = ownDocument(cellFragment(table.cellAt(r, c)), 10000);
      ideal[c] = std::max(ideal[c], doc->idealWidth() + 2 * kCellPadding + 2);
    }
  const int widest = static_cast<int>(std::max_element(ideal.begin(), ideal.end()) - ideal.begin());
  std::vector<double> w(n);
  double used = 0;
  for (int c = 0; c < n; ++c) {
    if (c == widest) continue;
    w[c] = std::min(ideal[c], 0.4 * width);
    used += w[c];
  }
  w[widest] = width - used;
  return w;
}

// The units of a stretch of Markdown without pictures.
void textUnits(const QString& markdown, double width, std::vector<Unit>& units) {
  QTextDocument parsed;
  parsed.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
  static constexpr double kHeadingPoints[] = {0, 21, 14.5, 12};
  for (auto it = parsed.rootFrame()->begin(); !it.atEnd(); ++it) {
    if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
      Unit u;
      u.kind = Unit::Table;
      u.columns = columnWidths(*table, width);
      for (int r = 0; r < table->rows(); ++r) {
        std::vector<std::shared_ptr<QTextDocument>> row;
        for (int c = 0; c < table->columns(); ++c) {
          auto doc = ownDocument(cellFragment(table->cellAt(r, c)), u.columns[c] - 2 * kCellPadding);
          if (r == 0) {
            QTextCursor all(doc.get());
            all.select(QTextCursor::Document);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            all.mergeCharFormat(bold);
          }
          row.push_back(doc);
        }
        u.rows.push_back(row);
      }
      units.push_back(std::move(u));
      continue;
    }
    const QTextBlock block = it.currentBlock();
    if (!block.isValid() || block.text().trimmed().isEmpty()) continue;
    Unit u;
    const int level = block.blockFormat().headingLevel();
    if (level > 0) {
      u.kind = Unit::Heading;
      u.level = level;
      u.doc = ownDocument(blockFragment(block), width);
      QTextCursor all(u.doc.get());
      all.select(QTextCursor::Document);
      QTextCharFormat cf;
      cf.setFontPointSize(kHeadingPoints[std::min(level, 3)]);
      cf.setFontWeight(QFont::Bold);
      cf.setForeground(kHeadingColour);
      all.mergeCharFormat(cf);
      QTextBlockFormat bf = all.blockFormat();
      bf.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
      all.setBlockFormat(bf);
    } else if (QTextList* list = block.textList()) {
      u.indent = kListIndent;
      const int index = list->itemNumber(block);
      const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
      u.marker = numbered ? QString::number(index + 1) + QLatin1Char('.') : QStringLiteral("•");
      u.lastOfList = index == list->count() - 1;
      u.doc = ownDocument(blockFragment(block), width - kListIndent);
    } else {
      u.doc = ownDocument(blockFragment(block), width);
    }
    units.push_back(std::move(u));
  }
}

// A picture file, the one drawn at twice the size first; with the size it is
// set at, in the window's pixels.
std::optional<std::pair<QImage, QSizeF>> readPicture(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return std::nullopt;
  const QFileInfo plain(QDir(folder).filePath(name));
  const QString twice = plain.dir().filePath(plain.completeBaseName() + QStringLiteral("@2x.") + plain.suffix());
  for (const auto& [file, scale] : {std::pair{twice, 2}, std::pair{plain.filePath(), 1}}) {
    if (!QFileInfo::exists(file)) continue;
    const QImage image(file);
    if (image.isNull()) continue;
    return std::make_pair(image, QSizeF(image.size()) / scale);
  }
  return std::nullopt;
}

// The whole manual as units: text stretches, pictures and the table of
// contents in their order.
std::vector<Unit> readUnits(const QString& text, const QString& folder, double width) {
  static const QRegularExpression picture(QStringLiteral("^!\\[([^\\]]*)\\]\\(([^)]+)\\)\\s*$"));
  static const QRegularExpression contents(QStringLiteral("^\\[TOC\\]\\s*$"));
  std::vector<Unit> units;
  QStringList stretch;
  auto flush = [&] {
    if (!stretch.isEmpty()) textUnits(stretch.join(QLatin1Char('\n')), width, units);
    stretch.clear();
  };
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (contents.match(line).hasMatch()) {
      flush();
      Unit u;
      u.kind = Unit::Contents;
      units.push_back(std::move(u));
      continue;
    }
    const QRegularExpressionMatch m = picture.match(line);
    if (!m.hasMatch()) {
      stretch << line;
      continue;
    }
    flush();
    Unit u;
    u.kind = Unit::Picture;
    for (const QString& name : m.captured(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const auto found = readPicture(folder, name);
      if (!found) {
        u.images.clear();
        break;
      }
      u.images.push_back(found->first);
      u.sizes.push_back(found->second);
    }
    if (u.images.empty()) continue;
    QTextDocument caption;
    caption.setMarkdown(QStringLiteral("*%1*").arg(m.captured(1)));
    u.doc = ownDocument(QTextDocumentFragment(&caption), width * 0.85, Qt::AlignHCenter);
    units.push_back(std::move(u));
  }
  flush();
  // The chapters after a table of contents are its lines.
  Unit* toc = nullptr;
  for (Unit& u : units) {
    if (u.kind == Unit::Contents && !toc) toc = &u;
    else if (toc && u.kind == Unit::Heading && u.level == 2) {
      u.chapter = static_cast<int>(toc->entries.size());
      toc->entries.push_back(ownDocument(QTextDocumentFragment::fromPlainText(u.doc->toPlainText().trimmed()),
                                         width - kContentsNumberWidth - 20));
    }
  }
  return units;
}

// ---- Pages -------------------------------------------------------------------------------

using Paint = std::function<void(QPainter&)>;

class Pager {
 public:
  Pager(double width, double height)
      : width_(width), height_(height), chapterPages_(std::make_shared<std::vector<int>>()) {
    pages_.emplace_back();
  }

  void lay(const std::vector<Unit>& units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
      const Unit& u = units[i];
      switch (u.kind) {
        case Unit::Heading: heading(units, i); break;
        case Unit::Text:
          // A paragraph that introduces a list or a table stays with its
          // first lines.
          if (introduces(units, i) && y_ > 0 &&
              u.doc->size().height() + kParagraphGap +
                      start(units, i + 1, room() - u.doc->size().height() - kParagraphGap) >
                  room())
            newPage();
          text(u);
          break;
        case Unit::Table: table(u); break;
        case Unit::Picture: picture(u); break;
        case Unit::Contents: contents(u); break;
      }
    }
    if (deferred_) {
      newPage();
    }
  }

  const std::vector<std::vector<Paint>>& pages() const { return pages_; }

 private:
  double width_, height_;
  double y_ = 0;
  double pendingGap_ = 0;  // the gap below the last block; dropped at a page's top
  std::vector<std::vector<Paint>> pages_;
  const Unit* deferred_ = nullptr;  // a picture waiting for the next page
  bool inList_ = false;             // the last block was a list item with more to come
  // The page of each chapter, filled in as the chapters are set and read
  // when the table of contents is painted, after the last page.
  std::shared_ptr<std::vector<int>> chapterPages_;

  double room() const { return height_ - y_ - gap(); }
  double gap() const { return y_ > 0 ? pendingGap_ : 0; }
  void add(Paint p) { pages_.back().push_back(std::move(p)); }

  void newPage() {
    pages_.emplace_back();
    y_ = 0;
    pendingGap_ = 0;
    if (const Unit* d = deferred_) {
      deferred_ = nullptr;
      placePicture(*d, 1.0);
    }
  }

  // How much of a unit must follow a heading or an introducing paragraph on
  // its page, where `room` is left for it: the first two lines of a text, a
  // table's header and first row (a short table whole when it will move to
  // the next page), a picture at its smallest; a heading or a paragraph that
  // introduces what follows needs that as well.
  double start(const std::vector<Unit>& units, std::size_t i, double room) const {
    if (i >= units.size()) return 0;
    const Unit& u = units[i];
    switch (u.kind) {
      case Unit::Heading: {
        const double h = headingGap(u) + u.doc->size().height() + 6;
        return h + start(units, i + 1, room - h);
      }
      case Unit::Text: {
        if (introduces(units, i)) {
          const double h = u.doc->size().height() + kParagraphGap;
          return h + start(units, i + 1, room - h);
        }
        const auto spans = lineSpans(*u.doc);
        return spans.size() <= 3 ? u.doc->size().height() : spans[1].second;
      }
      case Unit::Table:
        if (tableHeight(u) <= room || movesWhole(u, room)) return tableHeight(u);
        return rowHeight(u.rows[0]) + (u.rows.size() > 1 ? rowHeight(u.rows[1]) : 0);
      case Unit::Picture: return pictureHeight(u, kSmallestPicture);
      case Unit::Contents: return contentsHeight(u);
    }
    return 0;
  }

  // A paragraph introduces what follows when it ends in a colon or stands
  // right before a table.
  static bool introduces(const std::vector<Unit>& units, std::size_t i) {
    const Unit& u = units[i];
    if (u.kind != Unit::Text || !u.marker.isEmpty()) return false;
    return u.doc->toPlainText().trimmed().endsWith(QLatin1Char(':')) ||
           (i + 1 < units.size() && units[i + 1].kind == Unit::Table);
  }

  static double headingGap(const Unit& u) { return u.level <= 1 ? 0 : (u.level == 2 ? 22 : 14); }

  void heading(const std::vector<Unit>& units, std::size_t i) {
    const Unit& u = units[i];
    // A picture that waits belongs to the chapter that ends here; a section
    // within the chapter may go before it.
    if (deferred_ && u.level <= 2) newPage();
    pendingGap_ = std::max(pendingGap_, headingGap(u));
    const double h = u.doc->size().height();
    if (y_ > 0 && gap() + h + 6 + start(units, i + 1, room() - h - 6) > height_ - y_) newPage();
    y_ += gap();
    if (u.chapter >= 0) {
      if (chapterPages_->size() <= static_cast<std::size_t>(u.chapter)) chapterPages_->resize(u.chapter + 1);
      (*chapterPages_)[u.chapter] = static_cast<int>(pages_.size());
    }
    drawDocument(u.doc, 0, y_, 0, h);
    if (u.level == 1) {
      const double ruleY = y_ + h + 5;
      const double w = width_;
      add([ruleY, w](QPainter& p) {
        p.setPen(QPen(kHeadingColour, 1.2));
        p.drawLine(QPointF(0, ruleY), QPointF(w, ruleY));
      });
      y_ += h + 16;
    } else {
      y_ += h;
    }
    pendingGap_ = u.level == 1 ? 0 : 6;
  }

  // Draws the lines of a document from its height `from` to `to` (line
  // edges). A paragraph split over two pages draws only its own lines on
  // each: the document's layout would draw the others too, clipped out of
  // sight but still in the page's text.
  void drawDocument(const std::shared_ptr<QTextDocument>& doc, double x, double y, double from, double to) {
    add([doc, x, y, from, to](QPainter& p) {
      p.save();
      p.translate(x, y - from);
      p.setClipRect(QRectF(0, from, doc->textWidth() + 2, to - from));
      if (from <= 0 && to >= doc->size().height()) {
        doc->documentLayout()->draw(&p, QAbstractTextDocumentLayout::PaintContext());
      } else {
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
          const QTextLayout* layout = b.layout();
          for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = layout->position().y() + line.y();
            if (top >= from - 0.5 && top + line.height() <= to + 0.5) line.draw(&p, layout->position());
          }
        }
      }
      p.restore();
    });
  }

  void text(const Unit& u) {
    const double h = u.doc->size().height();
    const auto spans = lineSpans(*u.doc);
    // Items of one list stand closer together than paragraphs.
    if (!u.marker.isEmpty() && inList_) pendingGap_ = kListGap;
    double from = 0;
    std::size_t line = 0;
    bool first = true;
    while (true) {
      const double rest = h - from;
      if (rest <= room() + 0.5) {
        y_ += gap();
        drawDocument(u.doc, u.indent, y_, from, h);
        if (first) marker(u, y_);
        y_ += rest;
        break;
      }
      // Split between lines: at least two lines stay here and two go on.
      std::size_t k = line;
      while (k < spans.size() && spans[k].second - from <= room()) ++k;
      if (spans.size() >= 2) k = std::min(k, spans.size() - 2);  // two lines go on
      if (k >= line + 2) {
        const double to = spans[k].first;
        y_ += gap();
        drawDocument(u.doc, u.indent, y_, from, to);
        if (first) marker(u, y_);
        first = false;
        from = to;
        line = k;
        newPage();
        continue;
      }
      if (y_ == 0) {  // taller than a page cannot happen with this manual's paragraphs; set it anyway
        drawDocument(u.doc, u.indent, 0, from, h);
        y_ = h - from;
        break;
      }
      newPage();
    }
    pendingGap_ = kParagraphGap;
    inList_ = !u.marker.isEmpty() && !u.lastOfList;
  }

  void marker(const Unit& u, double y) {
    if (u.marker.isEmpty()) return;
    auto doc = std::make_shared<QTextDocument>();
    doc->setDefaultFont(bodyFont());
    doc->setDocumentMargin(0);
    doc->setPlainText(u.marker);
    QTextCursor all(doc.get());
    all.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(Qt::AlignRight);
    f.setLineHeight(118, QTextBlockFormat::ProportionalHeight);
    all.setBlockFormat(f);
    doc->setTextWidth(u.indent - 7);
    drawDocument(doc, 0, y, 0, doc->size().height());
  }

  static double rowHeight(const std::vector<std::shared_ptr<QTextDocument>>& row) {
    double h = 0;
    for (const auto& cell : row) h = std::max(h, cell->size().height());
    return h + 2 * kCellPadding;
  }

  void drawRow(const Unit& u, std::size_t r) {
    const double h = rowHeight(u.rows[r]);
    const double top = y_;
    const bool header = r == 0;
    const double w = width_;
    const std::vector<double> columns = u.columns;
    add([top, h, header, w, columns](QPainter& p) {
      p.save();
      if (header) p.fillRect(QRectF(0, top, w, h), kHeaderFill);
      p.setPen(QPen(kRuleColour, 0.6));
      p.drawRect(QRectF(0, top, w, h));
      double x = 0;
      for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        x += columns[c];
        p.drawLine(QPointF(x, top), QPointF(x, top + h));
      }
      p.restore();
    });
    double x = 0;
    for (std::size_t c = 0; c < u.rows[r].size(); ++c) {
      const auto& cell = u.rows[r][c];
      drawDocument(cell, x + kCellPadding, top + kCellPadding, 0, cell->size().height());
      x += u.columns[c];
    }
    y_ += h;
  }

  static double tableHeight(const Unit& u) {
    double h = 0;
    for (const auto& row : u.rows) h += rowHeight(row);
    return h;
  }

  // A short table that does not fit goes to the next page whole when the
  // space it leaves here is small: a row or two each side of a break reads
  // worse than a little white space. With more space left it is split as a
  // long table is.
  bool movesWhole(const Unit& u, double room) const {
    return u.rows.size() <= kShortTableRows && tableHeight(u) <= kShortTable * height_ &&
           room <= kMovableGap * height_;
  }

  void table(const Unit& u) {
    pendingGap_ = std::max(pendingGap_, 4.0);
    // A short table that does not fit goes to the next page whole, and so
    // does a table that would run on while a picture waits: the picture
    // opens the next page, before the table, not in the middle of it.
    if (tableHeight(u) > room() && y_ > 0 && (movesWhole(u, room()) || deferred_)) newPage();
    const std::size_t n = u.rows.size();
    for (std::size_t r = 0; r < n; ++r) {
      double need = rowHeight(u.rows[r]);
      if (r == 0 && n > 1) need += rowHeight(u.rows[1]);  // no header alone
      if (r >= 2 && r + 2 == n) need += rowHeight(u.rows[r + 1]);  // no last row alone
      if (need > room() && y_ > 0) {
        newPage();
        if (r > 0) drawRow(u, 0);  // the table runs on under its header
      }
      if (r == 0) {
        y_ += gap();
        pendingGap_ = 0;
      }
      drawRow(u, r);
    }
    pendingGap_ = 12;
  }

  // The table of contents: a line for each chapter, its title, a dotted
  // leader and its page.
  static double contentsLine(const Unit& u, std::size_t k) { return u.entries[k]->size().height() + 4; }
  static double contentsHeight(const Unit& u) {
    double h = 0;
    for (std::size_t k = 0; k < u.entries.size(); ++k) h += contentsLine(u, k);
    return h;
  }

  void contents(const Unit& u) {
    if (u.entries.empty()) return;
    if (contentsHeight(u) > room() && y_ > 0) newPage();
    y_ += gap();
    for (std::size_t k = 0; k < u.entries.size(); ++k) {
      const auto& title = u.entries[k];
      const double top = y_, h = title->size().height(), w = width_;
      drawDocument(title, kListIndent, top, 0, h);
      const double textEnd = kListIndent + title->idealWidth();
      const auto pages = chapterPages_;
      add([top, w, textEnd, pages, k](QPainter& p) {
        const QString number = k < pages->size() ? QString::number((*pages)[k]) : QString();
        const auto doc = ownDocument(QTextDocumentFragment::fromPlainText(number), kContentsNumberWidth, Qt::AlignRight);
        p.save();
        p.translate(w - kContentsNumberWidth, top);
        doc->drawContents(&p);
        p.restore();
        p.save();
        p.setPen(QPen(kRuleColour, 1.1, Qt::SolidLine, Qt::RoundCap));
        const double numberStart = w - doc->idealWidth();
        const double baseline = top + lineSpans(*doc)[0].second - 3.5;
        for (double x = textEnd + 8; x < numberStart - 6; x += 4.5) p.drawPoint(QPointF(x, baseline));
        p.restore();
      });
      y_ += contentsLine(u, k);
    }
    pendingGap_ = kParagraphGap + 6;
  }

  // The pictures of a unit side by side at scale s of their set size.
  std::vector<QSizeF> pictureSizes(const Unit& u, double s) const {
    std::vector<QSizeF> sizes;
    if (u.sizes.size() == 1) {
      const QSizeF& size = u.sizes[0];
      const double w = std::min(kPictureWidth, size.width()) * s;
      sizes.emplace_back(w, w * size.height() / size.width());
      return sizes;
    }
    // Equal heights, filling the width between the gaps.
    double aspects = 0;
    for (const QSizeF& size : u.sizes) aspects += size.width() / size.height();
    const double hgt = (width_ - kRowPictureGap * (u.sizes.size() - 1)) / aspects * s;
    for (const QSizeF& size : u.sizes) sizes.emplace_back(hgt * size.width() / size.height(), hgt);
    return sizes;
  }

  double pictureHeight(const Unit& u, double s) const {
    return pictureSizes(u, s)[0].height() + kCaptionGap + u.doc->size().height();
  }

  void picture(const Unit& u) {
    if (deferred_) newPage();  // two waiting pictures keep their order
    pendingGap_ = std::max(pendingGap_, 10.0);
    if (pictureHeight(u, 1.0) <= room() || y_ == 0) {
      placePicture(u, 1.0);
      return;
    }
    // Smaller, to fit what is left of the page.
    const double fixed = kCaptionGap + u.doc->size().height();
    const double s = (room() - fixed) / pictureSizes(u, 1.0)[0].height();
    if (s >= kSmallestPicture) {
      placePicture(u, s);
      return;
    }
    deferred_ = &u;  // the following text fills the page; the picture opens the next one
  }

  void placePicture(const Unit& u, double s) {
    y_ += gap();
    const std::vector<QSizeF> sizes = pictureSizes(u, s);
    double total = kRowPictureGap * (sizes.size() - 1);
    for (const QSizeF& size : sizes) total += size.width();
    double x = (width_ - total) / 2;
    const double top = y_;
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      const QRectF box(QPointF(x, top), sizes[k]);
      // More pixels than print shows only make the file larger.
      QImage image = u.images[k];
      const int most = static_cast<int>(std::ceil(box.width() * kPrintPixelsPerUnit));
      if (image.width() > most) image = image.scaledToWidth(most, Qt::SmoothTransformation);
      add([box, image](QPainter& p) {
        p.drawImage(box, image);
        p.save();
        p.setPen(QPen(QColor(0, 0, 0, 60), 0.6));
        p.drawRect(box);
        p.restore();
      });
      x += sizes[k].width() + kRowPictureGap;
    }
    y_ = top + sizes[0].height() + kCaptionGap;
    drawDocument(u.doc, (width_ - u.doc->textWidth()) / 2, y_, 0, u.doc->size().height());
    y_ += u.doc->size().height();
    pendingGap_ = kPictureGap;
  }
};

// Paints the pages: the body, the page number at the foot, and the title as
// a running head from the second page on.
void paint(const std::vector<std::vector<Paint>>& pages, QPdfWriter& pdf, const QString& title) {
  const double scale = pdf.resolution() / 96.0;
  const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96.0;
  const double textWidth = paper.width() - 2 * kMarginSide;
  const double textHeight = paper.height() - kMarginTop - kMarginBottom;
  QFont small = bodyFont();
  small.setPixelSize(11);
  QPainter painter(&pdf);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) pdf.newPage();
    painter.save();
    painter.scale(scale, scale);
    painter.save();
    painter.translate(kMarginSide, kMarginTop);
    painter.setClipRect(QRectF(-2, -2, textWidth + 4, textHeight + 4));
    for (const Paint& item : pages[page]) item(painter);
    painter.restore();

    painter.setFont(small);
    painter.setPen(kFootColour);
    if (page > 0 && !title.isEmpty()) {
      const double headY = kMarginTop - 1.0 * kUnitsPerCm;
      painter.drawText(QRectF(kMarginSide, headY, textWidth, 20), Qt::AlignLeft | Qt::AlignTop, title);
      painter.drawLine(QPointF(kMarginSide, headY + 16), QPointF(kMarginSide + textWidth, headY + 16));
    }
    const double footY = paper.height() - kMarginBottom + 0.8 * kUnitsPerCm;
    painter.drawText(QRectF(kMarginSide, footY, textWidth, 20), Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(page + 1));
    painter.restore();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Options options;
  if (!parse(app.arguments(), options)) {
    std::fprintf(stderr,
                 "usage: quarn_manual_pdf --in TEXT.md --out FILE.pdf [--pictures DIR] [--title TITLE]"
                 " [--lang en|de]\n");
    return 2;
  }
  QFile in(options.in);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "quarn_manual_pdf: cannot read %s\n", qPrintable(options.in));
    return 1;
  }
  const QString text = quarn::manual::typographicQuotes(QString::fromUtf8(in.readAll()), options.lang == QLatin1String("de"));

  const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96.0;
  const double width = paper.width() - 2 * kMarginSide;
  const double height = paper.height() - kMarginTop - kMarginBottom;
  const std::vector<Unit> units = readUnits(text, options.pictures, width);
  Pager pager(width, height);
  pager.lay(units);

  QDir().mkpath(QFileInfo(options.out).absolutePath());
  QPdfWriter pdf(options.out);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setResolution(300);
  pdf.setTitle(options.title);
  pdf.setCreator(QStringLiteral("Quarn"));
  paint(pager.pages(), pdf, options.title);
  return QFileInfo(options.out).size() > 0 ? 0 : 1;
}
