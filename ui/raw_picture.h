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
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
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

// Whether the picture is one that mapRawPicture mapped.
inline bool isMappedPicture(const QImage& picture) {
  const std::lock_guard<std::mutex> lock(MappedPictures::all().mutex);
  return MappedPictures::all().pixels.count(picture.constBits()) > 0;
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

// The pictures that mapRawPictureFramed made, by their first pixel: where
// the file lies mapped in each (the page its header starts on).
struct FramedPictures {
  std::mutex mutex;
  std::map<const uchar*, std::uintptr_t> fileStart;
  static FramedPictures& all() {
    static FramedPictures f;
    return f;
  }
};

// Opens an RGB32 raw file and reads its header: false when the file is missing or is no such picture.
inline bool openOpaqueRawPicture(QFile& file, RawPictureHeader& h) {
  return file.open(QIODevice::ReadOnly) && file.read(reinterpret_cast<char*>(&h), sizeof h) == sizeof h &&
         rawHeaderFits(h, file.size()) && h.format == QImage::Format_RGB32;
}

// Maps the file privately at fileStart, a page boundary (MAP_FIXED, in
// place of what lay there); where that fails, plain memory takes its place
// and false is returned. Gives the end of the pages mapped.
inline bool mapFileAt(std::uintptr_t fileStart, QFile& file, std::uintptr_t* mappedEnd) {
  const auto length = static_cast<std::size_t>(file.size());
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  *mappedEnd = (fileStart + length + page - 1) / page * page;
  if (mmap(reinterpret_cast<void*>(fileStart), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file.handle(),
           0) != MAP_FAILED)
    return true;
  mmap(reinterpret_cast<void*>(fileStart), length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1,
       0);
  return false;
}

// Makes black the rows of the frame (outside rows [above, above + height))
// that lie within [from, to). The file's header lies under the last 4
// pixels of row above - 1, and the part of its last page past its end under
// the first rows below. The frame's rows are shared by every copy of the
// picture, as its pixels are.
inline void blackenFrame(const QImage& framed, int above, int height, std::uintptr_t from, std::uintptr_t to) {
  auto* pixels = const_cast<uchar*>(framed.constBits());
  for (int y = 0; y < framed.height(); ++y) {
    uchar* row = pixels + y * framed.bytesPerLine();
    const auto at = reinterpret_cast<std::uintptr_t>(row);
    if ((y < above || y >= above + height) && at + framed.bytesPerLine() > from && at < to)
      std::fill_n(reinterpret_cast<QRgb*>(row), framed.width(), qRgb(0, 0, 0));
  }
}

// An opaque raw picture framed by `above` black rows above it and `below`
// below, in one image of its width, whose middle rows are the file itself
// mapped privately: a row is copied into the process's own memory only when
// it is first written, so nothing is read, copied or cleared to make it.
// Null when the file is missing, is not an RGB32 raw picture or cannot be
// mapped.
inline QImage mapRawPictureFramed(const QString& path, int above, int below) {
  QFile file(path);
  RawPictureHeader h{};
  if (above < 1 || below < 0 || !openOpaqueRawPicture(file, h)) return {};
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(h.width);
  const std::size_t rows = static_cast<std::size_t>(above) + h.height + static_cast<std::size_t>(below);
  // One private anonymous reservation a page longer than the image; the file
  // is then mapped over it where its first row falls on row `above`, which
  // puts the file's start on a page boundary.
  const std::size_t reserved = rows * rowBytes + page;
  void* area = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return {};
  const auto base = reinterpret_cast<std::uintptr_t>(area);
  const std::uintptr_t fileStart = (base + above * rowBytes - sizeof h + page - 1) / page * page;
  auto* pixels = reinterpret_cast<uchar*>(fileStart + sizeof h - above * rowBytes);
  struct Reservation {
    void* area;
    std::size_t bytes;
    const uchar* pixels;
  };
  QImage framed(
      pixels, static_cast<int>(h.width), static_cast<int>(rows), static_cast<qsizetype>(rowBytes), QImage::Format_RGB32,
      [](void* r) {
        auto* reservation = static_cast<Reservation*>(r);
        {
          const std::lock_guard<std::mutex> lock(FramedPictures::all().mutex);
          FramedPictures::all().fileStart.erase(reservation->pixels);
        }
        munmap(reservation->area, reservation->bytes);
        delete reservation;
      },
      new Reservation{area, reserved, pixels});
  std::uintptr_t mappedEnd = 0;
  if (!mapFileAt(fileStart, file, &mappedEnd)) return {};
  blackenFrame(framed, above, static_cast<int>(h.height), 0, UINTPTR_MAX);
  const std::lock_guard<std::mutex> lock(FramedPictures::all().mutex);
  FramedPictures::all().fileStart[pixels] = fileStart;
  return framed;
}

// Shows another raw picture of the same size in a picture that
// mapRawPictureFramed made, in place of the one it shows: the new file is
// mapped where the old one lay, so again nothing is copied, and the frame's
// rows are not made anew. False, and the picture left as it was, when it is
// not such a picture or the file is not an RGB32 raw picture that fits it.
inline bool remapRawPictureFramed(const QImage& framed, const QString& path) {
  std::uintptr_t fileStart = 0;
  {
    const std::lock_guard<std::mutex> lock(FramedPictures::all().mutex);
    const auto found = FramedPictures::all().fileStart.find(framed.constBits());
    if (found == FramedPictures::all().fileStart.end()) return false;
    fileStart = found->second;
  }
  QFile file(path);
  RawPictureHeader h{};
  const std::uintptr_t firstRow = fileStart + sizeof h;
  const auto pixels = reinterpret_cast<std::uintptr_t>(framed.constBits());
  const auto rowBytes = static_cast<std::uintptr_t>(framed.bytesPerLine());
  const int above = static_cast<int>((firstRow - pixels) / rowBytes);
  if (!openOpaqueRawPicture(file, h) || static_cast<int>(h.width) != framed.width() ||
      above + static_cast<int>(h.height) > framed.height())
    return false;
  // Where the mapping fails, the rows are plain memory: the caller draws the
  // picture in then, as into any picture. The frame's rows that the mapping
  // did not reach keep their black.
  std::uintptr_t mappedEnd = 0;
  const bool mapped = mapFileAt(fileStart, file, &mappedEnd);
  blackenFrame(framed, above, static_cast<int>(h.height), fileStart, mappedEnd);
  return mapped;
}

// Rows [first, last) of a picture that mapRawPicture mapped are let go of:
// the process no longer holds their memory, and the next read of them maps
// the file's pages again, unchanged (the pictures are only ever read). A
// picture in ordinary memory is left alone. The window's large pictures are
// copied once into its images, so holding both would double their memory.
inline void releaseMappedRows(const QImage& picture, int first, int last) {
  if (!isMappedPicture(picture)) return;
  const uchar* pixels = picture.constBits();
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto from = reinterpret_cast<std::uintptr_t>(picture.constScanLine(first));
  const auto to = reinterpret_cast<std::uintptr_t>(pixels) + static_cast<std::uintptr_t>(picture.bytesPerLine()) * last;
  const std::uintptr_t start = (from + page - 1) / page * page, end = to / page * page;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}  // namespace quarn::ui
