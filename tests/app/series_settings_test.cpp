// Series colours (ChartColor.CFG), visibility (UseItem.CFG) and the colour split.
#include <QDir>

#include "AppFixture.h"
#include "graph/ChartSetup.h"
#include "graph/GraphSetupControls.h"
#include "app/frmQX770_GraphView.h"
#include "components/chart/ChartComponent.h"
#include "components/widgets/ClickableLabel.h"
#include "components/grid/GridComponent.h"

#include <QCheckBox>

namespace qx770::test {
namespace {

// Checks the colour arithmetic on its own, then drives whole main windows against settings files
// in the fixture's executable folder. A window takes its settings from those files as it is
// constructed, so a file has to be in place before the window opens, and opening another window
// plays the part of the next start. User actions are imitated by emitting the grids' signals or
// calling a click handler, with a hook answering for the colour picker. Results are read back from
// the chart, the setup controls and the files.
TEST(SplitColorTest, SplitsAndJoinsLikeTheFileFormatExpects) {
  struct Case {
    std::int32_t colour;
    int r, g, b;
    std::int32_t joined;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {255, 255, 0, 0, 255},
      {65280, 0, 255, 0, 65280},
      {0xFF0000, 0, 0, 255, 0xFF0000},
      {16777215, 255, 255, 255, 16777215},
      {16777216 + 0x123456, 0x56, 0x34, 0x12, 0x123456},  // above 24 bits: modulo 2^24
      {-1, -1, 0, 0, -1},                                  // remainders keep the sign
      {-256, 0, -1, 0, -256},
  };
  // Red is the lowest byte, then green, then blue: 65280 is 255 * 256, so only green is set. For
  // -256 the remainder by 256 is 0 and the quotient -1 gives green -1, which joins back to -256.
  for (const Case& c : cases) {
    const RGBParts p = SplitColor(c.colour);
    EXPECT_EQ(p.red, c.r) << c.colour;
    EXPECT_EQ(p.green, c.g) << c.colour;
    EXPECT_EQ(p.blue, c.b) << c.colour;
    EXPECT_EQ(JoinColor(p), c.joined) << c.colour;
  }
}

class SeriesSettingsTest : public AppFixture {
 protected:
  std::unique_ptr<frmQX770_GraphView> Open() { return std::make_unique<frmQX770_GraphView>(exeDir.path()); }
  // Moves the grid's current cell to row 1 of the column and leaves it there. Columns count from 1
  // and series from 0, so series s is column s + 1.
  std::int32_t GridColour(frmQX770_GraphView& w, int col) {
    w.sprdColor_Graph->SetRow(1);
    w.sprdColor_Graph->SetCol(col);
    return w.sprdColor_Graph->BackColor();
  }
  // An empty folder holds no ChartColor.CFG, so this window shows the built-in colours. The folder
  // is declared first and so outlives the window.
  std::vector<std::int32_t> DefaultColours() {
    QTemporaryDir clean;
    frmQX770_GraphView w(clean.path());
    std::vector<std::int32_t> colours;
    for (int s = 0; s < 6; ++s) colours.push_back(w.ChartFX1->GetSeriesColor(s));
    return colours;
  }
};

TEST_F(SeriesSettingsTest, ColourFileLinesApplyInAnyOrderAndEdgeCasesHold) {
  const std::vector<std::int32_t> defaults = DefaultColours();
  // The last line for a column wins, so series 2 ends at 16711680, not 65280. An out-of-range line
  // is skipped and reading goes on (5,4.5 still gives 4), whereas an unreadable line ends it:
  // 2,255 after "nonsense" has no effect. The binary case passes its length because it begins with
  // a null byte.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::int32_t> expected;  // -1: the default colour of that series
  } cases[] = {
      {"reordered, repeated, missing", "3,65280\r\n1,255\r\n3,16711680\r\n", {255, -1, 16711680, -1, -1, -1}},
      {"blanks inside the numbers", " 2 , 2 55\r\n", {-1, 255, -1, -1, -1, -1}},
      {"empty file", "", {-1, -1, -1, -1, -1, -1}},
      {"empty last line", "1,255\r\n6,65280\r\n\r\n", {255, -1, -1, -1, -1, 65280}},
      {"bad line stops the load", "1,255\r\nnonsense\r\n2,255\r\n", {255, -1, -1, -1, -1, -1}},
      {"column or colour out of range", "0,255\r\n7,255\r\n4,-5\r\n5,4.5\r\n", {-1, -1, -1, -1, 4, -1}},
      {"binary", std::string("\0\xff\x01,\x80\r", 6), {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(ExePath("ChartColor.CFG"), c.file);
    auto w = Open();
    for (int s = 0; s < 6; ++s) {
      const std::int32_t want = c.expected[s] < 0 ? defaults[s] : c.expected[s];
      EXPECT_EQ(w->ChartFX1->GetSeriesColor(s), want) << "series " << s;
      EXPECT_EQ(GridColour(*w, s + 1), want) << "grid column " << s + 1;
    }
    EXPECT_EQ(ReadFile(ExePath("ChartColor.CFG")), c.file) << "loading never rewrites the file";
  }
}

TEST_F(SeriesSettingsTest, PickingAColourRecoloursAndRewritesAllSixLines) {
  const std::vector<std::int32_t> defaults = DefaultColours();
  auto w = Open();
  SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(65280); });
  // The arguments are column, then row: column 3 is series 2.
  emit w->sprdColor_Graph->CellClick(3, 1);
  EXPECT_EQ(w->ChartFX1->GetSeriesColor(2), 65280);
  std::string expected;
  // The five untouched series are written too, with their default colours.
  for (int c = 1; c <= 6; ++c)
    expected += std::to_string(c) + "," + std::to_string(c == 3 ? 65280 : defaults[c - 1]) + "\r\n";
  EXPECT_EQ(ReadFile(ExePath("ChartColor.CFG")), expected);

