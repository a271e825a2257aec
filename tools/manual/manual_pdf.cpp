// Turns a manual written in Markdown into an A4 PDF: headings, paragraphs,
// lists, tables and pictures, with page numbers at the foot of every page.
//
// Usage: quarn_manual_pdf --in TEXT.md --out FILE.pdf [--pictures DIR] [--title TITLE]
//
// A picture is a line of its own, "![Caption](file.png)"; the file is looked
// up in DIR and the caption is set below it. When the file is not there (the
// pictures were not made), the picture and its caption are left out.

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QTextImageFormat>
#include <algorithm>
#include <cstdio>

namespace {

// The widest a picture may be, in the document's units (1/96 inch); the text
// column of an A4 page is about 630 wide.
constexpr double kPictureWidth = 500.0;

struct Options {
  QString in, out, pictures, title;
};

bool parse(const QStringList& args, Options& o) {
  for (int i = 1; i + 1 < args.size(); i += 2) {
    const QString& key = args[i];
    const QString& value = args[i + 1];
    if (key == QLatin1String("--in")) o.in = value;
    else if (key == QLatin1String("--out")) o.out = value;
    else if (key == QLatin1String("--pictures")) o.pictures = value;
    else if (key == QLatin1String("--title")) o.title = value;
    else return false;
  }
  return (args.size() % 2) == 1 && !o.in.isEmpty() && !o.out.isEmpty();
}

using Pictures = QList<QPair<QString, QImage>>;

// Replaces every picture line by the picture and an italic caption, or drops
// it when the picture file is missing; collects the pictures found.
QString placePictures(const QString& text, const QString& folder, Pictures& pictures) {
  static const QRegularExpression picture(QStringLiteral("^!\\[([^\\]]*)\\]\\(([^)]+)\\)\\s*$"));
  QStringList out;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch m = picture.match(line);
    if (!m.hasMatch()) {
      out << line;
      continue;
    }
    const QString name = m.captured(2);
    const QString file = folder.isEmpty() ? QString() : QDir(folder).filePath(name);
    const QImage image = QFileInfo::exists(file) ? QImage(file) : QImage();
    if (image.isNull()) continue;
    pictures.append({name, image});
    out << QStringLiteral("![%1](%2)").arg(m.captured(1), name) << QString() << QStringLiteral("*%1*").arg(m.captured(1));
  }
  return out.join(QLatin1Char('\n'));
}

// Fonts and colours of headings, spacing of paragraphs, sizes of pictures.
void style(QTextDocument& doc) {
  QFont body;
  body.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  body.setPointSizeF(10.5);
  doc.setDefaultFont(body);

  static constexpr double kHeadingPoints[] = {0, 20, 14.5, 12};
  QTextCursor cursor(&doc);
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextBlockFormat bf = block.blockFormat();
    const int level = bf.headingLevel();
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    if (level > 0) {
      QTextCharFormat cf;
      cf.setFontPointSize(kHeadingPoints[std::min(level, 3)]);
      cf.setFontWeight(QFont::Bold);
      cf.setForeground(QColor(92, 56, 30));
      cursor.mergeCharFormat(cf);
      bf.setTopMargin(level == 1 ? 0 : 16);
      bf.setBottomMargin(6);
    } else if (!block.textList()) {
      bf.setBottomMargin(6);
    }
    bool picture = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) picture |= it.fragment().charFormat().isImageFormat();
    if (!picture) bf.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(bf);

    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QImage picture = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
      if (picture.isNull()) continue;
      const double width = std::min(kPictureWidth, static_cast<double>(picture.width()));
      image.setWidth(width);
      image.setHeight(width * picture.height() / picture.width());
      QTextCursor pic(&doc);
      pic.setPosition(fragment.position());
      pic.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      pic.setCharFormat(image);
      QTextBlockFormat centred = bf;
      centred.setAlignment(Qt::AlignHCenter);
      pic.setBlockFormat(centred);
    }
  }
  // Tables: full width, thin rules, some air in the cells, a tinted header row.
  for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;
    QTextTableFormat tf = table->format();
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setCellPadding(5);
    tf.setCellSpacing(0);
    tf.setBorder(0.6);
    tf.setBorderCollapse(true);
    tf.setBorderBrush(QColor(176, 150, 128));
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setHeaderRowCount(1);
    tf.setTopMargin(4);
    tf.setBottomMargin(10);
    table->setFormat(tf);
    for (int column = 0; column < table->columns(); ++column) {
      QTextTableCell cell = table->cellAt(0, column);
      QTextCharFormat head = cell.format();
      head.setBackground(QColor(240, 230, 218));
      cell.setFormat(head);
    }
  }
  // Captions (a paragraph in italics right after a picture) are centred too.
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    const QTextBlock prev = block.previous();
    if (!prev.isValid() || prev.blockFormat().alignment() != Qt::AlignHCenter) continue;
    bool picture = false;
    for (auto it = prev.begin(); !it.atEnd(); ++it) picture |= it.fragment().charFormat().isImageFormat();
    if (!picture) continue;
    QTextCursor c(block);
    QTextBlockFormat f = block.blockFormat();
    f.setAlignment(Qt::AlignHCenter);
    f.setBottomMargin(12);
    c.setBlockFormat(f);
  }
}

