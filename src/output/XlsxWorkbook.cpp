/*
 * Writes a one-sheet workbook as a zip package. The constructor opens the package, adds the small
 * fixed parts and leaves the sheet's entry open. Number() and Text() then append XML to xml_,
 * which Flush() passes to ParallelDeflate, whose compressed output goes into the open entry.
 * Close() ends the sheet, gives the zip library its size and checksum, and closes the package. The
 * library reaches the disk through callbacks onto a QSaveFile, and the last of them commits or
 * drops the file. The first failure stays in error_, and later cells are then skipped.
 */
#include "output/XlsxWorkbook.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <QDateTime>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "components/AtomicFile.h"
#include "output/ParallelDeflate.h"

namespace qx770 {
namespace {

// StartCell() tests this size only when a new row begins, so the buffer can pass it by the length
// of a row.
constexpr std::size_t kFlushBytes = 256 * 1024;
// The sheet is the bulk of the package. At the fastest level its XML comes
// out about a third larger than at the default level, in well under half the
// time; the file is a temporary one that the spreadsheet program rewrites
// when the user saves it.
constexpr int kSheetLevel = Z_BEST_SPEED;

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// The part names have to match those given to AddPart() and the sheet's entry in the constructor.
// The plain xml default does not say what a part is, so the three main parts each carry their own
// type.
std::string ContentTypes() {
  const std::string ml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
  return std::string(kXmlHead) +
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + ml + "sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + ml + "worksheet+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + ml + "styles+xml\"/>"
         "</Types>";
}

std::string PackageRels() {
  return std::string(kXmlHead) + "<Relationships xmlns=\"" + std::string(kPackageRelNs) + "\">" +
         "<Relationship Id=\"rId1\" Type=\"" + std::string(kRelNs) +
         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// rId1 is the id by which Workbook() names its sheet, so the two have to change together.
std::string WorkbookRels() {
  return std::string(kXmlHead) + "<Relationships xmlns=\"" + std::string(kPackageRelNs) + "\">" +
         "<Relationship Id=\"rId1\" Type=\"" + std::string(kRelNs) +
         "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + std::string(kRelNs) + "/styles\" Target=\"styles.xml\"/>"
         "</Relationships>";
}

void AppendEscaped(std::string& out, std::string_view text);

std::string Workbook(std::string_view sheetName) {
  std::string xml = std::string(kXmlHead) + "<workbook xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
                    std::string(kRelNs) + "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"";
  AppendEscaped(xml, sheetName);
  return xml + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

// Style 0 general, 1 date, 2 time: the CellFormat values.
std::string Styles() {
  // The position of an entry in cellXfs is the number a cell gives as its s attribute, so the
  // order of the three calls below must stay as it is. Ids 164 and 165 refer to the formats
  // declared above them; smaller ids belong to the built-in formats.
  const auto cellXf = [](const char* numFmt, const char* extra) {
    return std::string("<xf numFmtId=\"") + numFmt + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"" +
           extra + "/>";
  };
  const char* apply = " applyNumberFormat=\"1\"";
  return std::string(kXmlHead) + "<styleSheet xmlns=\"" + std::string(kMainNs) + "\">" +
         "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/>"
         "<numFmt numFmtId=\"165\" formatCode=\"hh:mm:ss\"/></numFmts>"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"3\">" + cellXf("0", "") + cellXf("164", apply) + cellXf("165", apply) +
         "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "</styleSheet>";
}

// Leaves sheetData open for the rows; kSheetTail closes it in Close().
std::string SheetHead() {
  return std::string(kXmlHead) + "<worksheet xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
         std::string(kRelNs) + "\"><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
         "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData>";
}

constexpr std::string_view kSheetTail =
    "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
    "footer=\"0.3\"/></worksheet>";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The buffer fits the seven characters and the final zero exactly, so code may not pass 0xFFFF. A
// vertical tab, 0x0B, gives _x000B_.
void AppendCodeEscape(std::string& out, unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "_x%04X_", code);
  out += buf;
}

// XML text content. Characters XML cannot hold (control characters, U+FFFE,
// U+FFFF) become the spreadsheet's _xHHHH_ escapes, and an "_x" that would
// read as such an escape gets its underscore escaped, so the text comes back
// exactly as written.
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    // A carriage return is escaped with the other control characters, because an XML reader turns
    // a bare one into a line feed; tab and line feed pass unchanged. The text _x0041_ becomes
    // _x005F_x0041_, which reads back as the original seven characters and not as the letter A.
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (u < 0x20 && c != '\t' && c != '\n') AppendCodeEscape(out, u);
    else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) &&
             IsHex(text[i + 3]) && IsHex(text[i + 4]) && IsHex(text[i + 5]) && text[i + 6] == '_')
      AppendCodeEscape(out, '_');
    else if (u == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
             (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      // U+FFFE is EF BF BE in UTF-8 and U+FFFF is EF BF BF, so the last byte less 0xBE tells them
      // apart. The other two bytes of the character are skipped.
      AppendCodeEscape(out, 0xFFFEu + (static_cast<unsigned char>(text[i + 2]) - 0xBEu));
      i += 2;
    } else out += c;
  }
}

