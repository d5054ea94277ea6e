#pragma once
// Comparing one run with another: where the records of a compared log lie
// on the record axis of the shown log, and which compared record lines up
// with a shown record.
//
// Both logs are counted from their own first record. By elapsed time, a
// compared record that is t seconds into its run lines up with the moment t
// seconds into the shown run. At program start, the moments where each run's
// program began line up instead: the first record whose SV differs from the
// run's first SV. Temperature SV decides when it changes in both logs, else
// humidity SV when that changes in both; when neither does, the runs line up
// by elapsed time.
//
// The shown run's own time stamps turn a moment into a place on its record
// axis (between two records in proportion to their times; before the first
// and after the last record at the run's mean interval), so logs sampled at
// different intervals line up by time, not by record. Only the
// kPlacedBeyond compared records nearest the shown run on either side of it
// are placed so; those further out lie at -infinity before it and +infinity
// after it. A line is drawn from the last record before the chart's left
// edge to the first after its right edge, and no edge lies beyond the shown
// run, so these are never drawn; being left out, they need no placing again
// each time the shown log grows (its mean interval changes).
//
// Times come from each log's time line (TimeLine): they are usable when
// every record of a log lies in one usable stretch of it (every record has
// a time stamp, and times never go back but by a clock change, which is
// taken out), and (for the shown log) they span some time. When either log's
// times are not usable, both are counted in records instead: record i of one
// lines up with record i of the other (or, at program start, the two
// program-start records line up).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "data/Statistics.h"
#include "data/TrendDataSet.h"

namespace qx770 {

enum class AlignMode { ElapsedTime, ProgramStart };

// How many compared records beyond each end of the shown run are placed.
inline constexpr std::size_t kPlacedBeyond = 1024;

struct RunAlignment {
  AlignMode mode = AlignMode::ElapsedTime;        // as applied: ProgramStart only when both runs have one
  bool byRecords = false;                         // times not usable: offset and places count records
  std::optional<Loop> startLoop;                  // ProgramStart: the loop whose SV gave the starts
  std::size_t shownStart = 0, comparedStart = 0;  // ProgramStart: the records where SV first changed
  // How far into its run a compared record is, minus how far into the shown
  // run the moment it lines up with is: seconds (records when byRecords).
  // 0 by elapsed time; at program start, compared start minus shown start.
  double offset = 0;
  // Per compared record: its place on the shown run's record axis (record
  // index of the shown log, fractional; below 0 or past the last record
  // where it lies outside the shown run, infinite beyond the kPlacedBeyond
  // nearest it). Never decreasing.
  std::vector<double> places;
};

// The first record whose SV of loop differs from the first (finite) SV of the
// log; nothing when it never changes.
std::optional<std::size_t> ProgramStart(const TrendDataSet& data, Loop loop);

// Each record's seconds since the log's first record, when the log's times
// are usable (see above; a shown log must span some time, needSpan).
std::optional<std::vector<std::int64_t>> ElapsedSeconds(const TrendDataSet& data, bool needSpan);

RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared, AlignMode mode);
// The same with the compared log's ElapsedSeconds(compared, false) worked
// out before (a compared log lined up again and again with a growing one).
RunAlignment AlignRuns(const TrendDataSet& shown, const TrendDataSet& compared,
                       const std::optional<std::vector<std::int64_t>>& comparedTimes, AlignMode mode);
// The same with the shown log's ElapsedSeconds(shown, true) worked out
// before as well (kept to extend the alignment on appends).
RunAlignment AlignRuns(const TrendDataSet& shown, const std::optional<std::vector<std::int64_t>>& shownTimes,
                       const TrendDataSet& compared, const std::optional<std::vector<std::int64_t>>& comparedTimes,
                       AlignMode mode);

// The compared records whose places ExtendAlignment worked out again: the
// two stretches [first, second) before the shown run's first record and
// from about its old end on. Every other place stayed.
struct PlacesMoved {
  std::pair<std::size_t, std::size_t> before, after;
};

// Lines the compared run up again after records were appended to the shown
// log (or its records from firstChanged on rewritten), reworking only what
// the new records move: the places of the compared records that line up
// with them or with moments after the shown run's old last record, and
// those before its first record (placed at its mean interval). shownTimes
// holds ElapsedSeconds(shown) of the records a was worked out for and is
// extended with the new ones. The result equals AlignRuns on the grown
// log. False (a and shownTimes as they were) when the new records change
// more than that: the runs are lined up by records, the times of the new
// records are not usable, or (aligned at program start) the shown run's
// program start lies among them or has not been found yet, or the runs
// line up at the humidity's start (the temperature's may yet decide); then
// AlignRuns lines them up afresh. moved, when given, tells which places
// were worked out again.
bool ExtendAlignment(RunAlignment& a, std::vector<std::int64_t>& shownTimes, const TrendDataSet& shown,
                     std::size_t firstChanged, const std::optional<std::vector<std::int64_t>>& comparedTimes,
                     AlignMode requested, PlacesMoved* moved = nullptr);

// The compared record that lines up with shown record i: the one nearest in
// time (the earlier of two equally near), or by records the one at the same
// distance from the start. Nothing when that moment lies before the compared
// run's first record or after its last.
std::optional<std::size_t> ComparedRecordAt(const TrendDataSet& shown, const TrendDataSet& compared,
                                            const RunAlignment& alignment, std::size_t i);

// The compared records whose places lie within shown records first..last
// (the stretch of the compared run that lines up with them); nothing when
// none does.
std::optional<std::pair<std::size_t, std::size_t>> ComparedStretch(const RunAlignment& alignment, std::size_t first,
                                                                   std::size_t last);

}  // namespace qx770
