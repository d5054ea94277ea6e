#pragma once
// Programs run the way a controller runs them: the controller writes SV
// from a list of segments (soaks, ramps, jumps, the loop off), a plant
// follows it with a first-order lag and a damped ring after each change of
// segment, the sensor adds one digit of noise (fixed seeds), and records are
// logged every 1 s, 10 s or 60 s. Faults are injected on top: SV glitches
// and flicker, clock changes, a door opened, a sensor off by 3 °C.
//
// What the analyses must find comes from the generator: the segments it
// wrote (records where its written SV starts and ends each one, durations
// in the program's own seconds) and the failures the injected faults make.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "data/StepAnalysis.h"

namespace qx770::programs {

struct Segment {
  StepKind kind;
  double sv;        // a soak's SV, a ramp's or jump's target; 0 for off
  double seconds;   // 0 for a jump
};

struct Fault {
  enum Kind { None, Glitch, Flicker, ClockForward, ClockBack, Door, SensorOff } kind = None;
  std::size_t segment = 0;  // the soak it lies in (Door, SensorOff, Glitch, Flicker); clock faults: the segment too
};

struct Program {
  std::vector<Segment> temperature;
  std::vector<Segment> humidity;  // empty: a soak at 50.0 over the whole log
  int interval = 10;              // seconds between records
  Fault fault = {};
};

// One segment as the generator wrote it.
struct Written {
  StepKind kind;
  std::size_t first, last;
  double svFrom, svTo, seconds;
  std::size_t glitches = 0;
  double rate = 0;  // a ramp's programmed rate per minute
};

struct Generated {
  TrendDataSet data;
  std::array<std::vector<Written>, 2> segments;
  std::string reason;       // of the injected failure, empty when none
  std::size_t failing = 0;  // the temperature segment it lies in
  RecordRun door{1, 0};     // the records the door pulled down (none: first > last)
};

inline double Tenths(double v) { return std::round(v * 10) / 10; }

// "2026-03-29 00:00:00" + seconds.
inline std::string Stamp(long long seconds) {
  const std::chrono::year_month_day day{std::chrono::sys_days{std::chrono::year{2026} / 3 / 29} +
                                        std::chrono::days{seconds / 86400}};
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", int(day.year()), unsigned(day.month()),
                unsigned(day.day()), seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

inline std::string ClockText(long long seconds) { return Stamp(seconds).substr(11); }

// SV record by record for one loop's segments (every duration a multiple of
// the interval), and the segments as the written SV holds them: a soak or
// the loop off over its records; a ramp or jump from the last record written
// at its start value to the first written at its target. A ramp writes
// from + rate * t at each record after its start and its target at its end,
// which is the next segment's first record (or, before a jump, its own last).
inline std::vector<double> WriteSv(const std::vector<Segment>& program, int dt, std::vector<Written>& out,
                            std::vector<bool>& off) {
  std::vector<double> sv;
  double value = program.front().sv;
  const auto write = [&](double v, bool isOff) { sv.push_back(v), off.push_back(isOff); };
  for (std::size_t j = 0; j < program.size(); ++j) {
    const Segment& s = program[j];
    const std::size_t n = std::size_t(std::llround(s.seconds / dt));
    const double from = value;
    const std::size_t start = sv.size();
    if (s.kind == StepKind::Soak || s.kind == StepKind::Off) {
      value = s.kind == StepKind::Off ? 0.0 : s.sv;
      for (std::size_t k = 0; k < n; ++k) write(value, s.kind == StepKind::Off);
      out.push_back({s.kind, start, start + n - 1, value, value, 0});
      continue;
    }
    value = s.sv;
    if (s.kind == StepKind::Jump) {
      out.push_back({s.kind, start - 1, start, from, value, 0});
      continue;
    }
    const bool intoJump = j + 1 < program.size() && program[j + 1].kind == StepKind::Jump;
    for (std::size_t k = 1; k < n + (intoJump ? 1 : 0); ++k) write(Tenths(from + (value - from) * double(k) / double(n)), false);
    out.push_back({s.kind, start - 1, start + n - 1, from, value, 0, 0, (value - from) / s.seconds * 60});
  }
  // A ramp's staircase may hold its start value past its start, or reach
  // its target before its end: the soaks around it take those records.
  for (std::size_t k = 0; k < out.size(); ++k) {
    Written& w = out[k];
    if (w.kind != StepKind::Ramp) continue;
    while (sv[w.first + 1] == w.svFrom) ++w.first;
    while (sv[w.last - 1] == w.svTo && w.last - 1 > w.first) --w.last;
    if (k > 0) out[k - 1].last = w.first;
    if (k + 1 < out.size() && out[k + 1].kind == StepKind::Soak) out[k + 1].first = w.last;
  }
  for (Written& w : out) w.seconds = double(w.last - w.first) * dt;
  return sv;
}

// PV: a first-order lag (30 s) towards SV, a ring of 0.8 damped over 3
// minutes after each change of segment, one digit of noise; 23.0 while off.
inline std::vector<double> Plant(const std::vector<double>& sv, const std::vector<bool>& off, int dt, std::mt19937& rng) {
  std::uniform_int_distribution<int> digit(-1, 1);
  std::vector<double> pv;
  double state = sv.front(), sinceChange = 1e9;
  const double follow = 1 - std::exp(-dt / 30.0);
  for (std::size_t i = 0; i < sv.size(); ++i) {
    if (i > 0 && sv[i] != sv[i - 1]) sinceChange = 0;
    const double target = off[i] ? 23.0 : sv[i];
    state += (target - state) * follow;
    const double ring = 0.8 * std::exp(-sinceChange / 180) * std::sin(2 * std::numbers::pi * sinceChange / 240);
    pv.push_back(Tenths(state + ring + 0.1 * digit(rng)));
    sinceChange += dt;
  }
  return pv;
}

inline Generated Generate(const Program& p, unsigned seed) {
  std::mt19937 rng(seed);
  Generated g;
  std::vector<bool> tempOff, humiOff;
  std::vector<double> tsv = WriteSv(p.temperature, p.interval, g.segments[0], tempOff);
  const std::size_t n = tsv.size();
  const std::vector<Segment> humidity =
      p.humidity.empty() ? std::vector<Segment>{{StepKind::Soak, 50.0, double(n * p.interval)}} : p.humidity;
  std::vector<double> hsv = WriteSv(humidity, p.interval, g.segments[1], humiOff);
  std::vector<double> tpv = Plant(tsv, tempOff, p.interval, rng), hpv = Plant(hsv, humiOff, p.interval, rng);
  std::vector<long long> times(n);
  for (std::size_t i = 0; i < n; ++i) times[i] = 8 * 3600 + (long long)i * p.interval;
  const Written& at = g.segments[0][p.fault.segment];
  const std::size_t middle = (at.first + at.last) / 2;
  switch (p.fault.kind) {
    case Fault::None: break;
    case Fault::Glitch:  // one record 0.5 off
      tsv[middle] -= 0.5;
      ++g.segments[0][p.fault.segment].glitches;
      break;
    case Fault::Flicker:  // alternating 0.5 apart for four records
      for (std::size_t k = 0; k < 4; k += 2) tsv[middle + k] += 0.5;
      g.segments[0][p.fault.segment].glitches += 2;
      break;
    case Fault::ClockForward:
    case Fault::ClockBack:
      for (std::size_t i = middle; i < n; ++i) times[i] += p.fault.kind == Fault::ClockForward ? 3600 : -3600;
      break;
    case Fault::Door: {  // PV 9 °C down for six minutes, from the soak's middle
      const std::size_t records = std::size_t(360 / p.interval);
      for (std::size_t i = middle; i < middle + records; ++i) tpv[i] -= 9;
      g.door = {middle, middle + records - 1};
      g.reason = "out of tolerance at " + ClockText(times[middle]) + " for 0:06:00";
      g.failing = p.fault.segment;
      break;
    }
    case Fault::SensorOff:
      for (std::size_t i = at.first; i <= at.last; ++i) tpv[i] += 3;
      g.reason = "not settled";
      g.failing = p.fault.segment;
      break;
  }
  TrendDataSet& d = g.data;
  for (std::size_t i = 0; i < n; ++i) {
    d.TempSv.push_back(tempOff[i] ? 0.0 : tsv[i]);
    d.TempPv.push_back(tpv[i]);
    d.TempMv.push_back(tempOff[i] ? 0.0 : 40.0);
    d.HumiSv.push_back(humiOff[i] ? 0.0 : hsv[i]);
    d.HumiPv.push_back(hpv[i]);
    d.HumiMv.push_back(humiOff[i] ? 0.0 : 30.0);
    d.Labels.push_back(Stamp(times[i]));
  }
  d.Decimals = {1, 1, 1, 1, 1, 1};
  return g;
}

}  // namespace qx770::programs
