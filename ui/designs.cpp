// The design table and the loading of a design's pictures.
#include "ui/designs.h"

#include <QFileInfo>
#include <algorithm>

namespace quarn::ui {

namespace {

struct DesignRow {
  int design;
  char boardSet, stockSet, stockSetPlain, dragSet;
  QRgb titleText, frameLine, computerLabel;
};

constexpr QRgb kDarkText = 0xFF181818;   // 24, 24, 24
constexpr QRgb kLightText = 0xFFF8F8F2;  // 248, 248, 242
constexpr QRgb kFrame = 0xFF404040;      // 64, 64, 64

constexpr std::array<DesignRow, 10> kDesignTable{{
    {0, 'A', 'P', 'P', 'U', kDarkText, kFrame, 0xFF202020},
    {1, 'A', 'Q', 'Q', 'U', kLightText, 0xFF202020, 0xFFFFFFFF},
    {3, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {4, 'B', 'R', 'R', 'T', kLightText, kFrame, 0xFFFFFFFF},
    {5, 'C', 'S', 'S', 'V', kLightText, kFrame, 0xFFFFFFFF},
    {6, 'B', 'T', 'R', 'T', kLightText, kFrame, 0xFFFFFFFF},
    {7, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {8, 'A', 'Q', 'Q', 'U', kLightText, kFrame, 0xFFFFFFFF},
    {9, 'A', 'P', 'P', 'U', kDarkText, kFrame, 0xFFFFFFFF},
    {10, 'A', 'P', 'P', 'U', kLightText, kFrame, 0xFFFFFFFF},
}};

const DesignRow& rowOf(int design) {
  for (const DesignRow& r : kDesignTable)
    if (r.design == design) return r;
  return kDesignTable[2];  // design 3, the default
}

// A picture in the given size and format; a missing or odd-sized picture is
// padded with black so the drawing code never reads outside a picture.
QImage normalised(const QImage& img, int w, int h) {
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (img.isNull()) return out;
  const QImage src = img.convertToFormat(QImage::Format_RGB32);
  const int cw = std::min(w, src.width()), ch = std::min(h, src.height());
  for (int y = 0; y < ch; ++y)
    std::copy_n(reinterpret_cast<const QRgb*>(src.constScanLine(y)), cw, reinterpret_cast<QRgb*>(out.scanLine(y)));
  return out;
}

}  // namespace

bool isDesign(int design) { return std::find(kDesigns.begin(), kDesigns.end(), design) != kDesigns.end(); }

DesignColours designColours(int design, bool plain) {
  const DesignRow& r = rowOf(design);
  DesignColours c;
  c.titleText = QColor::fromRgb(r.titleText);
  c.frameLine = QColor::fromRgb(r.frameLine);
  c.computerLabel = QColor::fromRgb(r.computerLabel);
  c.boardSet = r.boardSet;
  c.stockSet = plain ? r.stockSetPlain : r.stockSet;
  c.dragSet = r.dragSet;
  return c;
}

QImage loadDesignPicture(const QString& path, int width, int height) {
  const QImage img(path);
  if (img.isNull()) return img;
  return normalised(img, width, height);
}

bool loadDesignPictures(const QString& assetsDir, int design, bool plain, DesignPictures& out,
                        QString* missingFile) {
  const DesignColours c = designColours(design, plain);
  const int d = rowOf(design).design;
  bool ok = true;
  auto load = [&](const QString& relative, int w, int h) {
    const QString path = assetsDir + QLatin1Char('/') + relative;
    const QImage img = loadDesignPicture(path, w, h);
    if (!img.isNull()) return img;
    if (ok && missingFile) *missingFile = QFileInfo(path).absoluteFilePath();
    ok = false;
    return normalised(QImage(), w, h);
  };
  const QString designDir = QStringLiteral("design%1/").arg(d);
  auto pieces = [](char set, const char* colour) {
    return QStringLiteral("pieces/%1_%2.png").arg(QLatin1Char(set)).arg(QLatin1String(colour));
  };
  out.design = d;
  out.background = load(designDir + QStringLiteral("background.png"), kBackgroundWidth, kBackgroundHeight);
  out.bar = load(designDir + QStringLiteral("bar.png"), kBackgroundWidth, kBarStripHeight);
  out.boardBlack = load(pieces(c.boardSet, "black"), kBoardPieceWidth, kBoardPieceHeight);
  out.boardWhite = load(pieces(c.boardSet, "white"), kBoardPieceWidth, kBoardPieceHeight);
  out.stockBlack = load(pieces(c.stockSet, "black"), kStockPieceSize, kStockPieceSize);
  out.stockWhite = load(pieces(c.stockSet, "white"), kStockPieceSize, kStockPieceSize);
  out.dragBlack = load(pieces(c.dragSet, "black"), kStockPieceSize, kStockPieceSize);
  out.dragWhite = load(pieces(c.dragSet, "white"), kStockPieceSize, kStockPieceSize);
  return ok;
}

}  // namespace quarn::ui
