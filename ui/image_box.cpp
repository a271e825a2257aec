#include "ui/image_box.h"

#include <QPainter>

namespace quarn::ui {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void ImageBox::setImage(const QImage* image) {
  image_ = image;
  update();
}

void ImageBox::setFlatColour(const QColor& c) {
  flat_ = c;
  update();
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Images composed at 2x on a screen of ratio 1.5 (or any ratio they were
  // not composed for) are scaled smoothly; at their own ratio they are copied.
  if (image_ && image_->devicePixelRatio() != devicePixelRatioF())
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (flat_.isValid()) painter.fillRect(rect(), flat_);
  if (image_ && !image_->isNull()) painter.drawImage(0, 0, *image_);
  if (paintOver_) paintOver_(painter);
}

}  // namespace quarn::ui
