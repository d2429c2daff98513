// The "report: TEXT" lines on stderr. A report that repeats the one before it is counted instead of
// printed; when the streak ends (another report, or the end of the run) one line gives the count:
//   report: Illegal opcode!
//   report: (previous report repeated 1249 more times)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tivaloren::runner {

class ReportPrinter {
 public:
  explicit ReportPrinter(std::FILE* out) : out_(out) {}
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;
  ~ReportPrinter() { Finish(); }

  void Print(const char* text);
  // Writes the count of a streak still open; later reports start afresh.
  void Finish();

 private:
  std::FILE* out_;
  std::string last_;
  bool any_ = false;
  uint64_t repeats_ = 0;
};

}  // namespace tivaloren::runner
