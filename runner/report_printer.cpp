#include "runner/report_printer.h"

namespace tivaloren::runner {

void ReportPrinter::Print(const char* text) {
  if (out_ == nullptr) return;
  if (any_ && last_ == text) {
    ++repeats_;
    return;
  }
  Finish();
  std::fprintf(out_, "report: %s\n", text);
  last_ = text;
  any_ = true;
}

void ReportPrinter::Finish() {
  if (repeats_ > 0) {
    std::fprintf(out_, "report: (previous report repeated %llu more time%s)\n",
                 static_cast<unsigned long long>(repeats_), repeats_ == 1 ? "" : "s");
  }
  repeats_ = 0;
  any_ = false;
}

}  // namespace tivaloren::runner
