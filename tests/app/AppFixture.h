/*
 * Each test gets throwaway folders of its own: SetUp empties the shared trend data, redirects HOME
 * and hooks the message boxes, and TearDown undoes the hooks and puts HOME back. A derived fixture
 * calls this SetUp before it writes files or builds a window.
 */
#pragma once
// Shared fixture for the window tests: a temporary executable folder and HOME,
// log files written on demand, and every message box answered and recorded.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/GraphSetupControls.h"
#include "components/widgets/ClickableLabel.h"
#include "components/widgets/Dialogs.h"
#include "data/mdlQX770_Common.h"
#include "support/SampleData.h"

namespace qx770::test {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exeDir.isValid() && home.isValid() && data.isValid());
    mdlQX770_Common::ReplaceTrendData(std::make_shared<TrendDataSet>());  // as at program start
    oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    MessageHooks hooks;
    hooks.askYesNo = [this](const QString& text, const QString& title) {
      questions.push_back(title + ": " + text);
      return answerYes;
    };
    hooks.show = [this](const QString& text, const QString&) { messages.push_back(text); };
    SetMessageHooks(hooks);
  }
  void TearDown() override {
    // The hooks set above capture this fixture, so they are cleared before it is destroyed.
    SetMessageHooks({});
    SetPickColorHook({});
    SetSaveFileNameHook({});
    qputenv("HOME", oldHome);
  }

  // A failed ASSERT here leaves only this helper; the calling test carries on.
  static void WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // The marker tells a file that cannot be opened from an empty one.
  static std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
  }
  QString ExePath(const char* name) const { return exeDir.filePath(QString::fromLatin1(name)); }
  void PointFolderConfigAt(const QString& folder) const {
    WriteFile(ExePath("Folder.CFG"), folder.toStdString() + "\r\n");
  }

  QTemporaryDir exeDir, home, data;
  QByteArray oldHome;
  // Questions are answered No unless a test sets this.
  bool answerYes = false;
  std::vector<QString> questions;
  std::vector<QString> messages;
};

}  // namespace qx770::test
