#pragma once
// The settings files beside the executable (in the user's configuration
// folder when the executable's folder is not writable), and the data folder
// defaults.
// Text settings are one line each ended by CR LF, in the system's local 8-bit
// encoding, and are replaced in one step so a crash never leaves half a file.
#include <QString>
#include <array>
#include <optional>

namespace qx770 {

// exeDir, the platform's separator, name; when exeDir is not writable (an
// installed program), the user's configuration folder in its place.
QString SettingsFilePath(const QString& exeDir, const char* name);
// "C:\QX770_DATA" on Windows; elsewhere QX770_DATA in the user's home.
QString DefaultDataFolder();
// The first line of Folder.CFG, or nothing when the file is missing, empty
// or unreadable.
std::optional<QString> ReadFolderConfig(const QString& exeDir);
// Replaces Folder.CFG by the one line folder + CR LF. False on any failure.
bool WriteFolderConfig(const QString& exeDir, const QString& folder);
// Tolerance.CFG: the allowed |PV - SV| of the temperature (°C) and humidity
// (%) loops for "Statistics", one number a line. Missing, unreadable or not
// a positive number: 2.0 and 5.0.
inline constexpr std::array<double, 2> kDefaultTolerances = {2.0, 5.0};
std::array<double, 2> ReadTolerances(const QString& exeDir);
bool WriteTolerances(const QString& exeDir, const std::array<double, 2>& tolerances);
// Settings text files larger than this are not ours: they are not read.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

}  // namespace qx770
