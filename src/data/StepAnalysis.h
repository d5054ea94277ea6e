#pragma once
// The steps of a chamber program, read from each loop's set value (SV), and
// how well the process value (PV) followed each of them. Temperature and
// humidity are split and judged separately.
//
// Steps are found and measured on the whole data set, whatever is in view:
// each step knows the step before it (an overshoot's side) and its own
// records, so a soak reads the same in the whole log's table and in a zoom
// onto it. A range (a zoom, the range window's stretch) only selects which
// steps are shown and judged: those with a record in it, but for a step
// whose only record there is the one it shares with a neighbour (steps
// meet at a record; the neighbour shows it). A step wholly inside the range
// is shown as the whole set judged it; one that reaches past an end of the
// range is shown cut to the range (its records, duration, SV and glitches
// there) and never judged.
//
// Two phases: SV is first cut into the program's segments, then each
// segment is judged.
//
// Segments. A loop's SV is read as flat stretches (records with the same
// SV, compared at the log's decimals) and the changes between them. The
// shortest soak is a minute (first to last record) and three records.
// - A glitch: after a flat stretch as long as the shortest soak, SV leaves
//   its value and comes back to it before the records off it last as long
//   as a soak (one-record spikes, flicker, alternation); or a single record
//   against the direction SV keeps on both sides of it (a dip in a ramp).
//   The glitch's records keep the stretch's SV, and the glitch is noted in
//   the step it lies in (Step::glitches).
// - A soak is a flat stretch as long as the shortest soak.
// - A slow ramp climbs in single steps of the log's resolution (0.1 at one
//   decimal) with flat stretches between: a flat stretch between two such
//   steps in the same direction belongs to the ramp, however long, when it
//   lasts at most twice as long as a neighbouring stretch of the same kind
//   (a stretch's length here is the time SV holds its value, up to the next
//   change). A soak between two equally slow ramps lasts longer than that
//   and stays a soak.
// - Everything between two soaks (or a soak and an end of the log) is SV
//   on the move: it is cut where SV turns (up then down) into pieces, each
//   moving in one direction; pieces never merge. A piece under a minute or
//   under three records is a jump, a longer one a ramp: so a ramp that runs
//   straight into a jump back is a ramp and a jump, and a ramp's SV from and
//   to always differ.
// - Loop off: a run of records in which the loop's SV is 0.0 and its MV 0
//   (humidity switched off for a cold phase), lasting as long as the
//   shortest soak, is a segment of its own (StepKind::Off): shown, never
//   judged, never in the verdict. It ends the steps before it and begins
//   those after it as the log's ends do, except that a ramp or jump next to
//   it is not cut (it did not go on into it). Shorter runs are read as SV.
// Steps meet at a record: a ramp or jump runs from the last record of the
// soak before it to the first record of the soak after it, and where SV
// turns the two pieces share the first record of the turning value. The
// steps' durations therefore add up to the log's, but for the interval
// on either side of a loop-off stretch.
// Cut steps: a step that reaches past an end of the range, or lies at an
// end of a usable stretch of times, is cut (Step::cut); so is a ramp or jump
// at an end of the log (it may have begun earlier, or go on). A cut step is
// shown, never judged. While the log is followed, the last step at its end
// (of any kind) is in progress instead (Step::inProgress): shown as "in
// progress", not cut, never judged, until the log ends or grows past it.
//
// Times come from the data set's time line (TimeLine): a clock change of
// the logged clock (an hour forward or back) is taken out, so durations,
// rates and settling times are right across it. The set is cut into the
// time line's usable stretches (a record with no time, or a time earlier
// than the one before it by anything but a clock change, ends one) and each
// stretch is split and judged on its own times. Only a set with no usable
// stretch is worked in records (timesUsable is false): a record then counts
// as one unit of time: a step over records 10..20 lasts 10, rates are per
// record, and "under a minute" is not tested (only "under three records").
//
// Judging. |PV - SV| is compared with a loop's band by ToleranceRule (at the
// log's decimal resolution: a reading exactly on the edge is inside).
// Records whose SV or PV is not finite (an overflowing field reads as
// infinity) are skipped: they are neither inside nor outside, and take no
// part in any figure.
// - Soak: a soak shorter than the shortest soak (a log holding one short
//   flat stretch) is not judged. PV is compared with the soak's SV (a glitch
//   of SV does not move it). Settled (settledAt) at the first record of the
//   first run of records inside SV ± band that lasts the shortest soak; the
//   settling time runs from the soak's first record to it. Once settled, PV
//   must stay inside to the soak's end: the first record outside fails the
//   soak, "out of tolerance at 07:40:00 for 0:06:00" (the record's clock
//   time, and the time from it to the first record back inside, or to the
//   soak's end). No such run: "not settled". With a longest settling time
//   for the loop (StepTolerances::maxSettling), a soak whose settling time
//   exceeds it fails, "settled after 0:12:00, longer than 0:10:00" (this
//   reason comes before one of leaving the band later); it is not applied
//   when times are not usable. Overshoot: the largest
//   excursion of PV beyond SV on the far side from where PV came: from below
//   when the step before raised SV, from above when it lowered it; with no
//   such step, PV's side at the soak's first compared record, and when PV
//   is on SV there the largest excursion either side. After settling: half
//   of PV's max - min and its sample standard deviation.
// - Ramp: programmed rate = (svTo - svFrom) / the time the program took,
//   per minute: SV moves in N changes (records past every value before
//   them in the ramp's direction), one tread each, a tread being the time
//   from the first change to the last over N - 1 (the duration when N < 2).
//   A ramp written at every record gives its duration; a staircase (0.1 a
//   minute logged every 10 s) is not shortened by the tread it held at its
//   start value before its first change;
//   achieved rate = least-squares slope of PV against time over the ramp's
//   records, per minute; lag = largest |PV - SV|. Passes when
//   |achieved - programmed| <= ratePercent % of |programmed|, else fails:
//   "rate off by 23 %" (the difference in % of the programmed rate, shown
//   with as few decimals as make it exceed ratePercent). A ramp without two
//   PV readings at different times is not judged.
// - A loop the user left out of the verdict (StepTolerances::judged, kept
//   in Tolerance.CFG, or --loops) is neither split nor judged: it is listed
//   as "not judged: left out by the user", as a loop not in use is listed.
// - Excused records: the records of the excused stretches of the notes
//   beside the log (LogNotes.h: the door opened as the test plan allows),
//   given to AnalyseSteps. They are judged as a record that is not compared
//   is: neither inside nor outside, in no figure. So a soak that leaves its
//   band inside an excused stretch and is back inside after it passes; a run
//   inside the band goes on across them; overshoot, share within, stability
//   and the side PV came from skip them; a ramp's achieved rate, lag and
//   share within skip them. SV, and so the steps found, the programmed rate,
//   durations and settling times (clock time from the soak's start), is not
//   touched, nor is the data. A soak or ramp whose records are all excused
//   is not judged (StepVerdict: "excused"). The analysis keeps the excused
//   stretches inside the range and their length (StepAnalysis::excused),
//   which the verdict line states.
// - A range with nothing judged gives "No step to judge" (StepVerdict).
// - Soaks and ramps: share within = records within the band / records
//   compared.
// - Jumps carry no verdict and are not counted.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Statistics.h"
#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

