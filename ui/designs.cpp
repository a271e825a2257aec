// The design table and the loading of a design's pictures.
#include "ui/designs.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <future>
#include <utility>
#include <vector>

#include "ui/raw_picture.h"

namespace quarn::ui {

namespace {

// Colours are kept as plain QRgb numbers so that the table can be constexpr; designColours turns
// them into QColor. The set letters end up in the piece file names that pictureFiles builds.
struct DesignRow {
  int design;
  char boardSet, stockSet, stockSetPlain, dragSet;
  QRgb titleText, frameLine, computerLabel;
};

constexpr QRgb kDarkText = 0xFF181818;   // 24, 24, 24
constexpr QRgb kLightText = 0xFFF8F8F2;  // 248, 248, 242
constexpr QRgb kFrame = 0xFF404040;      // 64, 64, 64

// The design number is not the row index: there is no design 2, so design 10 sits at index 9. Only
// design 6 has a different stock set when plain, R instead of T.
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

// An unknown number falls back instead of failing, so callers always get a valid row; design 2,
// for example, yields the row of design 3.
const DesignRow& rowOf(int design) {
  for (const DesignRow& r : kDesignTable)
    if (r.design == design) return r;
  // This is a position in the table, so a row inserted or moved ahead of it changes the default.
  return kDesignTable[2];  // design 3, the default
}

// A picture in the given size and format; a missing or odd-sized picture is
// padded with black so the drawing code never reads outside a picture.
QImage normalised(const QImage& img, int w, int h) {
  QImage out(w, h, QImage::Format_RGB32);
  out.fill(Qt::black);
  if (img.isNull()) return out;
  const QImage src = img.convertToFormat(QImage::Format_RGB32);
  // Only the overlap is copied, from the top left corner: a 30 x 10 picture wanted as 20 x 20
  // loses its right ten columns and gets ten black rows below.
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
  // The raw file beside the PNG is unpacked straight into the picture; the
  // PNG is read where there is none.
  QImage img = readRawPicture(rawPicturePath(path));
  if (img.format() == QImage::Format_RGB32 && img.size() == QSize(width, height)) return img;
  img = QImage(path);
  if (img.isNull()) return img;
  return normalised(img, width, height);
}

// The source must have 32-bit pixels, as its rows are read as QRgb. Integer halving repeats each
// pixel and row: columns 6 and 7 both take source column 3.
QImage pixelDoubled(const QImage& image) {
  QImage out(image.width() * 2, image.height() * 2, QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y / 2));
    QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) dst[x] = src[x / 2];
  }
  return out;
}

namespace {

// The pictures of a design: where each is kept, its file name without the
// ending, and its logical size.
struct PictureFile {
  // A pointer to member lets the same list fill either the scale-1 set or the doubled one.
  QImage DesignPictures::*picture;
  QString name;
  int width, height;
};

std::array<PictureFile, 8> pictureFiles(int design, bool plain) {
  const DesignColours c = designColours(design, plain);
  // The number comes from the row found, so an unknown design also reads its folder from the
  // default design.
  const QString designDir = QStringLiteral("design%1/").arg(rowOf(design).design);
  auto piece = [](char set, const char* colour) {
    return QStringLiteral("pieces/%1_%2").arg(QLatin1Char(set)).arg(QLatin1String(colour));
  };
  return {{
      {&DesignPictures::background, designDir + QStringLiteral("background"), kBackgroundWidth, kBackgroundHeight},
      {&DesignPictures::bar, designDir + QStringLiteral("bar"), kBackgroundWidth, kBarStripHeight},
      {&DesignPictures::boardBlack, piece(c.boardSet, "black"), kBoardPieceWidth, kBoardPieceHeight},
      {&DesignPictures::boardWhite, piece(c.boardSet, "white"), kBoardPieceWidth, kBoardPieceHeight},
      {&DesignPictures::stockBlack, piece(c.stockSet, "black"), kStockPieceSize, kStockPieceSize},
      {&DesignPictures::stockWhite, piece(c.stockSet, "white"), kStockPieceSize, kStockPieceSize},
      {&DesignPictures::dragBlack, piece(c.dragSet, "black"), kStockPieceSize, kStockPieceSize},
      {&DesignPictures::dragWhite, piece(c.dragSet, "white"), kStockPieceSize, kStockPieceSize},
  }};
}

// Rows [top, top + height) of `framed` as a picture of their own, sharing
// its pixels: nothing is copied. The rows stay valid as long as the picture
// does, whatever becomes of `framed`; nothing draws into design pictures,
// and a canvas that shares `framed` copies it before it is drawn into.
QImage sharedRows(const QImage& framed, int top, int height) {
  auto* keep = new QImage(framed);
  QImage rows(const_cast<uchar*>(keep->constScanLine(top)), keep->width(), height, keep->bytesPerLine(),
              keep->format(), [](void* k) { delete static_cast<QImage*>(k); }, keep);
  rows.setDevicePixelRatio(framed.devicePixelRatio());
  return rows;
}

// The background read from its raw file inside the canvas's black rows
// (framedBackground), and the picture as its middle rows; false, and
// nothing set, where there is no fitting raw file.
bool loadFramedBackground(const QString& pngPath, int scale, DesignPictures& out) {
  const int above = kTitleContainerHeight * scale;
  const int below = (kWindowHeight - kTitleContainerHeight - kBackgroundHeight) * scale;
  QImage framed = readRawPictureFramed(rawPicturePath(pngPath), above, below);
  if (framed.format() != QImage::Format_RGB32 || framed.size() != QSize(kWindowWidth, kWindowHeight) * scale)
    return false;
  framed.setDevicePixelRatio(scale);
  out.background = sharedRows(framed, above, kBackgroundHeight * scale);
  out.framedBackground = std::move(framed);
  return true;
}

}  // namespace

