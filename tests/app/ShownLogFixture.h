#pragma once
// The main window shown on one log of 100 records (LogText), chosen in its
// file list and so followed: the start of the tests of following, of the
// dialogs that follow the log and of notes.
#include <QFile>
#include <QTest>

#include <memory>
#include <string>

#include "AppFixture.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/FileListComponent.h"

namespace qx770::test {

// Lines first .. end - 1 of the test log (LogLine), as a controller appends them.
inline std::string Lines(int first, int end) {
  std::string text;
  for (int i = first; i < end; ++i) text += LogLine(i) + "\r\n";
  return text;
}

class ShownLogFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    path = data.filePath("run.DAT");
    WriteFile(path, LogText(100));
    PointFolderConfigAt(data.path());
    w = std::make_unique<frmQX770_GraphView>(exeDir.path());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->File1->Select(0);
    ASSERT_EQ(w->Chart()->PointCount(), 100);
  }
  // Lines appended to file as a controller appends them.
  static void Append(const QString& file, const std::string& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(bytes.data(), qint64(bytes.size()));
  }
  QString path;
  std::unique_ptr<frmQX770_GraphView> w;
};

}  // namespace qx770::test
