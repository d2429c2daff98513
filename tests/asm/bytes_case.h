// Source -> bytes cases for the assembler's tests: each source assembles without errors to the bytes
// from >4000.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "tools/asm/assembler.h"

namespace tivaloren::assembler {

struct BytesCase {
  const char* source;
  std::vector<uint8_t> bytes;
};

// Formats one diagnostic per line and gives "" for an empty list, so comparing with "" prints the
// actual messages when a source fails to assemble.
inline std::string Diagnostics(const std::vector<Diagnostic>& list) {
  std::string text;
  for (const Diagnostic& diagnostic : list) text += FormatDiagnostic(diagnostic) + "\n";
  return text;
}

inline void ExpectBytes(std::span<const BytesCase> cases, const AssemblyOptions& options = {}) {
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.source);
    const AssemblyResult result = Assemble("t.asm", c.source, {}, options);
    // The fatal check leaves ExpectBytes at the first source with errors: the cases after it are
    // not run. A wrong image is only recorded, and the loop goes on.
    ASSERT_EQ(Diagnostics(result.errors), "");
    EXPECT_EQ(result.image, c.bytes);
  }
}

inline void ExpectBytes(std::initializer_list<BytesCase> cases, const AssemblyOptions& options = {}) {
  ExpectBytes(std::span(cases.begin(), cases.size()), options);
}

}  // namespace tivaloren::assembler
