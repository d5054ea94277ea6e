// The step analysis against programs whose answers are worked out by hand:
// values are written in tenths (whole numbers), every expected figure is
// written out below from those tenths, and least-squares slopes come from
// exact integer sums. Then random programs made of known soaks, ramps and
// jumps: the steps found are the ones they were made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"
#include "data/StepVerdict.h"
#include "support/TestSeed.h"

// The tables below name only the figures a row sets; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace qx770;

namespace {

constexpr int kInfinity = INT_MIN;  // a value in tenths that stands for an overflowing field
constexpr int kSecondsPerRecord = 15;

// One loop's SV and PV in tenths, record by record.
struct LoopTenths {
  std::vector<int> sv, pv;
  LoopTenths& Add(int svTenths, int pvTenths) {
    sv.push_back(svTenths);
    pv.push_back(pvTenths);
    return *this;
  }
  LoopTenths& Hold(int records, int svTenths, int pvTenths) {
    for (int i = 0; i < records; ++i) Add(svTenths, pvTenths);
    return *this;
  }
  std::size_t Count() const { return sv.size(); }
};

double Value(int tenths) {
  return tenths == kInfinity ? std::numeric_limits<double>::infinity() : tenths / 10.0;
}

// "2026-03-02 08:00:00" + 15 s a record.
std::string Stamp(std::size_t record) {
  const long long t = 8 * 3600 + kSecondsPerRecord * (long long)record;
  char text[48];
  std::snprintf(text, sizeof text, "2026-03-%02lld %02lld:%02lld:%02lld", 2 + t / 86400, t / 3600 % 24, t / 60 % 60,
                t % 60);
  return text;
}

// Both loops written with one decimal, MVs 40.0 and 30.0 (both loops in
// use); a loop left empty holds 50.0 / 50.0.
TrendDataSet Data(LoopTenths temp, LoopTenths humi) {
  const std::size_t n = std::max(temp.Count(), humi.Count());
  if (temp.Count() == 0) temp.Hold(int(n), 500, 500);
  if (humi.Count() == 0) humi.Hold(int(n), 500, 500);
  TrendDataSet d;
  for (std::size_t i = 0; i < n; ++i) {
    d.TempSv.push_back(Value(temp.sv[i]));
    d.TempPv.push_back(Value(temp.pv[i]));
    d.TempMv.push_back(40);
    d.HumiSv.push_back(Value(humi.sv[i]));
    d.HumiPv.push_back(Value(humi.pv[i]));
    d.HumiMv.push_back(30);
    d.Labels.push_back(Stamp(i));
  }
  d.Decimals = {1, 1, 1, 1, 1, 1};
  return d;
}

// The least-squares slope of tenths[first..last] (infinities left out)
// against the record number, in units (not tenths) per record, from exact
// integer sums.
double SlopePerRecord(const std::vector<int>& tenths, std::size_t first, std::size_t last) {
  long long n = 0, sk = 0, skk = 0, sy = 0, sky = 0;
  for (std::size_t i = first; i <= last; ++i) {
    if (tenths[i] == kInfinity) continue;
    const long long k = (long long)(i - first), y = tenths[i];
    ++n, sk += k, skk += k * k, sy += y, sky += k * y;
  }
  return double(n * sky - sk * sy) / double(n * skk - sk * sk) / 10;
}

// ---- The programs -------------------------------------------------------------

// SV of a ramp 25.0 -> 85.0 at 1 °C/min sampled every 15 s: 2.5 tenths a
// record, written with one decimal (halves up): 25.0, 25.3, 25.5, 25.8, ...
int RampUpTenths(int k) { return 250 + (5 * k + 1) / 2; }

// Temperature:
//   0..19     soak 25.0, PV on SV
//   19..259   ramp 25.0 -> 85.0 at 1 °C/min (240 records), PV on SV
//   259..498  soak 85.0: PV 85.0 85.5 86.0 86.5 87.0 86.5 86.0 85.5, then 85.0
//   498..578  ramp 85.0 -> 45.0 at 2 °C/min (0.5 a record), PV only 0.4 a record
//   578..637  soak 45.0: PV from 53.0 down 0.5 a record to 45.0, then 45.0
LoopTenths ChamberProgram() {
  LoopTenths t;
  t.Hold(19, 250, 250);
  for (int k = 0; k < 240; ++k) t.Add(RampUpTenths(k), RampUpTenths(k));
  for (int pv : {850, 855, 860, 865, 870, 865, 860, 855}) t.Add(850, pv);
  t.Hold(232, 850, 850);
  for (int k = 1; k <= 80; ++k) t.Add(850 - 5 * k, 850 - 4 * k);
  for (int j = 1; j < 60; ++j) t.Add(450, std::max(450, 530 - 5 * j));
  return t;
}

// Humidity: 50.0, a jump to 80.0 (PV overshooting to 83.0 inside the band),
// a slow ramp down to 79.0 in 0.1 steps every 8 records (2 minutes), a soak,
// the same slow ramp on to 78.0, a soak, a jump to 90.0.
//   0..19  50.0 | 20..59 80.0 | 60..131 treads 79.9..79.1 | 132..171 79.0
//   172..243 treads 78.9..78.1 | 244..303 78.0 | 304..343 90.0
LoopTenths HumiditySteps() {
  LoopTenths h;
  h.Hold(20, 500, 500);
  for (int pv : {500, 600, 700, 780, 830, 810}) h.Add(800, pv);
  h.Hold(34, 800, 800);
  for (int tread = 1; tread <= 9; ++tread) h.Hold(8, 800 - tread, 800 - tread);
  h.Hold(40, 790, 790);
  for (int tread = 1; tread <= 9; ++tread) h.Hold(8, 790 - tread, 790 - tread);
  h.Hold(60, 780, 780);
  h.Hold(40, 900, 900);
  return h;
}

// ---- Expected steps -----------------------------------------------------------

struct Want {
  StepKind kind = StepKind::Soak;
  std::size_t first = 0, last = 0;
  double svFrom = 0, svTo = 0, duration = 0;
  std::optional<std::size_t> settledAt;
  double settlingTime = 0, overshoot = 0, halfRange = 0, stdDev = 0;
  double shareWithin = 0;
  double programmedRate = 0, achievedRate = 0, maxLag = 0;
  bool judged = true, pass = true;
  std::string reason;
  bool cut = false;
};

// The step as it shows when cut by an end of the range or of a stretch:
// where it lies, never judged.
Want Cut(Want w) {
  w.cut = true, w.judged = false, w.pass = false, w.reason.clear();
  return w;
}

constexpr StepKind kSoak = StepKind::Soak, kRamp = StepKind::Ramp, kJump = StepKind::Jump;

// The sample deviation of values whose differences from one of them sum to
// sum and whose squares sum to squares (n values).
double Deviation(double sum, double squares, double n) { return std::sqrt((squares - sum * sum / n) / (n - 1)); }

void ExpectNear(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-9 * (1 + std::abs(want))) << what;
}

