#pragma once
// The settings files and the folder that holds them (beside the executable,
// or the user's configuration folder when the executable's folder is not
// writable). Text settings are one line each ended by CR LF, in the system's
// local 8-bit encoding where it holds the text (EncodeSettingsText), and are
// replaced in one step (ReplaceOwnFile) so a crash never leaves half a file,
// and the next write or start removes what a killed write left beside it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "components/widgets/ReportFields.h"
#include "data/StepAnalysis.h"

namespace qx770 {

class GridComponent;

// The system's local 8-bit code page (the ANSI code page on Windows, UTF-8
// elsewhere) as the settings files use it; a test may stand in another.
struct LocalCodePage {
  std::function<QByteArray(const QString&)> encode;
  std::function<QString(QByteArrayView)> decode;
};
const LocalCodePage& SystemCodePage();

// The bytes of settings text (a folder's path): in the local code page when
// it holds the text exactly, so copies of the program that read only that
// still read it; otherwise UTF-8 after a byte-order mark (a Korean folder on
// a Western Windows, say), which holds every path.
QByteArray EncodeSettingsText(const QString& text, const LocalCodePage& local = SystemCodePage());
// Such bytes back to text, told apart by the byte-order mark.
QString DecodeSettingsText(QByteArrayView bytes, const LocalCodePage& local = SystemCodePage());

// What ChartColor.CFG holds: six lines "<column>,<colour>" CR LF, column 1..6
// for series 0..5, the colour a signed decimal 0x00BBGGRR value.
struct ChartColorEntries {
  // (column, colour) in file order; lines naming a column outside 1..6 or a
  // colour outside 0..INT32_MAX are passed over.
  std::vector<std::pair<int, std::int32_t>> entries;
  // Read to its end: a line without "," ends the reading, the entries before it kept.
  bool complete = false;
};

// The folder that holds the settings files of the program in exeDir. Every
// settings path starts here: the one place that decides where they live.
// exeDir itself, so a copy of the program carries its settings along; when
// exeDir is not writable (an installed program), the user's configuration
// folder, for reading and writing alike.
QString SettingsFolder(const QString& exeDir);

class SettingsFiles {
 public:
  static constexpr const char* kFolder = "Folder.CFG";
  static constexpr const char* kChartColor = "ChartColor.CFG";
  static constexpr const char* kUseItem = "UseItem.CFG";
  static constexpr const char* kPrintMargin = "PrintMargin.CFG";
  static constexpr const char* kTolerance = "Tolerance.CFG";
  static constexpr const char* kToleranceBand = "ToleranceBand.CFG";
  static constexpr const char* kReportFields = "ReportFields.CFG";
  static constexpr std::array<const char*, 7> kAll = {kFolder,     kChartColor,    kUseItem,     kPrintMargin,
                                                      kTolerance,  kToleranceBand, kReportFields};

  // The settings of the program in exeDir.
  explicit SettingsFiles(const QString& exeDir) : folder_(SettingsFolder(exeDir)) {}

  const QString& Folder() const { return folder_; }
  // The folder, the platform's separator, name.
  QString PathOf(const char* name) const;
  QString FolderConfig() const { return PathOf(kFolder); }
  QString ChartColor() const { return PathOf(kChartColor); }
  QString UseItem() const { return PathOf(kUseItem); }
  QString PrintMargin() const { return PathOf(kPrintMargin); }
  QString Tolerance() const { return PathOf(kTolerance); }
  QString ToleranceBand() const { return PathOf(kToleranceBand); }
  QString ReportFieldsFile() const { return PathOf(kReportFields); }
  // Removes the part files that writes killed in the middle left beside
  // every settings file (done at each start).
  void RemoveKilledWriteParts() const;

  // One reader and one writer for each settings file, here and nowhere else.
  // Every writer replaces its file in one step (ReplaceOwnFile) and returns
  // false with the reason in error when it could not; SettingsNotSaved words
  // that for the user.

  // Folder.CFG: the first line, or nothing when the file is missing, empty
  // or unreadable. Written as the one line folder + CR LF, its bytes by
  // EncodeSettingsText.
  std::optional<QString> ReadFolderConfig() const;
  bool WriteFolderConfig(const QString& folder, QString* error = nullptr) const;
  // Tolerance.CFG: the tolerances of "Statistics", "Steps" and the chart's
  // tolerance band, one number a line: the allowed |PV - SV| of the
  // temperature loop (°C), of the humidity loop (%), and the allowed
  // difference of a ramp's rate from its programmed rate (% of it). A
  // missing, unreadable or negative one is its default (StepTolerances), so
  // a file of two lines, as written before the rate came, keeps its two.
  // The fourth line, written only when a loop is left out or a settling
  // limit is set, names the loops the verdict takes (JudgedLoopsWord); a
  // file without it, as older copies write it, or with another text there,
  // judges both. The fifth and sixth, written only with a limit, give the
  // longest settling time of a soak of temperature and of humidity in
  // minutes; an empty line, 0 or no line: no limit.
  StepTolerances ReadTolerances() const;
  bool WriteTolerances(const StepTolerances& tolerances, QString* error = nullptr) const;
  // ToleranceBand.CFG: whether the charts show the tolerance band, the line
  // "1" (on) or "0"; a missing, unreadable or other file means off.
  bool ReadToleranceBand() const;
  // ReportFields.CFG: the fields a lab fills in on a test report, entered
  // beside the tolerances ("NAME=VALUE" lines); none when missing.
  ReportFields ReadReportFields() const;
  bool WriteReportFields(const ReportFields& fields, QString* error = nullptr) const;
  bool WriteToleranceBand(bool on, QString* error = nullptr) const;
  // ChartColor.CFG; nothing when the file is missing or unreadable.
  std::optional<ChartColorEntries> ReadChartColors() const { return ReadChartColorFile(ChartColor()); }
  bool WriteChartColors(const std::array<std::int32_t, 6>& colours, QString* error = nullptr) const {
    return WriteChartColorFile(ChartColor(), colours, error);
  }
  static std::optional<ChartColorEntries> ReadChartColorFile(const QString& path);
  static bool WriteChartColorFile(const QString& path, const std::array<std::int32_t, 6>& colours,
                                  QString* error = nullptr);
  // UseItem.CFG and PrintMargin.CFG: the whole grid in the grid's own file
  // format (layout included). A load applies only a complete file that fits.
  bool LoadUseItem(GridComponent& grid) const;
  bool SaveUseItem(GridComponent& grid, QString* error = nullptr) const;
  bool LoadPrintMargin(GridComponent& grid) const;
  bool SavePrintMargin(GridComponent& grid, QString* error = nullptr) const;

 private:
  QString folder_;
};

// The note for a settings file that could not be written: names the file and the reason.
QString SettingsNotSaved(const QString& path, const QString& error);
// Settings text files larger than this are not ours: they are not read.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

}  // namespace qx770
