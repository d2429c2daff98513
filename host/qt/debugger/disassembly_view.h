// The instructions from PC on, with the symbol file's labels and where each label is defined in
// the source. The line of PC is selected and marked ">", a breakpoint's line "*" (or "o" when it is
// disabled).
#pragma once

#include <QListWidget>
#include <QString>
#include <vector>

#include "host/qt/debugger/debug_session.h"
#include "machine/machine.h"
#include "shared/symbol_file.h"

namespace tivaloren::qt {

class DisassemblyView : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kInstructions = 32;
  explicit DisassemblyView(QWidget* parent = nullptr);

  // Reads `rom_path` with .sym for its extension, if there is one; the previous labels go. Returns
  // why a symbol file that exists cannot be used, or an empty string.
  QString LoadSymbolsBeside(const QString& rom_path);
  void Show(const Machine& machine, const std::vector<DebugSession::Point>& points);
  // The address of the instruction on the selected line, or -1.
  int SelectedAddress() const;

 private:
  SymbolTable symbols_;
};

}  // namespace tivaloren::qt
