// R0-R15 (the workspace at WP), PC, WP and ST with its flags spelled out. While the machine is
// paused a value can be typed over in hex; the window makes the change.
#pragma once

#include <QTableWidget>

#include "machine/machine.h"

namespace tivaloren::qt {

class RegisterView : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 19;  // R0-R15, PC, WP, ST
  static constexpr int kPcRow = 16;
  static constexpr int kWpRow = 17;
  static constexpr int kStRow = 18;
  explicit RegisterView(QWidget* parent = nullptr);

  // Shows the machine's registers; editable only when `paused`.
  void Show(Machine& machine, bool paused);
  // The flags ST holds, in the order of its bits: "L> A> EQ C OV OP X", absent ones left out.
  static QString FlagText(uint16_t st);

 signals:
  // A value typed in: row 0-15 a register, then PC, WP, ST.
  void edited(int row, uint16_t value);

 private:
  void Edited(int row, int column);

  Machine* machine_ = nullptr;
  bool filling_ = false;
};

}  // namespace tivaloren::qt
