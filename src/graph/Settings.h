#pragma once
// The settings files and the folder that holds them, and the data folder
// default. Text settings are one line each ended by CR LF, in the system's
// local 8-bit encoding, and are replaced in one step (AtomicWriteFile) so a
// crash never leaves half a file.
#include <QString>
#include <cstddef>
#include <optional>

namespace qx770 {

// The folder that holds the settings files of the program in exeDir. Every
// settings path starts here: the one place that decides where they live.
QString SettingsFolder(const QString& exeDir);

class SettingsFiles {
 public:
  static constexpr const char* kFolder = "Folder.CFG";
  static constexpr const char* kChartColor = "ChartColor.CFG";
  static constexpr const char* kUseItem = "UseItem.CFG";
  static constexpr const char* kPrintMargin = "PrintMargin.CFG";

  // The settings of the program in exeDir.
  explicit SettingsFiles(const QString& exeDir) : folder_(SettingsFolder(exeDir)) {}

  const QString& Folder() const { return folder_; }
  // The folder, the platform's separator, name.
  QString PathOf(const char* name) const;
  QString FolderConfig() const { return PathOf(kFolder); }
  QString ChartColor() const { return PathOf(kChartColor); }
  QString UseItem() const { return PathOf(kUseItem); }
  QString PrintMargin() const { return PathOf(kPrintMargin); }

  // The first line of Folder.CFG, or nothing when the file is missing, empty
  // or unreadable.
  std::optional<QString> ReadFolderConfig() const;
  // Replaces Folder.CFG by the one line folder + CR LF. False on any failure.
  bool WriteFolderConfig(const QString& folder) const;

 private:
  QString folder_;
};

// "C:\QX770_DATA" on Windows; elsewhere QX770_DATA in the user's home.
QString DefaultDataFolder();
// Settings text files larger than this are not ours: they are not read.
inline constexpr qint64 kMaxSettingsFileBytes = 1 << 20;

}  // namespace qx770
