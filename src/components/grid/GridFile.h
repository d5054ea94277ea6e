#pragma once
// The grid's own save file: UTF-8 text, CR LF line ends.
//
//   QX770GRID 1
//   size<TAB>rows<TAB>cols
//   kind<TAB>col<TAB>text|check|number2          (layout, one per column)
//   headerrows<TAB>n                              (layout)
//   header<TAB>headerRow<TAB>col<TAB>text         (layout, non-empty texts)
//   cell<TAB>row<TAB>col<TAB>text<TAB>colour      (colour may be empty)
//   end
//
// Texts escape backslash, TAB, CR and LF as \\, \t, \r, \n. The layout lines
// are left out of a data-only file. The "end" line makes a cut-off file fail.
// ParseGridFile accepts only a whole, consistent file.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "components/grid/GridComponent.h"

namespace qx770 {

inline constexpr int kGridFileMaxRows = 1000000;
inline constexpr int kGridFileMaxCols = 1000;
inline constexpr std::size_t kGridFileMaxBytes = 1 << 20;

struct GridFileCell {
  int row = 0;
  int col = 0;
  QString text;  // null: the cell holds a colour only
  std::optional<std::int32_t> back;
};

struct GridFileContent {
  int rows = 0;
  int cols = 0;
  bool hasLayout = false;
  std::vector<CellKind> kinds;                  // cols entries when hasLayout
  std::vector<std::vector<QString>> headers;    // headerRows x cols when hasLayout
  std::vector<GridFileCell> cells;
};

std::string FormatGridFile(const GridFileContent& content);
std::optional<GridFileContent> ParseGridFile(std::string_view bytes);

}  // namespace qx770
