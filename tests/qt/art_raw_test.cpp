// The raw pictures the game maps hold exactly the pixels of the PNGs beside
// them, and a raw file that is damaged or missing leaves the PNG to be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>

#include "ui/designs.h"
#include "ui/first_frame.h"
#include "ui/raw_picture.h"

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
  for (const QString& raw : all) {
    SCOPED_TRACE(qPrintable(raw));
    const QImage mapped = ui::mapRawPicture(kAssets + "/" + raw);
    ASSERT_FALSE(mapped.isNull());
    const QString png = QString(raw).replace(".qraw", ".png");
    const QImage decoded = QImage(kAssets + "/" + png).convertToFormat(mapped.format());
    ASSERT_EQ(mapped.size(), decoded.size());
    for (int y = 0; y < mapped.height(); ++y)
      ASSERT_EQ(0, std::memcmp(mapped.constScanLine(y), decoded.constScanLine(y), 4 * static_cast<size_t>(mapped.width())))
          << "row " << y;
  }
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

// A mapped picture whose rows are let go of reads the same pixels again;
// a picture in ordinary memory is left as it is.
TEST(ArtRaw, RowsLetGoOfReadTheSameAgain) {
  const QImage mapped = ui::mapRawPicture(kAssets + "/design3/background.qraw");
  ASSERT_FALSE(mapped.isNull());
  const QImage before = mapped.copy();
  QImage ordinary = before.copy();
  ui::releaseMappedRows(mapped, 0, mapped.height());
  ui::releaseMappedRows(ordinary, 0, ordinary.height());
  for (const QImage* image : {&mapped, static_cast<const QImage*>(&ordinary)})
    for (int y = 0; y < image->height(); ++y)
      ASSERT_EQ(0, std::memcmp(image->constScanLine(y), before.constScanLine(y), 4 * static_cast<size_t>(before.width())))
          << "row " << y;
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
  EXPECT_EQ(ui::mapRawPicture(raw), picture);
  EXPECT_EQ(ui::readRawPicture(raw), picture);
  // Framed by black rows, the file's header under the last pixels of the row
  // above; drawing into the frame leaves the file as it is.
  QImage framed = ui::mapRawPictureFramed(raw, 2, 3);
  ASSERT_EQ(framed.size(), QSize(45, 46));
  QImage expected(45, 46, QImage::Format_RGB32);
  expected.fill(qRgb(0, 0, 0));
  for (int y = 0; y < 41; ++y) std::memcpy(expected.scanLine(y + 2), picture.constScanLine(y), 4 * 45);
  EXPECT_EQ(framed, expected);
  framed.fill(qRgb(1, 2, 3));
  EXPECT_EQ(ui::mapRawPicture(raw), picture);
  // Another file of the size takes the first one's place in the frame; one
  // of another size, or a picture not framed so, is refused.
  framed = ui::mapRawPictureFramed(raw, 2, 3);
  QImage other = picture;
  other.fill(qRgb(90, 30, 60));
  const QString otherRaw = dir.filePath("other.qraw"), wideRaw = dir.filePath("wide.qraw");
  ASSERT_TRUE(ui::writeRawPicture(other, otherRaw));
  ASSERT_TRUE(ui::writeRawPicture(QImage(46, 41, QImage::Format_RGB32), wideRaw));
  ASSERT_TRUE(ui::remapRawPictureFramed(framed, otherRaw));
  for (int y = 0; y < 41; ++y) std::memcpy(expected.scanLine(y + 2), other.constScanLine(y), 4 * 45);
  EXPECT_EQ(framed, expected);
  EXPECT_FALSE(ui::remapRawPictureFramed(framed, wideRaw));
  EXPECT_FALSE(ui::remapRawPictureFramed(picture, otherRaw));
  EXPECT_EQ(framed, expected);
  // A picture drawn into is a copy: the file keeps its pixels.
  QImage drawnInto = ui::mapRawPicture(raw);
  drawnInto.setPixel(0, 0, qRgb(1, 2, 3));
  EXPECT_EQ(ui::mapRawPicture(raw).pixel(0, 0), qRgb(10, 120, 200));

  QFile file(raw);
  const QByteArray whole = [&] { file.open(QIODevice::ReadOnly); QByteArray b = file.readAll(); file.close(); return b; }();
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  QByteArray wrongMagic = whole;
  wrongMagic[0] = 'X';
  QByteArray hugeWidth = whole;
  hugeWidth[7] = 0x7F;
  const Case cases[] = {{"cut short", whole.left(whole.size() - 1)}, {"too long", whole + "x"},
                        {"not a raw picture", wrongMagic}, {"a width past the file", hugeWidth},
                        {"empty", QByteArray()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    EXPECT_TRUE(ui::mapRawPicture(raw).isNull());
    EXPECT_TRUE(ui::readRawPicture(raw).isNull());
    EXPECT_TRUE(ui::mapRawPictureFramed(raw, 2, 3).isNull());
    EXPECT_EQ(ui::loadDesignPicture(png, 45, 41), picture);
  }
  QFile::remove(raw);
  EXPECT_TRUE(ui::mapRawPicture(raw).isNull());
  EXPECT_EQ(ui::loadDesignPicture(png, 45, 41), picture);
}

}  // namespace
}  // namespace quarn
