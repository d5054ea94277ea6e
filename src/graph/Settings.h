#pragma once
// The settings files and the folder that holds them (beside the executable,
// or the user's configuration folder when the executable's folder is not
// writable). Text settings are one line each ended by CR LF, in the system's
// local 8-bit encoding, and are replaced in one step (AtomicWriteFile) so a
// crash never leaves half a file.
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

namespace qx770 {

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
  // The allowed |PV - SV| of the temperature (°C) and humidity (%) loops for
  // "Statistics", one number a line in Tolerance.CFG.
  static constexpr std::array<double, 2> kDefaultTolerances = {2.0, 5.0};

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

  // The first line of Folder.CFG, or nothing when the file is missing, empty
  // or unreadable.
  std::optional<QString> ReadFolderConfig() const;
  // Replaces Folder.CFG by the one line folder + CR LF. False on any failure.
  bool WriteFolderConfig(const QString& folder) const;
  // The two tolerances; a missing, unreadable or non-positive one is its default.
  std::array<double, 2> ReadTolerances() const;
  bool WriteTolerances(const std::array<double, 2>& tolerances) const;

 private:
  QString folder_;
};

// Settings text files larger than this are not ours: they are not read.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

}  // namespace qx770
