#pragma once
// The two halves of loading a log: reading it into a fresh data set, and
// making that set the program's data set and the main chart's data.
#include <QString>
#include <QStringList>
#include <memory>

#include "data/LogJoin.h"
#include "data/LogReader.h"
#include "data/TrendDataSet.h"

namespace qx770 {
class ChartComponent;

struct LogLoad {
  LogReadResult result;
  std::shared_ptr<TrendDataSet> data;
  // Read, but no QX770 log: not one record, though it has a complete line
  // or bytes no text holds (a program, a note saved as .DAT). A log being
  // written (no byte yet, or part of its first line) is none of these.
  bool notALog = false;
};

// Several logs joined into one set (ReadJoinedLogs).
struct JoinLoad {
  QStringList given;  // the paths as asked for
  JoinResult result;
  std::shared_ptr<TrendDataSet> data;
  // The paths of the logs joined, in the set's order.
  QStringList JoinedPaths() const;
  // "Joined A.DAT, B.DAT: 1,234 records", and what the join did besides.
  QString Summary() const;
  static QString Summary(const QStringList& names, std::size_t records);
  QString Notes() const;
};

// Reads path into a new data set; safe to run off the GUI thread.
LogLoad ReadLog(const QString& path, const ReadProgress& progress = {});
// Reads and joins the logs at paths into a new data set; the same.
JoinLoad ReadJoined(const QStringList& paths, const ReadProgress& progress = {});
// Whether a read log is shown (and followed): one that is not a log is not,
// nor one with LF line ends only and so no record ever.
bool Shown(const LogLoad& load);
// The note on a file that is not a log.
QString NotALogNote(const QString& name);
// What a read gives that could not run (it threw, or found no thread):
// failed for every path, with reason as the system's reason.
LogLoad FailedRead(const QString& reason);
JoinLoad FailedJoin(const QStringList& paths, const QString& reason);
// Replaces the shared data set by load.data, hands it to chart and lays the
// chart out again (an empty set too: a log with no complete record yet).
// Does nothing for a load that failed.
void ShowLoadedLog(const LogLoad& load, ChartComponent& chart);
void ShowLoadedJoin(const JoinLoad& load, ChartComponent& chart);
// Hands the program's data set to chart and lays the chart out again.
void ShowSharedSet(ChartComponent& chart);

}  // namespace qx770
