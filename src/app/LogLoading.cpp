/*
 * Reads one log or several into a fresh TrendDataSet and, as a separate step, puts a finished read
 * on the chart. ReadLog and ReadJoined fill a set of their own; ShowLoadedLog and ShowLoadedJoin
 * then make it the program's shared set and lay the chart out from there. FailedRead and
 * FailedJoin give the same result types for a read that could not run, with data left null, so a
 * load's result has to be looked at before its data.
 */
#include "app/LogLoading.h"

#include <QFile>
#include <QFileInfo>

#include "components/chart/ChartComponent.h"
#include "data/NumberFormat.h"
#include "data/mdlQX770_Common.h"
#include "graph/ChartSetup.h"

namespace qx770 {

namespace {
// The bytes a log being written can hold with no record yet: part of its
// first line, text. A complete line (CR LF; the reader counts the unfinished
// last line as one skipped too) or a NUL byte says the file is no log.
bool HoldsNoLog(const QString& path, const LogReadResult& result) {
  if (!result.ok || result.records > 0 || result.skipped == 0 || result.lfLineEndsOnly) return false;
  if (result.skipped > 1) return true;
  // Exactly one skipped line is left here, and the count alone cannot tell a complete line from an
  // unfinished one, so the bytes decide.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kLooked = 64 * 1024;
  if (file.read(kLooked).contains('\0')) return true;
  // A closing CR LF means the one line was complete. For the 5 bytes "abc\r\n" the seek goes to 3
  // and reads the last two; the size test keeps the offset from going below zero.
  return file.size() >= 2 && file.seek(file.size() - 2) && file.read(2) == "\r\n";
}
}  // namespace

LogLoad ReadLog(const QString& path, const ReadProgress& progress) {
  LogLoad load;
  load.data = std::make_shared<TrendDataSet>();
  load.result = ReadLogFile(QFileInfo(path).filesystemFilePath(), *load.data, progress);
  load.notALog = HoldsNoLog(path, load.result);
  return load;
}

bool Shown(const LogLoad& load) {
  const LogReadResult& result = load.result;
  return result.ok && !load.notALog && (result.records > 0 || !result.lfLineEndsOnly);
}

QString NotALogNote(const QString& name) {
  return QStringLiteral("%1 is not a QX770 log: none of its lines has the nine fields of a record. The chart is unchanged.")
      .arg(name);
}

LogLoad FailedRead(const QString& reason) {
  LogLoad load;
  load.result.error = reason.toLocal8Bit().toStdString();
  return load;
}

JoinLoad FailedJoin(const QStringList& paths, const QString& reason) {
  JoinLoad load;
  load.given = paths;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    load.result.leftOut.push_back({info.filesystemFilePath(), info.fileName().toStdString(), {},
                                   FailedRead(reason).result});
  }
  return load;
}

void ShowSharedSet(ChartComponent& chart) {
  ChartDataArray array;
  array.AddDataSet(mdlQX770_Common::TrendDataShared());
  chart.LoadChartData(array);
  SetupSeries(chart);
}

namespace {
void ShowSet(const std::shared_ptr<TrendDataSet>& data, ChartComponent& chart) {
  // The set must be replaced first, because ShowSharedSet takes whatever the program's shared set
  // is at that moment.
  mdlQX770_Common::ReplaceTrendData(data);
  ShowSharedSet(chart);
}
}  // namespace

void ShowLoadedLog(const LogLoad& load, ChartComponent& chart) {
  if (load.result.ok) ShowSet(load.data, chart);
}

void ShowLoadedJoin(const JoinLoad& load, ChartComponent& chart) {
  if (load.result.ok()) ShowSet(load.data, chart);
}

JoinLoad ReadJoined(const QStringList& paths, const ReadProgress& progress) {
  JoinLoad load;
  load.given = paths;
  load.data = std::make_shared<TrendDataSet>();
  std::vector<std::filesystem::path> files;
  for (const QString& path : paths) files.push_back(QFileInfo(path).filesystemFilePath());
  load.result = ReadJoinedLogs(files, *load.data, progress);
  return load;
}

// The outer loop runs over the joined logs, which gives the set's order and not the order asked
// for. Paths are converted just as ReadJoined converts them, so they compare equal, and the break
// adds one path per joined log even when a file was given twice.
QStringList JoinLoad::JoinedPaths() const {
  QStringList paths;
  for (const JoinedLog& log : result.joined)
    for (const QString& path : given)
      if (QFileInfo(path).filesystemFilePath() == log.path) {
        paths << path;
        break;
      }
  return paths;
}

QString JoinLoad::Summary() const {
  QStringList names;
  for (const JoinedLog& log : result.joined) names << QString::fromStdString(log.name);
  return Summary(names, data ? data->Count() : 0);
}

QString JoinLoad::Summary(const QStringList& names, std::size_t records) {
  // Both texts go into one arg call, so a file name that itself contains "%2" is not filled in.
  return QStringLiteral("Joined %1: %2 records")
      .arg(names.join(QStringLiteral(", ")), QString::fromStdString(FormatCount(records)));
}

QString JoinLoad::Notes() const { return data ? QString::fromStdString(JoinNotes(result, *data)) : QString(); }

}  // namespace qx770
