// Each settings file empty, binary, enormous or unwritable. The program
// starts with its fallback for that setting and without touching any file;
// changing the setting afterwards replaces a bad file by a good one (or, when
// it cannot be written, keeps the old file) and leaves the other files alone.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/ReportCommand.h"
#include "app/frmSelect_Folder.h"
#include "components/chart/ChartComponent.h"
#include "components/grid/GridComponent.h"
#include "components/widgets/FileListComponent.h"
#include "components/widgets/ToleranceDialog.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "graph/Settings.h"
#include "reliability/ReliabilityFixture.h"
#include "support/TestPlatform.h"
#include "support/EventWaits.h"

namespace qx770::test {
namespace {

enum class Bad { Empty, Binary, Enormous };

const char* BadName(Bad b) {
  switch (b) {
    case Bad::Empty: return "Empty";
    case Bad::Binary: return "Binary";
    case Bad::Enormous: return "Enormous";
  }
  return "";
}

const std::string& EnormousBytes() {  // 50 MB of text lines
  static const std::string bytes = [] {
    std::string line = "1,255" + std::string(120, ' ') + "\r\n";
    std::string out;
    out.reserve(50u << 20);
    while (out.size() < (50u << 20)) out += line;
    return out;
  }();
  return bytes;
}

// What a test needs to know of one settings file.
struct SettingsCase {
  const char* file;
  // The user changes the setting, which writes the file.
  std::function<void(frmQX770_GraphView&)> change;
  // True when a window shows the setting made by change.
  std::function<bool(frmQX770_GraphView&)> showsChange;
};

void PickRed(frmQX770_GraphView& w) {
  SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(255); });
  emit w.sprdColor_Graph->CellClick(2, 1);
  SetPickColorHook({});
}

void SetTopMargin(frmQX770_GraphView& w) {
  w.setup->sprdMargin->SetRow(1);
  w.setup->sprdMargin->SetCol(1);
  w.setup->sprdMargin->SetText(QStringLiteral("12.5"));
  w.setup->sprdMargin_LostFocus();
}

bool TopMarginIs125(frmQX770_GraphView& w) {
  w.setup->sprdMargin->SetRow(1);
  w.setup->sprdMargin->SetCol(1);
  return w.setup->sprdMargin->Text() == QStringLiteral("12.50");
}

QString OtherFolder(const frmQX770_GraphView& w) { return w.ExeDir() + QStringLiteral("/logs"); }

const SettingsCase kFiles[] = {
    {"Folder.CFG",
     [](frmQX770_GraphView& w) {
       frmSelect_Folder dialog(&w, w.ExeDir());
       dialog.Dir1_Change(QDir::toNativeSeparators(OtherFolder(w)));  // as the folder list gives it
       dialog.btnOK->click();
     },
     [](frmQX770_GraphView& w) { return w.lblFolder->text() == QDir::toNativeSeparators(OtherFolder(w)); }},
    {"ChartColor.CFG", PickRed, [](frmQX770_GraphView& w) { return w.ChartFX1->GetSeriesColor(1) == 255; }},
    {"UseItem.CFG", [](frmQX770_GraphView& w) { w.SetSeriesShown(4, false); },
     [](frmQX770_GraphView& w) { return !w.ChartFX1->GetSeriesVisible(4); }},
    {"PrintMargin.CFG", SetTopMargin, TopMarginIs125},
    {"ToleranceBand.CFG",
     [](frmQX770_GraphView& w) {
       w.ChartFX1->SetToleranceBand(true);
       w.setup->ChartFX1_ToleranceBand(true);
     },
     [](frmQX770_GraphView& w) { return w.ChartFX1->GetToleranceBand(); }},
};

struct Param {
  SettingsCase settings;
  Bad bad;
};

