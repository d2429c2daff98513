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
  // A host that needs no call at every scanline says so: the machine then runs on across the
  // scanlines that change nothing visible instead of stopping at each to call YieldTimeSlice.
  virtual bool YieldsEachScanline() const { return true; }
  // Such a host may still want to hear how many lines went by each time the machine stops running on
  // (at the latest at the vertical blank, or after a frame's worth while a frame is pending).
  virtual bool CountsScanlines() const { return false; }
  // The lines since the last call: one at a time for a host that yields at each, which yields here.
  virtual void ScanlinesPassed(int /*count*/) { YieldTimeSlice(); }
};

}  // namespace tivaloren
