// The one way an emulated machine reaches the program that hosts it.
#pragma once

#include <cstdint>

namespace tivaloren {

class MachineHost {
 public:
  virtual ~MachineHost() = default;
  // Shows the text and returns once the user has closed it.
  virtual void ReportMessage(const char* text) = 0;
  // The 256x192 RGB555 frame is complete; valid only during the call.
  virtual void PresentFrame(const uint16_t* frame) = 0;
  // Gives up the rest of the time slice, once per scanline.
  virtual void YieldTimeSlice() = 0;
  // A host whose YieldTimeSlice does nothing says so: the machine then runs on across the scanlines
  // that change nothing visible instead of stopping at each to call it.
  virtual bool YieldsEachScanline() const { return true; }
};

}  // namespace tivaloren