  // Cancel: nothing changes, nothing is written.
  QFile::remove(ExePath("ChartColor.CFG"));
  // An empty optional is the picker's cancel. The file was removed beforehand, so its absence
  // afterwards proves that nothing was written.
  SetPickColorHook([](std::int32_t) { return std::optional<std::int32_t>(); });
  emit w->sprdColor_Graph->CellClick(1, 1);
  EXPECT_EQ(w->ChartFX1->GetSeriesColor(0), defaults[0]);
  EXPECT_FALSE(QFile::exists(ExePath("ChartColor.CFG")));

  // The next start reads the chosen colour back.
  WriteFile(ExePath("ChartColor.CFG"), expected);
  EXPECT_EQ(Open()->ChartFX1->GetSeriesColor(2), 65280);
}

TEST_F(SeriesSettingsTest, BorderSwatchOpensThePickerOnlyWithUseTicked) {
  auto w = Open();
  int asked = 0;
  SetPickColorHook([&asked](std::int32_t) {
    ++asked;
    return std::optional<std::int32_t>(0x0000FF);
  });
  const std::int32_t before = w->ChartFX1->GetBorderColor();
  EXPECT_EQ(w->setup->SwatchColor(), before);
  // The box is still unticked here, so the handler must return without asking; the same call after
  // the tick asks once.
  w->setup->lblColor_Border_Click();
  EXPECT_EQ(asked, 0);
  w->setup->chbBorder->click();
  w->setup->lblColor_Border_Click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(w->ChartFX1->GetBorderColor(), 0x0000FF);
  EXPECT_EQ(w->setup->SwatchColor(), 0x0000FF);
  EXPECT_EQ(Open()->ChartFX1->GetBorderColor(), before) << "the border colour is not kept";
}

TEST_F(SeriesSettingsTest, VisibilityIsSavedAtEachClickAndRestored) {
  {
    // The inner scope destroys this window before the next opens, so the hidden series can only
    // come back through UseItem.CFG.
    auto w = Open();
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(w->ChartFX1->GetSeriesVisible(s));
    w->sprdUseItem->SetRow(1);
    w->sprdUseItem->SetCol(2);
    w->sprdUseItem->SetText("0");  // as the check cell does before reporting the click
    emit w->sprdUseItem->CheckCellClick(2, 1, 0);
    EXPECT_FALSE(w->ChartFX1->GetSeriesVisible(1));
    EXPECT_TRUE(QFile::exists(ExePath("UseItem.CFG")));
  }
  auto w = Open();
  EXPECT_TRUE(w->ChartFX1->GetSeriesVisible(0));
  EXPECT_FALSE(w->ChartFX1->GetSeriesVisible(1));
  w->sprdUseItem->SetRow(1);
  w->sprdUseItem->SetCol(2);
  EXPECT_EQ(w->sprdUseItem->Text(), "0");

  // Empty, binary and 3 MiB contents must all fall back to showing all six series.
  for (const std::string& bad : {std::string(), std::string("\x01\x02garbage", 9), std::string(3 << 20, 'x')}) {
    WriteFile(ExePath("UseItem.CFG"), bad);
    auto fresh = Open();
    for (int s = 0; s < 6; ++s) EXPECT_TRUE(fresh->ChartFX1->GetSeriesVisible(s));
  }
}

}  // namespace
}  // namespace qx770::test
