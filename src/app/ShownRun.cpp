/*
 * Keeps the run on show, one log or several joined, in step with its files. Show passes a finished
 * read to Adopt, which makes it the program's set and starts one LogFollower for each part.
 * Records added to the last part are appended in place or held until TakeHeld; a change elsewhere
 * asks for a full read in the background, whose result comes back through Reread to Show. The
 * flags rereadWanted_ and rereading_, the count reads_ and the number generation_ decide when such
 * a read may start and whether its result still counts.
 */
#include "app/ShownRun.h"

#include <QFileInfo>
#include <utility>

#include "app/LogFollower.h"
#include "app/LogLoading.h"
#include "components/BackgroundWork.h"
#include "components/TextDecoding.h"
#include "data/LogReader.h"
#include "data/NumberFormat.h"
#include "data/mdlQX770_Common.h"

namespace qx770 {

namespace {
constexpr int kRereadRetryMs = 1000;  // a rewritten log that could not be read again now

QString Name(const QString& path) { return QFileInfo(path).fileName(); }
}  // namespace

ShownRun::ShownRun(QObject* parent) : QObject(parent) {
  // The default just runs the append. A function put in its place must call append too: Append
  // counts the skipped lines and emits Grew whether or not the records went in.
  grow = [](const std::function<std::size_t()>& append) { append(); };
  retry_.setSingleShot(true);
  retry_.setInterval(kRereadRetryMs);
  connect(&retry_, &QTimer::timeout, this, &ShownRun::TryReread);
  // One follower exists from the start, so Follower() has something to return before any run is
  // shown.
  followers_.push_back(new LogFollower(this));
  ConnectFollower(0);
}

ShownRun::~ShownRun() = default;

QString ShownRun::LastPart() const { return shown_ ? shown_->parts.value(shown_->parts.size() - 1) : QString(); }

QString ShownRun::PartName(int part) const { return shown_ ? Name(shown_->parts.value(part)) : QString(); }

// A negative part means the last one: with three parts it is index 2. The index comes from the
// parts of the run and not from followers_, which can be longer after a run with more logs.
LogFollower& ShownRun::Follower(int part) const {
  const int parts = shown_ ? int(shown_->parts.size()) : 1;
  return *followers_[std::size_t(part < 0 ? std::max(parts - 1, 0) : part)];
}

void ShownRun::Show(const QString& path, const LogLoad& load) {
  Snapshot next;
  next.data = load.data;
  next.given = next.parts = QStringList{path};
  next.skipped = load.result.skipped;
  // Whether it is the same run is judged by the paths asked for, and must be worked out here,
  // before Adopt replaces shown_.
  Adopt(std::move(next), shown_ && shown_->given == QStringList{path}, {load.result.bytes});
}

void ShownRun::Show(const JoinLoad& load) {
  Snapshot next;
  next.data = load.data;
  next.given = load.given;
  next.parts = load.JoinedPaths();
  next.skipped = load.result.skipped;
  next.joinNotes = load.Notes();
  std::vector<std::uint64_t> bytes;
  // Taken in the order of result.joined, as JoinedPaths does, so bytes[i] belongs to parts[i];
  // StartFollowing depends on that pairing.
  for (const JoinedLog& log : load.result.joined) bytes.push_back(log.result.bytes);
  Adopt(std::move(next), shown_ && shown_->given == load.given, bytes);
}

void ShownRun::Adopt(Snapshot next, bool sameRun, const std::vector<std::uint64_t>& bytes) {
  // A new number makes reads still running and notes still queued for the earlier run recognisable
  // as out of date. The state cleared below belongs to that run too, and has to be cleared before
  // StartFollowing, which may set some of it again.
  ++generation_;
  retry_.stop();
  rereadWanted_ = false;
  held_.clear();
  gone_.clear();
  unfollowed_.clear();
  mdlQX770_Common::ReplaceTrendData(std::const_pointer_cast<TrendDataSet>(next.data));
  // The snapshot takes the program's own shared set, the one that later appends go to, so its
  // record count grows along.
  next.data = mdlQX770_Common::TrendDataShared();
  shown_ = std::make_shared<const Snapshot>(std::move(next));
  // Following starts before the signals go out, so a slot that asks for FollowText already gets
  // the state of the new run.
  StartFollowing(bytes);
  emit Replaced(sameRun);
  emit FollowChanged();
}

// A part that cannot be followed from where it was read (deleted or locked
// between the read and now) is said so once the window has said what it
// has to say about the read, and is read again until it can be followed.
void ShownRun::StartFollowing(const std::vector<std::uint64_t>& bytes) {
  // All are stopped first. Followers are kept for reuse and never removed, so those beyond the
  // parts of a shorter run simply stay stopped.
  for (LogFollower* follower : followers_) follower->Stop();
  while (followers_.size() < std::size_t(shown_->parts.size())) {
    followers_.push_back(new LogFollower(this));
    ConnectFollower(int(followers_.size()) - 1);
  }
  for (int i = 0; i < shown_->parts.size(); ++i) {
    QString reason;
    if (followers_[std::size_t(i)]->Start(shown_->parts[i], bytes[std::size_t(i)], &reason)) continue;
    // When several parts fail, each gets its note, but this keeps just the last of them.
    unfollowed_ = shown_->parts[i];
    const QString note = QStringLiteral("%1 cannot be followed (%2); the chart shows it as it was read.")
                             .arg(Name(unfollowed_), reason);
    // The captured number drops the note if another run has been shown by the time it is
    // delivered.
    QMetaObject::invokeMethod(this, [this, note, generation = generation_] {
      if (generation == generation_) emit Note(note);
    }, Qt::QueuedConnection);
    rereadWanted_ = true;
    rewritten_.clear();
    RereadLater();
  }
}

// The part number is bound for the follower's whole life, while PartName looks it up in whichever
// run is shown when the signal comes. Connect each follower once, when it is created.
void ShownRun::ConnectFollower(int part) {
  LogFollower* follower = followers_[std::size_t(part)];
  connect(follower, &LogFollower::Appended, this,
          [this, part](std::shared_ptr<const TrendDataSet> added, bool dropLast, std::size_t skipped) {
            PartAppended(part, std::move(added), dropLast, skipped);
          });
  connect(follower, &LogFollower::Rewritten, this, [this, part] { PartRewritten(part); });
  connect(follower, &LogFollower::Vanished, this, [this, part] { PartGone(part, true); });
  connect(follower, &LogFollower::Back, this, [this, part] { PartGone(part, false); });
  connect(follower, &LogFollower::Failed, this, [this, part](const QString& reason) {
    emit Note(QStringLiteral("Cannot read %1: %2").arg(PartName(part), reason));
  });
}

void ShownRun::Look() {
  if (!shown_) return;
  for (int i = 0; i < shown_->parts.size(); ++i) followers_[std::size_t(i)]->Look();
}

bool ShownRun::Idle() const {
  for (const LogFollower* follower : followers_)
    if (follower->Busy()) return false;
  // A read waiting for its retry counts as work too, so this stays false until the run could be
  // read again.
  return !rereading_ && !rereadWanted_;
}

// Records appended to an earlier part belong inside the set: it is read again.
void ShownRun::PartAppended(int part, std::shared_ptr<const TrendDataSet> added, bool dropLast, std::size_t skipped) {
  if (!shown_ || part != shown_->parts.size() - 1) return PartRewritten(part);
  // While the set is held it must not change, so the records wait in held_ in the order they came.
  if (mdlQX770_Common::TrendDataHeld())
    held_.push_back({std::move(added), dropLast, skipped});
  else
    Append(*added, dropLast, skipped);
}

void ShownRun::TakeHeld() {
  // The list is emptied before the loop, since Append emits signals and a slot may lead to held_
  // being changed during the walk.
  for (const HeldAppend& held : std::exchange(held_, {})) Append(*held.records, held.dropLast, held.skipped);
  Look();
}

void ShownRun::Append(const TrendDataSet& added, bool dropLast, std::size_t skipped) {
  // Asked before growing, because afterwards the set is no longer empty and the first records
  // could not be told from later ones.
  const bool first = mdlQX770_Common::TrendData().Empty();
  grow([&] { return mdlQX770_Common::AppendTrendData(added, dropLast); });
  // Snapshots are const, so the new count goes into a copy, and whoever holds the earlier one
  // keeps its figures.
  Snapshot next = *shown_;
  next.skipped += skipped;
  shown_ = std::make_shared<const Snapshot>(std::move(next));
  emit Grew(first);
  // Counted as after the first read: short lines, and fields without a number.
  if (const std::size_t unreadable = UnreadableFields(added); skipped > 0 || unreadable > 0)
    emit Note(QString::fromStdString(LineNotes(skipped, unreadable)));
  emit FollowChanged();
}

void ShownRun::PartRewritten(int part) {
  // The name is kept for the note that follows a successful read, which may come much later if the
  // read has to wait.
  rewritten_ = PartName(part);
  rereadWanted_ = true;
  TryReread();
}

void ShownRun::PartGone(int part, bool gone) {
  if (gone)
    gone_.insert(part);
  else
    gone_.erase(part);
  if (gone)
    emit Presence(QStringLiteral("%1 is no longer there; the chart shows it as it was.").arg(PartName(part)));
  else if (gone_.empty())
    emit Presence(QString());
  emit FollowChanged();
}

// Must be matched by an earlier raise of reads_. A read put off because of that count is tried
// here, not by the timer.
void ShownRun::ReadEnded() {
  --reads_;
  TryReread();
}

// Every part is read again (joined again when several), beside the event loop.
void ShownRun::TryReread() {
  if (!shown_ || !rereadWanted_ || rereading_ || reads_ > 0) return;
  if (mayReplace && !mayReplace()) return RereadLater();
  // Cleared before the read starts, so that a rewrite arriving meanwhile sets it again and
  // RereadStale can tell that the result is already old.
  rereadWanted_ = false;
  rereading_ = true;
  // A copy, because shown_ may be replaced while the read runs. These are the paths asked for, so
  // a log left out of the join last time gets another chance.
  const QStringList given = shown_->given;
  if (given.size() == 1) {
    StartBesideEventLoop(
        this, [given] { return ReadLog(given.constFirst()); },
        [this, generation = generation_](const LogLoad& load) { Reread(generation, load); }, FailedRead);
    return;
  }
  StartBesideEventLoop(
      this, [given] { return ReadJoined(given); },
      [this, generation = generation_](const JoinLoad& load) { Reread(generation, load); },
      [given](const QString& reason) { return FailedJoin(given, reason); });
}

// A read again that came back for an earlier run, or while another read or
// rewrite came, or while the set may not be replaced, is done again later.
bool ShownRun::RereadStale(std::uint64_t generation) {
  rereading_ = false;
  if (generation != generation_) return true;
  if (reads_ > 0 || rereadWanted_ || (mayReplace && !mayReplace())) {
    rereadWanted_ = true;
    // With other reads still running no timer is needed, as ReadEnded tries again.
    if (reads_ == 0) RereadLater();
    return true;
  }
  return false;
}

void ShownRun::Reread(std::uint64_t generation, const LogLoad& load) {
  if (RereadStale(generation)) return;
  const QString path = shown_->given.constFirst(), name = Name(path);
  if (!Shown(load)) {
    // An unfollowed part was already announced by StartFollowing, so failed retries for it stay
    // quiet.
    if (unfollowed_.isEmpty())
      emit Note(!load.result.ok ? QStringLiteral("Cannot read %1: %2").arg(name, QString::fromLocal8Bit(load.result.error))
                : load.notALog  ? NotALogNote(name)
                                : QStringLiteral("%1 holds no complete line; the chart is unchanged.").arg(name));
    rereadWanted_ = true;
    return RereadLater();
  }
  // Worked out before Show, whose Adopt clears unfollowed_. If it is set again afterwards the part
  // still cannot be followed, and the note queued by StartFollowing takes the place of this one.
  const bool noted = !std::exchange(rewritten_, QString()).isEmpty() || !unfollowed_.isEmpty();
  Show(path, load);
  if (noted && unfollowed_.isEmpty()) emit Note(QStringLiteral("%1 was rewritten; it was read again in full.").arg(name));
}

void ShownRun::Reread(std::uint64_t generation, const JoinLoad& load) {
  if (RereadStale(generation)) return;
  if (!load.result.ok()) {
    if (unfollowed_.isEmpty()) emit Note(QStringLiteral("None of the joined logs could be read again."));
    rereadWanted_ = true;
    return RereadLater();
  }
  // Both names are taken before Show for the same reason; a part reported as rewritten goes before
  // one that could not be followed.
  const QString rewritten = std::exchange(rewritten_, QString());
  const QString name = rewritten.isEmpty() ? Name(unfollowed_) : rewritten;
  const bool noted = !name.isEmpty();
  Show(load);
  if (!noted || !unfollowed_.isEmpty()) return;  // still not to be followed: said so again
  const QString notes = shown_->joinNotes;
  emit Note(QStringLiteral("%1 was rewritten; the joined logs were read again in full").arg(name) +
            (notes.isEmpty() ? QString() : QStringLiteral("; ") + notes));
}

void ShownRun::RereadLater() {
  // A running timer is left alone, so repeated requests do not keep pushing the next try back.
  if (!retry_.isActive()) retry_.start();
}

QString ShownRun::FollowText() const {
  if (!shown_) return QString();
  const TrendDataSet& data = *shown_->data;
  const QString last = data.Empty() ? QString() : DecodeText(data.Labels[data.Count() - 1]);
  QString follow = Follower().StatusText(last);
  // The follower's own text goes first; this one fills in when it has none and a part could not be
  // followed.
  if (follow.isEmpty() && !unfollowed_.isEmpty())
    follow = last.isEmpty() ? QStringLiteral("%1 is not followed; no complete record yet").arg(Name(unfollowed_))
                            : QStringLiteral("%1 is not followed; last record %2").arg(Name(unfollowed_), last);
  if (!shown_->Joined()) return follow;
  QStringList gone;
  for (int part : gone_)
    if (part != shown_->parts.size() - 1) gone << PartName(part);
  return QStringLiteral("%1 logs joined, %2 records; %3")
             .arg(shown_->parts.size())
             .arg(QString::fromStdString(FormatCount(data.Count())), follow) +
         (gone.isEmpty() ? QString() : QStringLiteral("; %1 gone").arg(gone.join(QStringLiteral(", "))));
}

QString ShownRun::JoinNote() const {
  if (!shown_) return QString();
  QStringList names;
  for (const QString& path : shown_->parts) names << Name(path);
  const QString summary = JoinLoad::Summary(names, shown_->data->Count());
  return shown_->joinNotes.isEmpty() ? summary : summary + QStringLiteral("; ") + shown_->joinNotes;
}

}  // namespace qx770