namespace qx770 {

enum class StepKind { Soak, Ramp, Jump, Off };

struct StepTolerances {
  std::array<double, 2> band{2.0, 5.0};  // allowed |PV - SV| per Loop (°C, %)
  double ratePercent = 10.0;             // allowed |achieved - programmed| rate, % of programmed
  // The loops the verdict takes, by Loop. A loop the user left out has no
  // steps: it is listed as left out, never judged, never in the verdict.
  std::array<bool, 2> judged{true, true};
  // The longest settling time a soak may take, per Loop, in seconds; none:
  // no limit. A soak that settles later fails.
  std::array<std::optional<double>, 2> maxSettling;
  bool operator==(const StepTolerances&) const = default;
};

// The words for StepTolerances::judged, as Tolerance.CFG and --loops write
// them: "both", "temperature", "humidity", "none".
const char* JudgedLoopsWord(const std::array<bool, 2>& judged);
// The loops of such a word (case and blanks around it do not matter);
// nothing for any other text.
std::optional<std::array<bool, 2>> ParseJudgedLoops(std::string_view word);

struct Step {
  Loop loop = Loop::Temperature;
  StepKind kind = StepKind::Soak;
  std::size_t first = 0, last = 0;  // records, inclusive, indices into the data set
  double svFrom = 0, svTo = 0;      // SV at first and at last (equal for a soak)
  double duration = 0;              // seconds (records when times are not usable), first to last

  // Soak.
  std::optional<std::size_t> settledAt;  // first record of the first run inside SV ± band lasting the shortest soak
  double settlingTime = 0;               // first to settledAt, seconds (records); 0 when not settled
  double overshoot = 0;                  // largest excursion of PV beyond SV past the side it came from; >= 0
  double halfRange = 0, stdDev = 0;      // PV after settling: (max - min) / 2, sample deviation; 0 when not settled

  std::optional<std::size_t> outsideAt;  // once settled, the first record outside the band
  double outsideFor = 0;                 // from it to the first record back inside (or the soak's end)

