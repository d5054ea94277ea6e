#pragma once
// The run compared with the shown one, as the chart and the windows around
// it share it: the log as read and how it lines up with the shown log.
// Drawing it over the chart is CompareOverlay's (CompareOverlay.h).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/RunAlignment.h"
#include "data/TrendDataSet.h"

namespace qx770 {

// The log compared with the shown one, as it was read, and how it lines up
// with the shown log. Shared as it is: a new alignment makes a new one. Only
// an append to the shown log changes one in place: the chart that lined it
// up extends its alignment (CompareOverlay::DataGrew), on the GUI thread,
// once no line is being worked out from it; the places stay where they are
// in memory (a compared run keeps its count), their values move on.
struct ComparedRun {
  std::shared_ptr<const TrendDataSet> data;
  QString name;  // the log's file name: legend entries and read-out
  QString path;
  // data's ElapsedSeconds, worked out once for every alignment.
  std::shared_ptr<const std::optional<std::vector<std::int64_t>>> times;
  AlignMode requested = AlignMode::ElapsedTime;  // alignment.mode is the one applied
  RunAlignment alignment;
  // alignment.places at the start of every block of each min/max level:
  // blockPlaces[k][b] = places[b * 16^(k+1)]. A dense line searches these
  // small arrays for its column ends instead of all the places.
  std::vector<std::vector<double>> blockPlaces;
  // The shown set the alignment was worked out for, and its records then.
  std::weak_ptr<const TrendDataSet> alignedTo;
  std::size_t alignedCount = 0;
};

// run lined up with shown (all of its records) by mode: run itself when it
// already is, else a copy with a fresh alignment.
std::shared_ptr<const ComparedRun> AlignedRun(const std::shared_ptr<const ComparedRun>& run,
                                              const std::shared_ptr<const TrendDataSet>& shown, AlignMode mode);

// The alignment chosen in the charts' menus, for the rest of the session.
AlignMode SessionAlignMode();
void SetSessionAlignMode(AlignMode mode);

}  // namespace qx770
