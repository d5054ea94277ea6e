/*
 * Polls one log file for growth and reports what each look finds as signals. Start, the timer and
 * the file watcher lead to Look, which hands a copy of the read position to a background step;
 * Took then receives the outcome, stores the new position and emits. State changes only in Start,
 * Stop, Look and Took, so the background step shares none of it. A generation number ties each
 * outcome to the Start it belongs to.
 */
#include "app/LogFollower.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include "components/BackgroundWork.h"
#include "components/DesktopPlatform.h"

namespace qx770 {

namespace {
constexpr int kPollMs = 1000;
}  // namespace

LogFollower::LogFollower(QObject* parent)
    : QObject(parent), step_(&FollowLog), watcher_(new QFileSystemWatcher(this)) {
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LogFollower::Look);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &LogFollower::Look);
}

LogFollower::~LogFollower() = default;

bool LogFollower::Start(const QString& path, std::uint64_t bytes, QString* reason) {
  Stop();
  LogTail tail;
  std::string error;
  // The position is read into a local first; since Stop has already run, a failure here leaves
  // nothing followed, not the previous log.
  if (!StartFollowing(QFileInfo(path).filesystemFilePath(), bytes, tail, &error)) {
    if (reason) *reason = QString::fromLocal8Bit(error);
    return false;
  }
  path_ = path;
  tail_ = std::move(tail);
  Watch();
  poll_.start();
  return true;
}

void LogFollower::Stop() {
  // A look still out cannot be cancelled, so its outcome is made stale here. That is why busy_ may
  // be cleared at once and a new Start need not wait for it.
  ++generation_;
  busy_ = again_ = gone_ = false;
  path_.clear();
  poll_.stop();
  Unwatch();
}

void LogFollower::Watch() {
  // Where a watch would hold the log's folder, the once-a-second look alone.
  if (ChangeWatchesLetFoldersGo() && watcher_->files().isEmpty() && !path_.isEmpty()) watcher_->addPath(path_);
}

void LogFollower::Unwatch() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
}

void LogFollower::Look() {
  if (path_.isEmpty()) return;
  if (busy_) {
    again_ = true;
    return;
  }
  busy_ = true;
  StartBesideEventLoop(
      this,
      [step = step_, path = QFileInfo(path_).filesystemFilePath(), tail = tail_]() mutable {
        LookResult look{{}, std::move(tail), std::make_shared<TrendDataSet>()};
        look.result = step(path, look.tail, *look.added, kPieceBytes);
        return look;
      },
      [this, generation = generation_](LookResult look) { Took(generation, std::move(look)); },
      [tail = tail_](const QString& reason) {
        LookResult look{{FollowStatus::Failed, reason.toLocal8Bit().toStdString()}, tail, nullptr};
        return look;
      });
}

void LogFollower::Took(std::uint64_t generation, LookResult look) {
  if (generation != generation_) return;  // for a log no longer followed
  busy_ = false;
  const FollowResult& r = look.result;
  if (r.status == FollowStatus::Rewritten) {
    poll_.stop();  // until Start again
    again_ = false;
    emit Rewritten();
    return;
  }
  tail_ = std::move(look.tail);
  // Signals fire on a change only: Missing, Missing, Appended gives one Vanished, then Back ahead
  // of Appended.
  const bool wasGone = std::exchange(gone_, r.status == FollowStatus::Missing);
  if (gone_ && !wasGone) emit Vanished();
  if (!gone_ && wasGone) emit Back();
  // A vanished log is not watched: on Windows a watch holds the log's folder,
  // and a folder deleted while held stays behind until it is let go.
  if (gone_)
    Unwatch();
  else
    Watch();
  if (r.status == FollowStatus::Failed) emit Failed(QString::fromLocal8Bit(r.error));
  if (r.status == FollowStatus::Appended) emit Appended(std::move(look.added), r.dropLast, r.skipped);
  // A slot may have called Stop or Start during the emits above; the generation then differs and
  // this chain of looks ends.
  if ((r.more || std::exchange(again_, false)) && generation == generation_) Look();
}

QString LogFollower::StatusText(const QString& lastRecord) const {
  if (path_.isEmpty()) return QString();
  const QString name = QFileInfo(path_).fileName();
  if (lastRecord.isEmpty())
    return gone_ ? QStringLiteral("%1 is gone; no complete record yet").arg(name)
                 : QStringLiteral("Following %1; no complete record yet").arg(name);
  return gone_ ? QStringLiteral("%1 is gone; last record %2").arg(name, lastRecord)
               : QStringLiteral("Following %1; last record %2").arg(name, lastRecord);
}

}  // namespace qx770
