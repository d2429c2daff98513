#include "machine/snapshot.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "machine/save_state_format.h"
#include "support/machine_fixture.h"

namespace tivaloren::testing {
namespace {

// Writes VRAM through both ports, polls the status (so frames are drawn and shown) and counts.
constexpr uint16_t VdpProgram[] = {
    0x0201, 0x0040,  // 4000       LI   R1,>0040      VRAM write address 0000
    0xD801, 0x8C02,  // 4004       MOVB R1,@>8C02
    0x0582,          // 4008 LOOP  INC  R2
    0xD802, 0x8C00,  // 400A       MOVB R2,@>8C00
    0xD0E0, 0x8802,  // 400E       MOVB @>8802,R3
    0x10FA,          // 4012       JMP  LOOP
};

class SnapshotTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (size_t i = 0; i < std::size(VdpProgram); ++i) RomImage[i] = VdpProgram[i];
  }
  void Run(Machine& target, uint64_t instructions) {
    RunControl control;
    control.instruction_limit = instructions;
    target.Run(control);
  }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    const char* message;
  };
  // Each file is refused with its message, and the machine stays exactly as it was.
  template <size_t N>
  void ExpectRefused(const Case (&cases)[N]) {
    const auto before = machine.TakeSnapshot();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string problem = machine.LoadState(c.contents);
      EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
      EXPECT_TRUE(*machine.TakeSnapshot() == *before);
    }
  }
  static std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes[at] = value;
    return bytes;
  }
  // What defines the machine, as a file holds it: the renderers' caches and the table bases, which
  // are rebuilt before use, are left out.
  static std::vector<uint8_t> Saved(const Machine& target) { return EncodeSaveState(*target.TakeSnapshot()); }
};