// UTF-16 units of UTF-8 text: one per character, two for those past U+FFFF.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    // Continuation bytes, 10xxxxxx, add nothing. A Korean syllable of three bytes counts one; a
    // four-byte character counts once here and once more on the next line, for its surrogate pair.
    if ((u & 0xC0) != 0x80) ++n;
    if (u >= 0xF0) ++n;
  }
  return n;
}

// Without xml:space="preserve" a reader may drop blanks at the ends of a text; those inside need
// no mark.
bool NeedsPreserve(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  return !text.empty() && (blank(text.front()) || blank(text.back()));
}

void AppendUnsigned(std::string& out, std::uint32_t value) {
  // The largest value, 4294967295, takes ten digits.
  char digits[12];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Turns zero-based positions into a reference such as AB1. Letters come out last first: column 27
// starts as 28, gives B and leaves 1, which gives A, and the second loop turns them round. The
// last permitted column, 16383, gives XFD and fills the array, so callers have to keep to that
// limit.
void AppendCellRef(std::string& out, std::uint32_t row, std::uint16_t col) {
  char letters[3];
  int n = 0;
  unsigned c = col + 1u;
  while (c > 0) {
    letters[n++] = char('A' + (c - 1) % 26);
    c = (c - 1) / 26;
  }
  while (n > 0) out += letters[--n];
  AppendUnsigned(out, row + 1u);
}

}  // namespace

// Where the zip library writes: the workbook's QSaveFile, put in place when
// the package is complete, dropped when anything failed.
struct XlsxWorkbook::Output {
  // Set by OpenFile() and null again once CloseFile() has deleted the object.
  QSaveFile* file = nullptr;
  // Has to be set before zipClose(), because CloseFile() reads it from inside that call.
  bool discard = false;
  QString error;
};

