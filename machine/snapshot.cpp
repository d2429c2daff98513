/*
 * Turns a Snapshot into the bytes of a save-state file and back. Both directions walk the section
 * table of the Format they are given, and each entry of it supplies the functions that measure,
 * write and read its own fields. Encode writes the sections behind a header with blank numbers and
 * fills these in last. Decode checks the header, version, size and checksum before it parses
 * anything, then fills a private copy, through ReadFirstVersion or ReadSections by version. The
 * caller's snapshot is assigned only once StateProblem finds nothing wrong with that copy.
 */
#include "machine/snapshot.h"

#include <cstring>
#include <memory>

#include "machine/save_state_format.h"

namespace tivaloren::save_state {
namespace {

// Eight separate characters and no terminator, so sizeof Magic is exactly the 8 bytes in the file.
constexpr char Magic[8] = {'T', 'I', 'V', 'A', 'L', 'S', 'A', 'V'};
constexpr size_t HeaderSize = 20;
constexpr size_t SectionHeaderSize = 8;

uint32_t Checksum(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
  return hash;
}

// Little-endian: 02 01 00 00 gives 2 + 256 = 258. The indexes are not checked, so the caller must
// know that at + 4 bytes are there. The top byte is cast because it would otherwise be shifted as
// a signed int, whose sign bit a byte of 128 or more would reach.
uint32_t ReadNumber(std::span<const uint8_t> bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The bytes of a section's fields: all of them, and those the version that added it wrote.
struct SectionSizes {
  size_t all;
  size_t first;
};

// Runs the section's measure function with a Sizer instead of keeping sizes in a table, so the
// sizes follow the fields. The snapshot measured is built once, at the first call, and kept on the
// heap.
SectionSizes SizesOf(const SectionKind& kind) {
  static const auto measured = std::make_unique<const Snapshot>();  // the values do not matter
  Sizer sizer(kind.since);
  kind.measure(sizer, *measured);
  return {sizer.All(), sizer.UpToVersion()};
}

// The tag parameter takes a literal of four characters and its terminator; the comparison covers
// the size of kind.tag and so leaves the terminator out.
bool Tagged(const SectionKind& kind, const char (&tag)[5]) {
  return std::memcmp(kind.tag.data(), tag, kind.tag.size()) == 0;
}

// Version 1, as 0.2.0 wrote it: one block of the fields version 2's sections started with, in
// their order, but with the table bases after the VDP's fields and the renderers' buffers at the
// end (both read past) and the CRU cells a byte each. The sections it did not hold read as 0.
void ReadFirstVersion(std::span<const uint8_t> block, Snapshot& s, std::span<const SectionKind> sections) {
  // The offset is not checked against the block here: Decode has already refused a version 1 state
  // whose size is not FirstVersionSize.
  size_t at = 0;
  for (const SectionKind& kind : sections) {
    // Copied directly, since the section's own reader expects eight cells to a byte. A cell can
    // therefore arrive with any value up to 255, which StateProblem sorts out.
    if (Tagged(kind, "CRU ")) {
      std::memcpy(s.cru_bits, block.data() + at, sizeof s.cru_bits);
      at += sizeof s.cru_bits;
      continue;
    }
    const bool held = kind.since <= 2;
    // The first size, not all: fields appended to a section later are not in this block. For a
    // section added after version 2 the size is 0, so its reader gets no bytes and the offset
    // stays put.
    const size_t size = held ? SizesOf(kind).first : 0;
    Reader reader(block.subspan(at, size));
    kind.read(reader, s);
    at += size;
    if (Tagged(kind, "VDP ")) at += 10;  // the table bases
  }
}
// In order: the CPU's 10 bytes, the timing's 4, the VDP's 13 and the table bases' 10, so the low
// ROM starts at 37. The last two buffers count towards the size although no section reads them.
constexpr size_t FirstVersionSize = 10 + 4 + 13 + 10 + LowRomSize + RomImageSize + OnChipRamSize +
                                    CruBitCount + VramSize + sizeof Screen::FrameBuffer +
                                    sizeof Screen::PatternCache + sizeof Screen::SpriteBuffer;

std::string ReadSections(std::span<const uint8_t> state, uint32_t version, Snapshot& s,
                         std::span<const SectionKind> sections) {
  // One bit for each entry of the section table, which therefore must not grow past 64 entries.
  uint64_t seen = 0;
  while (!state.empty()) {
    if (state.size() < SectionHeaderSize) {
      return "ends inside a section header (" + std::to_string(state.size()) +
             " bytes left); the file is damaged";
    }
    const uint32_t size = ReadNumber(state, 4);
    // Compared by subtraction, which cannot wrap because at least 8 bytes are left here. With 20
    // bytes left, a size of 12 is the largest accepted.
    if (size > state.size() - SectionHeaderSize) {
      return "has a section of " + std::to_string(size) + " bytes where " +
             std::to_string(state.size() - SectionHeaderSize) + " are left; the file is damaged";
    }
    const std::span<const uint8_t> body = state.subspan(SectionHeaderSize, size);
    for (size_t i = 0; i < sections.size(); ++i) {
      const SectionKind& kind = sections[i];
      if (std::memcmp(state.data(), kind.tag.data(), kind.tag.size()) != 0) continue;
      if (seen & (uint64_t{1} << i))
        return std::string("holds the ") + kind.name + " section twice; the file is damaged";
      // Checked before reading, because missing fields read as 0 and a short body would pass for
      // an older one. The VDP section began with 8 + 1 + 1 + 2 + 1 = 13 bytes, so a body of 12 is
      // refused.
      const size_t first = SizesOf(kind).first;
      if (size < first) {
        return std::string("has a ") + kind.name + " section of " + std::to_string(size) +
               " bytes, fewer than its " + std::to_string(first) + "; the file is damaged";
      }
      Reader reader(body);
      kind.read(reader, s);
      if (reader.Torn()) {
        return std::string("has a ") + kind.name + " section of " + std::to_string(size) +
               " bytes, which ends inside a field; the file is damaged";
      }
      seen |= uint64_t{1} << i;
    }
    // Steps by the size in the file, not by what was read, which is how unknown tags and extra
    // fields are skipped. Even an empty body moves on by 8 bytes, so the loop ends.
    state = state.subspan(SectionHeaderSize + size);
  }
  // A section added after the file's version was written reads as all 0.
  for (size_t i = 0; i < sections.size(); ++i) {
    if (seen & (uint64_t{1} << i)) continue;
    // In a version 2 file a missing section of version 3 is normal, but one of version 2 is
    // damage.
    if (sections[i].since <= version)
      return std::string("lacks the ") + sections[i].name + " section; the file is damaged";
    // An empty reader still has to run: the copy being filled started with the caller's values,
    // and this replaces them with 0.
    Reader absent({});
    sections[i].read(absent, s);
  }
  return {};
}

// Values no running machine can hold: a file with them was not written by this program.
std::string StateProblem(const Snapshot& s) {
  const VdpChip& vdp = s.bus.Vdp;
  const bool vertical_blank = (vdp.VdpStatus & VdpVerticalBlank) != 0;
  bool cru_ok = true;
  for (uint8_t bit : s.cru_bits) cru_ok = cru_ok && bit <= 1;
  // The conditions are all evaluated as the table is built, so none may depend on an earlier one
  // holding. The first that fails gives the message.
  const struct {
    bool holds;
    const char* what;
  } rules[] = {
      {s.registers.ExecutingX <= 1, "an X flag other than 0 or 1"},
      {vdp.LatchCount <= 1, "a VDP latch count other than 0 or 1"},
      {(vdp.VdpStatus & ~VdpVerticalBlank) == 0, "a VDP status with bits other than the vertical blank set"},
      // The vertical blank raises the status bit and the pending frame together, and the status
      // read clears both; while a frame is pending the scanline stays where it was raised.
      {vdp.FramePending == (vertical_blank ? 1 : 0), "a pending frame that disagrees with the VDP status"},
      {s.timing.scanline < LinesPerFrame, "a scanline past the frame"},
      {s.timing.line_position < InstructionsPerLine, "more instructions in a line than a line holds"},
      {!vdp.FramePending || s.timing.scanline == VblankLine, "a pending frame away from the vertical blank"},
      {cru_ok, "a CRU cell other than 0 or 1"},
  };
  for (const auto& rule : rules) {
    if (!rule.holds)
      return std::string("holds ") + rule.what + ", which no machine can be in; the file is damaged";
  }
  return {};
}

std::string VersionsText(uint32_t newest) {
  return "versions " + std::to_string(OldestSaveStateVersion) + " to " + std::to_string(newest);
}

}  // namespace

size_t FileSize(const Format& format) {
  size_t size = HeaderSize;
  for (const SectionKind& kind : format.sections) size += SectionHeaderSize + SizesOf(kind).all;
  return size;
}

std::vector<uint8_t> Encode(const Snapshot& snapshot, const Format& format) {
  std::vector<uint8_t> file;
  file.reserve(FileSize(format));
  Writer out(file);
  out.Bytes(reinterpret_cast<const uint8_t*>(Magic), sizeof Magic);
  out.Number(format.version, 4);
  out.Number(0, 4);  // the size and the checksum, once the state is written
  out.Number(0, 4);
  for (const SectionKind& kind : format.sections) {
    out.Bytes(reinterpret_cast<const uint8_t*>(kind.tag.data()), kind.tag.size());
    // Kept as an index, not a pointer, since writing the body may make the vector reallocate.
    const size_t size_at = file.size();
    out.Number(0, 4);
    kind.write(out, snapshot);
    // The 4 takes off the size field itself. For the first section size_at is 20 + 4 = 24; a body
    // of 10 bytes ends the file at 38, and 38 - 24 - 4 = 10.
    const auto size = static_cast<uint32_t>(file.size() - size_at - 4);
    for (int i = 0; i < 4; ++i) file[size_at + i] = static_cast<uint8_t>(size >> (8 * i));
  }
  const std::span<const uint8_t> state = std::span(file).subspan(HeaderSize);
  // Must come after the section sizes are filled in, because the checksum covers the section
  // headers too. The file's own header is not covered.
  const uint32_t numbers[2] = {static_cast<uint32_t>(state.size()), Checksum(state)};
  for (int n = 0; n < 2; ++n) {
    // Offset 12 is past the 8 bytes of Magic and the 4 of the version: the size goes to 12-15 and
    // the checksum to 16-19.
    for (int i = 0; i < 4; ++i) file[12 + 4 * n + i] = static_cast<uint8_t>(numbers[n] >> (8 * i));
  }
  return file;
}

std::string Decode(std::span<const uint8_t> file, Snapshot& snapshot, const Format& format) {
  if (file.size() < HeaderSize || std::memcmp(file.data(), Magic, sizeof Magic) != 0) {
    // Tells a cut-off save state from a foreign file: 12 bytes that begin with Magic are too
    // short, while 5 bytes of anything are not a save state.
    if (file.size() >= sizeof Magic && std::memcmp(file.data(), Magic, sizeof Magic) == 0) {
      return "too short to be a save state (" + std::to_string(file.size()) + " bytes)";
    }
    return "not a save state of this program";
  }
  const uint32_t version = ReadNumber(file, 8);
  if (version < OldestSaveStateVersion || version > format.version) {
    return "save-state format version " + std::to_string(version) + "; this program reads " +
           VersionsText(format.version);
  }
  const uint32_t size = ReadNumber(file, 12);
  // ReadFirstVersion relies on this exact size, as it walks the block by fixed offsets.
  if (version == 1 && size != FirstVersionSize) {
    return "the header gives a state of " + std::to_string(size) + " bytes; version 1 holds " +
           std::to_string(FirstVersionSize);
  }
  const std::span<const uint8_t> state = file.subspan(HeaderSize);
  if (state.size() != size) {
    return "holds " + std::to_string(state.size()) + " bytes of state where the header gives " +
           std::to_string(size) + "; the file is cut short or has bytes appended";
  }
  if (Checksum(state) != ReadNumber(file, 16)) return "checksum mismatch; the file is damaged";
  // Starts from the caller's values so that whatever no section fills, such as the blit path, is
  // kept. A refusal below just drops the copy.
  auto decoded = std::make_unique<Snapshot>(snapshot);
  if (version == 1) {
    ReadFirstVersion(state, *decoded, format.sections);
  } else if (std::string problem = ReadSections(state, version, *decoded, format.sections);
             !problem.empty()) {
    return problem;
  }
  if (std::string problem = StateProblem(*decoded); !problem.empty()) return problem;
  std::memset(decoded->screen.PatternCache, 0, sizeof decoded->screen.PatternCache);
  std::memset(decoded->screen.SpriteBuffer, 0, sizeof decoded->screen.SpriteBuffer);
  snapshot = *decoded;
  return {};
}

}  // namespace tivaloren::save_state

namespace tivaloren {

size_t SaveStateFileSize() { return save_state::FileSize(save_state::Current); }

std::vector<uint8_t> EncodeSaveState(const Snapshot& snapshot) {
  return save_state::Encode(snapshot, save_state::Current);
}

std::string DecodeSaveState(std::span<const uint8_t> file, Snapshot& snapshot) {
  return save_state::Decode(file, snapshot, save_state::Current);
}

}  // namespace tivaloren
