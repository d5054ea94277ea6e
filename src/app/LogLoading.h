#pragma once
// The two halves of loading a log: reading it into a fresh data set, and
// making that set the program's data set and the main chart's data.
#include <QString>
#include <memory>

#include "data/LogReader.h"
#include "data/TrendDataSet.h"

namespace qx770 {
class ChartComponent;

struct LogLoad {
  LogReadResult result;
  std::shared_ptr<TrendDataSet> data;
};

// Reads path into a new data set; safe to run off the GUI thread.
LogLoad ReadLog(const QString& path, const ReadProgress& progress = {});
// Replaces the shared data set by load.data, hands it to chart and lays the
// chart out again (an empty set too: a log with no complete record yet).
// Does nothing for a load that failed.
void ShowLoadedLog(const LogLoad& load, ChartComponent& chart);

}  // namespace qx770
