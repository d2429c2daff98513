// What the debugger window asks of the program that runs the machine: the session that owns it,
// and copies of the running machine for the viewers.
#pragma once

#include "host/common/machine_session.h"
#include "machine/machine.h"

namespace tivaloren::qt {

class MachineControl {
 public:
  virtual ~MachineControl() = default;
  virtual host::MachineSession& Session() = 0;
  // While the machine runs: a copy of it at the next frame is wanted; the last one made, if not
  // taken yet, is restored into `copy`.
  virtual void WantMachineCopy() = 0;
  virtual bool TakeMachineCopy(Machine& copy) = 0;
};

}  // namespace tivaloren::qt
