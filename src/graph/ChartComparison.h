#pragma once
// ChartComparison: what both graph windows do to compare the shown log with
// another run. The chart's "Compare with..." asks for a log in the data
// folder; the window reads it its own way (beside the event loop, with its
// progress bar) and the chart draws it over the shown log. The status bar
// tells how the runs are lined up. While the comparison lasts the compared
// file is looked at once a second (beside the event loop): when it has been
// rewritten or deleted, the overlay stays as it was read and a note says so.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "data/LogReader.h"
#include "data/TrendDataSet.h"

class QWidget;

namespace qx770 {
class ChartComponent;
struct ComparedRun;

// The note for a comparison as it is lined up.
QString ComparisonNote(const ComparedRun& run);

class ChartComparison : public QObject {
  Q_OBJECT
 public:
  struct Read {
    LogReadResult result;
    std::shared_ptr<const TrendDataSet> data;
  };
  // read: the window's read of a log; window: parent of the dialogs.
  ChartComparison(ChartComponent* chart, QWidget* window, std::function<Read(const QString& path)> read);

  std::function<QString()> folder;           // where the Open dialog starts
  std::function<void(const QString&)> note;  // the status bar

  // Reads path and compares the chart's log with it. False (with a message)
  // when it cannot be read or holds no record.
  bool CompareWith(const QString& path);
  // The Open dialog in the data folder, then CompareWith.
  void AskAndCompare();
  // Looks at the compared file beside the event loop (as the poll does every
  // second); none while a look is out. Busy while one is out.
  void Look();
  bool Busy() const { return busy_; }

 private:
  struct FileState {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileState&) const = default;
  };
  void Took(std::uint64_t generation, const FileState& state);
  void Noted(const QString& text) {
    if (note) note(text);
  }

  ChartComponent* chart_;
  QWidget* window_;
  std::function<Read(const QString&)> read_;
  QTimer poll_;
  QString watched_;                  // the compared file
  std::optional<FileState> asRead_;  // its state when first looked at
  qint64 bytesRead_ = -1;            // its size when read here (-1: read elsewhere)
  qint64 pendingBytes_ = -1;         // for the comparison about to be set
  std::uint64_t generation_ = 0;     // a look for an earlier comparison is dropped
  bool busy_ = false;
};

}  // namespace qx770
