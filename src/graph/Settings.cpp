/*
 * Keeps the program's settings in small files that share one folder, picked when a SettingsFiles
 * is built and held in folder_. A reader loads its file whole, up to kMaxSettingsFileBytes, walks
 * it line by line and falls back to a default or to nothing when the file cannot be read. A writer
 * builds the complete bytes in memory first and hands them to ReplaceOwnFile. The lines carry no
 * keys, so reader and writer of a file must agree on line order and units. The two grid files are
 * left to GridComponent, which gets only the path from here.
 */
#include "graph/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "components/AtomicFile.h"
#include "components/DesktopPlatform.h"
#include "components/grid/GridComponent.h"
#include "data/ParseLeadingNumber.h"
#include "data/LogReader.h"
#include "data/Rounding.h"
#include "data/ToleranceText.h"

namespace qx770 {

QString SettingsFolder(const QString& exeDir) {
  if (CanCreateFilesIn(exeDir)) return exeDir;
  const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // writableLocation only names a folder, which need not exist yet; mkpath creates it with its
  // parents so that the first write has somewhere to go.
  QDir().mkpath(config);
  return config;
}

QString SettingsFiles::PathOf(const char* name) const {
  QString dir = QDir::toNativeSeparators(folder_);
  // A drive's root already ends in a separator: "C:\" gives "C:\Folder.CFG", while "C:\App" needs
  // one added.
  if (!dir.endsWith(QDir::separator())) dir += QDir::separator();
  return dir + QString::fromLatin1(name);
}

void SettingsFiles::RemoveKilledWriteParts() const {
  QStringList paths;
  for (const char* name : kAll) paths << PathOf(name);
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  qx770::RemoveKilledWriteParts(paths);
}

namespace {
constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
}  // namespace

const LocalCodePage& SystemCodePage() {
  // Built on the first call and kept until the program ends, so the reference can serve as a
  // default argument.
  static const LocalCodePage local{[](const QString& text) { return text.toLocal8Bit(); },
                                   [](QByteArrayView bytes) { return QString::fromLocal8Bit(bytes); }};
  return local;
}

QByteArray EncodeSettingsText(const QString& text, const LocalCodePage& local) {
  // A code page without a character writes a stand-in ("?") or a look-alike
  // instead: only reading the bytes back tells whether they hold the text.
  const QByteArray legacy = local.encode(text);
  // The second test keeps the two forms apart. In Windows-1252 a text starting with "ï»¿" encodes
  // to the mark's own three bytes and would be read back as UTF-8, so it is written as marked
  // UTF-8 instead.
  if (local.decode(legacy) == text && !legacy.startsWith(kUtf8Mark)) return legacy;
  return kUtf8Mark.toByteArray() + text.toUtf8();
}

QString DecodeSettingsText(QByteArrayView bytes, const LocalCodePage& local) {
  if (bytes.startsWith(kUtf8Mark)) return QString::fromUtf8(bytes.sliced(kUtf8Mark.size()));
  return local.decode(bytes);
}

std::optional<QString> SettingsFiles::ReadFolderConfig() const {
  QByteArray bytes;
  if (!ReadWholeFile(FolderConfig(), bytes, kMaxSettingsFileBytes)) return std::nullopt;
  // The mark stays with the first line, which it tells how to read.
  const qsizetype mark = bytes.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
  std::optional<std::string_view> first;
  ForEachLogLine(std::string_view(bytes.constData() + mark, static_cast<std::size_t>(bytes.size() - mark)),
                 [&first](std::string_view line) {
                   // The callback cannot stop the walk, so later lines still arrive here and are
                   // passed over.
                   if (!first) first = line;
                 });
  if (!first) return std::nullopt;
  // first points into bytes, so its end minus the start of the buffer is the length with the mark
  // included: a mark of 3 bytes and a line of 10 give 13. bytes must stay unchanged until this is
  // decoded.
  return DecodeSettingsText(QByteArrayView(bytes.constData(), first->data() + first->size() - bytes.constData()));
}

bool SettingsFiles::WriteFolderConfig(const QString& folder, QString* error) const {
  return ReplaceOwnFile(FolderConfig(), EncodeSettingsText(folder) + "\r\n", error);
}

namespace {
// Tolerance.CFG's lines after the rate, written only when they say more
// than the defaults: the file of both loops and no settling limit stays as
// older copies write it.
std::string LinesAfterTheRate(const StepTolerances& tolerances) {
  const StepTolerances defaults;
  const bool limits = tolerances.maxSettling != defaults.maxSettling;
  if (tolerances.judged == defaults.judged && !limits) return {};
  // With a limit set this word is written even when both loops are judged, because the settling
  // lines after it are found by their position.
  std::string lines = std::string(JudgedLoopsWord(tolerances.judged)) + "\r\n";
  if (!limits) return lines;
  // Limits are held in seconds and written in minutes: 5400 becomes 90. A loop without a limit
  // still gets its empty line, else a limit for humidity alone would be read as the one for
  // temperature.
  for (const std::optional<double>& limit : tolerances.maxSettling)
    lines += (limit ? FormatNumber(*limit / 60) : std::string()) + "\r\n";
  return lines;
}

constexpr std::size_t kLoopsLine = 3, kFirstSettlingLine = 4;  // from 0

// A line without the blanks and line ending around it.
std::string_view TrimBlanks(std::string_view line) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return line;
}
}  // namespace

