#include "runner/state_dump.h"

#include <string>

namespace tivaloren::runner {
namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text += Digits[bytes[i] >> 4];
    text += Digits[bytes[i] & 15];
  }
  return text;
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "\"";
}

void WriteVdp(std::FILE* out, const VdpChip& vdp) {
  std::fputs("  \"vdp\": {\"regs\": [", out);
  for (int i = 0; i < 8; ++i) std::fprintf(out, "%s\"%02X\"", i ? ", " : "", vdp.VR[i]);
  std::fprintf(out, "], \"status\": \"%02X\", \"vdpadd\": \"%04X\", \"latch\": %d},\n", vdp.VdpStatus,
               vdp.VDPADD, vdp.LatchCount);
}

void WriteCru(std::FILE* out, const uint8_t* cru_bits) {
  std::fputs("  \"cru\": [", out);
  const char* separator = "";
  for (int i = 0; i < CruBitCount; ++i) {
    if (!cru_bits[i]) continue;
    std::fprintf(out, "%s%d", separator, i);
    separator = ", ";
  }
  std::fputs("],\n", out);
}

void WriteReports(std::FILE* out, const RunResult& result) {
  std::fprintf(out, "  \"report_count\": %llu,\n  \"reports\": [",
               static_cast<unsigned long long>(result.report_count));
  for (size_t i = 0; i < result.reports.size(); ++i) {
    std::fprintf(out, "%s%s", i ? ", " : "", JsonString(result.reports[i]).c_str());
  }
  std::fputs("]\n", out);
}

// The workspace registers R0-R15 as the program sees them, wherever WP points.
void WriteRegisters(std::FILE* out, const Machine& machine) {
  std::fputs("  \"registers\": [", out);
  for (unsigned i = 0; i < 16; ++i) std::fprintf(out, "%s\"%04X\"", i ? ", " : "", machine.Register(i));
  std::fputs("],\n", out);
}

}  // namespace

void WriteStateDump(std::FILE* out, const Machine& machine, const RunResult& result) {
  const Cpu& cpu = machine.cpu;
  const VdpChip& vdp = cpu.bus.Vdp;
  std::fprintf(out, "{\n  \"pc\": \"%04X\",\n  \"wp\": \"%04X\",\n  \"st\": \"%04X\",\n  \"ir\": \"%04X\",\n",
               cpu.PC, cpu.WP, cpu.ST, cpu.IR);
  std::fprintf(out, "  \"executing_x\": %d,\n  \"instructions\": %llu,\n  \"frames\": %llu,\n",
               cpu.ExecutingX ? 1 : 0, static_cast<unsigned long long>(result.instructions),
               static_cast<unsigned long long>(result.frames));
  std::fprintf(out, "  \"scanline\": %u,\n  \"frame_pending\": %s,\n", machine.timing.scanline,
               vdp.FramePending ? "true" : "false");
  WriteRegisters(out, machine);
  uint8_t onchip_ram[OnChipRamSize];
  for (unsigned i = 0; i < OnChipRamSize; ++i) onchip_ram[i] = ByteOf(cpu.bus.OnChipRam, i);
  std::fprintf(out, "  \"onchip_ram\": \"%s\",\n", Hex(onchip_ram, OnChipRamSize).c_str());
  std::fprintf(out, "  \"vram\": \"%s\",\n", Hex(vdp.VRAM, VramSize).c_str());
  WriteVdp(out, vdp);
  WriteCru(out, cpu.CruBits);
  WriteReports(out, result);
  std::fputs("}\n", out);
}

}  // namespace tivaloren::runner
