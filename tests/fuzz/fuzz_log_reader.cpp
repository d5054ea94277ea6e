// Fuzz target: the .DAT reader. ParseLogBuffer (the fast one-pass parser, on
// one and on several threads) must agree with a plain reading of the same
// bytes: ForEachLogLine cuts the lines, each line is split at its TABs, lines
// with nine fields or more give a label and six values by the full number
// rule (a field without a number is a missing reading, NaN), shorter lines
// are skipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/LogReader.h"
#include "data/NumberFastPath.h"

namespace {

using qx770::TrendDataSet;

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

struct Expected {
  TrendDataSet data;                // the values
  std::vector<std::string> labels;  // field 1, a blank, field 2
  std::size_t skipped = 0;
};

Expected ReadPlainly(std::string_view bytes) {
  Expected e;
  qx770::ForEachLogLine(bytes, [&e](std::string_view line) {
    if (line.find('\r') != std::string_view::npos) std::abort();  // a CR always ends a line
    const std::vector<std::string_view> f = SplitTabs(line);
    if (f.size() < 9) {
      ++e.skipped;
      return;
    }
    e.labels.push_back(std::string(f[1]) + " " + std::string(f[2]));
    for (int s = 0; s < qx770::kSeriesCount; ++s) {
      bool found = false;
      const double value = qx770::detail::ParseFullRule(f[3 + s], found);
      e.data.Series(s).push_back(found ? value : std::nan(""));
    }
  });
  return e;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "log reader: %s\n", what);
  std::abort();
}

void Compare(const Expected& e, const qx770::LogReadResult& r, const TrendDataSet& got) {
  Check(r.ok, "not ok");
  Check(r.records == e.labels.size() && got.Count() == e.labels.size(), "record count");
  Check(r.skipped == e.skipped, "skipped count");
  for (std::size_t i = 0; i < got.Count(); ++i) {
    Check(got.Labels[i] == e.labels[i], "label");
    for (int s = 0; s < qx770::kSeriesCount; ++s) {
      Check(got.Series(s).size() == got.Count(), "array length");
      Check(Same(got.Series(s)[i], e.data.Series(s)[i]), "value");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const Expected expected = ReadPlainly(bytes);
  for (unsigned threads : {1u, 2u}) {
    TrendDataSet got;
    const qx770::LogReadResult result = qx770::ParseLogBuffer(bytes, got, threads);
    Compare(expected, result, got);
  }
  return 0;
}
