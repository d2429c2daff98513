#include <cstring>
#include <type_traits>

#include "vdp/tables.h"
#include "vdp/vdp.h"

namespace tivaloren {
namespace {

// The port logic once for both paths: the plain one passes no observer (Observer is std::nullptr_t,
// so every notice compiles away), the debugger's passes its own.
template <typename Observer>
uint8_t ReadData(VdpChip& vdp, Observer observer) {
  const uint16_t address = VdpDataAddress(vdp);
  const uint8_t value = vdp.VRAM[address];
  ++vdp.VDPADD;
  if constexpr (!std::is_null_pointer_v<Observer>) observer->VramRead(address, value);
  return value;
}

// The status read is the vertical-blank handshake: it lets the scanline count move on.
template <typename Observer>
uint8_t ReadStatus(VdpChip& vdp, Observer observer) {
  const uint8_t value = vdp.VdpStatus;
  const bool released = vdp.FramePending != 0;
  vdp.VdpStatus = 0;
  vdp.FramePending = 0;
  if (released && vdp.frame_listener.listener != nullptr) vdp.frame_listener.listener->FrameReleased();
  if constexpr (!std::is_null_pointer_v<Observer>) observer->StatusRead(value);
  return value;
}

// VDPADD works as a two-byte shift register: each byte enters at the top.
template <typename Observer>
void WriteControl(VdpChip& vdp, uint8_t value, Observer observer) {
  if constexpr (!std::is_null_pointer_v<Observer>) observer->ControlWritten(value);
  vdp.VDPADD = static_cast<uint16_t>(value << 8 | vdp.VDPADD >> 8);
  if (++vdp.LatchCount == 1) return;
  vdp.LatchCount = 0;
  if ((value & 0x80) == 0) return;
  VdpWriteRegister(vdp, value & 0x07, static_cast<uint8_t>(vdp.VDPADD));
  if constexpr (!std::is_null_pointer_v<Observer>) observer->RegisterWritten(value & 0x07, vdp.VR[value & 7]);
}

template <typename Observer>
void WriteData(VdpChip& vdp, uint8_t value, Observer observer) {
  if constexpr (!std::is_null_pointer_v<Observer>) observer->VramWritten(VdpDataAddress(vdp), value);
  VdpWriteData(vdp, value);
}

template <typename Observer>
uint8_t ReadPort(VdpChip& vdp, uint16_t address, Observer observer) {
  if (address & 1) return 0;
  return (address & 2) ? ReadStatus(vdp, observer) : ReadData(vdp, observer);
}

template <typename Observer>
void WritePort(VdpChip& vdp, uint16_t address, uint8_t value, Observer observer) {
  if (address & 1) return;
  if (address & 2) {
    WriteControl(vdp, value, observer);
  } else {
    WriteData(vdp, value, observer);
  }
}

}  // namespace

uint8_t VdpReadPort(VdpChip& vdp, uint16_t address) { return ReadPort(vdp, address, nullptr); }

uint8_t VdpReadPortWatched(VdpChip& vdp, uint16_t address, VdpPortObserver& observer) {
  return ReadPort(vdp, address, &observer);
}

uint8_t VdpPeekPort(const VdpChip& vdp, uint16_t address) {
  if (address & 1) return 0;
  return (address & 2) ? vdp.VdpStatus : vdp.VRAM[VdpDataAddress(vdp)];
}

void VdpWritePort(VdpChip& vdp, uint16_t address, uint8_t value) { WritePort(vdp, address, value, nullptr); }

void VdpWritePortWatched(VdpChip& vdp, uint16_t address, uint8_t value, VdpPortObserver& observer) {
  WritePort(vdp, address, value, &observer);
}

void VdpWriteRegister(VdpChip& vdp, uint8_t number, uint8_t value) { vdp.VR[number & 7] = value; }

VdpTableBases VdpTableBasesOf(const VdpChip& vdp) {
  return {.names = static_cast<uint16_t>((vdp.VR[2] & 0x0F) * 0x400),
          .colours = static_cast<uint16_t>(vdp.VR[3] * 0x40),
          .patterns = static_cast<uint16_t>((vdp.VR[4] & 0x07) * 0x800),
          .sprites = static_cast<uint16_t>((vdp.VR[5] & 0x7F) * 0x80),
          .sprite_patterns = static_cast<uint16_t>((vdp.VR[6] & 0x07) * 0x800)};
}

void VdpReset(VdpChip& vdp) {
  std::memset(vdp.VRAM, 0, sizeof vdp.VRAM);
  std::memset(vdp.VR, 0, sizeof vdp.VR);
  vdp.VdpStatus = 0;
  vdp.VDPADD = 0;
  vdp.LatchCount = 0;
  vdp.FramePending = 0;
}

}  // namespace tivaloren