// Lays the document out on A4 pages (2 cm margins at the sides, a little more
// at the foot for the page number) and paints page after page, with the title
// as a running head from the second page on.
void paginate(QTextDocument& doc, QPdfWriter& pdf, const QString& title) {
  constexpr double kUnitsPerCm = 96.0 / 2.54;  // the document's units: 1/96 inch
  const double scale = pdf.resolution() / 96.0;
  const QSizeF paper = QPageSize(QPageSize::A4).size(QPageSize::Inch) * 96.0;
  const double left = 2.2 * kUnitsPerCm, top = 2.0 * kUnitsPerCm, bottom = 2.4 * kUnitsPerCm;
  const QSizeF text(paper.width() - 2 * left, paper.height() - top - bottom);
  doc.setDocumentMargin(0);
  doc.setPageSize(text);

  // The painter works in the document's units, so sizes are given in those.
  QFont small = doc.defaultFont();
  small.setPixelSize(11);
  QPainter painter(&pdf);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const int pages = doc.pageCount();
  for (int page = 0; page < pages; ++page) {
    if (page > 0) pdf.newPage();
    painter.save();
    painter.scale(scale, scale);
    painter.save();
    painter.translate(left, top - page * text.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, page * text.height(), text.width(), text.height());
    // A picture carried over to the next page may start a hair above this
    // page's foot; the clip keeps that sliver off this page.
    painter.setClipRect(context.clip.adjusted(0, 0, 0, -3));
    doc.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.setFont(small);
    painter.setPen(QColor(120, 96, 80));
    const double footY = paper.height() - bottom + 0.8 * kUnitsPerCm;
    painter.drawText(QRectF(left, footY, text.width(), 20), Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(page + 1));
    if (page > 0 && !title.isEmpty()) {
      const double headY = top - 1.0 * kUnitsPerCm;
      painter.drawText(QRectF(left, headY, text.width(), 20), Qt::AlignLeft | Qt::AlignTop, title);
      painter.drawLine(QPointF(left, headY + 16), QPointF(left + text.width(), headY + 16));
    }
    painter.restore();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  Options options;
  if (!parse(app.arguments(), options)) {
    std::fprintf(stderr, "usage: quarn_manual_pdf --in TEXT.md --out FILE.pdf [--pictures DIR] [--title TITLE]\n");
    return 2;
  }
  QFile in(options.in);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    std::fprintf(stderr, "quarn_manual_pdf: cannot read %s\n", qPrintable(options.in));
    return 1;
  }
  QTextDocument doc;
  Pictures pictures;
  const QString text = placePictures(QString::fromUtf8(in.readAll()), options.pictures, pictures);
  doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
  // After the text: setting the text clears the document's resources.
  for (const auto& [name, image] : pictures) doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
  style(doc);

  QDir().mkpath(QFileInfo(options.out).absolutePath());
  QPdfWriter pdf(options.out);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  pdf.setResolution(300);
  pdf.setTitle(options.title);
  pdf.setCreator(QStringLiteral("Quarn"));
  paginate(doc, pdf, options.title);
  return QFileInfo(options.out).size() > 0 ? 0 : 1;
}
