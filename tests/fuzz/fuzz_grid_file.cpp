// Fuzz target: the grid's save-file reader (UseItem.CFG, PrintMargin.CFG).
// Whatever ParseGridFile accepts must lie inside its own size, and written
// back with FormatGridFile it must read again to the same content: a setting
// that loads once must load again after the program saved it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "components/grid/GridFile.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "grid file: %s\n", what);
  std::abort();
}

void CheckInside(const qx770::GridFileContent& c) {
  Check(c.rows >= 0 && c.cols >= 0, "negative size");
  for (const qx770::GridFileCell& cell : c.cells) {
    Check(cell.row >= 1 && cell.row <= c.rows && cell.col >= 1 && cell.col <= c.cols, "cell outside the grid");
    Check(!cell.text.isNull() || cell.back.has_value(), "cell with neither text nor colour");
  }
  if (c.hasLayout) Check(c.kinds.size() == std::size_t(c.cols), "kinds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto first = qx770::ParseGridFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first) return 0;
  CheckInside(*first);
  const std::string saved = qx770::FormatGridFile(*first);
  const auto again = qx770::ParseGridFile(saved);
  Check(again.has_value(), "a file that loaded does not load again after saving");
  Check(qx770::FormatGridFile(*again) == saved, "saving twice gives different files");
  return 0;
}