class SettingsFixture : public ReliabilityFixture {
 protected:
  void SetUp() override {
    ReliabilityFixture::SetUp();
    ASSERT_TRUE(QDir().mkpath(exeDir.filePath(QStringLiteral("logs"))));
    WriteFile(data.filePath(QStringLiteral("a.DAT")), LogText(5));
  }
  // Good versions of all five files, written by the program itself, with
  // settings other than those the cases change.
  void WriteGoodFiles() {
    PointFolderConfigAt(data.path());
    auto w = Open();
    SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(65280); });
    emit w->sprdColor_Graph->CellClick(5, 1);
    SetPickColorHook({});
    w->SetSeriesShown(1, false);
    w->setup->sprdMargin->SetRow(1);
    w->setup->sprdMargin->SetCol(2);
    w->setup->sprdMargin->SetText(QStringLiteral("3"));
    w->setup->sprdMargin_LostFocus();
    w->setup->ChartFX1_ToleranceBand(false);
    for (const char* name : kSettingsFiles) ASSERT_TRUE(QFile::exists(ExePath(name))) << name;
  }
  void ExpectSeriesColoursAgree(frmQX770_GraphView& w) {
    w.sprdColor_Graph->SetRow(1);
    for (int c = 1; c <= 6; ++c) {
      w.sprdColor_Graph->SetCol(c);
      EXPECT_EQ(w.ChartFX1->GetSeriesColor(c - 1), JoinColor(SplitColor(w.sprdColor_Graph->BackColor())));
    }
  }
};

class BadSettingsFileTest : public SettingsFixture, public ::testing::WithParamInterface<Param> {};

TEST_P(BadSettingsFileTest, StartsWithFallbackAndSavesOverIt) {
  const SettingsCase& s = GetParam().settings;
  const Bad bad = GetParam().bad;
  WriteGoodFiles();
  if (HasFatalFailure()) return;
  const QString path = ExePath(s.file);
  WriteFile(path, bad == Bad::Empty ? std::string() : bad == Bad::Binary ? RandomBytes(4096, 11) : EnormousBytes());
  const Snapshot before = TakeSnapshot();

  auto w = Open();
  EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
  ExpectIntact(before);  // start-up writes nothing
  EXPECT_TRUE(QDir(w->File1->Path()).exists()) << "the list shows an existing folder";
  ExpectSeriesColoursAgree(*w);
  if (std::string(s.file) == "UseItem.CFG") {
    for (int series = 0; series < 6; ++series) EXPECT_TRUE(w->ChartFX1->GetSeriesVisible(series));
  }

  s.change(*w);  // the file is written before it returns
  w.reset();
  ExpectIntact(before, s.file);
  auto again = Open();
  EXPECT_TRUE(s.showsChange(*again)) << "the setting saved over the bad file is read at the next start";
}

std::vector<Param> AllCases() {
  std::vector<Param> out;
  for (const SettingsCase& s : kFiles)
    for (Bad b : {Bad::Empty, Bad::Binary, Bad::Enormous}) out.push_back({s, b});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsFileTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  std::string name = info.param.settings.file;
  name = name.substr(0, name.find('.'));
  return name + "_" + BadName(info.param.bad);
});

