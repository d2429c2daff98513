// R0-R15 (the workspace at WP), PC, WP and ST with its flags spelled out; those that changed since
// the pause before are marked. While the machine is paused a value can be typed over in hex; the
// window makes the change.
#pragma once

#include <QTableWidget>
#include <array>

#include "machine/machine.h"

namespace tivaloren::qt {

class RegisterView : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int Rows = 19;  // R0-R15, PC, WP, ST
  static constexpr int PcRow = 16;
  static constexpr int WpRow = 17;
  static constexpr int StRow = 18;
  explicit RegisterView(QWidget* parent = nullptr);

  // Shows the machine's registers; editable only when `paused`.
  void Show(const Machine& machine, bool paused);
  // Whether the row's value differs from the one at the pause before this one.
  bool Changed(int row) const { return changed_[row]; }
  // The flags ST holds, in the order of its bits: "L> A> EQ C OV OP X", absent ones left out.
  static QString FlagText(uint16_t st);

 signals:
  // A value typed in: row 0-15 a register, then PC, WP, ST.
  void edited(int row, uint16_t value);

 private:
  void Edited(int row, int column);

  const Machine* machine_ = nullptr;
  std::array<uint16_t, Rows> at_pause_{};
  std::array<uint16_t, Rows> before_{};
  std::array<bool, Rows> changed_{};
  bool paused_before_ = false;
  bool filling_ = false;
};

}  // namespace tivaloren::qt
