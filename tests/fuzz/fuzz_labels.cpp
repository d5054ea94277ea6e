// Fuzz target: the data set's labels. Any bytes stored as a label, whole or as
// date and time (split at the first blank), read back as the same bytes, also
// after being appended to another array and cut back; and Seconds() of the
// label is what LabelTime, the one reading of a label's time, reads from its
// text (a 12-hour clock's label included).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/TimeLine.h"
#include "data/TrendDataSet.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "labels: %s\n", what);
  std::abort();
}

void CheckLabel(const qx770::LabelArray& labels, std::size_t i, std::string_view text) {
  Check(labels[i].view() == text, "label text");
  Check(labels.Seconds(i) == qx770::LabelTime(text), "seconds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  qx770::LabelArray labels;
  labels.push_back("text before");
  labels.push_back(text);
  const std::size_t blank = text.find(' ');
  if (blank != std::string_view::npos) labels.push_back(text.substr(0, blank), text.substr(blank + 1));
  else labels.push_back(text);
  labels.push_back("2026-03-02 08:00:00");
  for (std::size_t i : {1u, 2u}) CheckLabel(labels, i, text);

  qx770::LabelArray other;
  other.push_back(text);
  other.append(labels, 1, 3);
  other.truncate(3);
  other.push_back("text after");
  Check(other.size() == 4, "size");
  for (std::size_t i : {0u, 1u, 2u}) CheckLabel(other, i, text);
  CheckLabel(other, 3, "text after");
  return 0;
}
