#include "app/dialog_style.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ui/render.h"
#include "ui/title_bar.h"

namespace quarn {

namespace {

QStringList familiesFor(const QString& family) {
  if (family == QLatin1String("Arial")) return {family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
  if (family == QLatin1String("Lucida Console")) return {family, QStringLiteral("DejaVu Sans Mono")};
  return {family, QStringLiteral("DejaVu Sans")};
}

inline QRgb lighter(QRgb p) {
  const auto up = [](int c) { return std::min(255, static_cast<int>(std::lround(c * 1.1))); };
  return qRgba(up(qRed(p)), up(qGreen(p)), up(qBlue(p)), qAlpha(p));
}

}  // namespace

QFont dialogFont(const QString& family, double points, bool bold, bool underline) {
  QFont f;
  f.setFamilies(ui::installedFamilies(familiesFor(family)));
  f.setPixelSize(static_cast<int>(std::lround(points * 4.0 / 3.0)));
  f.setBold(bold);
  f.setUnderline(underline);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

LinkLabel::LinkLabel(const QString& text, const QFont& font, QWidget* parent, bool asLink) : QLabel(text, parent) {
  QFont f = font;
  f.setUnderline(asLink);
  setFont(f);
  if (asLink) setCursor(Qt::PointingHandCursor);
  setMargin(0);
  setIndent(0);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, asLink ? kDialogLinkColour : kDialogTextColour);
  pal.setColor(QPalette::Disabled, QPalette::WindowText, kDialogDisabledColour);
  setPalette(pal);
  adjustSize();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (onPress) onPress(event->button());
}

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->setFont(font);
  l->setMargin(0);
  l->setIndent(0);
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  l->setPalette(pal);
  l->adjustSize();
  l->move(x, y);
  return l;
}

void applyDialogPalette(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, kDialogBackground);
  pal.setColor(QPalette::WindowText, kDialogTextColour);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

int dialogScale(const QWidget* widget) { return ui::imageScaleFor(widget->devicePixelRatioF()); }

namespace {

// The pictures read ahead, each handed over once: path -> its reading.
std::mutex aheadMutex;
std::map<QString, std::shared_future<QImage>> ahead;
std::future<void> reader;  // the reading thread; its end is waited for at the program's end

QString twiceName(const QString& file) {
  const QFileInfo info(file);
  return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
}

// The picture of a file: the one read ahead when there is one, else read now.
QImage readPicture(const QString& path) {
  std::shared_future<QImage> reading;
  {
    const std::lock_guard<std::mutex> lock(aheadMutex);
    if (auto it = ahead.find(path); it != ahead.end()) {
      reading = it->second;
      ahead.erase(it);
    }
  }
  return reading.valid() ? reading.get() : QImage(path);
}

}  // namespace

void readDialogPicturesAhead(const QString& dialogsFolder, int scale) {
  QStringList files;
  for (const QString& name : {QStringLiteral("start.png"), QStringLiteral("result.png")}) {
    const QString file = dialogsFolder + QLatin1Char('/') + name;
    files << file;
    if (scale > 1) files << twiceName(file);
  }
  // One thread reads them in turn; each picture is handed over as soon as it is read.
  auto promises = std::make_shared<std::vector<std::promise<QImage>>>(files.size());
  {
    const std::lock_guard<std::mutex> lock(aheadMutex);
    for (qsizetype i = 0; i < files.size(); ++i) ahead[files[i]] = (*promises)[i].get_future().share();
  }
  reader = std::async(std::launch::async, [files, promises] {
    for (qsizetype i = 0; i < files.size(); ++i) (*promises)[i].set_value(QImage(files[i]));
  });
}

QImage dialogBackground(const QString& file, int width, int height, int scale) {
  if (scale > 1) {
    QImage large = readPicture(twiceName(file));
    if (!large.isNull() && large.width() == width * scale && large.height() == height * scale) {
      large = large.convertToFormat(QImage::Format_RGB32);
      large.setDevicePixelRatio(scale);
      return large;
    }
  }
  QImage image = readPicture(file);
  if (image.isNull() || image.width() != width || image.height() != height) {
    image = QImage(width, height, QImage::Format_RGB32);
    image.fill(kDialogBackground);
  }
  return image.convertToFormat(QImage::Format_RGB32);
}

int pictureScale(const QImage& image) { return std::max(1, static_cast<int>(std::lround(image.devicePixelRatio()))); }

void lightenFrame(QImage& image, int innerRow, int scale, const QImage& at1x) {
  if (image.isNull()) return;
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  const int s = std::max(1, scale);
  const int w = image.width();
  const int h = image.height();
  const int logicalW = w / s;
  const int logicalH = h / s;
  QImage source;
  if (s > 1 && at1x.width() == logicalW && at1x.height() == logicalH)
    source = at1x.convertToFormat(QImage::Format_RGB32);
  const int edge = std::min(s, w);  // device columns of the left and of the right frame line
  for (int y = 0; y < h; ++y) {
    const int ly = y / s;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const QRgb* from = source.isNull() ? nullptr : reinterpret_cast<const QRgb*>(source.constScanLine(ly));
    // Lightens device pixel x `times` times, from the 1x picture's pixel when there is one.
    const auto lighten = [&](int x, int times) {
      QRgb p = from ? from[std::min(x / s, logicalW - 1)] : row[x];
      for (int k = 0; k < times; ++k) p = lighter(p);
      row[x] = p;
    };
    const int sideTimes = ly == innerRow ? 2 : 1;
    if (ly == 0 || ly == logicalH - 1) {
      for (int x = edge; x < w - edge; ++x) lighten(x, 1);
    }
    for (int x = 0; x < edge; ++x) lighten(x, sideTimes);
    for (int x = std::max(edge, w - edge); x < w; ++x) lighten(x, sideTimes);
  }
}

}  // namespace quarn
