#pragma once
// Statistics of the records in view: per series minimum, maximum, mean and
// standard deviation, and for each control loop how well the process value
// (PV) held its set value (SV) within a tolerance.
//
// |PV - SV| is compared with the tolerance by ToleranceRule (at the log's own
// decimal resolution), so a reading exactly on the edge of the tolerance is
// inside.
//
// Samples that are not finite (an overflowing field reads as infinity) are
// left out, as the chart leaves them out; a record whose SV or PV is not
// finite has no deviation: it is not counted in the share and it ends a
// stretch outside the tolerance.
//
// Excused records (the excused stretches of the notes beside the log, see
// LogNotes.h) are left out of the tolerance figures alone, as a record with
// no deviation is: not compared, not within, not in the largest deviation,
// and they end a stretch outside. The series' own figures (minimum, maximum,
// mean, deviation) take every record: excusing never changes the data.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/ToleranceRule.h"
#include "data/TrendDataSet.h"

namespace qx770 {

struct SeriesStats {
  std::size_t count = 0;  // finite samples
  double min = 0, max = 0, mean = 0;
  double stdDev = 0;  // sample standard deviation (n - 1), as a spreadsheet's STDEV; 0 for one sample
};

struct LoopStats {
  std::size_t compared = 0;      // records with a finite SV and PV, not excused
  std::size_t excused = 0;       // records left out as excused
  double maxDeviation = 0;       // largest |PV - SV|, at the resolution compared
  std::size_t within = 0;        // records with |PV - SV| <= tolerance
  double ShareWithin() const { return compared ? double(within) / double(compared) : 0; }
  // The longest run of consecutive records with |PV - SV| > tolerance; the
  // first such run when several are equally long. Indices into the data set.
  std::size_t longestOutside = 0;
  std::size_t longestOutsideStart = 0;
};

struct ViewStats {
  std::array<SeriesStats, kSeriesCount> series;
  std::array<LoopStats, 2> loops;  // by Loop
};

// Over records first..last (inclusive; first <= last < data.Count()).
// tolerances: the allowed |PV - SV| per loop (temperature in °C, humidity in %).
// excused: records left out of the tolerance figures (see above), in any order.
// The two loops are worked out on two threads.
ViewStats ComputeViewStats(const TrendDataSet& data, std::size_t first, std::size_t last,
                           const std::array<double, 2>& tolerances, const std::vector<RecordRun>& excused = {});

}  // namespace qx770
