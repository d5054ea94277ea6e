#pragma once
// A one-sheet .xlsx workbook written as a stream: rows go out in order and
// are compressed on all cores as they come, so memory does not grow with the
// sheet. Numbers are written in their shortest exact form, texts as inline
// strings; a cell may carry the date (yyyy-mm-dd) or time (hh:mm:ss) format.
//
// The package holds the parts a spreadsheet needs and nothing else: content
// types, relationships, workbook, styles and the sheet.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qx770 {

class ParallelDeflate;

enum class CellFormat { General = 0, Date = 1, Time = 2 };

class XlsxWorkbook {
 public:
  // Longest text a cell holds, in UTF-16 units as the spreadsheet counts.
  static constexpr std::size_t kMaxTextLength = 32767;

  // path: the file to write; it replaces an older one only when Close()
  // succeeds (an abandoned or failed workbook leaves it alone). zip64: the
  // sheet may pass 4 GB.
  XlsxWorkbook(const QString& path, std::string_view sheetName, bool zip64);
  ~XlsxWorkbook();
  XlsxWorkbook(const XlsxWorkbook&) = delete;
  XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

  // False when the file could not be made or a write failed; error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Rows from 0, strictly increasing; columns from 0 up to 16383, increasing
  // within a row. A row without cells is left out.
  void Number(std::uint32_t row, std::uint16_t col, double value, CellFormat format = CellFormat::General);
  // UTF-8 text of at most kMaxTextLength units; a longer one is not written
  // and gives false (the workbook stays usable).
  bool Text(std::uint32_t row, std::uint16_t col, std::string_view utf8);

  // Ends the sheet and the package; false (with error()) when anything failed.
  bool Close();

  struct Output;  // the file being written, with the zip library's callbacks

 private:
  void StartCell(std::uint32_t row, std::uint16_t col);
  void Flush(bool force);
  bool AddPart(const char* name, std::string_view content);
  void Fail(const std::string& why);

  std::unique_ptr<Output> out_;
  void* zip_ = nullptr;
  std::unique_ptr<ParallelDeflate> sheet_;
  std::string xml_;
  std::string error_;
  std::int64_t openRow_ = -1;
  bool closed_ = false;
};

}  // namespace qx770
