/*
 * Checks the record container, its label array and the process-wide shared set. Sample builds sets
 * whose values encode their own position, so a copied range can be compared with its source record
 * by record.
 */
#include "data/TrendDataSet.h"

#include <gtest/gtest.h>

#include "data/mdlQX770_Common.h"

namespace {

using qx770::TrendDataSet;

// Record i holds i * 10 + s in series s: record 3, series 2 is 32. A swapped series or shifted
// record therefore shows.
TrendDataSet Sample(int count) {
  TrendDataSet set;
  for (int i = 0; i < count; ++i) {
    set.Labels.push_back("2026-03-02", std::to_string(i));
    for (int s = 0; s < qx770::kSeriesCount; ++s) set.Series(s).push_back(i * 10 + s);
  }
  return set;
}

TEST(TrendDataSet, SeriesFollowTheSeriesOrder) {
  TrendDataSet set = Sample(1);
  // Compares addresses, not contents: Series(s) must give the member itself, as Sample fills the
  // set through it.
  const std::vector<double>* arrays[] = {&set.TempSv, &set.TempPv, &set.TempMv, &set.HumiSv, &set.HumiPv, &set.HumiMv};
  for (int s = 0; s < qx770::kSeriesCount; ++s) EXPECT_EQ(&set.Series(s), arrays[s]);
}

TEST(TrendDataSet, SliceCopiesTheRecordsFromFirstToLastInclusive) {
  const TrendDataSet set = Sample(12);
  // The whole set, a middle stretch, a single record and the last record alone.
  for (auto [first, last] : {std::pair<std::size_t, std::size_t>{0, 11}, {3, 7}, {5, 5}, {11, 11}}) {
    const TrendDataSet part = set.Slice(first, last);
    ASSERT_EQ(part.Count(), last - first + 1);
    for (std::size_t i = 0; i < part.Count(); ++i) {
      EXPECT_EQ(part.Labels[i], "2026-03-02 " + std::to_string(first + i));
      for (int s = 0; s < qx770::kSeriesCount; ++s) EXPECT_EQ(part.Series(s)[i], set.Series(s)[first + i]);
    }
  }
}

TEST(LabelArray, AppendAddsARangeBehindTheLabelsThere) {
  qx770::LabelArray labels;
  labels.push_back("first");
  // Both ends count: labels 1 and 2 are taken.
  labels.append(Sample(4).Labels, 1, 2);
  labels.push_back("");
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0], "first");
  EXPECT_EQ(labels[1], "2026-03-02 1");
  EXPECT_EQ(labels[2], "2026-03-02 2");
  EXPECT_EQ(labels[3], "");
}

TEST(mdlQX770_Common, TheSharedSetIsNeverNull) {
  ASSERT_NE(mdlQX770_Common::TrendDataShared(), nullptr);
  EXPECT_TRUE(mdlQX770_Common::TrendData().Empty());
  mdlQX770_Common::ReplaceTrendData(std::make_shared<TrendDataSet>(Sample(3)));
  EXPECT_EQ(mdlQX770_Common::TrendData().Count(), 3u);
  // Null stands for an empty set, so readers need no null check.
  mdlQX770_Common::ReplaceTrendData(nullptr);
  ASSERT_NE(mdlQX770_Common::TrendDataShared(), nullptr);
  EXPECT_TRUE(mdlQX770_Common::TrendData().Empty());
}

}  // namespace
