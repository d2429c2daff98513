// The client area: the picture at its origin, scaled 1, 2 or 3 times with sharp pixels, whatever the
// widget's size; black elsewhere.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

namespace tivaloren::qt {

class ScreenWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Width = 256;
  static constexpr int Height = 192;

  explicit ScreenWidget(QWidget* parent = nullptr);

  // A 256x192 RGB555 frame, copied: the caller's pixels may change once this returns.
  void ShowFrame(const uint16_t* pixels);
  void ShowPicture(const QImage& picture);
  // Blanks the frame store, as a new surface would be.
  void ClearFrame();

  // Nearest-pixel magnification, 1 to 3; the widget's least and preferred size follow it.
  void SetScale(int scale);
  int Scale() const { return scale_; }

  QSize sizeHint() const override { return PictureRect().size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect PictureRect() const { return {0, 0, Width * scale_, Height * scale_}; }

  int scale_ = 1;
  QImage frame_;    // RGB555, the layout of the machine's frame buffer
  QImage picture_;  // what is shown: the frame or the splash
};

}  // namespace tivaloren::qt
