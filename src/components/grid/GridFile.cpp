/*
 * Turns grid content into the lines of the save format and reads them back. ParseGridFile cuts the
 * bytes into lines and hands them to a Parser, whose Run sends each line by its tag to the method
 * that checks it and fills c_. The size line must come first, and kind and headerrows lines must
 * precede the cells. Finish then checks what can be judged only when all lines are in. A failure
 * at any step gives nullopt, so half-read content never gets out.
 */
#include "components/grid/GridFile.h"

#include <QLocale>
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>

#include "components/grid/GridModel.h"

namespace qx770 {
namespace {

constexpr std::string_view kMagic = "QX770GRID 1";
// Bounds what HeaderRows allocates: at most 16 rows of as many texts as there are columns.
constexpr int kMaxHeaderRows = 16;

// The names must stay in step with KindFromName, which reads them back.
const char* KindName(CellKind kind) {
  switch (kind) {
    case CellKind::Check: return "check";
    case CellKind::Number2: return "number2";
    case CellKind::Text: break;
  }
  return "text";
}

std::optional<CellKind> KindFromName(std::string_view name) {
  if (name == "text") return CellKind::Text;
  if (name == "check") return CellKind::Check;
  if (name == "number2") return CellKind::Number2;
  // An unknown name is an error rather than Text, so Kind refuses the line.
  return std::nullopt;
}

std::string Escape(const QString& text) {
  std::string out;
  // Working byte by byte on UTF-8 is enough: the bytes of a multi-byte character are all 0x80 or
  // above and cannot be mistaken for one of these four. Left as they are, a TAB would split the
  // field and a CR LF the line.
  for (char c : text.toStdString()) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<QString> Unescape(std::string_view field) {
  std::string raw;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      raw += field[i];
      continue;
    }
    // Moves on to the character after the backslash; a field that ends in a lone backslash is
    // refused.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\': raw += '\\'; break;
      case 't': raw += '\t'; break;
      case 'r': raw += '\r'; break;
      case 'n': raw += '\n'; break;
      default: return std::nullopt;
    }
  }
  // A leading byte order mark is part of the text, so it survives a save.
  // Stateless: a UTF-8 sequence cut off at the field's end is an error, not
  // bytes the decoder keeps back (and the text would silently lose).
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
  QString text = decoder(QByteArrayView(raw.data(), qsizetype(raw.size())));
  if (decoder.hasError()) return std::nullopt;
  // A null text means "no text" in a cell, so a decoded text is made non-null even when it is
  // empty.
  if (text.isNull()) text = QLatin1String("");
  return text;
}