void ExpectSteps(const std::vector<Step>& got, const std::vector<Want>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) {
    const Step& g = got[k];
    const Want& w = want[k];
    const std::string at = what + ", step " + std::to_string(k);
    EXPECT_EQ(int(g.kind), int(w.kind)) << at;
    EXPECT_EQ(g.first, w.first) << at;
    EXPECT_EQ(g.last, w.last) << at;
    ExpectNear(g.svFrom, w.svFrom, at + " svFrom");
    ExpectNear(g.svTo, w.svTo, at + " svTo");
    ExpectNear(g.duration, w.duration, at + " duration");
    EXPECT_EQ(g.judged, w.judged) << at;
    EXPECT_EQ(g.pass, w.pass) << at;
    EXPECT_EQ(g.reason, w.reason) << at;
    EXPECT_EQ(g.cut, w.cut) << at;
    if (w.cut) continue;
    if (w.kind == kSoak) {
      EXPECT_EQ(g.settledAt, w.settledAt) << at;
      ExpectNear(g.settlingTime, w.settlingTime, at + " settling time");
      ExpectNear(g.overshoot, w.overshoot, at + " overshoot");
      ExpectNear(g.halfRange, w.halfRange, at + " half range");
      ExpectNear(g.stdDev, w.stdDev, at + " deviation");
    }
    if (w.kind == kRamp) {
      ExpectNear(g.programmedRate, w.programmedRate, at + " programmed rate");
      ExpectNear(g.achievedRate, w.achievedRate, at + " achieved rate");
      ExpectNear(g.maxLag, w.maxLag, at + " lag");
    }
    if (w.kind != kJump) ExpectNear(g.shareWithin, w.shareWithin, at + " share within");
  }
}

// A soak whose PV stays on SV throughout.
Want Quiet(std::size_t first, std::size_t last, double sv, double secondsPerRecord = kSecondsPerRecord) {
  return {.kind = kSoak, .first = first, .last = last, .svFrom = sv, .svTo = sv,
          .duration = double(last - first) * secondsPerRecord, .settledAt = first, .shareWithin = 1};
}

struct Case {
  const char* name;
  TrendDataSet data;
  std::size_t first, last;
  StepTolerances tolerances;
  bool timesUsable;
  std::vector<Want> temperature, humidity;
};

