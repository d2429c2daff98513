// The instructions from any address, with the symbol file's labels (and where each is defined) and
// operands named by them (BL @SUB, JEQ LOOP). It follows PC at each pause unless the user has gone
// elsewhere; the list scrolls on past either end, and Go to takes an address or a label. The line of
// PC is marked ">", a breakpoint's line "*" (or "o" when it is disabled).
#pragma once

#include <QListWidget>
#include <QString>
#include <vector>

#include "host/common/debug_points.h"
#include "machine/machine.h"
#include "shared/symbol_file.h"

namespace tivaloren::qt {

class DisassemblyView : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int Instructions = 128;  // lines made at a time; scrolling past an end makes more
  explicit DisassemblyView(QWidget* parent = nullptr);

  void SetSymbols(const SymbolTable* symbols) { symbols_ = symbols; }
  // Shows the machine with PC in view (unless the view was moved away from PC since the last pause).
  void Show(const Machine& machine, const std::vector<host::SessionPoint>& points);
  // Shows the instructions from this address, its line chosen.
  void GoTo(uint16_t address);
  // The address of the instruction on the selected line, or -1.
  int SelectedAddress() const;
  uint16_t Top() const { return top_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Fill(uint16_t select);
  void MoveTop(int bytes);

  const SymbolTable* symbols_ = nullptr;
  const Machine* machine_ = nullptr;
  std::vector<host::SessionPoint> points_;
  uint16_t top_ = RomBase;
  uint16_t pc_ = RomBase;
  bool follow_pc_ = true;
};

}  // namespace tivaloren::qt