bool loadDesignPictures(const QString& assetsDir, int design, bool plain, DesignPictures& out,
                        QString* missingFile, int scale) {
  const QString dir = assetsDir + QLatin1Char('/');
  out.design = rowOf(design).design;
  if (scale == 1) {
    out.scale = 1;
    out.at1x.reset();
    bool ok = true;
    out.framedBackground = QImage();
    for (const PictureFile& f : pictureFiles(design, plain)) {
      const QString path = dir + f.name + QStringLiteral(".png");
      if (f.picture == &DesignPictures::background && loadFramedBackground(path, 1, out)) continue;
      QImage img = loadDesignPicture(path, f.width, f.height);
      if (img.isNull()) {
        if (ok && missingFile) *missingFile = QFileInfo(path).absoluteFilePath();
        ok = false;
        img = normalised(img, f.width, f.height);
      }
      out.*f.picture = img;
    }
    return ok;
  }
  // The scale-1 set, for its colours, is read beside the 2x pictures.
  auto at1x = std::make_shared<DesignPictures>();
  // (Where no thread can be started, it is read here when it is waited for.)
  std::future<bool> at1xRead = std::async(std::launch::async | std::launch::deferred, [&] {
    return loadDesignPictures(assetsDir, design, plain, *at1x, missingFile);
  });
  out.scale = 2;
  out.framedBackground = QImage();
  std::vector<std::pair<const PictureFile*, QImage>> read;
  const std::array<PictureFile, 8> files = pictureFiles(design, plain);
  for (const PictureFile& f : files) {
    const QString path = dir + f.name + QStringLiteral("@2x.png");
    if (f.picture == &DesignPictures::background && loadFramedBackground(path, 2, out)) continue;
    read.emplace_back(&f, loadDesignPicture(path, f.width * 2, f.height * 2));
  }
  const bool ok = at1xRead.get();
  for (auto& [f, img] : read) {
    const QImage& single = (*at1x).*f->picture;
    // Where the @2x picture is missing, the scale-1 picture pixel-doubled
    // stands in, so the window still draws at 2x.
    if (img.isNull()) img = pixelDoubled(single);
    img.setDevicePixelRatio(2);
    out.*f->picture = img;
  }
  out.at1x = std::move(at1x);
  return ok;
}

QImage loadIconPicture(const QString& pngPath) {
  QImage picture = readRawPicture(rawPicturePath(pngPath));
  if (picture.isNull()) return QImage(pngPath);
  if (pngPath.endsWith(QLatin1String("@2x.png"))) picture.setDevicePixelRatio(2);
  return picture;
}

QStringList iconPictureFiles(const QString& assetsDir, int largest, int scale) {
  const QDir dir(assetsDir + QStringLiteral("/icon"));
  std::vector<std::pair<int, QString>> sized;
  for (const QString& name : dir.entryList({QStringLiteral("quarn_*.png")}, QDir::Files)) {
    if (name.contains(QLatin1Char('@'))) continue;
    // "quarn_32.png" gives 32; a name without a number there gives 0 and is dropped below.
    const int size = name.section(QLatin1Char('_'), 1).section(QLatin1Char('.'), 0, 0).toInt();
    if (size > 0 && size <= largest) sized.emplace_back(size, dir.filePath(name));
  }
  // Sorts by number, so 16 comes before 128, which order by name would reverse.
  std::sort(sized.begin(), sized.end());
  QStringList files;
  for (const auto& [size, path] : sized) {
    files << path;
    QString twice = path;
    twice.insert(twice.size() - 4, QStringLiteral("@2x"));
    if (scale > 1 && QFileInfo::exists(twice)) files << twice;
  }
  return files;
}

}  // namespace quarn::ui
