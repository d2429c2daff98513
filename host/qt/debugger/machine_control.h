// What the debugger window asks of the program that runs the machine. The machine may be read or
// changed only while nothing runs it.
#pragma once

#include <QString>

#include "machine/machine.h"

namespace tivaloren::qt {

class MachineControl {
 public:
  virtual ~MachineControl() = default;
  // The program's own (plain) run.
  virtual bool MachineRunning() const = 0;
  // Returns once the plain run has stopped between two instructions; a report box still waiting is
  // closed unanswered.
  virtual void PauseMachine() = 0;
  virtual Machine& DebuggedMachine() = 0;
  // The ROM last opened, or an empty string: its symbol file lies beside it.
  virtual QString RomPath() const = 0;

  // Before the debugger attaches: the program's host becomes the machine's, for the debugger to
  // pass reports and frames on to.
  virtual void UseProgramHost() = 0;
  // A run of the debugger's own on another thread: reports and frames flow as in a plain run;
  // Release cuts short a report or pacing wait of that run so it can be joined; End follows the
  // join.
  virtual void BeginDebugRun() = 0;
  virtual void ReleaseDebugRun() = 0;
  virtual void EndDebugRun() = 0;

  // While the machine runs: a copy of the VDP at the next frame is wanted; the last one made, if
  // not taken yet.
  virtual void WantVdpCopy() = 0;
  virtual bool TakeVdpCopy(VdpChip& copy) = 0;
};

}  // namespace tivaloren::qt