// Settings that cannot be written: changing each one keeps the running
// window's change, shows nothing and leaves the old files as they were.
// Root writes into a read-only folder anyway, as everyone does on Windows, so
// there the settings folder is a path below a plain file, where nothing can
// be created.
TEST_F(SettingsFixture, UnwritableSettingsFolderKeepsEveryOldFile) {
  const bool root = ReadOnlyFoldersTakeWrites();
  QString dir = exeDir.path();
  if (root) {
    WriteFile(exeDir.filePath(QStringLiteral("plain")), "not a folder");
    dir = exeDir.filePath(QStringLiteral("plain/app"));
  } else {
    WriteGoodFiles();
    if (HasFatalFailure()) return;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }
  const Snapshot before = TakeSnapshot();
  {
    auto w = Open(dir);
    for (const SettingsCase& s : kFiles) {
      if (std::string(s.file) == "Folder.CFG") continue;  // its dialog opens elsewhere: below
      s.change(*w);
      EXPECT_TRUE(s.showsChange(*w)) << s.file << ": the change stays on screen";
    }
    frmSelect_Folder dialog(w.get(), dir);
    dialog.Dir1_Change(QDir::toNativeSeparators(exeDir.filePath(QStringLiteral("logs"))));
    dialog.btnOK->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->tmrRefresh_List.isActive(); }, kEventWaitMs));
    EXPECT_EQ(w->lblFolder->text(), QDir::toNativeSeparators(exeDir.filePath(QStringLiteral("logs"))));
  }
  QFile::setPermissions(exeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ExpectIntact(before);
  EXPECT_EQ(ReadFile(exeDir.filePath(QStringLiteral("plain"))), root ? "not a folder" : "<missing>");
  const QStringList left = QDir(exeDir.path()).entryList(QDir::Files | QDir::Hidden);
  for (const QString& name : left) EXPECT_FALSE(name.contains(QStringLiteral(".tmp"))) << name.toStdString();
}

// Tolerance.CFG as the program wrote it before the ramp rate's tolerance
// came (two lines), as it writes it for both loops and no settling limit
// (three), with the loops judged and the longest settling times (minutes)
// after them, and files it never wrote: each number that is there counts,
// whatever is missing or no number is its default (2 °C, 5 %RH, 10 %, both
// loops, no limit).
TEST_F(SettingsFixture, ToleranceFileOldNewAndGarbage) {
  const SettingsFiles settings(exeDir.path());
  using Limit = std::optional<double>;
  const struct {
    const char* name;
    std::string bytes;  // "<missing>": no file
    double temp, humi, rate;
    std::array<bool, 2> judged = {true, true};
    std::array<Limit, 2> settling = {};
  } cases[] = {
      {"two lines, as written before", "3\r\n4.5\r\n", 3, 4.5, 10},
      {"three lines", "1.5\r\n2\r\n25\r\n", 1.5, 2, 25},
      {"zeros are tolerances", "0\r\n0\r\n0\r\n", 0, 0, 0},
      {"one line", "0.5\r\n", 0.5, 5, 10},
      {"a negative rate", "1\r\n2\r\n-5\r\n", 1, 2, 10},
      {"words", "warm\r\nhumid\r\nfast\r\n", 2, 5, 10},
      {"bytes without a digit", std::string("\x01\xff\xfe\0--\r\n\x7f\r\n", 11), 2, 5, 10},
      {"empty", "", 2, 5, 10},
      {"missing", "<missing>", 2, 5, 10},
      {"temperature only", "2\r\n5\r\n10\r\ntemperature\r\n", 2, 5, 10, {true, false}},
      {"HUMIDITY, blanks around", "2\r\n5\r\n10\r\n  HUMIDITY \r\n", 2, 5, 10, {false, true}},
      {"another word judges both", "2\r\n5\r\n10\r\nhumid\r\n", 2, 5, 10},
      {"settling limits", "2\r\n5\r\n10\r\nboth\r\n10\r\n2.5\r\n", 2, 5, 10, {true, true}, {600, 150}},
      {"an empty line is no limit", "2\r\n5\r\n10\r\nnone\r\n\r\n30\r\n", 2, 5, 10, {false, false},
       {Limit(), 1800}},
      {"0 and below 0 are no limit", "2\r\n5\r\n10\r\nboth\r\n0\r\n-3\r\n", 2, 5, 10},
  };
  for (const auto& c : cases) {
    QFile::remove(settings.Tolerance());
    if (c.bytes != "<missing>") WriteFile(settings.Tolerance(), c.bytes);
    const StepTolerances read = settings.ReadTolerances();
    EXPECT_EQ(read.band[0], c.temp) << c.name;
    EXPECT_EQ(read.band[1], c.humi) << c.name;
    EXPECT_EQ(read.ratePercent, c.rate) << c.name;
    EXPECT_EQ(read.judged, c.judged) << c.name;
    EXPECT_EQ(read.maxSettling, c.settling) << c.name;
  }
  StepTolerances mine;
  mine.band = {1.25, 3};
  mine.ratePercent = 15;
  ASSERT_TRUE(settings.WriteTolerances(mine));
  EXPECT_EQ(ReadFile(settings.Tolerance()), "1.25\r\n3\r\n15\r\n") << "as older copies write it";
  mine.judged = {false, true};
  ASSERT_TRUE(settings.WriteTolerances(mine));
  EXPECT_EQ(ReadFile(settings.Tolerance()), "1.25\r\n3\r\n15\r\nhumidity\r\n");
  EXPECT_EQ(settings.ReadTolerances(), mine);
  mine.judged = {true, true};
  mine.maxSettling[1] = 90;
  ASSERT_TRUE(settings.WriteTolerances(mine));
  EXPECT_EQ(ReadFile(settings.Tolerance()), "1.25\r\n3\r\n15\r\nboth\r\n\r\n1.5\r\n");
  EXPECT_EQ(settings.ReadTolerances(), mine);
}

