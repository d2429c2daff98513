#include <cstring>

#include "machine/frame_timing.h"
#include "vdp/renderer.h"
#include "vdp/vdp.h"

namespace tivaloren {

VdpChip Vdp;

namespace {

uint8_t ReadData() {
  const uint8_t value = Vdp.VRAM[Vdp.VDPADD & 0x3FFF];
  ++Vdp.VDPADD;
  return value;
}

// The status read is the vertical-blank handshake: it lets the scanline count move on.
uint8_t ReadStatus() {
  const uint8_t value = Vdp.VdpStatus;
  Vdp.VdpStatus = 0;
  FramePending = 0;
  return value;
}

// VDPADD works as a two-byte shift register: each byte enters at the top.
void WriteControl(uint8_t value) {
  Vdp.VDPADD = static_cast<uint16_t>(value << 8 | Vdp.VDPADD >> 8);
  if (++Vdp.LatchCount == 1) return;
  if (value & 0x80) VdpWriteRegister(value & 0x07, static_cast<uint8_t>(Vdp.VDPADD));
  Vdp.LatchCount = 0;
}

}  // namespace

uint8_t VdpReadPort(uint16_t address) {
  if (address >= 0x8C00 || (address & 1)) return 0;
  return (address & 2) ? ReadStatus() : ReadData();
}

uint8_t VdpPeekPort(uint16_t address) {
  if (address >= 0x8C00 || (address & 1)) return 0;
  return (address & 2) ? Vdp.VdpStatus : Vdp.VRAM[Vdp.VDPADD & 0x3FFF];
}

void VdpWritePort(uint16_t address, uint8_t value) {
  if (address < 0x8C00 || (address & 1)) return;
  if (address & 2) {
    WriteControl(value);
  } else {
    VdpWriteData(value);
  }
}

void VdpWriteRegister(uint8_t number, uint8_t value) { Vdp.VR[number & 7] = value; }

void VdpUpdateTableBases() {
  Vdp.SIT = static_cast<uint16_t>((Vdp.VR[2] & 0x0F) * 0x400);
  Vdp.CT = static_cast<uint16_t>(Vdp.VR[3] * 0x40);
  Vdp.PDT = static_cast<uint16_t>((Vdp.VR[4] & 0x07) * 0x800);
  Vdp.SAL = static_cast<uint16_t>((Vdp.VR[5] & 0x7F) * 0x80);
  Vdp.SDT = static_cast<uint16_t>((Vdp.VR[6] & 0x07) * 0x800);
}

// The table bases stay: they are recomputed before every use.
void VdpReset() {
  std::memset(Vdp.VRAM, 0, sizeof Vdp.VRAM);
  std::memset(Vdp.VR, 0, sizeof Vdp.VR);
  Vdp.VdpStatus = 0;
  Vdp.VDPADD = 0;
  Vdp.LatchCount = 0;
  FramePending = 0;
  std::memset(PatternCache, 0, sizeof PatternCache);
}

}  // namespace tivaloren
