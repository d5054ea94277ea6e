#pragma once
// Shared set-up of the reliability tests: the window fixture of the app tests
// plus snapshots of the four settings files, so a test can show that every
// settings file that existed before is still byte for byte the same.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "app/AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/widgets/FileListComponent.h"

namespace qx770::test {

inline const char* const kSettingsFiles[] = {"Folder.CFG", "ChartColor.CFG", "UseItem.CFG", "PrintMargin.CFG",
                                             "ToleranceBand.CFG"};

// Bytes 0..255 at random (fixed seed), NUL, CR, LF, TAB and "," among them.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

class ReliabilityFixture : public AppFixture {
 protected:
  using Snapshot = std::map<std::string, std::string>;

  Snapshot TakeSnapshot() const {
    Snapshot s;
    for (const char* name : kSettingsFiles) s[name] = ReadFile(ExePath(name));
    return s;
  }
  // Every file of before (missing ones as "<missing>") has the same bytes now,
  // except the one named in `except`.
  void ExpectIntact(const Snapshot& before, const std::string& except = {}) const {
    for (const auto& [name, bytes] : before) {
      if (name == except) continue;
      const std::string now = ReadFile(ExePath(name.c_str()));
      EXPECT_TRUE(now == bytes) << name << " changed (" << bytes.size() << " -> " << now.size() << " bytes)";
    }
  }
  std::unique_ptr<frmQX770_GraphView> Open(const QString& dir) {
    auto w = std::make_unique<frmQX770_GraphView>(dir);
    w->show();
    QCoreApplication::processEvents();
    return w;
  }
  std::unique_ptr<frmQX770_GraphView> Open() { return Open(exeDir.path()); }
  // Index of name in the window's file list, -1 when not listed.
  static int ListIndex(const frmQX770_GraphView& w, const QString& name);
};

inline int ReliabilityFixture::ListIndex(const frmQX770_GraphView& w, const QString& name) {
  for (int i = 0; i < w.File1->Count(); ++i)
    if (w.File1->Item(i) == name) return i;
  return -1;
}

}  // namespace qx770::test
