#pragma once
// Made-up inputs shared by the tests and the benchmarks: log text, logs made
// by our generator, and synthetic data sets. Plain C++ (no Qt), so the core's
// tests can use it too.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "data/TrendDataSet.h"

namespace qx770::test {

// A log line: record number, date, time and six values derived from i.
inline std::string LogLine(int i) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d\t2026-03-02\t08:%02d:%02d\t%d.5\t%d.25\t%d\t%d\t%d.5\t%d", i + 1,
                (i / 60) % 60, i % 60, 20 + i % 7, 21 + i % 5, i % 100, 50 + i % 9, 48 + i % 4, i % 50);
  return buf;
}

// lines log lines, each ended by CR LF.
inline std::string LogText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += LogLine(i) + "\r\n";
  return text;
}

// The records of a set as text rows ("<label>|<value>|..."), for comparing
// two sets as a whole with a readable difference.
inline std::vector<std::string> Rows(const TrendDataSet& set) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < set.Count(); ++i) {
    std::string row(set.Labels[i]);
    for (int s = 0; s < kSeriesCount; ++s) row.append("|").append(std::to_string(set.Series(s)[i]));
    rows.push_back(row);
  }
  return rows;
}

// A log of `lines` records made by qx770_loggen (seed 1) in the temporary
// folder, made on first use and kept for later runs; empty when it cannot be
// made. The generator is looked for beside the running program.
inline std::string GeneratedLogPath(long lines) {
  namespace fs = std::filesystem;
  const fs::path log = fs::temp_directory_path() / ("qx770_bench_" + std::to_string(lines) + ".DAT");
  if (fs::exists(log)) return log.string();
  std::error_code ec;
  const fs::path loggen = fs::read_symlink("/proc/self/exe", ec).parent_path() / "qx770_loggen";
  const std::string command =
      loggen.string() + " '" + log.string() + "' " + std::to_string(lines) + " --seed 1 >/dev/null";
  return std::system(command.c_str()) == 0 ? log.string() : std::string();
}

// Labels one second apart from 2026-03-02 08:00:00 for n samples.
inline void AddSecondLabels(TrendDataSet& set, std::size_t n) {
  set.Labels.reserve(n, n * 19);
  char text[32];
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t t = 8 * 3600 + i;
    std::snprintf(text, sizeof text, "2026-03-%02zu %02zu:%02zu:%02zu", 2 + t / 86400 % 28, t / 3600 % 24,
                  t / 60 % 60, t % 60);
    set.Labels.push_back(text);
  }
}

// n samples; series s wanders smoothly around 10 * s, the humidity series
// (3..5) around 200 + 10 * s.
inline std::shared_ptr<TrendDataSet> MakeTrend(std::size_t n) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) {
    std::vector<double>& v = set->Series(s);
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = (s >= 3 ? 200 : 0) + 10 * s + 5 * std::sin(double(i) * 0.01 + s);
  }
  AddSecondLabels(*set, n);
  return set;
}

// n samples shaped like a long controller log: slow waves with sample-to-
// sample noise, and two ramps (the MV series), so every pixel column of a
// chart holds many distinct values.
inline std::shared_ptr<TrendDataSet> MakeNoisyTrend(std::size_t n) {
  auto set = std::make_shared<TrendDataSet>();
  for (int s = 0; s < kSeriesCount; ++s) {
    std::vector<double>& v = set->Series(s);
    v.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      v[i] = s % 3 == 2 ? 100.0 * double(i) / double(n) + 0.5 * std::sin(double(i) * 1.7)
                        : 20.0 * s + 10.0 * std::sin(double(i) * 2e-4 * (s + 1)) + 0.2 * std::sin(double(i) * 1.3);
  }
  AddSecondLabels(*set, n);
  return set;
}

}  // namespace qx770::test
