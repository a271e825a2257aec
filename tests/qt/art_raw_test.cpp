// The raw pictures the game unpacks hold exactly the pixels of the PNGs
// beside them, and a raw file that is damaged or missing leaves the PNG to
// be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>

#include "ui/designs.h"
#include "ui/first_frame.h"
#include "ui/raw_picture.h"
#include "ui/render.h"

namespace quarn {
namespace {

const QString kAssets = QStringLiteral(QUARN_PROGRAM_DIR "/assets");

TEST(ArtRaw, EveryRawPictureEqualsItsPngPixelForPixel) {
  QStringList all;
  for (const QString& folder : QDir(kAssets).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    for (const QString& f : QDir(kAssets + "/" + folder).entryList({"*.qraw"}, QDir::Files)) all << folder + "/" + f;
  // Both scales of ten designs' backgrounds and bars, of twenty pieces and
  // of the icon's five sizes that the window reads before its first frame.
  ASSERT_EQ(all.size(), 2 * (2 * 10 + 20 + 5));
  qint64 packedBytes = 0, pixelBytes = 0;
  for (const QString& raw : all) {
    SCOPED_TRACE(qPrintable(raw));
    const QImage unpacked = ui::readRawPicture(kAssets + "/" + raw);
    ASSERT_FALSE(unpacked.isNull());
    const QString png = QString(raw).replace(".qraw", ".png");
    const QImage decoded = QImage(kAssets + "/" + png).convertToFormat(unpacked.format());
    ASSERT_EQ(unpacked.size(), decoded.size());
    for (int y = 0; y < unpacked.height(); ++y)
      ASSERT_EQ(0, std::memcmp(unpacked.constScanLine(y), decoded.constScanLine(y),
                               4 * static_cast<size_t>(unpacked.width())))
          << "row " << y;
    packedBytes += QFileInfo(kAssets + "/" + raw).size();
    pixelBytes += 4LL * unpacked.width() * unpacked.height();
  }
  // Packed: the pictures are what keeps the installed game small (about a
  // seventh of their pixels' size; the small icons pack least).
  EXPECT_LT(packedBytes, pixelBytes / 4);
}

// The icon's pictures that the window reads before its first frame come
// from raw files, with the pixels and the device pixel ratio that Qt's
// reader gives their PNGs.
TEST(ArtRaw, TheIconsFirstPicturesAreReadFromRawFilesAsTheirPngs) {
  const QStringList files = ui::iconPictureFiles(kAssets, ui::kFirstIconSizes, 2);
  ASSERT_EQ(files.size(), 10);
  for (const QString& file : files) {
    SCOPED_TRACE(qPrintable(file));
    EXPECT_TRUE(QFile::exists(ui::rawPicturePath(file)));
    const QImage fromRaw = ui::loadIconPicture(file), fromPng = QImage(file);
    EXPECT_EQ(fromRaw.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(fromRaw.devicePixelRatio(), fromPng.devicePixelRatio());
    EXPECT_EQ(fromRaw, fromPng.convertToFormat(fromRaw.format()));
  }
}

// A design's background is read inside the canvas's black rows, and the
// canvas takes it over without a copy: the picture, the framed picture and
// the canvas share their pixels, at both scales. A canvas drawn into
// afterwards copies them first, so the picture keeps its pixels.
TEST(ArtRaw, TheBackgroundIsReadFramedAndTheCanvasSharesIt) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    ui::DesignPictures p;
    QString missing;
    ASSERT_TRUE(ui::loadDesignPictures(kAssets, 3, false, p, &missing, scale));
    const QImage png = QImage(kAssets + (scale == 1 ? "/design3/background.png" : "/design3/background@2x.png"))
                           .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(p.framedBackground.size(), QSize(kWindowWidth, kWindowHeight) * scale);
    EXPECT_EQ(p.framedBackground.devicePixelRatio(), scale);
    EXPECT_EQ(p.background.devicePixelRatio(), scale);
    const int top = kTitleContainerHeight * scale;
    QImage expected(p.framedBackground.size(), QImage::Format_RGB32);
    expected.fill(Qt::black);
    for (int y = 0; y < png.height(); ++y) std::memcpy(expected.scanLine(top + y), png.constScanLine(y), 4 * png.width());
    QImage framed = p.framedBackground;
    framed.setDevicePixelRatio(1);
    EXPECT_EQ(framed, expected);
    EXPECT_EQ(p.background.constBits(), p.framedBackground.constScanLine(top));
    QImage background = p.background;
    background.setDevicePixelRatio(1);
    EXPECT_EQ(background, png);

    ui::WindowImages w(scale, ui::WindowImages::Start::ToBeCovered);
    ui::paintBackground(w, p);
    EXPECT_EQ(w.canvas.constBits(), p.framedBackground.constBits());
    w.canvas.fill(Qt::red);
    EXPECT_EQ(background, png);
  }
}

TEST(ArtRaw, ADamagedOrMissingRawFileLeavesThePngToBeRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage picture(45, 41, QImage::Format_RGB32);
  picture.fill(qRgb(10, 120, 200));
  picture.setPixel(3, 4, qRgb(250, 0, 7));
  const QString png = dir.filePath("piece.png"), raw = ui::rawPicturePath(png);
  ASSERT_TRUE(picture.save(png));
  ASSERT_TRUE(ui::writeRawPicture(picture, raw));
  EXPECT_EQ(ui::readRawPicture(raw), picture);
  // Framed by black rows.
  QImage expected(45, 46, QImage::Format_RGB32);
  expected.fill(Qt::black);
  for (int y = 0; y < 41; ++y) std::memcpy(expected.scanLine(y + 2), picture.constScanLine(y), 4 * 45);
  EXPECT_EQ(ui::readRawPictureFramed(raw, 2, 3), expected);
  // A picture of many bands (a large one unpacks on several threads).
  QImage tall(300, 2 * ui::rawPictureBandRows(300) + 7, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < tall.height(); ++y)
    for (int x = 0; x < tall.width(); ++x) tall.setPixel(x, y, qPremultiply(qRgba(x % 256, y % 256, (x ^ y) % 256, 200)));
  const QString tallRaw = dir.filePath("tall.qraw");
  ASSERT_TRUE(ui::writeRawPicture(tall, tallRaw));
  EXPECT_EQ(ui::readRawPicture(tallRaw), tall);
  // A picture drawn into is a copy: the file keeps its pixels.
  QImage drawnInto = ui::readRawPicture(raw);
  drawnInto.setPixel(0, 0, qRgb(1, 2, 3));
  EXPECT_EQ(ui::readRawPicture(raw).pixel(0, 0), qRgb(10, 120, 200));

  QFile file(raw);
  const QByteArray whole = [&] { file.open(QIODevice::ReadOnly); QByteArray b = file.readAll(); file.close(); return b; }();
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  QByteArray wrongMagic = whole;
  wrongMagic[0] = 'X';
  QByteArray widerThanPacked = whole;  // the rows then do not fill the picture
  widerThanPacked[4] = static_cast<char>(46);
  QByteArray hugeWidth = whole;
  hugeWidth[7] = 0x7F;
  QByteArray damagedRows = whole;
  for (int i = 20; i < damagedRows.size(); ++i) damagedRows[i] = static_cast<char>(damagedRows[i] ^ 0x5A);
  QByteArray unpackedRows = whole.left(16);  // the earlier form: the rows as they are
  for (int y = 0; y < picture.height(); ++y)
    unpackedRows.append(reinterpret_cast<const char*>(picture.constScanLine(y)), 4 * picture.width());
  const Case cases[] = {{"cut short", whole.left(whole.size() - 1)},
                        {"too long", whole + "x"},
                        {"not a raw picture", wrongMagic},
                        {"a width the rows do not fill", widerThanPacked},
                        {"a width past the limit", hugeWidth},
                        {"damaged rows", damagedRows},
                        {"rows not packed", unpackedRows},
                        {"header only", whole.left(16)},
                        {"empty", QByteArray()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    EXPECT_TRUE(ui::readRawPicture(raw).isNull());
    EXPECT_TRUE(ui::readRawPictureFramed(raw, 2, 3).isNull());
    EXPECT_EQ(ui::loadDesignPicture(png, 45, 41), picture);
  }
  QFile::remove(raw);
  EXPECT_TRUE(ui::readRawPicture(raw).isNull());
  EXPECT_EQ(ui::loadDesignPicture(png, 45, 41), picture);
}

}  // namespace
}  // namespace quarn