  // Soak and ramp.
  double shareWithin = 0;  // records with |PV - SV| <= band / records compared, 0..1; 0 when none compared

  // Ramp.
  double programmedRate = 0;  // (svTo - svFrom) per minute (per record) of the program's time, see above
  double achievedRate = 0;    // least-squares slope of PV per minute (per record)
  double maxLag = 0;          // largest |PV - SV|

  // Glitches of SV inside the step: records whose SV left the step's and
  // came back too soon for a step of their own.
  std::vector<RecordRun> glitches;
  // Cut by an end of the range or of a usable stretch (a ramp or jump also
  // by an end of the log): shown, never judged.
  bool cut = false;
  // The last step of a log that is being followed: it goes on. Shown as in
  // progress (not cut), never judged.
  bool inProgress = false;
  // Every record of the soak or ramp is excused: shown, never judged.
  bool excused = false;

  // Soaks and ramps are judged; jumps and loop-off stretches carry no
  // verdict and are not counted.
  bool judged = false;
  // Its number in the whole log: 1, 2, ... for its loop's judged steps in
  // time order, set when the whole set is worked out; a step a range shows
  // whole keeps it, so step 14 is the same step in any zoom. Nothing for
  // the others (and for a step cut by the range).
  std::optional<int> number;
  bool pass = false;
  std::string reason;  // why it failed: "not settled", "rate off by 23 %"; empty when it passed
};

struct StepAnalysis {
  bool timesUsable = true;
  std::vector<ClockChange> clockChanges;   // of the logged clock, inside the range
  // A loop not in use over the whole log (its SV stays 0.0, or stays at one
  // value while PV never comes within the band and MV stays 0): no steps,
  // never judged, never in the verdict.
  std::array<bool, 2> notInUse{false, false};
  // A loop in use that the user left out of the verdict
  // (StepTolerances::judged): no steps, never judged.
  std::array<bool, 2> leftOut{false, false};
  std::array<std::vector<Step>, 2> loops;  // by Loop, in time order
  // The excused records inside the range: merged, in order, cut to the
  // range; and their length, the time from each stretch's first record to
  // its last summed (records when times are not usable).
  std::vector<RecordRun> excused;
  double excusedDuration = 0;
};

// The steps of the whole data set, found and judged on its time line: what
// any range selects from. The two loops are worked out on two threads.
struct WholeSteps {
  TimeLine line;
  StepAnalysis analysis;  // over every record of the set
};
// excused: records left out of the judging (see above), in any order.
WholeSteps AnalyseWholeSet(const TrendDataSet& data, const StepTolerances& tolerances,
                           const std::vector<RecordRun>& excused = {});

// The steps that records first..last (inclusive; first <= last <
// data.Count(), the set whole was worked out on) show, as the header says:
// whole steps as the whole set judged them, steps cut by the range cut to
// it; with followed, the last step at the log's end in progress. An empty
// analysis for no such range.
StepAnalysis SelectSteps(const WholeSteps& whole, const TrendDataSet& data, std::size_t first, std::size_t last,
                         bool followed = false);

// AnalyseWholeSet and SelectSteps in one (the log not followed).
StepAnalysis AnalyseSteps(const TrendDataSet& data, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances, const std::vector<RecordRun>& excused = {});
// The same on the data set's time line, built once by the caller.
StepAnalysis AnalyseSteps(const TrendDataSet& data, const TimeLine& line, std::size_t first, std::size_t last,
                          const StepTolerances& tolerances, const std::vector<RecordRun>& excused = {});

// The length of a run of records as the analysis counts an excused
// stretch's: seconds on the time line within its usable stretches, or
// records when timed is false.
double RunLength(const TimeLine& line, const RecordRun& run, bool timed);

// "H:MM:SS" of a duration in seconds, or "N records" when not timed.
std::string SpanText(double span, bool timed);

// The whole set's steps of the last data set and tolerances asked for,
// kept until another set (or the same set grown by an append) or other
// tolerances are asked for: opening "Steps..." again, on another zoom,
// only selects. Safe to ask from any thread.
class WholeStepsCache {
 public:
  std::shared_ptr<const WholeSteps> Of(const std::shared_ptr<const TrendDataSet>& data,
                                       const StepTolerances& tolerances, const std::vector<RecordRun>& excused = {});

 private:
  std::mutex mutex_;
  std::weak_ptr<const TrendDataSet> data_;
  std::size_t count_ = 0;
  StepTolerances tolerances_;
  std::vector<RecordRun> excused_;
  std::shared_ptr<const WholeSteps> kept_;
};

}  // namespace qx770
