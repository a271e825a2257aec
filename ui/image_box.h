// A picture box of the game window: paints its image (or a flat colour) and
// nothing else.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

class QPainter;

namespace quarn::ui {

class ImageBox : public QWidget {
  Q_OBJECT
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  void setImage(const QImage* image);  // not owned; nullptr shows only the flat colour
  void setFlatColour(const QColor& c);  // invalid: none
  // The box covers every pixel of itself (an RGB32 image of its size, or the
  // flat colour), so what lies under it is not painted first.
  void setCoversItself() { setAttribute(Qt::WA_OpaquePaintEvent, true); }
  const QImage* image() const { return image_; }
  // Drawn over the image at every paint (not into it), so it goes with the next paint.
  void setPaintOver(std::function<void(QPainter&)> paintOver) { paintOver_ = std::move(paintOver); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  const QImage* image_ = nullptr;
  QColor flat_;
  std::function<void(QPainter&)> paintOver_;
};

}  // namespace quarn::ui
