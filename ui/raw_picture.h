// Pictures ready to draw: the art tool writes each design picture also as a
// raw file (NAME.qraw beside NAME.png) whose rows, once unpacked, are laid
// out exactly as a QImage holds them in memory. Unpacking is one zstd call
// straight into the image's pixels, several times faster than decoding the
// PNG and with no image plugin loaded; packed, the files take a sixth of
// their pixels' size on disk. The PNG beside a raw file is for people to
// look at and the fallback where no raw file is there (the installed game
// carries only the raw files).
//
// A raw file is a 16-byte header, "QRZS" and then width, height and the
// QImage format as 32-bit numbers in the machine's byte order, followed by
// one zstd frame (with its checksum) holding the rows, 4 bytes a pixel and
// no padding, in the machine's byte order too. The formats are RGB32 (opaque) and
// ARGB32_Premultiplied. Header-only: the art tool writes with it too.
#pragma once

#include <zstd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quarn::ui {

struct RawPictureHeader {
  char magic[4];
  std::uint32_t width, height, format;
};
static_assert(sizeof(RawPictureHeader) == 16);

// The zstd level the art tool packs with: the highest whose files still
// unpack at full speed (about 1.8 GB/s here), a sixth of the pixels' size;
// higher levels make little smaller files and take minutes to write.
constexpr int kRawPictureLevel = 15;

// NAME.qraw for NAME.png.
inline QString rawPicturePath(const QString& pngPath) {
  QString raw = pngPath;
  if (raw.endsWith(QLatin1String(".png"))) raw.chop(4);
  return raw + QStringLiteral(".qraw");
}

// Writes the picture as a raw file: opaque pictures as RGB32, others premultiplied.
inline bool writeRawPicture(const QImage& picture, const QString& path, int level = kRawPictureLevel) {
  const QImage img = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
  RawPictureHeader h{{'Q', 'R', 'Z', 'S'},
                     static_cast<std::uint32_t>(img.width()),
                     static_cast<std::uint32_t>(img.height()),
                     static_cast<std::uint32_t>(img.format())};
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(img.width());
  std::vector<char> rows(rowBytes * static_cast<std::size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y) std::memcpy(rows.data() + y * rowBytes, img.constScanLine(y), rowBytes);
  std::vector<char> packed(ZSTD_compressBound(rows.size()));
  // With the frame's checksum, a damaged file is refused when it is read
  // instead of showing wrong pixels.
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (!context) return false;
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  const std::size_t packedBytes = ZSTD_compress2(context, packed.data(), packed.size(), rows.data(), rows.size());
  ZSTD_freeCCtx(context);
  if (ZSTD_isError(packedBytes)) return false;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(reinterpret_cast<const char*>(&h), sizeof h) == sizeof h &&
         f.write(packed.data(), static_cast<qint64>(packedBytes)) == static_cast<qint64>(packedBytes);
}

// A raw file's header that names a known format and a size the game draws.
inline bool rawHeaderFits(const RawPictureHeader& h) {
  const bool formatKnown =
      h.format == QImage::Format_RGB32 || h.format == QImage::Format_ARGB32_Premultiplied;
  return std::memcmp(h.magic, "QRZS", 4) == 0 && formatKnown && h.width > 0 && h.height > 0 && h.width <= 8192 &&
         h.height <= 8192;
}

// The picture of a raw file, unpacked into ordinary memory. Null when the
// file is missing, is not a raw picture, or its packed rows are damaged or
// do not fill the picture exactly.
inline QImage readRawPicture(const QString& path) {
  QFile file(path);
  RawPictureHeader h{};
  if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char*>(&h), sizeof h) != sizeof h ||
      !rawHeaderFits(h))
    return {};
  const qint64 packedBytes = file.size() - static_cast<qint64>(sizeof h);
  // No picture packs to more than its pixels and zstd's few bytes of frame.
  const std::size_t bytes = 4 * static_cast<std::size_t>(h.width) * h.height;
  if (packedBytes <= 0 || static_cast<std::size_t>(packedBytes) > ZSTD_compressBound(bytes)) return {};
  std::vector<char> packed(static_cast<std::size_t>(packedBytes));
  if (file.read(packed.data(), packedBytes) != packedBytes ||
      ZSTD_getFrameContentSize(packed.data(), packed.size()) != bytes)
    return {};
  QImage picture(static_cast<int>(h.width), static_cast<int>(h.height), static_cast<QImage::Format>(h.format));
  if (picture.isNull() || picture.bytesPerLine() != 4 * static_cast<qsizetype>(h.width)) return {};
  // The rows lie one after another in the image's memory: one call fills them all.
  const std::size_t unpacked = ZSTD_decompress(picture.bits(), bytes, packed.data(), packed.size());
  if (ZSTD_isError(unpacked) || unpacked != bytes) return {};
  return picture;
}

}  // namespace quarn::ui
