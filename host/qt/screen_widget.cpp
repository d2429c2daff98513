#include "host/qt/screen_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace tivaloren::qt {

// The widget paints every pixel itself, so the toolkit never erases it first.
ScreenWidget::ScreenWidget(QWidget* parent) : QWidget(parent), frame_(Width, Height, QImage::Format_RGB555) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMinimumSize(Width, Height);
  ClearFrame();
  picture_ = frame_;
}

// The shown picture lets go of the frame first, so writing it needs no copy of its own.
void ScreenWidget::ShowFrame(const uint16_t* pixels) {
  picture_ = QImage();
  std::memcpy(frame_.bits(), pixels, sizeof(uint16_t) * Width * Height);
  ShowPicture(frame_);
}

void ScreenWidget::ShowPicture(const QImage& picture) {
  picture_ = picture;
  update(PictureRect());
}

void ScreenWidget::SetScale(int scale) {
  scale_ = std::clamp(scale, 1, 3);
  setMinimumSize(PictureRect().size());
  updateGeometry();
  update();
}

void ScreenWidget::ClearFrame() { frame_.fill(Qt::black); }

void ScreenWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect picture_rect = PictureRect();
  painter.drawImage(picture_rect, picture_);  // no smoothing: each pixel becomes a sharp square
  for (const QRect& rect : event->region().subtracted(picture_rect)) painter.fillRect(rect, Qt::black);
}

}  // namespace tivaloren::qt
