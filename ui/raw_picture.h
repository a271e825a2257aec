// Pictures ready to draw: the art tool writes each design picture also as a
// raw file (NAME.qraw beside NAME.png) whose rows, once unpacked, are laid
// out exactly as a QImage holds them in memory. Each band of rows is one
// zstd call straight into the image's pixels, the bands of a large picture
// side by side on threads of their own: several times faster than decoding
// the PNG, with no image plugin loaded. Packed, the files take about a
// seventh of their pixels' size on disk. The PNG beside a raw file is for
// people to look at and the fallback where no raw file is there (the
// installed game carries only the raw files).
//
// A raw file is a 16-byte header, "QRZS" and then width, height and the
// QImage format as 32-bit numbers in the machine's byte order, followed by
// zstd frames (each with its checksum) that hold the rows band after band
// (rawPictureBandRows), 4 bytes a pixel and no padding, in the machine's
// byte order too. The formats are RGB32 (opaque) and ARGB32_Premultiplied.
// Header-only: the art tool writes with it too.
#pragma once

#include <zstd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace quarn::ui {

struct RawPictureHeader {
  char magic[4];
  std::uint32_t width, height, format;
};
static_assert(sizeof(RawPictureHeader) == 16);

// The zstd level the art tool packs with: the highest of zstd's ordinary
// levels. Unpacking is as fast at it as at level 15 (the 2x background in
// about 2 ms here, on several threads), and the files come out an eighth
// smaller, which counts, as they are most of the game's download; writing
// them takes the art tool about 10 s more.
constexpr int kRawPictureLevel = 19;

// NAME.qraw for NAME.png.
inline QString rawPicturePath(const QString& pngPath) {
  QString raw = pngPath;
  if (raw.endsWith(QLatin1String(".png"))) raw.chop(4);
  return raw + QStringLiteral(".qraw");
}

// Rows a band of a raw file holds: about 1 MB of pixels at the 2x
// background's width, so that the large pictures unpack on several threads
// at once and the small ones in one band.
inline int rawPictureBandRows(int width) { return std::max(1, (1 << 20) / (4 * std::max(1, width))); }

// Writes the picture as a raw file: opaque pictures as RGB32, others premultiplied.
inline bool writeRawPicture(const QImage& picture, const QString& path, int level = kRawPictureLevel) {
  const QImage img = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
  RawPictureHeader h{{'Q', 'R', 'Z', 'S'},
                     static_cast<std::uint32_t>(img.width()),
                     static_cast<std::uint32_t>(img.height()),
                     static_cast<std::uint32_t>(img.format())};
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      f.write(reinterpret_cast<const char*>(&h), sizeof h) != sizeof h)
    return false;
  // With the frames' checksums, a damaged file is refused when it is read
  // instead of showing wrong pixels.
  ZSTD_CCtx* context = ZSTD_createCCtx();
  if (!context) return false;
  ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(img.width());
  const int band = rawPictureBandRows(img.width());
  bool ok = true;
  for (int top = 0; ok && top < img.height(); top += band) {
    const int rows = std::min(band, img.height() - top);
    std::vector<char> pixels(rowBytes * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) std::memcpy(pixels.data() + y * rowBytes, img.constScanLine(top + y), rowBytes);
    std::vector<char> packed(ZSTD_compressBound(pixels.size()));
    const std::size_t packedBytes = ZSTD_compress2(context, packed.data(), packed.size(), pixels.data(), pixels.size());
    ok = !ZSTD_isError(packedBytes) &&
         f.write(packed.data(), static_cast<qint64>(packedBytes)) == static_cast<qint64>(packedBytes);
  }
  ZSTD_freeCCtx(context);
  return ok;
}

// A raw file's header that names a known format and a size the game draws.
inline bool rawHeaderFits(const RawPictureHeader& h) {
  const bool formatKnown =
      h.format == QImage::Format_RGB32 || h.format == QImage::Format_ARGB32_Premultiplied;
  return std::memcmp(h.magic, "QRZS", 4) == 0 && formatKnown && h.width > 0 && h.height > 0 && h.width <= 8192 &&
         h.height <= 8192;
}