namespace {

// The zip library's file access through QSaveFile, so that any path the
// toolkit can name (a user folder with Korean letters on Windows, say) can be
// written, and the workbook replaces an older one in one step.
voidpf ZCALLBACK OpenFile(voidpf opaque, const void* name, int mode) {
  if (!(mode & ZLIB_FILEFUNC_MODE_CREATE)) return nullptr;  // the workbook is only ever created
  auto* out = static_cast<XlsxWorkbook::Output*>(opaque);
  auto* file = new QSaveFile(QString::fromUtf8(static_cast<const char*>(name)));
  // The pointer returned here is the stream that the library passes to the other callbacks. After
  // a failure it gets null, and the reason waits in out->error for the constructor.
  if (OpenForReplacing(*file, &out->error)) return out->file = file;
  delete file;
  return nullptr;
}
// The package is only written, so there is never anything to read back.
uLong ZCALLBACK ReadFile(voidpf, voidpf, void*, uLong) { return 0; }
uLong ZCALLBACK WriteFile(voidpf, voidpf stream, const void* data, uLong size) {
  const qint64 n = static_cast<QSaveFile*>(stream)->write(static_cast<const char*>(data), qint64(size));
  // An error of -1 would turn into a huge unsigned count; zero is a short write, which the library
  // reports as a failure.
  return n < 0 ? 0 : uLong(n);
}
ZPOS64_T ZCALLBACK TellFile(voidpf, voidpf stream) { return ZPOS64_T(static_cast<QSaveFile*>(stream)->pos()); }
// The library needs this to go back to an entry's header and fill in the sizes and checksum known
// only at its end.
long ZCALLBACK SeekFile(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<QSaveFile*>(stream);
  qint64 to = qint64(offset);
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) to += file->pos();
  if (origin == ZLIB_FILEFUNC_SEEK_END) to += file->size();
  return file->seek(to) ? 0 : -1;
}
// Decides what becomes of the file: a discarded one is cancelled, any other is committed over the
// old file. A failure or a discard returns -1, so that zipClose() fails too. An earlier reason in
// out->error is kept.
int ZCALLBACK CloseFile(voidpf opaque, voidpf stream) {
  auto* out = static_cast<XlsxWorkbook::Output*>(opaque);
  auto* file = static_cast<QSaveFile*>(stream);
  if (out->discard) file->cancelWriting();
  QString error;
  const bool ok = out->discard ? false : CommitReplacing(*file, &error);
  if (!ok && out->error.isEmpty()) out->error = error;
  delete file;
  out->file = nullptr;
  return ok ? 0 : -1;
}
int ZCALLBACK FileError(voidpf, voidpf stream) {
  return static_cast<QSaveFile*>(stream)->error() == QFileDevice::NoError ? 0 : 1;
}

zip_fileinfo FileInfoNow() {
  zip_fileinfo info{};
  const QDateTime now = QDateTime::currentDateTime();
  info.tmz_date.tm_sec = uInt(now.time().second());
  info.tmz_date.tm_min = uInt(now.time().minute());
  info.tmz_date.tm_hour = uInt(now.time().hour());
  info.tmz_date.tm_mday = uInt(now.date().day());
  info.tmz_date.tm_mon = uInt(now.date().month() - 1);  // 0-based, as in struct tm
  info.tmz_date.tm_year = uInt(now.date().year());
  return info;
}

}  // namespace

XlsxWorkbook::XlsxWorkbook(const QString& path, std::string_view sheetName, bool zip64)
    : out_(std::make_unique<Output>()) {
  // The fields follow the library's order, with out_ as the opaque pointer handed to OpenFile()
  // and CloseFile(). It has to outlive zip_, which holds because the destructor calls Close()
  // before the members go.
  zlib_filefunc64_def files{OpenFile, ReadFile, WriteFile, TellFile, SeekFile, CloseFile, FileError, out_.get()};
  zip_ = zipOpen2_64(path.toUtf8().constData(), APPEND_STATUS_CREATE, nullptr, &files);
  if (!zip_) {
    Fail(out_->error.isEmpty() ? std::string("the file could not be created") : out_->error.toStdString());
    return;
  }
  // One entry has to be closed before the next begins, so the sheet, which stays open until
  // Close(), comes last.
  if (!AddPart("[Content_Types].xml", ContentTypes()) || !AddPart("_rels/.rels", PackageRels()) ||
      !AddPart("xl/workbook.xml", Workbook(sheetName)) ||
      !AddPart("xl/_rels/workbook.xml.rels", WorkbookRels()) || !AddPart("xl/styles.xml", Styles()))
    return;
  const zip_fileinfo info = FileInfoNow();
  // Raw mode takes bytes that are already deflated, and the negative window size means deflate
  // data without a zlib header. The library cannot work out the original size and checksum this
  // way, so Close() supplies them.
  if (zipOpenNewFileInZip4_64(zip_, "xl/worksheets/sheet1.xml", &info, nullptr, 0, nullptr, 0, nullptr,
                              Z_DEFLATED, Z_DEFAULT_COMPRESSION, /*raw=*/1, -MAX_WBITS, 8,
                              Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, zip64 ? 1 : 0) != ZIP_OK) {
    Fail("the sheet could not be started");
    return;
  }
  // While sheet_ is null, as after a failure above, Number() and Text() write nothing.
  sheet_ = std::make_unique<ParallelDeflate>(
      [zip = zip_](const char* data, std::size_t size) {
        return zipWriteInFileInZip(zip, data, unsigned(size)) == ZIP_OK;
      },
      kSheetLevel);
  xml_.reserve(kFlushBytes + 4096);
  xml_ = SheetHead();
}

