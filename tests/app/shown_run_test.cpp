// The shown run without a window: joined logs with a follower for every part,
// a part rewritten, deleted or back, a rewrite while another read is out, a
// part that cannot be followed from the start, and which shows are the same
// run. The reference is a plain split of the files as they stand.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/LogFollower.h"
#include "app/LogLoading.h"
#include "app/ShownRun.h"
#include "data/mdlQX770_Common.h"
#include "support/EventWaits.h"
#include "support/LogNumbers.h"
#include "support/SampleData.h"

namespace qx770::test {
namespace {

// "<date> <time>|v1|...|v6" of every line with nine fields, split plainly.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> rows;
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line, '\n');) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    if (f.size() < 9) continue;
    std::string row = f[1] + " " + f[2];
    for (int k = 3; k < 9; ++k) row.append("|").append(std::to_string(Number(f[k])));
    rows.push_back(row);
  }
  return rows;
}

class ShownRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    mdlQX770_Common::ReplaceTrendData(std::make_shared<TrendDataSet>());
    // In time order A (01:00), B (03:00), C (05:00).
    texts = {{"A.DAT", Minutes(1, 30)}, {"B.DAT", Minutes(3, 20)}, {"C.DAT", Minutes(5, 25)}};
    for (const auto& [name, text] : texts) Write(name, text);
    QObject::connect(&run, &ShownRun::Note, [this](const QString& text) { notes.push_back(text); });
    QObject::connect(&run, &ShownRun::Presence, [this](const QString& text) { presence.push_back(text); });
  }
  QString Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }
  void Write(const std::string& name, const std::string& text) {
    texts[name] = text;
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
  }
  void Append(const std::string& name, const std::string& text) {
    texts[name] += text;
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(text.data(), qint64(text.size()));
  }
  void JoinAll() {
    run.Show(ReadJoined({Path("A.DAT"), Path("B.DAT"), Path("C.DAT")}));
    ASSERT_EQ(run.Current()->data->Count(), 75u);
  }
  std::vector<std::string> Reference() {
    std::vector<std::string> rows;
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"})
      for (const std::string& row : Split(texts[name])) rows.push_back(row);
    return rows;
  }
  // Every follower has looked at its part as it stands now, and what it
  // found has been taken up (a read again has come back).
  void LookedAtNow() {
    run.Look();
    WAIT_ASSERT_TRUE(run.Idle(), kEventWaitMs);
  }

  QTemporaryDir dir;
  std::map<std::string, std::string> texts;
  ShownRun run;
  std::vector<QString> notes, presence;
};

TEST_F(ShownRunTest, AppendsToTheLastPartMakeTheNextSnapshot) {
  JoinAll();
  const auto before = run.Current();
  QSignalSpy grew(&run, &ShownRun::Grew);
  Append("C.DAT", Minutes(6, 3, 26) + "short line\r\n");
  LookedAtNow();
  ASSERT_EQ(grew.size(), 1);
  const auto after = run.Current();
  EXPECT_NE(after, before);
  EXPECT_EQ(after->skipped, before->skipped + 1);
  EXPECT_EQ(Rows(*after->data), Reference());
  EXPECT_EQ(after->data, mdlQX770_Common::TrendDataShared());
  EXPECT_EQ(notes, (std::vector<QString>{"1 incomplete lines skipped"}));
  EXPECT_TRUE(run.JoinNote().startsWith("Joined A.DAT, B.DAT, C.DAT: 78 records")) << run.JoinNote().toStdString();
  EXPECT_EQ(run.FollowText(), "3 logs joined, 78 records; Following C.DAT; last record 2026-03-02 06:02:00");
}

// Any part rewritten, or an earlier part grown (its records belong inside
// the set), has the logs read and joined again, as the same run.
TEST_F(ShownRunTest, AnyPartRewrittenOrAnEarlierOneGrownIsJoinedAgain) {
  struct Case {
    const char* part;
    std::string text;
    bool rewrite;
  };
  const Case cases[] = {{"A.DAT", Minutes(1, 10), true},
                        {"B.DAT", Minutes(3, 5), true},
                        {"C.DAT", Minutes(5, 7), true},
                        {"A.DAT", Minutes(1, 4, 31), false}};
  const auto original = texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.part) + (c.rewrite ? " rewritten" : " grown"));
    JoinAll();
    notes.clear();
    QSignalSpy replaced(&run, &ShownRun::Replaced);
    if (c.rewrite)
      Write(c.part, c.text);
    else
      Append(c.part, c.text);
    WAIT_ASSERT_EQ(replaced.size(), 1, kEventWaitMs);
    EXPECT_TRUE(replaced[0][0].toBool()) << "the same run";
    EXPECT_EQ(Rows(*run.Current()->data), Reference());
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes.back().startsWith(QString(c.part) + " was rewritten; the joined logs were read again in full"))
        << notes.back().toStdString();
    Append("C.DAT", Minutes(7, 2, 90));  // and followed on from there
    LookedAtNow();
    EXPECT_EQ(Rows(*run.Current()->data), Reference());
    for (const auto& [name, text] : original) Write(name, text);
  }
}