// The picture of a raw file with `above` rows above it and `below` below,
// in one image of its width: the picture unpacked into ordinary memory, its
// bands on threads of their own side by side, and the rows around it black.
// Null when the file is missing, is not a raw picture, or its packed rows
// are damaged or do not fill the picture exactly.
inline QImage readRawPictureFramed(const QString& path, int above, int below) {
  QFile file(path);
  RawPictureHeader h{};
  if (above < 0 || below < 0 || !file.open(QIODevice::ReadOnly) ||
      file.read(reinterpret_cast<char*>(&h), sizeof h) != sizeof h || !rawHeaderFits(h))
    return {};
  const qint64 packedBytes = file.size() - static_cast<qint64>(sizeof h);
  // No picture packs to more than its pixels and zstd's few bytes a frame.
  const std::size_t bytes = 4 * static_cast<std::size_t>(h.width) * h.height;
  if (packedBytes <= 0 || static_cast<std::size_t>(packedBytes) > 2 * ZSTD_compressBound(bytes)) return {};
  std::vector<char> packed(static_cast<std::size_t>(packedBytes));
  if (file.read(packed.data(), packedBytes) != packedBytes) return {};
  // The bands: where each frame lies in the file and in the pixels.
  struct Band {
    std::size_t from, packedSize, at, size;
  };
  std::vector<Band> bands;
  std::size_t unpackedTotal = 0;
  for (std::size_t from = 0; from < packed.size();) {
    const std::size_t packedSize = ZSTD_findFrameCompressedSize(packed.data() + from, packed.size() - from);
    if (ZSTD_isError(packedSize)) return {};
    const unsigned long long size = ZSTD_getFrameContentSize(packed.data() + from, packedSize);
    if (size == ZSTD_CONTENTSIZE_UNKNOWN || size == ZSTD_CONTENTSIZE_ERROR || size > bytes - unpackedTotal) return {};
    bands.push_back({from, packedSize, unpackedTotal, static_cast<std::size_t>(size)});
    unpackedTotal += static_cast<std::size_t>(size);
    from += packedSize;
  }
  if (unpackedTotal != bytes) return {};
  const int width = static_cast<int>(h.width), height = static_cast<int>(h.height);
  QImage picture(width, above + height + below, static_cast<QImage::Format>(h.format));
  if (picture.isNull() || picture.bytesPerLine() != 4 * static_cast<qsizetype>(width)) return {};
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(width);
  uchar* pixels = picture.bits();
  // The frame: black (opaque in RGB32, as a QImage filled black holds it).
  const QRgb black = picture.format() == QImage::Format_RGB32 ? qRgb(0, 0, 0) : 0;
  for (int y = 0; y < picture.height(); ++y)
    if (y < above || y >= above + height) std::fill_n(reinterpret_cast<QRgb*>(pixels + rowBytes * y), width, black);
  // The rows lie one after another in the image's memory: each band is
  // unpacked straight into its rows.
  uchar* first = pixels + rowBytes * above;
  std::atomic<bool> ok{true};
  auto unpack = [&](const Band& b) {
    const std::size_t n = ZSTD_decompress(first + b.at, b.size, packed.data() + b.from, b.packedSize);
    if (ZSTD_isError(n) || n != b.size) ok = false;
  };
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < bands.size(); ++i) {
    try {
      helpers.emplace_back(unpack, bands[i]);
    } catch (const std::system_error&) {
      unpack(bands[i]);  // no thread to be had: this one unpacks it
    }
  }
  unpack(bands.front());
  for (std::thread& t : helpers) t.join();
  return ok ? picture : QImage();
}

// The picture of a raw file alone, unpacked as above.
inline QImage readRawPicture(const QString& path) { return readRawPictureFramed(path, 0, 0); }

}  // namespace quarn::ui