// Close() runs even for an abandoned workbook, so that the compressor and the zip handle are
// released.
XlsxWorkbook::~XlsxWorkbook() {
  if (closed_) return;
  out_->discard = true;  // never closed: abandoned, the old file stays
  Close();
}

// Later failures usually follow from the first, so only the first reason is kept.
void XlsxWorkbook::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
}

bool XlsxWorkbook::AddPart(const char* name, std::string_view content) {
  const zip_fileinfo info = FileInfoNow();
  if (zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
      zipWriteInFileInZip(zip_, content.data(), unsigned(content.size())) != ZIP_OK ||
      zipCloseFileInZip(zip_) != ZIP_OK) {
    Fail("the file could not be written");
    return false;
  }
  return true;
}

// Leaves the cell's start tag open, so the caller can add a style or type: row 2, column 1 gives
// <c r="B3". A row is closed only when a cell of another row arrives, or by Close().
void XlsxWorkbook::StartCell(std::uint32_t row, std::uint16_t col) {
  if (openRow_ != row) {
    if (openRow_ >= 0) xml_ += "</row>";
    Flush(false);
    xml_ += "<row r=\"";
    AppendUnsigned(xml_, row + 1u);
    xml_ += "\">";
    openRow_ = row;
  }
  xml_ += "<c r=\"";
  AppendCellRef(xml_, row, col);
  xml_ += '"';
}

void XlsxWorkbook::Number(std::uint32_t row, std::uint16_t col, double value, CellFormat format) {
  if (!ok() || !sheet_) return;
  if (!std::isfinite(value)) value = 0;  // a sheet has no infinities
  StartCell(row, col);
  if (format == CellFormat::Date) xml_ += " s=\"1\"";
  if (format == CellFormat::Time) xml_ += " s=\"2\"";
  xml_ += "><v>";
  // The shortest form that reads back as the same double needs at most 24 characters, as in
  // -1.7976931348623157e+308.
  char digits[32];
  xml_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  xml_ += "</v></c>";
}

bool XlsxWorkbook::Text(std::uint32_t row, std::uint16_t col, std::string_view utf8) {
  // Tested before the workbook's state, so false means only that the text is too long. After a
  // failed write the answer is true, and ok() has to be asked.
  if (Utf16Length(utf8) > kMaxTextLength) return false;
  if (!ok() || !sheet_) return true;
  StartCell(row, col);
  xml_ += NeedsPreserve(utf8) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
  AppendEscaped(xml_, utf8);
  xml_ += "</t></is></c>";
  return true;
}

void XlsxWorkbook::Flush(bool force) {
  if (!force && xml_.size() < kFlushBytes) return;
  if (!sheet_->Write(xml_)) Fail("the file could not be written");
  xml_.clear();
}

bool XlsxWorkbook::Close() {
  if (closed_) return ok();
  // Set first, so a second call, or the destructor after Close(), only reports the result.
  closed_ = true;
  if (sheet_) {
    if (openRow_ >= 0) xml_ += "</row>";
    xml_ += kSheetTail;
    Flush(true);
    // Has to come before the size and checksum are read, since both must cover the whole sheet.
    if (!sheet_->Finish()) Fail("the file could not be written");
    if (zipCloseFileInZipRaw64(zip_, sheet_->InputBytes(), sheet_->Crc32()) != ZIP_OK)
      Fail("the file could not be written");
    // The compressor's output function holds the zip handle, which zipClose() is about to free.
    sheet_.reset();
  }
  // Any failure so far makes CloseFile() drop the new file instead of replacing the old one.
  if (!ok()) out_->discard = true;
  if (zip_ && zipClose(zip_, nullptr) != ZIP_OK)
    Fail(out_->error.isEmpty() ? std::string("the file could not be written") : out_->error.toStdString());
  zip_ = nullptr;
  return ok();
}

}  // namespace qx770