// One rule for a tolerance, whichever route gives it: a text Tolerance.CFG
// keeps, --tolerance takes, and the dialog shows and gives back the same
// value, or all three refuse it (the file keeps the default, the command
// line says why). 0.125 once showed as 0.13 in the dialog.
TEST_F(SettingsFixture, ToleranceTextsReadAlikeInTheFileTheCommandLineAndTheDialog) {
  const SettingsFiles settings(exeDir.path());
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"0.125", 0.125}, {"1000", 1000.0}, {"0", 0.0}, {".5", 0.5},   {"7.", 7.0},
               {"1000.001", {}}, {"0.1255", {}},   {"-1", {}}, {"1e2", {}}, {"2,5", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(settings.Tolerance(), std::string(c.text) + "\r\n5\r\n10\r\n");
    const StepTolerances read = settings.ReadTolerances();
    EXPECT_EQ(read.band[0], c.value.value_or(StepTolerances().band[0]));
    const auto given = ParseBandTolerances(QString::fromUtf8(c.text) + ",5");
    EXPECT_EQ(given ? std::optional<double>((*given)[0]) : std::nullopt, c.value);
    if (!c.value) continue;
    const ToleranceDialog dialog(nullptr, read);
    EXPECT_EQ(dialog.Tolerances().band[0], *c.value) << "the dialog gives back what it was given";
    EXPECT_EQ(dialog.txtTolTemp->cleanText().toDouble(), *c.value) << dialog.txtTolTemp->cleanText().toStdString();
  }
}

// ToleranceBand.CFG: on only for the line "1"; anything else is off.
TEST_F(SettingsFixture, ToleranceBandFileIsOnOnlyForOne) {
  const SettingsFiles settings(exeDir.path());
  const struct {
    std::string bytes;
    bool on;
  } cases[] = {
      {"1\r\n", true}, {"1", true},        {" 1 \r\n", true}, {"1\n", true},        {"0\r\n", false},
      {"", false},     {"yes\r\n", false}, {"11\r\n", false}, {"<missing>", false}, {std::string("\0\x01", 2), false}};
  for (const auto& c : cases) {
    QFile::remove(settings.ToleranceBand());
    if (c.bytes != "<missing>") WriteFile(settings.ToleranceBand(), c.bytes);
    EXPECT_EQ(settings.ReadToleranceBand(), c.on) << "\"" << c.bytes << "\"";
  }
  for (const bool on : {true, false}) {
    ASSERT_TRUE(settings.WriteToleranceBand(on));
    EXPECT_EQ(ReadFile(settings.ToleranceBand()), on ? "1\r\n" : "0\r\n");
  }
}

}  // namespace
}  // namespace qx770::test
