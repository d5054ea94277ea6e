// A chart whose data set grows in place (a log being followed) scales,
// moves and draws exactly as a chart loaded afresh with the whole set.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "components/chart_support.h"

namespace qx770 {
namespace {

using test::Load;
using test::MakeNoisyTrend;

struct View {
  double lower, upper;
};

class ChartGrowth : public ::testing::Test {
 protected:
  void SetUp() override {
    for (ChartComponent* c : {&grown, &fresh}) {
      c->resize(900, 500);
      c->show();
      c->SetSeriesAxis(4, 1);
      c->SetSeriesAxis(5, 1);
    }
  }
  // Appends source records [from, to) to the grown chart's set. With
  // rewrite, the last of them first comes in as a spike (as a log's
  // unfinished line may read when it is read) and is then replaced by the
  // finished record.
  void Grow(const TrendDataSet& source, std::size_t from, std::size_t to, bool rewrite) {
    const std::size_t whole = rewrite ? to - 1 : to;
    grown.GrowData([&] {
      if (whole > from) set->Append(source.Slice(from, whole - 1));
      if (rewrite) {
        set->Append(source.Slice(to - 1, to - 1));
        for (int s = 0; s < kSeriesCount; ++s) set->Series(s).back() = s % 2 ? 1e4 : -1e4;
      }
      return from;
    });
    if (!rewrite) return;
    grown.GrowData([&] {
      set->Truncate(to - 1);
      set->Append(source.Slice(to - 1, to - 1));
      return to - 1;
    });
  }
  void ExpectSameAsFresh(const TrendDataSet& source, View want) {
    const std::size_t n = set->Count();
    ASSERT_EQ(std::size_t(grown.PointCount()), n);
    Load(fresh, std::make_shared<TrendDataSet>(source.Slice(0, n - 1)));
    fresh.SetXRange(want.lower, want.upper);
    EXPECT_DOUBLE_EQ(grown.GetXMin(), want.lower);
    EXPECT_DOUBLE_EQ(grown.GetXMax(), want.upper);
    for (int axis : {0, 1}) {
      EXPECT_DOUBLE_EQ(grown.GetAxisMin(axis), fresh.GetAxisMin(axis)) << "axis " << axis;
      EXPECT_DOUBLE_EQ(grown.GetAxisMax(axis), fresh.GetAxisMax(axis)) << "axis " << axis;
    }
    EXPECT_EQ(grown.PointLabel(int(n - 1)), std::string(source.Labels[n - 1]));
    EXPECT_TRUE(grown.RenderToImage(800, 450) == fresh.RenderToImage(800, 450)) << n << " records";
  }
  ChartComponent grown, fresh;
  std::shared_ptr<TrendDataSet> set;
};

TEST_F(ChartGrowth, FollowsTheEndOnlyWhenItWasInView) {
  struct Step {
    std::size_t to;
    bool rewrite;
    View want;  // the view afterwards
  };
  struct Case {
    const char* name;
    std::optional<View> zoom;  // none: the whole log
    std::vector<Step> steps;
  };
  // Record counts on the 16-record block grid put a spike into a full block.
  const std::size_t start = 5008;
  const std::vector<Case> cases = {
      {"whole view grows with the log", std::nullopt,
       {{5024, true, {0, 5023}}, {5300, true, {0, 5299}}, {60000, false, {0, 59999}}}},
      {"zoom on the end moves on", View{3000, 5007},
       {{5024, true, {3016, 5023}}, {5300, true, {3292, 5299}}, {60000, false, {57992, 59999}}}},
      {"zoom further back stays", View{1000, 2000},
       {{5024, true, {1000, 2000}}, {5300, false, {1000, 2000}}, {60000, true, {1000, 2000}}}},
  };
  const std::shared_ptr<TrendDataSet> source = MakeNoisyTrend(60000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = std::make_shared<TrendDataSet>(source->Slice(0, start - 1));
    Load(grown, set);
    if (c.zoom) grown.SetXRange(c.zoom->lower, c.zoom->upper);
    std::size_t at = start;
    for (const Step& step : c.steps) {
      Grow(*source, at, step.to, step.rewrite);
      at = step.to;
      ExpectSameAsFresh(*source, step.want);
    }
  }
}

}  // namespace
}  // namespace qx770
