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

#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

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

// A raw file's header that names a known format and a size the file holds exactly.
inline bool rawHeaderFits(const RawPictureHeader& h, qint64 fileSize) {
  const bool formatKnown =
      h.format == QImage::Format_RGB32 || h.format == QImage::Format_ARGB32_Premultiplied;
  return std::memcmp(h.magic, "QRAW", 4) == 0 && formatKnown && h.width > 0 && h.height > 0 && h.width <= 8192 &&
         h.height <= 8192 && fileSize == static_cast<qint64>(sizeof h) + 4LL * h.width * h.height;
}

// The picture of a raw file read into ordinary memory: for small pictures
// that are used once and let go, which then change nothing of the program's
// memory map (no mapping made or ended). Null when the file is missing or is
// not a raw picture.
inline QImage readRawPicture(const QString& path) {
  QFile file(path);
  RawPictureHeader h{};
  if (!file.open(QIODevice::ReadOnly) || file.read(reinterpret_cast<char*>(&h), sizeof h) != sizeof h ||
      !rawHeaderFits(h, file.size()))
    return {};
  QImage picture(static_cast<int>(h.width), static_cast<int>(h.height), static_cast<QImage::Format>(h.format));
  const qint64 bytes = 4LL * h.width * h.height;
  if (picture.isNull() || picture.bytesPerLine() != 4 * static_cast<qsizetype>(h.width) ||
      file.read(reinterpret_cast<char*>(picture.bits()), bytes) != bytes)
    return {};
  return picture;
}

// The pixels of the raw pictures mapped now (their first bytes), so that
// releaseMappedRows can tell a mapped picture from one in ordinary memory.
struct MappedPictures {
  std::mutex mutex;
  std::set<const uchar*> pixels;
  static MappedPictures& all() {
    static MappedPictures m;
    return m;
  }
};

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
  if (!map || !rawHeaderFits(h, file->size())) {
    delete file;  // unmaps
    return {};
  }
  uchar* pixels = map + sizeof h;
  {
    const std::lock_guard<std::mutex> lock(MappedPictures::all().mutex);
    MappedPictures::all().pixels.insert(pixels);
  }
  struct Mapping {
    QFile* file;
    const uchar* pixels;
  };
  return QImage(
      pixels, static_cast<int>(h.width), static_cast<int>(h.height), 4 * static_cast<qsizetype>(h.width),
      static_cast<QImage::Format>(h.format),
      [](void* m) {
        auto* mapping = static_cast<Mapping*>(m);
        {
          const std::lock_guard<std::mutex> lock(MappedPictures::all().mutex);
          MappedPictures::all().pixels.erase(mapping->pixels);
        }
        delete mapping->file;  // unmaps
        delete mapping;
      },
      new Mapping{file, pixels});
}

// Rows [first, last) of a picture that mapRawPicture mapped are let go of:
// the process no longer holds their memory, and the next read of them maps
// the file's pages again, unchanged (the pictures are only ever read). A
// picture in ordinary memory is left alone. The window's large pictures are
// copied once into its images, so holding both would double their memory.
inline void releaseMappedRows(const QImage& picture, int first, int last) {
  const uchar* pixels = picture.constBits();
  {
    const std::lock_guard<std::mutex> lock(MappedPictures::all().mutex);
    if (!MappedPictures::all().pixels.count(pixels)) return;
  }
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(picture.constScanLine(first));
  const auto to = reinterpret_cast<std::uintptr_t>(pixels) + static_cast<std::uintptr_t>(picture.bytesPerLine()) * last;
  const std::uintptr_t start = (from + page - 1) / page * page, end = to / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace quarn::ui
