// The version box: closed by OK, by Enter on its default button and by the caption's close
// button; Escape leaves it open.
#pragma once

#include <QDialog>

class QPushButton;

namespace tivaloren::qt {

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

  static const char* const Caption;
  static const char* const Text;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tivaloren::qt
