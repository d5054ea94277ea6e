#pragma once
// ShownRun: what the graph windows show. One log or several joined, read
// into the program's data set (mdlQX770_Common), a follower for every part,
// the reading again of a rewritten part and its retries, and the notes about
// all of these. Windows ask it what is shown and listen to its signals; none
// keeps a second idea of it.
//
// Policy:
//  - Records appended to the last part extend the set (through `grow`, so a
//    chart can take them in); while a reader holds the set in place
//    (mdlQX770_Common::TrendDataHold) they wait for TakeHeld.
//  - A part rewritten, or an earlier part that grew (its records belong in
//    the middle of the set), has every part read and joined again, beside
//    the event loop. A rewrite that comes while a read is out (the window's
//    or the owner's own) is taken up when that read ends; one that cannot be
//    shown now (mayReplace says no, the read failed) is tried again a second
//    later, for as long as the run is shown.
//  - A part that vanishes, comes back, cannot be read, or cannot be followed
//    from the start is said in a note.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "data/TrendDataSet.h"

namespace qx770 {
class LogFollower;
struct JoinLoad;
struct LogLoad;

class ShownRun : public QObject {
  Q_OBJECT
 public:
  // What is shown at one moment. A new one is made for every change (paths,
  // counts, notes); the data set is the program's one set, which appends
  // still extend in place (the chart grows it through `grow`).
  struct Snapshot {
    std::shared_ptr<const TrendDataSet> data;
    QStringList given;  // the paths asked for (read again on a rewrite)
    QStringList parts;  // those read, in the set's order; one for a single log
    std::size_t skipped = 0;  // lines with fewer than nine fields, followed ones too
    QString joinNotes;        // what the join did besides joining
    bool Joined() const { return parts.size() > 1; }
  };
  using Grow = std::function<void(const std::function<std::size_t()>& append)>;

  explicit ShownRun(QObject* parent = nullptr);
  ~ShownRun() override;

  // Runs an append (which returns the first record it changed); by default
  // plainly. A window passes its chart's GrowData.
  Grow grow;
  // False while the set may not be replaced (a dialog that reads it is open).
  std::function<bool()> mayReplace;

  // Makes a log read (Shown(load)) or logs joined what is shown, and follows
  // every part. The same paths shown again are the same run (Replaced says so).
  void Show(const QString& path, const LogLoad& load);
  void Show(const JoinLoad& load);

  // Null before the first log is shown.
  std::shared_ptr<const Snapshot> Current() const { return shown_; }
  // The path of the last part (the one that grows), empty when none.
  QString LastPart() const;

  // A read the window runs (a log to show, a compared log) is out; a rewrite
  // that comes meanwhile is taken up once the last one ended.
  class ReadScope {
   public:
    explicit ReadScope(ShownRun& run) : run_(run) { ++run_.reads_; }
    ~ReadScope() { run_.ReadEnded(); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

   private:
    ShownRun& run_;
  };
  bool Reading() const { return reads_ > 0; }
  // Every part's follower looks now.
  void Look();
  // Nothing is out: no look of a follower, no read again, none waiting.
  bool Idle() const;
  // Appends that waited while the set was held go in now.
  void TakeHeld();
  // The follower of part i (0 .. parts - 1), the last one for i = -1.
  LogFollower& Follower(int part = -1) const;

  // The standing text: "Following <name>; last record <label>", for joined
  // logs led by "<n> logs joined, <count> records; ", and the parts gone.
  QString FollowText() const;
  // "Joined A.DAT, B.DAT: 1,234 records" with the records held now, and what
  // the join did besides.
  QString JoinNote() const;

 signals:
  // Another data set is shown; sameRun: the same paths read again.
  void Replaced(bool sameRun);
  // Records were appended; first: the set held none before.
  void Grew(bool first);
  // A note for the status bar.
  void Note(const QString& text);
  // A part vanished (the note names it) or, with an empty note, all are back.
  void Presence(const QString& note);
  // The standing text changed.
  void FollowChanged();

 private:
  struct HeldAppend {
    std::shared_ptr<const TrendDataSet> records;
    bool dropLast;
    std::size_t skipped;
  };
  void Adopt(Snapshot next, bool sameRun, const std::vector<std::uint64_t>& bytes);
  void StartFollowing(const std::vector<std::uint64_t>& bytes);
  void ConnectFollower(int part);
  void PartAppended(int part, std::shared_ptr<const TrendDataSet> added, bool dropLast, std::size_t skipped);
  void Append(const TrendDataSet& added, bool dropLast, std::size_t skipped);
  void PartRewritten(int part);
  void PartGone(int part, bool gone);
  void ReadEnded();
  void TryReread();
  bool RereadStale(std::uint64_t generation);
  void Reread(std::uint64_t generation, const LogLoad& load);
  void Reread(std::uint64_t generation, const JoinLoad& load);
  void RereadLater();
  QString PartName(int part) const;

  std::shared_ptr<const Snapshot> shown_;
  std::vector<LogFollower*> followers_;  // one per part; kept from run to run
  std::set<int> gone_;                   // parts that vanished
  std::vector<HeldAppend> held_;
  QTimer retry_;
  QString rewritten_;                 // the part whose rewrite is read again
  QString unfollowed_;                // a part that could not be followed from the start
  std::uint64_t generation_ = 0;      // a read again for an earlier run is dropped
  int reads_ = 0;                     // the window's reads out
  bool rereading_ = false;            // a read again is out
  bool rereadWanted_ = false;         // a rewrite waits to be read again
};

}  // namespace qx770
