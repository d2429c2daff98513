// 256 bytes of memory from an address in hex and ASCII, with quick jumps to the on-chip RAM, the ROM
// image and the low ROM. While the machine is paused a byte can be written (the window writes it
// into any store, the ROMs included, never a port).
#pragma once

#include <QWidget>

#include "machine/machine.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tivaloren::qt {

class MemoryView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBytes = 256;
  explicit MemoryView(QWidget* parent = nullptr);

  void Show(Machine& machine, bool paused);
  void ShowFrom(uint16_t address);
  QLineEdit* AddressField() const { return address_; }
  QLineEdit* ValueField() const { return value_; }
  QPushButton* WriteButton() const { return write_; }
  QString Dump() const;

 signals:
  // A byte typed in.
  void edited(uint16_t address, uint8_t value);

 private:
  void Write();
  void Redraw();

  Machine* machine_ = nullptr;
  uint16_t first_ = OnChipLowBase;
  QPlainTextEdit* dump_;
  QLineEdit* start_;
  QLineEdit* address_;
  QLineEdit* value_;
  QPushButton* write_;
};

}  // namespace tivaloren::qt
