/*
 * Reads a second log, gives it to the chart as a compared run, and watches its file while the
 * comparison lasts. CompareWith builds the run; the chart's ComparisonChanged signal then writes
 * the note and starts the poll. Each look at the file runs beside the event loop and comes back
 * through Took, which holds it against the first state seen. generation_ ties a look to the
 * comparison it was started for.
 */
#include "graph/ChartComparison.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "components/BackgroundWork.h"
#include "components/chart/ChartComponent.h"
#include "components/chart/ComparedRun.h"
#include "components/widgets/Dialogs.h"
#include "data/MarkerSpan.h"
#include "data/NumberFormat.h"

namespace qx770 {

namespace {
constexpr int kLookMs = 1000;
const char* const kLogFilter = "DAT FILES(*.DAT)|*.DAT;*.dat";
}  // namespace

QString ComparisonNote(const ComparedRun& run) {
  const RunAlignment& a = run.alignment;
  QString text;
  // mode is how the runs are lined up, requested is what was asked for. Where program start was
  // requested but not reached, the second text gives the reason.
  if (a.mode == AlignMode::ProgramStart) {
    const QString loop = a.startLoop == Loop::Humidity ? QStringLiteral("humidity") : QStringLiteral("temperature");
    const QString offset =
        a.byRecords
            ? QStringLiteral("%1 records").arg(QString::fromStdString(FormatNumber(a.offset, NumberStyle::Count())))
            : QString::fromStdString(FormatDuration(std::int64_t(a.offset)));
    text = QStringLiteral("Comparing with %1, aligned at program start (first %2 SV change; offset %3).")
               .arg(run.name, loop, offset);
  } else if (run.requested == AlignMode::ProgramStart) {
    text = QStringLiteral("Comparing with %1, aligned by elapsed time: the two logs have no SV change in common.")
               .arg(run.name);
  } else {
    text = QStringLiteral("Comparing with %1, aligned by elapsed time.").arg(run.name);
  }
  if (a.byRecords) text += QStringLiteral(" The time stamps cannot be used: records are lined up by number.");
  return text;
}

ChartComparison::ChartComparison(ChartComponent* chart, QWidget* window, std::function<Read(const QString&)> read)
    : QObject(chart), chart_(chart), window_(window), read_(std::move(read)) {
  poll_.setInterval(kLookMs);
  connect(&poll_, &QTimer::timeout, this, &ChartComparison::Look);
  connect(chart_, &ChartComponent::CompareRequested, this, &ChartComparison::AskAndCompare);
  // Each new state of the comparison is told; the file of a comparison that
  // went is no longer looked at.
  connect(chart_, &ChartComponent::ComparisonChanged, this, [this] {
    const std::shared_ptr<const ComparedRun> run = chart_->Comparison();
    if (run) Noted(ComparisonNote(*run));
    // watched_ still names the file of the comparison that went, so this must run before watched_
    // is replaced below.
    if (!run && !watched_.isEmpty())
      Noted(QStringLiteral("The comparison with %1 was removed.").arg(QFileInfo(watched_).fileName()));
    // A signal for the file already watched stops here and keeps its first state. CompareWith
    // clears watched_ beforehand, so reading the same path again gets past this test.
    if (run && run->path == watched_) return;
    ++generation_;
    asRead_.reset();
    // The size is used up by one comparison: the -1 left behind keeps a later run that was read
    // elsewhere from being measured against it.
    bytesRead_ = std::exchange(pendingBytes_, -1);
    watched_ = run ? run->path : QString();
    if (run)
      Look(), poll_.start();
    else
      poll_.stop();
  });
}

void ChartComparison::AskAndCompare() {
  const std::optional<QString> path =
      AskOpenFileName(window_, QString::fromLatin1(kLogFilter), folder ? folder() : QString());
  if (path) CompareWith(*path);
}

bool ChartComparison::CompareWith(const QString& path) {
  const Read read = read_(path);
  const QString name = QFileInfo(path).fileName();
  if (!read.result.ok || !read.data) {
    ShowMessage(window_, QStringLiteral("Cannot read the file %1:\n%2")
                             .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(read.result.error)));
    return false;
  }
  if (read.data->Empty()) {
    ShowMessage(window_, QStringLiteral("%1 holds no complete record; there is nothing to compare.").arg(name));
    return false;
  }
  auto run = std::make_shared<ComparedRun>();
  run->data = read.data;
  run->name = name;
  run->path = QFileInfo(path).absoluteFilePath();
  watched_.clear();  // a new reading of the same file is looked at afresh
  // Set before SetComparison, because the ComparisonChanged handler takes it from here.
  pendingBytes_ = qint64(read.result.bytes);
  chart_->SetComparison(std::move(run));
  return true;
}

// The compared file's state, beside the event loop; one look at a time.
void ChartComparison::Look() {
  // A look wanted for a new comparison is skipped while an older one is out; the next tick of the
  // poll makes up for it.
  if (busy_ || watched_.isEmpty()) return;
  busy_ = true;
  StartBesideEventLoop(
      this,
      [path = watched_] {
        const QFileInfo info(path);
        return std::optional<FileState>(FileState{info.exists(), info.exists() ? info.size() : 0,
                                                  info.exists() ? info.lastModified() : QDateTime()});
      },
      [this, generation = generation_](const std::optional<FileState>& state) {
        // Cleared before the generation is checked, so that an answer that gets dropped does not
        // block later looks.
        busy_ = false;
        if (state) Took(generation, *state);
      },
      // Nothing known of the file: it is looked at again at the next poll.
      [](const QString&) { return std::optional<FileState>(); });
}

void ChartComparison::Took(std::uint64_t generation, const FileState& state) {
  if (generation != generation_) return;
  if (!asRead_) {
    asRead_ = state;
    // The first look has no earlier state to go by, only the size read: 4000 bytes read and 4200
    // found already counts as a change. With -1 the state found is taken as it is.
    if (bytesRead_ < 0 || state.size == bytesRead_) return;
  } else if (state == *asRead_) {
    return;
  }
  poll_.stop();  // told once
  const QString name = QFileInfo(watched_).fileName();
  Noted(state.exists
            ? QStringLiteral("%1 has changed since it was read; the comparison shows it as it was read.").arg(name)
            : QStringLiteral("%1 is no longer there; the comparison shows it as it was read.").arg(name));
}

}  // namespace qx770
