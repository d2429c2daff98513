// What the debugger window asks of the program that runs the machine. The machine may be read or
// changed only while it is paused (not running).
#pragma once

#include <QString>

#include "machine/machine.h"

namespace tivaloren::qt {

class MachineControl {
 public:
  virtual ~MachineControl() = default;
  virtual bool MachineRunning() const = 0;
  // Returns once the machine has stopped between two instructions; a report box still waiting is
  // closed unanswered.
  virtual void PauseMachine() = 0;
  // Runs on from where it paused.
  virtual void ContinueMachine() = 0;
  virtual Machine& DebuggedMachine() = 0;
  // The ROM last opened, or an empty string: its symbol file lies beside it.
  virtual QString RomPath() const = 0;
};

}  // namespace tivaloren::qt
