#include <cstring>

#include "vdp/vdp.h"

namespace tivaloren {
namespace {

uint8_t ReadData(VdpChip& vdp) {
  const uint8_t value = vdp.VRAM[vdp.VDPADD & 0x3FFF];
  ++vdp.VDPADD;
  return value;
}

// The status read is the vertical-blank handshake: it lets the scanline count move on.
uint8_t ReadStatus(VdpChip& vdp) {
  const uint8_t value = vdp.VdpStatus;
  vdp.VdpStatus = 0;
  vdp.FramePending = 0;
  return value;
}

// VDPADD works as a two-byte shift register: each byte enters at the top.
void WriteControl(VdpChip& vdp, uint8_t value) {
  if (vdp.watch.observer != nullptr) vdp.watch.observer->ControlWritten(value);
  vdp.VDPADD = static_cast<uint16_t>(value << 8 | vdp.VDPADD >> 8);
  if (++vdp.LatchCount == 1) return;
  if (value & 0x80) VdpWriteRegister(vdp, value & 0x07, static_cast<uint8_t>(vdp.VDPADD));
  vdp.LatchCount = 0;
}

}  // namespace

uint8_t VdpReadPort(VdpChip& vdp, uint16_t address) {
  if (address & 1) return 0;
  return (address & 2) ? ReadStatus(vdp) : ReadData(vdp);
}

uint8_t VdpPeekPort(const VdpChip& vdp, uint16_t address) {
  if (address & 1) return 0;
  return (address & 2) ? vdp.VdpStatus : vdp.VRAM[vdp.VDPADD & 0x3FFF];
}

void VdpWritePort(VdpChip& vdp, uint16_t address, uint8_t value) {
  if (address & 1) return;
  if (address & 2) {
    WriteControl(vdp, value);
  } else {
    VdpWriteData(vdp, value);
  }
}

void VdpWriteRegister(VdpChip& vdp, uint8_t number, uint8_t value) {
  vdp.VR[number & 7] = value;
  if (vdp.watch.observer != nullptr) vdp.watch.observer->RegisterWritten(number & 7, value);
}

void VdpUpdateTableBases(VdpChip& vdp) {
  vdp.SIT = static_cast<uint16_t>((vdp.VR[2] & 0x0F) * 0x400);
  vdp.CT = static_cast<uint16_t>(vdp.VR[3] * 0x40);
  vdp.PDT = static_cast<uint16_t>((vdp.VR[4] & 0x07) * 0x800);
  vdp.SAL = static_cast<uint16_t>((vdp.VR[5] & 0x7F) * 0x80);
  vdp.SDT = static_cast<uint16_t>((vdp.VR[6] & 0x07) * 0x800);
}

// The table bases stay: they are recomputed before every use.
void VdpReset(VdpChip& vdp) {
  std::memset(vdp.VRAM, 0, sizeof vdp.VRAM);
  std::memset(vdp.VR, 0, sizeof vdp.VR);
  vdp.VdpStatus = 0;
  vdp.VDPADD = 0;
  vdp.LatchCount = 0;
  vdp.FramePending = 0;
}

}  // namespace tivaloren