TEST_F(ShownRunTest, APartThatVanishesOrComesBackIsSaid) {
  for (const char* part : {"A.DAT", "B.DAT", "C.DAT"}) {
    SCOPED_TRACE(part);
    JoinAll();
    presence.clear();
    ASSERT_TRUE(QFile::remove(Path(part)));
    LookedAtNow();
    EXPECT_EQ(presence, (std::vector<QString>{QString(part) + " is no longer there; the chart shows it as it was."}));
    EXPECT_EQ(Rows(*run.Current()->data), Reference()) << "the chart keeps it";
    if (part[0] != 'C')
      EXPECT_TRUE(run.FollowText().endsWith(QString("; %1 gone").arg(part))) << run.FollowText().toStdString();
    else
      EXPECT_TRUE(run.FollowText().contains("C.DAT is gone")) << run.FollowText().toStdString();
    Write(part, texts[part]);  // back as it was
    LookedAtNow();
    EXPECT_EQ(presence.back(), "");
    EXPECT_TRUE(run.FollowText().contains("; Following C.DAT")) << run.FollowText().toStdString();
  }
}

// A rewrite that comes while another read is out (the window reading a
// compared log) is taken up once that read has ended, and the run is
// followed on from there.
TEST_F(ShownRunTest, ARewriteDuringAnotherReadIsTakenUpWhenItEnds) {
  JoinAll();
  {
    const ShownRun::ReadScope reading(run);
    Write("A.DAT", Minutes(1, 12));
    run.Look();
    WAIT_ASSERT_TRUE(!run.Follower(0).Busy(), kEventWaitMs);
    EXPECT_EQ(run.Current()->data->Count(), 75u) << "not replaced under the read";
    EXPECT_FALSE(run.Idle()) << "the rewrite waits";
  }
  WAIT_ASSERT_TRUE(run.Idle(), kEventWaitMs);
  EXPECT_EQ(Rows(*run.Current()->data), Reference());

  Append("C.DAT", Minutes(6, 2, 10));
  LookedAtNow();
  EXPECT_EQ(Rows(*run.Current()->data), Reference()) << "still followed";
}

// A log deleted between its read and the start of following is said not to
// be followed, and is read again and followed once it is back.
TEST_F(ShownRunTest, APartThatCannotBeFollowedFromTheStartIsSaidAndTakenUpWhenBack) {
  const LogLoad load = ReadLog(Path("C.DAT"));
  ASSERT_TRUE(QFile::remove(Path("C.DAT")));
  run.Show(Path("C.DAT"), load);
  WAIT_ASSERT_EQ(notes.size(), 1u, kEventWaitMs);
  EXPECT_TRUE(notes[0].startsWith("C.DAT cannot be followed (")) << notes[0].toStdString();
  EXPECT_TRUE(notes[0].endsWith("); the chart shows it as it was read.")) << notes[0].toStdString();
  EXPECT_EQ(run.FollowText(), "C.DAT is not followed; last record 2026-03-02 05:24:00");
  EXPECT_FALSE(run.Idle());
  Write("C.DAT", Minutes(5, 3));
  WAIT_ASSERT_TRUE(run.Idle(), kEventWaitMs);
  EXPECT_EQ(Rows(*run.Current()->data), Split(texts["C.DAT"]));
  EXPECT_EQ(run.FollowText(), "Following C.DAT; last record 2026-03-02 05:02:00");
  Append("C.DAT", Minutes(6, 1, 4));
  LookedAtNow();
  EXPECT_EQ(Rows(*run.Current()->data), Split(texts["C.DAT"]));
}

// The same paths shown again are the same run (a comparison stays); any
// other show, a part of a joined set among them, is another.
TEST_F(ShownRunTest, OnlyTheSamePathsShownAgainAreTheSameRun) {
  const QStringList all{Path("A.DAT"), Path("B.DAT"), Path("C.DAT")};
  struct Case {
    const char* name;
    QStringList shown;
    bool sameRun;
  };
  const Case cases[] = {{"the first", {Path("A.DAT")}, false},
                        {"the same log", {Path("A.DAT")}, true},
                        {"joined", all, false},
                        {"joined again", all, true},
                        {"its first part", {Path("A.DAT")}, false},
                        {"joined once more", all, false},
                        {"its last part", {Path("C.DAT")}, false}};
  QSignalSpy replaced(&run, &ShownRun::Replaced);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shown.size() == 1)
      run.Show(c.shown[0], ReadLog(c.shown[0]));
    else
      run.Show(ReadJoined(c.shown));
    ASSERT_FALSE(replaced.isEmpty());
    EXPECT_EQ(replaced.takeLast()[0].toBool(), c.sameRun);
    EXPECT_EQ(run.LastPart(), c.shown.constLast());
  }
}

}  // namespace
}  // namespace qx770::test