StepTolerances SettingsFiles::ReadTolerances() const {
  StepTolerances tolerances;
  // The first three lines of the file in order, each pointing at the field it fills;
  // WriteTolerances must write them in this same order.
  const std::array<double*, 3> lines = {&tolerances.band[0], &tolerances.band[1], &tolerances.ratePercent};
  QByteArray bytes;
  if (!ReadWholeFile(Tolerance(), bytes, kMaxSettingsFileBytes)) return tolerances;
  std::size_t i = 0;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&](std::string_view line) {
                   line = TrimBlanks(line);
                   if (i == kLoopsLine)
                     if (const auto judged = ParseJudgedLoops(line)) tolerances.judged = *judged;
                   if (i >= kFirstSettlingLine && i < kFirstSettlingLine + 2)
                     if (const auto minutes = ParseSettlingMinutes(line))
                       tolerances.maxSettling[i - kFirstSettlingLine] = *minutes * 60;
                   // A line that is not a tolerance leaves the default.
                   if (i < lines.size())
                     if (const auto v = ParseTolerance(line)) *lines[i] = *v;
                   // Counts a line that did not parse as well, so a garbled first line leaves
                   // band[0] at its default and the second still fills band[1].
                   ++i;
                 });
  return tolerances;
}

bool SettingsFiles::WriteTolerances(const StepTolerances& tolerances, QString* error) const {
  return ReplaceOwnFile(
      Tolerance(),
      QByteArray::fromStdString(FormatNumber(tolerances.band[0]) + "\r\n" + FormatNumber(tolerances.band[1]) + "\r\n" +
                                FormatNumber(tolerances.ratePercent) + "\r\n" + LinesAfterTheRate(tolerances)),
      error);
}

ReportFields SettingsFiles::ReadReportFields() const {
  QByteArray bytes;
  if (!ReadWholeFile(ReportFieldsFile(), bytes, kMaxSettingsFileBytes)) return {};
  return FieldsFromFileText(bytes);
}

bool SettingsFiles::WriteReportFields(const ReportFields& fields, QString* error) const {
  return ReplaceOwnFile(ReportFieldsFile(), FieldsFileText(fields), error);
}

bool SettingsFiles::ReadToleranceBand() const {
  QByteArray bytes;
  if (!ReadWholeFile(ToleranceBand(), bytes, kMaxSettingsFileBytes)) return false;
  bool on = false, first = true;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&](std::string_view line) {
                   const std::size_t begin = line.find_first_not_of(" \t\n");
                   const std::size_t end = line.find_last_not_of(" \t\n");
                   // Only the first line decides; a "1" further down changes nothing. The npos
                   // test comes first because substr would throw on a blank line, which therefore
                   // means off.
                   if (first) on = begin != std::string_view::npos && line.substr(begin, end + 1 - begin) == "1";
                   first = false;
                 });
  return on;
}

bool SettingsFiles::WriteToleranceBand(bool on, QString* error) const {
  return ReplaceOwnFile(ToleranceBand(), on ? QByteArray("1\r\n") : QByteArray("0\r\n"), error);
}

std::optional<ChartColorEntries> SettingsFiles::ReadChartColorFile(const QString& path) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes, kMaxSettingsFileBytes)) return std::nullopt;
  ChartColorEntries read;
  read.complete = true;
  ForEachLogLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                 [&](std::string_view line) {
                   // complete doubles as the stop flag: after "1,255" and then "x", a third line
                   // "2,0" is not read, and the caller gets the one entry with complete false.
                   if (!read.complete) return;
                   const std::size_t comma = line.find(',');
                   if (comma == std::string_view::npos) {
                     read.complete = false;
                     return;
                   }
                   std::string_view rest = line.substr(comma + 1);
                   // Drops whatever follows a second comma: "2,255,9" reads as column 2, colour
                   // 255. Without one, find returns npos and rest stays whole.
                   rest = rest.substr(0, rest.find(','));
                   const std::int64_t column = RoundHalfEven(ParseLeadingNumber(line.substr(0, comma)));
                   const std::int64_t colour = RoundHalfEven(ParseLeadingNumber(rest));
                   // Checked while still 64 bits wide, so neither cast below can lose digits. A
                   // line out of range, such as "7,0", is dropped without ending the reading or
                   // clearing complete.
                   if (column >= 1 && column <= 6 && colour >= 0 && colour <= INT32_MAX)
                     read.entries.emplace_back(static_cast<int>(column), static_cast<std::int32_t>(colour));
                 });
  return read;
}

bool SettingsFiles::WriteChartColorFile(const QString& path, const std::array<std::int32_t, 6>& colours,
                                        QString* error) {
  QByteArray text;
  // Columns count from 1 in the file and from 0 in the array: colours[0] of 255 is written as
  // "1,255".
  for (int col = 1; col <= 6; ++col)
    text += QByteArray::number(col) + ',' + QByteArray::number(colours[std::size_t(col - 1)]) + "\r\n";
  return ReplaceOwnFile(path, text, error);
}

bool SettingsFiles::LoadUseItem(GridComponent& grid) const { return grid.LoadGridFile(UseItem()); }
bool SettingsFiles::SaveUseItem(GridComponent& grid, QString* error) const {
  return grid.SaveGridFile(UseItem(), false, error);
}
bool SettingsFiles::LoadPrintMargin(GridComponent& grid) const { return grid.LoadGridFile(PrintMargin()); }
bool SettingsFiles::SavePrintMargin(GridComponent& grid, QString* error) const {
  return grid.SaveGridFile(PrintMargin(), false, error);
}

QString SettingsNotSaved(const QString& path, const QString& error) {
  // Both texts go into one arg call, which fills the places in a single pass; with chained calls a
  // "%2" inside the path would be taken for the place of the error.
  return QStringLiteral("The setting could not be saved in %1: %2").arg(QDir::toNativeSeparators(path), error);
}

}  // namespace qx770