// A plain decimal integer in [lo, hi]: optional "-", digits, nothing else.
std::optional<std::int64_t> ParseInt(std::string_view field, std::int64_t lo, std::int64_t hi) {
  std::int64_t value = 0;
  const char* end = field.data() + field.size();
  if (field.empty() || field.front() == '+') return std::nullopt;
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  // from_chars stops at the first character it can't use, so "12x" reads as 12 but leaves ptr
  // short of the end and is refused. A number too large for 64 bits is reported in ec.
  if (ec != std::errc() || ptr != end || value < lo || value > hi) return std::nullopt;
  return value;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    // Without a further TAB this takes the whole rest, so a line ending in a TAB yields a last,
    // empty field. The result therefore has at least one field, which Run relies on when it calls
    // front(). The fields are views into the caller's bytes.
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// Splits at CR LF; every line, the last included, must end with CR LF.
std::optional<std::vector<std::string_view>> SplitLines(std::string_view bytes) {
  // Empty input gives an empty list, which Run refuses for having too few lines. A lone CR or LF
  // does not end a line and stays in it.
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  return lines;
}

bool ValidCellText(CellKind kind, const QString& text) {
  if (text.isNull()) return true;
  switch (kind) {
    case CellKind::Check:
      return text == QLatin1String("0") || text == QLatin1String("1");
    case CellKind::Number2: {
      bool ok = false;
      // The C locale keeps the decimal point a "." whatever the user's settings are.
      const double v = QLocale::c().toDouble(text, &ok);
      return ok && std::isfinite(v) && std::fabs(v) <= kNumber2Limit;
    }
    case CellKind::Text:
      break;
  }
  return true;
}

// Holds the state of one parse. Run moves the content out at the end, so each file needs a new
// Parser.
class Parser {
 public:
  std::optional<GridFileContent> Run(const std::vector<std::string_view>& lines);

 private:
  bool Size(const std::vector<std::string_view>& f);
  bool Kind(const std::vector<std::string_view>& f);
  bool HeaderRows(const std::vector<std::string_view>& f);
  bool Header(const std::vector<std::string_view>& f);
  bool Cell(const std::vector<std::string_view>& f);
  bool Finish();

  GridFileContent c_;
  bool sized_ = false;
  // One flag per column, index 0 for column 1; it catches repeated kind lines, and Finish finds
  // the missing ones.
  std::vector<bool> kindSeen_;
  bool headerRowsSeen_ = false;
  // Row and column of each cell line read so far, to refuse duplicates.
  std::set<std::pair<int, int>> cellsSeen_;
};

std::optional<GridFileContent> Parser::Run(const std::vector<std::string_view>& lines) {
  if (lines.size() < 3 || lines.front() != kMagic || lines.back() != "end") return std::nullopt;
  // Skips the first and last lines, already checked above. A second "end" in between matches no
  // tag and fails.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const auto f = SplitTabs(lines[i]);
    const std::string_view tag = f.front();
    // The order of the tests matters: "size" is tried before sized_ is checked, so it alone may
    // come first. The other methods use the row and column counts as ranges and indexes.
    const bool ok = tag == "size"         ? Size(f)
                    : !sized_             ? false
                    : tag == "kind"       ? Kind(f)
                    : tag == "headerrows" ? HeaderRows(f)
                    : tag == "header"     ? Header(f)
                    : tag == "cell"       ? Cell(f)
                                          : false;
    if (!ok) return std::nullopt;
  }
  if (!Finish()) return std::nullopt;
  // c_ is a member, so without std::move it would be copied.
  return std::move(c_);
}

bool Parser::Size(const std::vector<std::string_view>& f) {
  // A second size line would wipe the kinds already read.
  if (sized_ || f.size() != 3) return false;
  const auto rows = ParseInt(f[1], 0, kGridFileMaxRows);
  const auto cols = ParseInt(f[2], 0, kGridFileMaxCols);
  if (!rows || !cols) return false;
  c_.rows = int(*rows);
  c_.cols = int(*cols);
  // Every column starts as Text, so Finish can look up a kind for each cell even in a file without
  // layout lines.
  c_.kinds.assign(size_t(c_.cols), CellKind::Text);
  kindSeen_.assign(size_t(c_.cols), false);
  sized_ = true;
  return true;
}

bool Parser::Kind(const std::vector<std::string_view>& f) {
  if (f.size() != 3 || !c_.cells.empty()) return false;
  const auto col = ParseInt(f[1], 1, c_.cols);
  const auto kind = KindFromName(f[2]);
  if (!col || !kind || kindSeen_[size_t(*col - 1)]) return false;
  kindSeen_[size_t(*col - 1)] = true;
  c_.kinds[size_t(*col - 1)] = *kind;
  c_.hasLayout = true;
  return true;
}

bool Parser::HeaderRows(const std::vector<std::string_view>& f) {
  if (f.size() != 2 || headerRowsSeen_ || !c_.cells.empty()) return false;
  const auto n = ParseInt(f[1], 0, kMaxHeaderRows);
  if (!n) return false;
  // Zero header rows are allowed, which is why a flag of its own records that the line was seen.
  c_.headers.assign(size_t(*n), std::vector<QString>(size_t(c_.cols)));
  headerRowsSeen_ = true;
  return true;
}

