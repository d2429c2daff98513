// The video display processor as the CPU sees it: VRAM, registers, status and the ports. The chip
// knows nothing of the bus or the machine around it.
#pragma once

#include <cstdint>

namespace tivaloren {

inline constexpr int VramSize = 0x4000;

// Told what the chip did with each port access on the debugger's path (the *Watched functions):
// VRAM bytes read and written through the data port with their address, status reads, control
// bytes and register writes. The plain path tells no one and pays nothing for it.
class VdpPortObserver {
 public:
  virtual void VramRead(uint16_t /*address*/, uint8_t /*value*/) {}
  virtual void VramWritten(uint16_t /*address*/, uint8_t /*value*/) {}
  virtual void StatusRead(uint8_t /*value*/) {}
  virtual void ControlWritten(uint8_t /*value*/) {}
  virtual void RegisterWritten(uint8_t /*number*/, uint8_t /*value*/) {}

 protected:
  ~VdpPortObserver() = default;
};

// Told when a status read releases a pending frame, so that the scanline count moves on again (the
// machine's loop, which runs on across the lines while a frame is pending).
class VdpFrameListener {
 public:
  virtual void FrameReleased() = 0;

 protected:
  ~VdpFrameListener() = default;
};

// Who listens to the chip is not its state: a copy starts with no listener, an assignment keeps the
// listener of the chip assigned to, and any two compare equal.
struct VdpFrameListenerSlot {
  VdpFrameListener* listener = nullptr;

  VdpFrameListenerSlot() = default;
  VdpFrameListenerSlot(const VdpFrameListenerSlot&) {}
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): an assignment copies nothing, so itself too
  VdpFrameListenerSlot& operator=(const VdpFrameListenerSlot&) { return *this; }
  friend bool operator==(const VdpFrameListenerSlot&, const VdpFrameListenerSlot&) { return true; }
};

struct VdpChip {
  uint8_t VRAM[VramSize];
  uint8_t VR[8];         // VR0-VR7, write-only to the CPU
  uint8_t VdpStatus;     // bit 7: vertical blank; no other bit is ever set
  uint8_t FramePending;  // set at the vertical blank, cleared by the status read: holds the scanlines
  uint16_t VDPADD;       // VRAM address; accesses use its low 14 bits, the increment keeps 16
  uint8_t LatchCount;    // control bytes received since the last complete pair: 0 or 1
  // The table bases are not kept: VdpTableBasesOf (tables.h) reads them from the registers.
  VdpFrameListenerSlot frame_listener;

  friend bool operator==(const VdpChip&, const VdpChip&) = default;
};

inline constexpr uint8_t VdpVerticalBlank = 0x80;

// The VRAM address the data port reads or writes next.
inline uint16_t VdpDataAddress(const VdpChip& vdp) { return vdp.VDPADD & 0x3FFF; }

// A byte to the data port goes to VRAM at the address, which then steps on. Inline: it is the
// usual VDP write, and the bus takes it without the port decoding.
inline void VdpWriteData(VdpChip& vdp, uint8_t value) {
  vdp.VRAM[VdpDataAddress(vdp)] = value;
  ++vdp.VDPADD;
}

// ports.cpp. The bus decides which window an address lies in and passes reads of the read window
// and writes to the write window; the chip acts on even addresses, bit 1 choosing the port.
uint8_t VdpReadPort(VdpChip& vdp, uint16_t address);
void VdpWritePort(VdpChip& vdp, uint16_t address, uint8_t value);
// The same, telling observer what the chip did.
uint8_t VdpReadPortWatched(VdpChip& vdp, uint16_t address, VdpPortObserver& observer);
void VdpWritePortWatched(VdpChip& vdp, uint16_t address, uint8_t value, VdpPortObserver& observer);
void VdpWriteRegister(VdpChip& vdp, uint8_t number, uint8_t value);
void VdpReset(VdpChip& vdp);
// What a read of the port would return, without its side effects (for tracing).
uint8_t VdpPeekPort(const VdpChip& vdp, uint16_t address);

}  // namespace tivaloren
