// 256 bytes of memory or of VRAM from an address in hex and ASCII, with quick jumps to the on-chip
// RAM, the ROM image and the low ROM. While the machine is paused a byte can be written (the window
// writes it into any store, the ROMs included, never a port; or into VRAM).
#pragma once

#include <QWidget>

#include "machine/machine.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tivaloren::qt {

class MemoryView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int Bytes = 256;
  explicit MemoryView(QWidget* parent = nullptr);

  enum Space { CpuMemory, Vram };
  void Show(const Machine& machine, bool paused);
  void ShowSpace(Space space);
  void ShowFrom(uint16_t address);
  QLineEdit* AddressField() const { return address_; }
  QLineEdit* ValueField() const { return value_; }
  QPushButton* WriteButton() const { return write_; }
  QString Dump() const;

 signals:
  // A byte typed in.
  void edited(uint16_t address, uint8_t value);
  void editedVram(uint16_t address, uint8_t value);

 private:
  void Write();
  void Redraw();

  uint8_t ByteAt(uint16_t address) const;
  uint16_t Limit() const { return space_ == Vram ? VramSize - 1 : 0xFFFF; }

  const Machine* machine_ = nullptr;
  Space space_ = CpuMemory;
  uint16_t first_ = OnChipLowBase;
  QPlainTextEdit* dump_;
  QLineEdit* start_;
  QLineEdit* address_;
  QLineEdit* value_;
  QPushButton* write_;
  QComboBox* space_box_;
};

}  // namespace tivaloren::qt
