// Pictures ready to draw: the art tool writes each design picture also as a
// raw file (NAME.qraw beside NAME.png) whose rows are laid out exactly as a
// QImage holds them in memory. The game maps such a file and draws from the
// mapping, with nothing to decode; the PNG beside it is for people to look
// at and the fallback where no raw file is there.
//
// A raw file is a 16-byte header, "QRAW" and then width, height and the
// QImage format as 32-bit numbers in the machine's byte order, followed by the
// rows, 4 bytes a pixel and no padding. The formats are RGB32 (opaque) and
// ARGB32_Premultiplied. Header-only: the art tool writes with it too.
#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstring>

namespace quarn::ui {

struct RawPictureHeader {
  char magic[4];
  std::uint32_t width, height, format;
};
static_assert(sizeof(RawPictureHeader) == 16);

// NAME.qraw for NAME.png.
inline QString rawPicturePath(const QString& pngPath) {
  QString raw = pngPath;
  if (raw.endsWith(QLatin1String(".png"))) raw.chop(4);
  return raw + QStringLiteral(".qraw");
}

// Writes the picture as a raw file: opaque pictures as RGB32, others premultiplied.
inline bool writeRawPicture(const QImage& picture, const QString& path) {
  const QImage img = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
  RawPictureHeader h{{'Q', 'R', 'A', 'W'},
                     static_cast<std::uint32_t>(img.width()),
                     static_cast<std::uint32_t>(img.height()),
                     static_cast<std::uint32_t>(img.format())};
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool ok = f.write(reinterpret_cast<const char*>(&h), sizeof h) == sizeof h;
  const qint64 rowBytes = 4 * static_cast<qint64>(img.width());
  for (int y = 0; ok && y < img.height(); ++y)
    ok = f.write(reinterpret_cast<const char*>(img.constScanLine(y)), rowBytes) == rowBytes;
  return ok;
}

// The picture of a raw file, reading straight from the file mapped into
// memory (privately: drawing into the image never changes the file); the
// mapping lives as long as the image. Null when the file is missing or is
// not a raw picture.
inline QImage mapRawPicture(const QString& path) {
  auto* file = new QFile(path);
  if (!file->open(QIODevice::ReadOnly) || file->size() < static_cast<qint64>(sizeof(RawPictureHeader))) {
    delete file;
    return {};
  }
  RawPictureHeader h{};
  uchar* map = file->map(0, file->size(), QFileDevice::MapPrivateOption);
  if (map) std::memcpy(&h, map, sizeof h);
  const bool formatKnown =
      h.format == QImage::Format_RGB32 || h.format == QImage::Format_ARGB32_Premultiplied;
  const bool fits = h.width > 0 && h.height > 0 && h.width <= 8192 && h.height <= 8192 &&
                    file->size() == static_cast<qint64>(sizeof h) + 4LL * h.width * h.height;
  if (!map || std::memcmp(h.magic, "QRAW", 4) != 0 || !formatKnown || !fits) {
    delete file;  // unmaps
    return {};
  }
  return QImage(map + sizeof h, static_cast<int>(h.width), static_cast<int>(h.height), 4 * static_cast<qsizetype>(h.width),
                static_cast<QImage::Format>(h.format), [](void* f) { delete static_cast<QFile*>(f); }, file);
}

}  // namespace quarn::ui
