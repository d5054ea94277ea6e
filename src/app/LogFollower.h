#pragma once
// LogFollower: follows one log while a test writes it. It looks at the file
// when the system reports a change and once a second (folders on network
// shares report none). Every look runs beside the event loop, so a folder
// that stalls never holds up the window; while a look is out, the next one
// waits for it. What a look finds comes as one of the signals below, on the
// follower's thread.
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "data/LogFollow.h"
#include "data/TrendDataSet.h"

class QFileSystemWatcher;

namespace qx770 {

class LogFollower : public QObject {
  Q_OBJECT
 public:
  // What one look runs beside the event loop: FollowLog.
  using Step = std::function<FollowResult(const std::filesystem::path& path, LogTail& tail, TrendDataSet& added,
                                          std::size_t maxBytes)>;

  // What one look reads at most; more is read by the next look, right after,
  // so a burst of appended lines reaches the chart in pieces.
  static constexpr std::size_t kPieceBytes = std::size_t{2} << 20;

  explicit LogFollower(QObject* parent = nullptr);
  ~LogFollower() override;

  // The look to run from the next one on (FollowLog at first); tests put in
  // one that stalls as a hung network folder does.
  void SetStep(Step step) { step_ = std::move(step); }

  // Follows path from where a full read of it ended (its first `bytes`
  // bytes). False, and nothing followed, when the file cannot be read;
  // reason (when given) says why.
  bool Start(const QString& path, std::uint64_t bytes, QString* reason = nullptr);
  void Stop();
  // The followed log, empty when none.
  const QString& Path() const { return path_; }
  // The followed log vanished and is not back.
  bool Gone() const { return gone_; }
  // A look is out (it may be stalled).
  bool Busy() const { return busy_; }
  // Looks at the file now; while a look is out, right after it returned.
  void Look();
  // "Following <name>; last record <lastRecord>", or "<name> is gone; ...";
  // empty when nothing is followed.
  QString StatusText(const QString& lastRecord) const;

 signals:
  // Complete records were appended. dropLast: the record shown last was the
  // unfinished line a full read stored; it goes before these are added.
  // skipped: complete lines with fewer than nine fields.
  void Appended(std::shared_ptr<const TrendDataSet> records, bool dropLast, std::size_t skipped);
  // The file shrank or its first bytes changed: read it again in full and
  // Start again. Nothing more is looked at until then.
  void Rewritten();
  // The file is gone (or its folder is); Back when it is there again.
  void Vanished();
  void Back();
  // It is there but could not be read.
  void Failed(const QString& reason);

 private:
  struct LookResult {
    FollowResult result;
    LogTail tail;
    std::shared_ptr<TrendDataSet> added;
  };
  void Took(std::uint64_t generation, LookResult look);
  void Watch();
  void Unwatch();

  Step step_;
  QFileSystemWatcher* watcher_;
  QTimer poll_;
  QString path_;
  LogTail tail_;
  std::uint64_t generation_ = 0;  // a look started for an earlier Start is dropped
  bool busy_ = false;
  bool again_ = false;  // a look was asked for while one was out
  bool gone_ = false;
};

}  // namespace qx770