// Run N, save, run M; restore, run M: the same state, frame buffer and timing included.
TEST_F(SnapshotTest, RestoredMachineRunsToTheSameState) {
  Run(machine, 10'001);
  const auto saved = machine.TakeSnapshot();
  Run(machine, 30'000);
  const auto first = machine.TakeSnapshot();
  ASSERT_GE(host.frames_presented, 2);

  machine.Restore(*saved);
  EXPECT_TRUE(*machine.TakeSnapshot() == *saved);
  Run(machine, 30'000);
  EXPECT_TRUE(*machine.TakeSnapshot() == *first);
}

// Taken into a snapshot that holds other bytes, every part of it is replaced: a part left out would
// keep those bytes, where a new snapshot holds zeros.
TEST_F(SnapshotTest, SnapshotTakenIntoAnExistingOneReplacesItAll) {
  Run(machine, 30'000);
  auto reused = std::make_unique<Snapshot>();
  std::memset(static_cast<void*>(reused.get()), 0xA5, sizeof(Snapshot));
  machine.TakeSnapshot(*reused);
  EXPECT_TRUE(*reused == *machine.TakeSnapshot());
}

// Through a file's bytes and into another machine, which then runs on as the first one does.
TEST_F(SnapshotTest, SaveStateFileCarriesTheWholeState) {
  Run(machine, 12'345);
  const std::vector<uint8_t> file = machine.SaveState();
  EXPECT_EQ(file.size(), SaveStateFileSize());

  Machine other;
  ASSERT_EQ(other.LoadState(file), "");
  EXPECT_TRUE(Saved(other) == Saved(machine));
  Run(machine, 20'000);
  Run(other, 20'000);
  EXPECT_TRUE(Saved(other) == Saved(machine));
}

// A state written by 0.2.0 (format version 1, which also held the renderers' buffers) loads and
// runs on exactly as it did then. The fixture's first state is moving.rom after 123,457
// instructions from the reset, its second where 0.2.0 got to from the first after 100,003 more.
// moving_v2.state holds the same first state as version 2 wrote it.
TEST_F(SnapshotTest, AFirstVersionStateRunsOnAsBefore) {
  const std::string data = TIVALOREN_TEST_DATA;
  Machine from_reset;
  from_reset.PlaceRomImage(Bytes(data + "/moving.rom"));
  from_reset.Reset();
  Run(from_reset, 123'457);
  ASSERT_EQ(machine.LoadState(Bytes(data + "/moving_v2.state")), "");
  EXPECT_TRUE(Saved(machine) == Saved(from_reset));
  ASSERT_EQ(machine.LoadState(Bytes(data + "/moving_v1.state")), "");
  EXPECT_TRUE(Saved(machine) == Saved(from_reset));

  Run(machine, 100'003);
  Machine then;
  ASSERT_EQ(then.LoadState(Bytes(data + "/moving_v1_after.state")), "");
  EXPECT_TRUE(Saved(machine) == Saved(then));
  EXPECT_EQ(host.frames_presented, 17);
}

// A file split into its sections, and put back together with its header made to match.
struct Section {
  std::string tag;
  std::vector<uint8_t> body;
};

std::vector<Section> SectionsOf(const std::vector<uint8_t>& file) {
  std::vector<Section> sections;
  for (size_t at = 20; at + 8 <= file.size();) {
    const size_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | file[at + 7] << 24;
    sections.push_back({std::string(file.begin() + at, file.begin() + at + 4),
                        std::vector<uint8_t>(file.begin() + at + 8, file.begin() + at + 8 + size)});
    at += 8 + size;
  }
  return sections;
}

void PutNumber(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The header's size and FNV-1a checksum made to match the state after it.
std::vector<uint8_t> Mended(std::vector<uint8_t> file) {
  uint32_t hash = 2166136261u;
  for (size_t i = 20; i < file.size(); ++i) hash = (hash ^ file[i]) * 16777619u;
  PutNumber(file, 12, static_cast<uint32_t>(file.size() - 20));
  PutNumber(file, 16, hash);
  return file;
}

std::vector<uint8_t> FileOf(const std::vector<Section>& sections, const std::vector<uint8_t>& trailer = {}) {
  std::vector<uint8_t> file = {'T', 'I', 'V', 'A', 'L', 'S', 'A', 'V', SaveStateVersion, 0, 0, 0};
  file.resize(20);
  for (const Section& section : sections) {
    file.insert(file.end(), section.tag.begin(), section.tag.end());
    file.resize(file.size() + 4);
    PutNumber(file, file.size() - 4, static_cast<uint32_t>(section.body.size()));
    file.insert(file.end(), section.body.begin(), section.body.end());
  }
  file.insert(file.end(), trailer.begin(), trailer.end());
  return Mended(file);
}

// A later version may append fields to a section and add sections: this one reads the fields it
// knows, skips the rest, and takes the sections in any order.
TEST_F(SnapshotTest, AFileOfALaterVersionIsRead) {
  Run(machine, 12'345);
  const std::vector<uint8_t> file = Saved(machine);
  ASSERT_TRUE(FileOf(SectionsOf(file)) == file);
  std::vector<Section> later = SectionsOf(file);
  for (Section& section : later) section.body.insert(section.body.end(), {0xAB, 0xCD, 0xEF});
  later.insert(later.begin() + 3, Section{"SND ", {1, 2, 3, 4, 5}});
  std::reverse(later.begin(), later.end());
  Machine other;
  ASSERT_EQ(other.LoadState(FileOf(later)), "");
  EXPECT_TRUE(Saved(other) == file);
}

// A version 3 made for the test: it appends a word to the VDP section and adds a section.
uint16_t appended_word = 0;
uint16_t added_section_word = 0;

template <typename Io, typename S>
void LaterVdpFields(Io& io, S& s) {
  save_state::VdpFields(io, s);
  io.Since(3);
  io.Word(appended_word);
}
template <typename Io, typename S>
void AddedSectionFields(Io& io, S& /*s*/) {
  io.Word(added_section_word);
}

constexpr auto LaterSections = [] {
  std::array<save_state::SectionKind, std::size(save_state::Sections) + 1> sections{};
  std::copy(std::begin(save_state::Sections), std::end(save_state::Sections), sections.begin());
  sections[2] = {{'V', 'D', 'P', ' '}, "VDP", 2, LaterVdpFields, LaterVdpFields, LaterVdpFields};
  sections.back() = {{'N', 'E', 'W', ' '}, "new", 3, AddedSectionFields, AddedSectionFields,
                     AddedSectionFields};
  return sections;
}();
constexpr save_state::Format LaterFormat{3, LaterSections};

// Every file an earlier version wrote loads in the later one as it does now, the fields it lacks
// reading as 0; a file of the later version carries them, and this version refuses it.
TEST_F(SnapshotTest, ALaterVersionThatAppendsFieldsReadsEveryEarlierFile) {
  ASSERT_EQ(std::memcmp(save_state::Sections[2].tag.data(), "VDP ", 4), 0);
  for (const char* fixture : {"moving_v1.state", "moving_v2.state"}) {
    SCOPED_TRACE(fixture);
    const std::vector<uint8_t> file = Bytes(std::string(TIVALOREN_TEST_DATA) + "/" + fixture);
    auto now = std::make_unique<Snapshot>();
    ASSERT_EQ(DecodeSaveState(file, *now), "");
    auto later = std::make_unique<Snapshot>();
    appended_word = added_section_word = 0xFFFF;
    ASSERT_EQ(save_state::Decode(file, *later, LaterFormat), "");
    EXPECT_TRUE(*later == *now);
    EXPECT_EQ(appended_word, 0);
    EXPECT_EQ(added_section_word, 0);
  }

  Run(machine, 12'345);
  appended_word = 0x1234;
  added_section_word = 0x5678;
  const std::vector<uint8_t> file = save_state::Encode(*machine.TakeSnapshot(), LaterFormat);
  EXPECT_EQ(file.size(), SaveStateFileSize() + 2 + 8 + 2);
  appended_word = added_section_word = 0;
  auto read = std::make_unique<Snapshot>();
  ASSERT_EQ(save_state::Decode(file, *read, LaterFormat), "");
  EXPECT_EQ(appended_word, 0x1234);
  EXPECT_EQ(added_section_word, 0x5678);
  EXPECT_TRUE(EncodeSaveState(*read) == Saved(machine));
  EXPECT_NE(DecodeSaveState(file, *read).find("format version 3; this program reads versions 1 to 2"),
            std::string::npos);

  // The appended word cut in two, and a version 3 file without the section version 3 added.
  std::vector<Section> torn = SectionsOf(file);
  torn[2].body.pop_back();
  std::vector<Section> lacking = SectionsOf(file);
  lacking.pop_back();
  for (const auto& [sections, message] :
       {std::pair{torn, "has a VDP section of 14 bytes, which ends inside a field"},
        std::pair{lacking, "lacks the new section"}}) {
    std::vector<uint8_t> bad = FileOf(sections);
    bad[8] = 3;
    EXPECT_NE(save_state::Decode(bad, *read, LaterFormat).find(message), std::string::npos) << message;
  }
}

// A refused file names why and leaves the machine exactly as it was.
TEST_F(SnapshotTest, BadSaveStateFilesChangeNothing) {
  Run(machine, 5'000);  // scanline 227: no frame pending
  const std::vector<uint8_t> bytes = machine.SaveState();
  const auto patched = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> copy = bytes;
    copy[at] = value;
    return copy;
  };
  const Case cases[] = {
      {"short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12), "too short"},
      {"empty", {}, "not a save state"},
      {"other magic", patched(0, 'X'), "not a save state"},
      {"later version", patched(8, 3), "format version 3; this program reads versions 1 to 2"},
      {"version 0", patched(8, 0), "format version 0"},
      {"other size", patched(12, static_cast<uint8_t>(bytes[12] + 1)), "holds"},
      {"cut short", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), "cut short"},
      {"appended",
       [&] {
         std::vector<uint8_t> copy = bytes;
         copy.push_back(0);
         return copy;
       }(),
       "appended"},
      {"corrupt", patched(bytes.size() / 2, static_cast<uint8_t>(bytes[bytes.size() / 2] ^ 0x40)),
       "checksum"},
  };
  ExpectRefused(cases);
}

// Files whose checksum holds but whose sections or values cannot be: each is refused with its
// reason and changes nothing.
TEST_F(SnapshotTest, DamagedSectionsAndImpossibleValuesAreRefused) {
  Run(machine, 5'000);  // scanline 227: no frame pending
  const std::vector<Section> good = SectionsOf(Saved(machine));
  // The sections as written: CPU (PC WP ST IR X), TIME (scanline, position), VDP (VR0-7, status,
  // pending frame, address, latch), ...
  const auto with = [&](size_t section, size_t at, std::vector<uint8_t> bytes) {
    std::vector<Section> copy = good;
    std::copy(bytes.begin(), bytes.end(), copy[section].body.begin() + static_cast<ptrdiff_t>(at));
    return FileOf(copy);
  };
  const auto edited = [&](auto edit) {
    std::vector<Section> copy = good;
    edit(copy);
    return FileOf(copy);
  };
  std::vector<uint8_t> first_version = Bytes(std::string(TIVALOREN_TEST_DATA) + "/moving_v1.state");
  first_version[42] = 0x81;  // the VDP status
  const std::vector<uint8_t> overrun = [&] {
    std::vector<uint8_t> file = FileOf(good);
    PutNumber(file, file.size() - good.back().body.size() - 4,
              static_cast<uint32_t>(good.back().body.size() + 1));
    return Mended(file);
  }();
  const Case cases[] = {
      {"X flag", with(0, 8, {2, 0}), "holds an X flag other than 0 or 1"},
      {"scanline", with(1, 0, {6, 1}), "holds a scanline past the frame"},
      {"line position", with(1, 2, {22, 0}), "more instructions in a line than a line holds"},
      {"status bit", with(2, 8, {0x40}), "a VDP status with bits other than the vertical blank set"},
      {"pending frame alone", with(2, 9, {1}), "a pending frame that disagrees with the VDP status"},
      {"status alone", with(2, 8, {0x80}), "a pending frame that disagrees with the VDP status"},
      {"frame pending away from the blank", with(2, 8, {0x80, 1}),
       "a pending frame away from the vertical blank"},
      {"latch", with(2, 12, {2}), "a VDP latch count other than 0 or 1"},
      {"first version status", Mended(first_version), "a VDP status with bits other"},
      {"first version size", Patched(Bytes(std::string(TIVALOREN_TEST_DATA) + "/moving_v1.state"), 12, 0),
       "version 1 holds 156197"},
      {"missing", edited([](auto& s) { s.pop_back(); }), "lacks the frame section"},
      {"twice", edited([](auto& s) { s.push_back(s.front()); }), "holds the CPU section twice"},
      {"short", edited([](auto& s) { s[2].body.pop_back(); }),
       "has a VDP section of 12 bytes, fewer than its 13"},
      {"overrun", overrun, "has a section of 98305 bytes where 98304 are left"},
      {"torn section header", FileOf(good, {'C', 'P', 'U'}), "ends inside a section header"},
  };
  ExpectRefused(cases);
}

// Each machine is all its own state: two run at once on two threads and end exactly as each
// ends when run alone.
TEST_F(SnapshotTest, TwoMachinesRunAtOnceOnTwoThreads) {
  const auto prepare = [this](Machine& target, uint16_t step) {
    target.Restore(*machine.TakeSnapshot());
    target.PokeByte(0x4009, static_cast<uint8_t>(0x80 + step));  // INC R2 becomes INC R<step>
  };
  Machine alone_a, alone_b, together_a, together_b;
  prepare(alone_a, 2);
  prepare(alone_b, 5);
  prepare(together_a, 2);
  prepare(together_b, 5);
  Run(alone_a, 50'000);
  Run(alone_b, 50'000);
  std::thread first([&] { Run(together_a, 50'000); });
  std::thread second([&] { Run(together_b, 50'000); });
  first.join();
  second.join();
  EXPECT_TRUE(*together_a.TakeSnapshot() == *alone_a.TakeSnapshot());
  EXPECT_TRUE(*together_b.TakeSnapshot() == *alone_b.TakeSnapshot());
  EXPECT_FALSE(*alone_a.TakeSnapshot() == *alone_b.TakeSnapshot());
}

}  // namespace
}  // namespace tivaloren::testing