// Labels that are not all usable times: every one blank, one that names no
// real day, one earlier than the record before it.
TrendDataSet WithLabels(TrendDataSet d, const char* how) {
  const std::string kind = how;
  LabelArray labels;
  for (std::size_t i = 0; i < d.Count(); ++i) {
    if (kind == "blank") labels.push_back("");
    else if (kind == "no such day" && i == 300) labels.push_back("2026-02-30 09:15:00");
    else if (kind == "backwards" && i == 300) labels.push_back(Stamp(298));
    else labels.push_back(Stamp(i));
  }
  d.Labels = labels;
  return d;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const StepTolerances band1{{1.0, 5.0}, 10.0};
  const LoopTenths chamber = ChamberProgram();
  const TrendDataSet chamberData = Data(chamber, {});

  // The whole chamber program, in seconds.
  // Ramp up: PV = SV = 2.5 k tenths + 0.5 on odd k (k = 0..240). The odd
  // records (k = 1, 3, .., 239: 120 of them, mean 120 = the mean of k) add
  // nothing to the slope: 2.5 tenths / 15 s = 1.0 °C/min.
  // Soak 85.0 (band 1.0): outside at 86.5, 87.0, 86.5 (records 262..264);
  // settled at 265 (86.0, on the edge), 6 records = 90 s after 259. After
  // settling 86.0, 85.5 and 232 x 85.0: from 85.0 the differences sum to 1.5,
  // their squares to 1.25, over 234 values. Came from below: overshoot 2.0.
  // Ramp down: programmed -40.0 / 20 min = -2.0; PV -0.4 / 15 s = -1.6:
  // off by 0.4 / 2.0 = 20 %. Lag k tenths, 8.0 at k = 80; within 1.0 for
  // k = 0..10: 11 of 81.
  // Soak 45.0: PV 53.0 - 0.5 j is within 1.0 from j = 14 (46.0): settled at
  // 592, 210 s. Came from above and never went below: overshoot 0. After
  // settling 46.0, 45.5 and 44 x 45.0 (46 values).
  const std::vector<Want> chamberSteps = {
      Quiet(0, 19, 25.0),
      {.kind = kRamp, .first = 19, .last = 259, .svFrom = 25.0, .svTo = 85.0, .duration = 3600,
       .shareWithin = 1, .programmedRate = 1.0, .achievedRate = 1.0, .maxLag = 0},
      {.kind = kSoak, .first = 259, .last = 498, .svFrom = 85.0, .svTo = 85.0, .duration = 239 * 15,
       .settledAt = 265, .settlingTime = 90, .overshoot = 2.0, .halfRange = 0.5,
       .stdDev = Deviation(1.5, 1.25, 234), .shareWithin = 237.0 / 240},
      {.kind = kRamp, .first = 498, .last = 578, .svFrom = 85.0, .svTo = 45.0, .duration = 1200,
       .shareWithin = 11.0 / 81, .programmedRate = -2.0, .achievedRate = -1.6, .maxLag = 8.0, .pass = false,
       .reason = "rate off by 20 %"},
      {.kind = kSoak, .first = 578, .last = 637, .svFrom = 45.0, .svTo = 45.0, .duration = 59 * 15,
       .settledAt = 592, .settlingTime = 210, .overshoot = 0, .halfRange = 0.5,
       .stdDev = Deviation(1.5, 1.25, 46), .shareWithin = 46.0 / 60},
  };
  cases.push_back({"ramp 25 -> 85 at 1 °C/min, overshoot, a ramp too slow", chamberData, 0, 637, band1, true,
                   chamberSteps, {Quiet(0, 637, 50.0)}});

  // The same program with no usable times: every figure in records. A
  // record is one unit of time: the ramp up lasts 240 and climbs 0.25 a
  // record; the soak settles 6 records in.
  std::vector<Want> inRecords = chamberSteps;
  for (Want& w : inRecords) {
    w.duration /= kSecondsPerRecord;
    w.settlingTime /= kSecondsPerRecord;
    w.programmedRate /= 60.0 / kSecondsPerRecord;  // 1.0 per minute is 0.25 a record
    w.achievedRate /= 60.0 / kSecondsPerRecord;
  }
  // In records the shortest soak is three records: PV 85.0, 85.5, 86.0 at
  // 259..261 settle the soak, and 86.5, 87.0, 86.5 after it fail it. From
  // 85.0 the settled differences sum to 8.0, squares 11.0, over 240 values.
  {
    Case c{"blank", WithLabels(chamberData, "blank"), 0, 637, band1, false, inRecords, {Quiet(0, 637, 50.0, 1)}};
    Want& soak = c.temperature[2];
    soak.settledAt = 259, soak.settlingTime = 0, soak.halfRange = 1.0, soak.stdDev = Deviation(8.0, 11.0, 240);
    soak.pass = false, soak.reason = "out of tolerance at record 263 for 3 records";
    cases.push_back(c);
  }
  // A label that is no time, or a time earlier than the one before, ends a
  // usable stretch: each stretch is split on its own times. The soak at 85.0
  // is cut in two; the part after the cut starts on SV and settled.
  {
    Case c{"no such day, outside the range", WithLabels(chamberData, "no such day"), 0, 299, band1, true, {}, {}};
    c.temperature = {chamberSteps[0], chamberSteps[1], chamberSteps[2]};
    Want& soak = c.temperature[2];
    soak.last = 299, soak.duration = 40 * 15;
    soak = Cut(soak);
    c.humidity = {Cut(Quiet(0, 299, 50.0))};
    cases.push_back(c);
    for (const char* how : {"no such day", "backwards"}) {
      const std::size_t second = std::string(how) == "backwards" ? 300 : 301;
      Case whole = c;
      whole.name = how, whole.data = WithLabels(chamberData, how), whole.last = 637;
      whole.temperature.push_back(Cut(Quiet(second, 498, 85.0)));
      whole.temperature.push_back(chamberSteps[3]);
      whole.temperature.push_back(chamberSteps[4]);
      whole.humidity.push_back(Cut(Quiet(second, 637, 50.0)));
      if (second == 300) {  // record 300 reads 298's time: 30 s earlier than its own
        whole.temperature[3].duration += 30;
        whole.humidity[1].duration += 30;
      }
      cases.push_back(whole);
    }
  }

  // Steps cut by the ends of the range. Range 100..300: the ramp from 45.3
  // (k = 81: 250 + 406 / 2 = 453 tenths) over 159 records; the soak's 42
  // records hold the same settling, 34 x 85.0 after 86.0 and 85.5.
  {
    Case c{"steps cut by the range, 100..300", chamberData, 100, 300, band1, true, {}, {Cut(Quiet(100, 300, 50.0))}};
    c.temperature = {
        {.kind = kRamp, .first = 100, .last = 259, .svFrom = 45.3, .svTo = 85.0, .duration = 159 * 15,
         .shareWithin = 1, .programmedRate = 39.7 / (159 * 15 / 60.0),
         .achievedRate = SlopePerRecord(chamber.pv, 100, 259) * 4, .maxLag = 0},
        {.kind = kSoak, .first = 259, .last = 300, .svFrom = 85.0, .svTo = 85.0, .duration = 41 * 15,
         .settledAt = 265, .settlingTime = 90, .overshoot = 2.0, .halfRange = 0.5,
         .stdDev = Deviation(1.5, 1.25, 36), .shareWithin = 39.0 / 42}};
    for (Want& w : c.temperature) w = Cut(w);  // the range cuts every one of them
    cases.push_back(c);
  }
  // Range 10..262: steps are found on the whole log. The first soak is cut
  // to its last 10 records (135 s); the ramp lies wholly inside and reads as
  // the whole log's; the soak at 85.0 is cut to its first 4 records (45 s).
  {
    Case c{"steps cut by the range, 10..262", chamberData, 10, 262, band1, true, {}, {Cut(Quiet(10, 262, 50.0))}};
    c.temperature = {Cut(Quiet(10, 19, 25.0)), chamberSteps[1],
                     Cut({.kind = kSoak, .first = 259, .last = 262, .svFrom = 85.0, .svTo = 85.0, .duration = 45})};
    cases.push_back(c);
  }
  // A range that opens inside a soak (at 265, PV 86.0 above SV) cuts it: it
  // is not judged on part of its records, which would read no overshoot
  // (PV never goes below 85.0 after 265) where the whole soak reads 2.0.
  {
    Case c{"a soak that opens the range", chamberData, 265, 300, band1, true, {}, {Cut(Quiet(265, 300, 50.0))}};
    c.temperature = {{.kind = kSoak, .first = 265, .last = 300, .svFrom = 85.0, .svTo = 85.0, .duration = 35 * 15,
                      .settledAt = 265, .settlingTime = 0, .overshoot = 0, .halfRange = 0.5,
                      .stdDev = Deviation(1.5, 1.25, 36), .shareWithin = 1}};
    for (Want& w : c.temperature) w = Cut(w);  // the range cuts every one of them
    cases.push_back(c);
  }

  // Humidity steps (band 5.0). After the jump to 80.0, PV 50.0, 60.0, 70.0
  // (outside), 78.0, 83.0 (inside: overshoot 3.0 within the band), 81.0, then
  // 80.0: settled at 23 (45 s); from 80.0 the settled differences -2, 3, 1
  // sum to 2, squares 14, over 37 values; range 78.0..83.0.
  // Each slow ramp runs from the last 80.0 (59) to the first 79.0 (132): 73
  // records, 1095 s; its 2-minute treads belong to it. Its programmed rate
  // is one 0.1 tread in 2 minutes: ten changes, the first (60) to the last
  // (132) 72 records = 1080 s over nine treads, -1.0 over ten treads (20 min).
  // The 10-minute soak at 79.0 between two such ramps stays a soak.
  {
    const LoopTenths h = HumiditySteps();
    Case c{"humidity steps", Data({}, h), 0, 343, StepTolerances{}, true, {Quiet(0, 343, 50.0)}, {}};
    const auto slowRamp = [&](std::size_t first, std::size_t last, double from, double to) {
      return Want{.kind = kRamp, .first = first, .last = last, .svFrom = from, .svTo = to, .duration = 73 * 15,
                  .shareWithin = 1, .programmedRate = -1.0 / 20,
                  .achievedRate = SlopePerRecord(h.pv, first, last) * 4, .maxLag = 0};
    };
    c.humidity = {
        Quiet(0, 19, 50.0),
        {.kind = kJump, .first = 19, .last = 20, .svFrom = 50.0, .svTo = 80.0, .duration = 15, .judged = false,
         .pass = false},
        {.kind = kSoak, .first = 20, .last = 59, .svFrom = 80.0, .svTo = 80.0, .duration = 39 * 15, .settledAt = 23,
         .settlingTime = 45, .overshoot = 3.0, .halfRange = 2.5, .stdDev = Deviation(2, 14, 37),
         .shareWithin = 37.0 / 40},
        slowRamp(59, 132, 80.0, 79.0),
        Quiet(132, 171, 79.0),
        slowRamp(171, 244, 79.0, 78.0),
        Quiet(244, 303, 78.0),
        {.kind = kJump, .first = 303, .last = 304, .svFrom = 78.0, .svTo = 90.0, .duration = 15, .judged = false,
         .pass = false},
        Quiet(304, 343, 90.0)};
    cases.push_back(c);
  }

  // Jumps: 25.0 -> 40.0 from one record to the next, and 40.0 -> 60.0 through
  // 50.0 in 30 s, too quick for a ramp. At 60.0 PV is already above SV at
  // the soak's first record (61.2, 61.8, 60.9, 60.3, then 60.0): it came from
  // below, as SV rose, so the overshoot is the 1.8 above. Settled at 23
  // (30 s); after settling 60.9, 60.3 and 6 x 60.0: differences 1.2, squares
  // 0.81 + 0.09, over 8 values.
  {
    LoopTenths t;
    t.Hold(10, 250, 250).Hold(10, 400, 400).Add(500, 500).Hold(10, 600, 600);
    t.pv[21] = 612, t.pv[22] = 618, t.pv[23] = 609, t.pv[24] = 603;
    Case c{"jumps", Data(t, {}), 0, 30, band1, true, {}, {Quiet(0, 30, 50.0)}};
    c.temperature = {Quiet(0, 9, 25.0),
                     {.kind = kJump, .first = 9, .last = 10, .svFrom = 25.0, .svTo = 40.0, .duration = 15,
                      .judged = false, .pass = false},
                     Quiet(10, 19, 40.0),
                     {.kind = kJump, .first = 19, .last = 21, .svFrom = 40.0, .svTo = 60.0, .duration = 30,
                      .judged = false, .pass = false},
                     {.kind = kSoak, .first = 21, .last = 30, .svFrom = 60.0, .svTo = 60.0, .duration = 9 * 15,
                      .settledAt = 23, .settlingTime = 30, .overshoot = 1.8, .halfRange = 0.45,
                      .stdDev = Deviation(1.2, 0.81 + 0.09, 8), .shareWithin = 8.0 / 10}};
    cases.push_back(c);
  }

  // Noise around SV on the very edge of the band: 20.1 - 20.0 is more than
  // 0.1 in binary, yet at one decimal it is the edge, inside. PV repeats
  // 20.1, 19.9, 20.0 over 20 records: 7 x +1, 7 x -1, 6 x 0 tenths, squares
  // 14 hundredths. No step before: the first reading off SV (above) says
  // where PV came from, so the overshoot is the 0.1 below.
  // Humidity: 60.0 with PV 70.0 at the first record (outside 5.0), an SV of
  // infinity at 10 (the soak goes on) and a PV of infinity at 20 (skipped:
  // the soak stays settled from 1, 28 records compared).
  {
    LoopTenths t, h;
    constexpr int kNoise[] = {201, 199, 200};
    for (int i = 0; i < 30; ++i) t.Add(200, kNoise[i % 3]);
    h.Add(600, 700).Hold(29, 600, 600);
    h.sv[10] = kInfinity;
    h.pv[20] = kInfinity;
    Case c{"noise on the edge, values that are not finite", Data(t, h), 0, 29, {{0.1, 5.0}, 10.0}, true, {}, {}};
    c.temperature = {{.kind = kSoak, .first = 0, .last = 29, .svFrom = 20.0, .svTo = 20.0, .duration = 29 * 15,
                      .settledAt = 0, .overshoot = 0.1, .halfRange = 0.1, .stdDev = Deviation(0, 0.20, 30),
                      .shareWithin = 1}};
    c.humidity = {{.kind = kSoak, .first = 0, .last = 29, .svFrom = 60.0, .svTo = 60.0, .duration = 29 * 15,
                   .settledAt = 1, .settlingTime = 15, .overshoot = 0, .shareWithin = 27.0 / 28}};
    cases.push_back(c);
    // Ended by the range at 19: cut, never judged.
    c.name = "values that are not finite, cut by the range at 19";
    c.last = 19;
    c.temperature = {Cut({.kind = kSoak, .first = 0, .last = 19, .svFrom = 20.0, .svTo = 20.0, .duration = 19 * 15})};
    c.humidity = {Cut({.kind = kSoak, .first = 0, .last = 19, .svFrom = 60.0, .svTo = 60.0, .duration = 19 * 15})};
    cases.push_back(c);
  }

  // Soaks that never settle (PV 61.5 / 58.5 around 60.0, band 1.0; the first
  // reading is above, so the overshoot is the 1.5 below) and that come
  // inside only at their last record (humidity: 76.0 x 19, then 74.0).
  {
    LoopTenths t, h;
    for (int i = 0; i < 20; ++i) t.Add(600, i % 2 ? 585 : 615);
    h.Hold(19, 700, 760).Add(700, 740);
    Case c{"never settles, settles at the end", Data(t, h), 0, 19, band1, true, {}, {}};
    c.temperature = {{.kind = kSoak, .first = 0, .last = 19, .svFrom = 60.0, .svTo = 60.0, .duration = 19 * 15,
                      .overshoot = 1.5, .shareWithin = 0, .pass = false, .reason = "not settled"}};
    // Inside only at its last record: it never held the band for a minute.
    c.humidity = {{.kind = kSoak, .first = 0, .last = 19, .svFrom = 70.0, .svTo = 70.0, .duration = 19 * 15,
                   .overshoot = 0, .shareWithin = 1.0 / 20, .pass = false, .reason = "not settled"}};
    cases.push_back(c);
  }
  return cases;
}

}  // namespace