bool Parser::Header(const std::vector<std::string_view>& f) {
  if (f.size() != 4 || !headerRowsSeen_) return false;
  // With zero header rows the range is 1 to 0, so every header line fails.
  const auto hrow = ParseInt(f[1], 1, std::int64_t(c_.headers.size()));
  const auto col = ParseInt(f[2], 1, c_.cols);
  const auto text = Unescape(f[3]);
  if (!hrow || !col || !text) return false;
  QString& slot = c_.headers[size_t(*hrow - 1)][size_t(*col - 1)];
  // A slot that holds text already marks a duplicate heading.
  if (!slot.isEmpty()) return false;
  slot = *text;
  return true;
}

bool Parser::Cell(const std::vector<std::string_view>& f) {
  if (f.size() != 5) return false;
  const auto row = ParseInt(f[1], 1, c_.rows);
  const auto col = ParseInt(f[2], 1, c_.cols);
  // The two null checks must stand before emplace, which reads both values; emplace reports false
  // when the pair is already there.
  if (!row || !col || !cellsSeen_.emplace(int(*row), int(*col)).second) return false;
  GridFileCell cell{int(*row), int(*col), {}, {}};
  if (!f[3].empty()) {
    const auto text = Unescape(f[3]);
    if (!text) return false;
    cell.text = *text;
  }
  if (!f[4].empty()) {
    const auto back = ParseInt(f[4], INT32_MIN, INT32_MAX);
    if (!back) return false;
    cell.back = std::int32_t(*back);
  }
  // A cell line must bring a text, a colour or both.
  if (cell.text.isNull() && !cell.back) return false;
  c_.cells.push_back(std::move(cell));
  return true;
}

// Layout is all or nothing: every column's kind and the header-row count.
bool Parser::Finish() {
  if (!sized_) return false;
  const bool anyKind = c_.hasLayout;
  // One layout line of either sort calls for the full set: with 3 columns, kinds for 1 and 2 alone
  // fail.
  if (anyKind || headerRowsSeen_) {
    for (bool seen : kindSeen_) {
      if (!seen) return false;
    }
    if (!headerRowsSeen_) return false;
    // Needed for a grid of no columns, where a headerrows line is the whole layout and Kind never
    // set this.
    c_.hasLayout = true;
  }
  for (const GridFileCell& cell : c_.cells) {
    // Cell has checked the column's range, so the index is valid here.
    if (!ValidCellText(c_.kinds[size_t(cell.col - 1)], cell.text)) return false;
  }
  return true;
}

}  // namespace

std::string FormatGridFile(const GridFileContent& content) {
  std::string out;
  auto line = [&out](const std::string& text) { out += text + "\r\n"; };
  line(std::string(kMagic));
  line("size\t" + std::to_string(content.rows) + "\t" + std::to_string(content.cols));
  if (content.hasLayout) {
    for (std::size_t c = 0; c < content.kinds.size(); ++c) {
      line("kind\t" + std::to_string(c + 1) + "\t" + KindName(content.kinds[c]));
    }
    line("headerrows\t" + std::to_string(content.headers.size()));
    for (std::size_t h = 0; h < content.headers.size(); ++h) {
      for (std::size_t c = 0; c < content.headers[h].size(); ++c) {
        // Left-out headings read back the same, since HeaderRows starts every slot empty.
        if (content.headers[h][c].isEmpty()) continue;
        line("header\t" + std::to_string(h + 1) + "\t" + std::to_string(c + 1) + "\t" +
             Escape(content.headers[h][c]));
      }
    }
  }
  for (const GridFileCell& cell : content.cells) {
    // The TAB before the colour is written even when there is none, because Cell expects exactly
    // five fields.
    line("cell\t" + std::to_string(cell.row) + "\t" + std::to_string(cell.col) + "\t" +
         Escape(cell.text) + "\t" + (cell.back ? std::to_string(*cell.back) : std::string()));
  }
  line("end");
  return out;
}

std::optional<GridFileContent> ParseGridFile(std::string_view bytes) {
  // Tested before splitting, so an oversized input costs no further work.
  if (bytes.size() > kGridFileMaxBytes) return std::nullopt;
  const auto lines = SplitLines(bytes);
  if (!lines) return std::nullopt;
  // The lines point into bytes, which outlives this call; the texts in the result are decoded
  // copies.
  return Parser().Run(*lines);
}

}  // namespace qx770