TEST(StepAnalysisTest, ProgramsWorkedOutByHand) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const StepAnalysis a = AnalyseSteps(c.data, c.first, c.last, c.tolerances);
    EXPECT_EQ(a.timesUsable, c.timesUsable);
    if (!c.temperature.empty()) ExpectSteps(a.loops[0], c.temperature, "temperature");
    if (!c.humidity.empty()) ExpectSteps(a.loops[1], c.humidity, "humidity");
    for (int loop = 0; loop < 2; ++loop)
      for (const Step& s : a.loops[std::size_t(loop)]) EXPECT_EQ(int(s.loop), loop);
  }
}

// ---- Random programs ------------------------------------------------------------

namespace {

// A program of one loop made of soaks and the changes between them, with
// the steps it is made of (kind, records and SV) and the glitches put into
// each. PV stays on SV.
struct Made {
  std::vector<int> sv;
  std::vector<Want> steps;
  std::vector<std::vector<RecordRun>> glitches;  // per step
};

int Draw(std::mt19937& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

// The changes, each between two soaks unless it turns into the next:
// Fast   a ramp changing SV every record by 2..10 tenths, 4..12 records long
// Stairs a slow ramp: 0.1 steps with 2..6 flat treads of 1..8 records between
// Quick  1..3 records of change: a jump
// Turn   a fast ramp straight into a fast ramp back, no soak between.
// A soak lasts 5..40 records; next to stairs, more than twice a tread
// (17..40), so that it stays a soak.
Made RandomProgram(std::mt19937& rng) {
  enum Change { Fast, Stairs, Quick, Turn };
  const int changes = Draw(rng, 1, 6);
  std::vector<Change> kinds;
  for (int k = 0; k < changes; ++k) kinds.push_back(Change(Draw(rng, 0, 3)));
  Made m;
  int value = Draw(rng, 200, 800);
  const auto soak = [&](bool besideStairs) {
    const std::size_t first = m.sv.empty() ? 0 : m.sv.size() - 1;  // the change's last record is its first
    const int records = Draw(rng, besideStairs ? 17 : 5, 40);
    while (m.sv.size() < first + std::size_t(records)) m.sv.push_back(value);
    m.steps.push_back({.kind = kSoak, .first = first, .last = m.sv.size() - 1, .svFrom = value / 10.0,
                       .svTo = value / 10.0});
    m.glitches.emplace_back();
    // Now and then a glitch of one or two records (a flicker when two),
    // a minute or more into the soak and back on SV before its end.
    if (records >= 10 && Draw(rng, 0, 1)) {
      const std::size_t at = first + std::size_t(Draw(rng, 5, records - 4)), length = std::size_t(Draw(rng, 1, 2));
      const int off = (Draw(rng, 0, 1) ? 1 : -1) * Draw(rng, 1, 10);
      for (std::size_t k = 0; k < length; ++k) m.sv[at + k] = value + off * int(k % 2 == 0 ? 1 : 2);
      m.glitches.back().push_back({at, at + length - 1});
    }
  };
  // Records moving SV by the given changes; the last one is the next step's first.
  const auto move = [&](StepKind kind, const std::vector<int>& by) {
    const std::size_t first = m.sv.size() - 1;
    const double from = value / 10.0;
    for (int d : by) m.sv.push_back(value += d);
    m.steps.push_back({.kind = kind, .first = first, .last = m.sv.size() - 1, .svFrom = from, .svTo = value / 10.0});
    m.glitches.emplace_back();
  };
  // Now and then with one record dipping back against the ramp, to between
  // the two values before it.
  const auto fast = [&](int direction, int fewest) {
    std::vector<int> by(std::size_t(Draw(rng, fewest, 12)));
    for (int& d : by) d = direction * Draw(rng, 2, 10);
    move(kRamp, by);
    if (Draw(rng, 0, 1)) {
      const std::size_t at = m.steps.back().first + std::size_t(Draw(rng, 2, int(by.size()) - 1));
      m.sv[at] = m.sv[at - 1] - direction * Draw(rng, 1, std::abs(m.sv[at - 1] - m.sv[at - 2]) - 1);
      m.glitches.back().push_back({at, at});
    }
  };
  soak(kinds[0] == Stairs);
  for (int k = 0; k < changes; ++k) {
    const int direction = Draw(rng, 0, 1) ? 1 : -1;
    switch (kinds[std::size_t(k)]) {
      case Fast: fast(direction, 4); break;
      // Away from the soak for a minute or more, so that coming back through
      // its SV is no glitch.
      case Turn: fast(direction, 5), fast(-direction, 4); break;
      case Quick: {
        std::vector<int> by(std::size_t(Draw(rng, 1, 3)));
        for (int& d : by) d = direction * Draw(rng, 2, 30);
        move(kJump, by);
        break;
      }
      case Stairs: {
        const int treads = Draw(rng, 2, 6), length = Draw(rng, treads == 2 ? 2 : 1, 8);
        std::vector<int> by;
        for (int t = 0; t < treads; ++t) {
          by.push_back(direction);
          for (int r = 1; r < length; ++r) by.push_back(0);
        }
        by.push_back(direction);
        move(kRamp, by);
        break;
      }
    }
    soak(kinds[std::size_t(k)] == Stairs || (k + 1 < changes && kinds[std::size_t(k) + 1] == Stairs));
  }
  return m;
}

// The made program padded with its last value to n records.
void PadTo(Made& m, std::size_t n) {
  while (m.sv.size() < n) m.sv.push_back(m.sv.back());
  m.steps.back().last = n - 1;
}

}  // namespace

TEST(StepAnalysisTest, RandomProgramsWithGlitchesSplitIntoTheStepsTheyWereMadeOf) {
  std::mt19937 rng(test::TestSeed());
  for (int run = 0; run < 400; ++run) {
    Made temp = RandomProgram(rng), humi = RandomProgram(rng);
    const std::size_t n = std::max(temp.sv.size(), humi.sv.size());
    PadTo(temp, n);
    PadTo(humi, n);
    const TrendDataSet d = Data({temp.sv, temp.sv}, {humi.sv, humi.sv});
    const StepAnalysis a = AnalyseSteps(d, 0, n - 1, {});
    const Made* made[2] = {&temp, &humi};
    for (int loop = 0; loop < 2; ++loop) {
      const std::vector<Step>& got = a.loops[std::size_t(loop)];
      const std::vector<Want>& want = made[loop]->steps;
      std::string found;
      for (const Step& g : got) found += " " + std::to_string(int(g.kind)) + ":" + std::to_string(g.first) + ".." +
                                         std::to_string(g.last);
      std::string made_;
      for (const Want& w : want) made_ += " " + std::to_string(int(w.kind)) + ":" + std::to_string(w.first) + ".." + std::to_string(w.last);
      ASSERT_EQ(got.size(), want.size()) << "run " << run << ", loop " << loop << ", found" << found << ", made" << made_;
      for (std::size_t k = 0; k < want.size(); ++k) {
        const std::string at = "run " + std::to_string(run) + ", loop " + std::to_string(loop) + ", step " +
                               std::to_string(k);
        EXPECT_EQ(int(got[k].kind), int(want[k].kind)) << at;
        EXPECT_EQ(got[k].first, want[k].first) << at;
        EXPECT_EQ(got[k].last, want[k].last) << at;
        ExpectNear(got[k].svFrom, want[k].svFrom, at);
        ExpectNear(got[k].svTo, want[k].svTo, at);
        EXPECT_EQ(got[k].glitches, made[loop]->glitches[k]) << at;
      }
    }
  }
}

// A loop not in use over the whole log has no steps and stays out of the
// verdict: SV 0.0 throughout, or SV held with PV at ambient and MV 0.
TEST(StepAnalysisTest, LoopsNotInUseAreNeverJudged) {
  struct Row {
    const char* name;
    int sv, pv;
    bool notInUse;
  };
  for (const Row& r : {Row{"SV 0.0", 0, 230, true}, Row{"SV held, PV at ambient, MV 0", 600, 230, true},
                       Row{"SV held, PV on it", 600, 600, false}}) {
    SCOPED_TRACE(r.name);
    LoopTenths h;
    h.Hold(40, r.sv, r.pv);
    TrendDataSet d = Data({}, h);
    d.HumiMv.assign(40, 0.0);
    const StepAnalysis a = AnalyseSteps(d, 0, 39, {});
    EXPECT_EQ(a.notInUse[1], r.notInUse);
    EXPECT_FALSE(a.notInUse[0]);
    EXPECT_EQ(a.loops[1].empty(), r.notInUse);
  }
}

// A longest settling time for a loop: the soak at 50.0 whose PV comes into
// its band at record 8 (2:00 after its first record, 15 s a record) passes
// with a limit of 2:00 or more and fails with a shorter one; the humidity
// soak, on SV throughout, settles at once. A loop left out of the verdict
// has no steps and is listed as left out.
TEST(StepAnalysisTest, LongestSettlingTimeAndLoopsLeftOut) {
  LoopTenths t;
  t.Hold(8, 500, 450).Hold(30, 500, 500);
  const TrendDataSet d = Data(t, {});
  struct Row {
    std::optional<double> limit;  // seconds
    const char* verdict;
  };
  for (const Row& r : {Row{std::nullopt, "PASS: 2 of 2 steps"}, Row{180, "PASS: 2 of 2 steps"},
                       Row{120, "PASS: 2 of 2 steps"},
                       Row{105, "FAIL: step 1, temperature, settled after 0:02:00, longer than 0:01:45"}}) {
    SCOPED_TRACE(r.limit.value_or(-1));
    StepTolerances tolerances;
    tolerances.maxSettling = {r.limit, 60};
    const StepAnalysis a = AnalyseSteps(d, 0, d.Count() - 1, tolerances);
    ASSERT_EQ(a.loops[0].size(), 1u);
    EXPECT_EQ(a.loops[0][0].settlingTime, 120);
    EXPECT_EQ(JudgeSteps(a).text, r.verdict);
  }
  StepTolerances humidityOnly;
  humidityOnly.judged = {false, true};
  humidityOnly.maxSettling[0] = 105;
  const StepAnalysis a = AnalyseSteps(d, 0, d.Count() - 1, humidityOnly);
  EXPECT_TRUE(a.leftOut[0]);
  EXPECT_FALSE(a.leftOut[1]);
  EXPECT_TRUE(a.loops[0].empty());
  EXPECT_EQ(JudgeSteps(a).text, "PASS: 1 of 1 step");
  const std::vector<std::string> notes = AnalysisNotes(a, [](std::size_t i) { return std::to_string(i); });
  EXPECT_NE(std::find(notes.begin(), notes.end(), "Temperature:\tnot judged: left out by the user"), notes.end());
}

// A stretch in which a loop is off (SV 0.0 and MV 0 for at least a minute and
// three records) is a step of its own, never judged; the soaks on either side
// are whole and judged. Shorter runs are read as SV (here a glitch).
TEST(StepAnalysisTest, LoopOffStretchesAreShownAndNeverJudged) {
  struct Row {
    const char* name;
    int offRecords;
    std::size_t first, last;
    std::vector<Want> humidity;
  };
  const Want off{.kind = StepKind::Off, .first = 40, .last = 79, .duration = 39.0 * kSecondsPerRecord,
                 .judged = false, .pass = false};
  Want offCut = off;
  offCut.first = 60, offCut.duration = 19.0 * kSecondsPerRecord, offCut.cut = true;
  const std::vector<Row> rows{
      {"off between two soaks", 40, 0, 119, {Quiet(0, 39, 50), off, Quiet(80, 119, 50)}},
      {"the range opens inside it", 40, 60, 119, {offCut, Quiet(80, 119, 50)}},
      {"one record off is a glitch", 1, 0, 119, {Quiet(0, 119, 50)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    LoopTenths h;
    h.Hold(40, 500, 500).Hold(r.offRecords, 0, 500).Hold(80 - r.offRecords, 500, 500);
    TrendDataSet d = Data({}, h);
    for (int i = 40; i < 40 + r.offRecords; ++i) d.HumiMv[std::size_t(i)] = 0;
    const StepAnalysis a = AnalyseSteps(d, r.first, r.last, {});
    EXPECT_FALSE(a.notInUse[1]);
    ExpectSteps(a.loops[1], r.humidity, r.name);
  }
}

// Excused records are judged as records not compared are: a soak that leaves
// its band only inside an excused stretch passes; a stretch that misses the
// first record outside does not save it. Stretches are merged and cut to the
// range, and the verdict gives their count and length. 40 records of 15 s:
// PV 20.0 below SV (band 2.0) at records 10..15.
TEST(StepAnalysisTest, ExcusedStretchesAreLeftOutOfTheJudging) {
  LoopTenths t;
  t.Hold(10, 500, 500).Hold(6, 500, 300).Hold(24, 500, 500);
  const TrendDataSet d = Data(t, {});
  struct Row {
    const char* what;
    std::vector<RecordRun> excused;
    const char* verdict;
    double share;  // of the temperature soak
  };
  const char* failed = "FAIL: step 1, temperature, out of tolerance at 08:02:30 for 0:01:30";
  const std::vector<Row> rows = {
      {"none", {}, failed, 34.0 / 40},
      {"the records outside", {{10, 15}}, "PASS: 2 of 2 steps, 1 stretch excused (0:01:15)", 1},
      {"all but the first outside", {{11, 15}},
       "FAIL: step 1, temperature, out of tolerance at 08:02:30 for 0:01:30; 1 stretch excused (0:01:00)", 34.0 / 35},
      {"two overlapping, out of order", {{12, 15}, {10, 13}}, "PASS: 2 of 2 steps, 1 stretch excused (0:01:15)", 1},
      {"two next to each other", {{10, 12}, {13, 15}}, "PASS: 2 of 2 steps, 1 stretch excused (0:01:15)", 1},
      {"two apart", {{10, 15}, {30, 31}}, "PASS: 2 of 2 steps, 2 stretches excused (0:01:30)", 1},
      {"past the log's end", {{10, 15}, {35, 100}}, "PASS: 2 of 2 steps, 2 stretches excused (0:02:15)", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const StepAnalysis a = AnalyseSteps(d, 0, d.Count() - 1, {}, r.excused);
    ASSERT_EQ(a.loops[0].size(), 1u);
    EXPECT_EQ(JudgeSteps(a).text, r.verdict);
    EXPECT_DOUBLE_EQ(a.loops[0][0].shareWithin, r.share);
    EXPECT_EQ(a.loops[0][0].settledAt, std::optional<std::size_t>(0));
  }
  // Every record excused: nothing judged, and each soak says why.
  const StepAnalysis all = AnalyseSteps(d, 0, d.Count() - 1, {}, {{0, 39}});
  EXPECT_EQ(JudgeSteps(all).text, "No step to judge");
  for (const std::vector<Step>& loop : all.loops) {
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_EQ(NotJudgedWhy(loop[0]), "excused");
  }
  // A range that holds part of a stretch counts that part.
  EXPECT_EQ(ExcusedWords(AnalyseSteps(d, 0, 12, {}, {{10, 15}})), "1 stretch excused (0:00:30)");
}

// A ramp's achieved rate, lag and share within skip excused records: PV on
// SV but for four records 10.0 behind; excused, the ramp passes with the
// slope of the other records (worked out from exact integer sums).
TEST(StepAnalysisTest, ExcusedRecordsTakeNoPartInARampsFigures) {
  LoopTenths t;
  t.Hold(10, 250, 250);
  for (int k = 1; k <= 40; ++k) t.Add(250 + 5 * k, 250 + 5 * k - (k >= 20 && k < 24 ? 100 : 0));
  t.Hold(10, 450, 450);
  const TrendDataSet d = Data(t, {});
  const StepAnalysis spoilt = AnalyseSteps(d, 0, d.Count() - 1, {});
  const StepAnalysis excused = AnalyseSteps(d, 0, d.Count() - 1, {}, {{29, 32}});
  ASSERT_EQ(spoilt.loops[0].size(), 3u);
  ASSERT_EQ(excused.loops[0].size(), 3u);
  const Step &before = spoilt.loops[0][1], &after = excused.loops[0][1];
  ASSERT_EQ(after.kind, StepKind::Ramp);
  ASSERT_EQ(after.first, 9u);
  ASSERT_EQ(after.last, 49u);
  EXPECT_DOUBLE_EQ(before.maxLag, 10.0);
  EXPECT_DOUBLE_EQ(after.maxLag, 0.0);
  EXPECT_DOUBLE_EQ(after.shareWithin, 1.0);
  std::vector<int> pv = t.pv;
  for (std::size_t i = 29; i <= 32; ++i) pv[i] = kInfinity;  // left out as an unreadable field would be
  ExpectNear(after.achievedRate, SlopePerRecord(pv, 9, 49) * 60 / kSecondsPerRecord, "achieved rate");
  EXPECT_DOUBLE_EQ(after.programmedRate, 2.0);
  EXPECT_TRUE(after.pass) << after.reason;
  EXPECT_EQ(after.programmedRate, before.programmedRate);  // SV is not touched
}
