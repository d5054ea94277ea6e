/*
 * Lays out the steps of the two control loops, and the cycles found among them, in three read-only
 * tables, and offers the same cells as plain text tables. The source supplies the range, the time
 * stamps, the decimals and the analysis; Recompute runs that analysis with the current tolerances,
 * keeps the result and refills the notes, the labels and the tables from it. Table rows stand in
 * the order of the kept steps and cycles, so a clicked row, or Enter on one, is turned by its
 * index into the first and last record that StepChosen carries. A compared run, when the source
 * has one, is analysed with the same tolerances and adds a last column to the loop tables.
 */
#include "components/widgets/StepsDialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "components/widgets/ToleranceDialog.h"
#include "components/widgets/WindowParts.h"
#include "data/NumberFormat.h"
#include "data/StepVerdict.h"

namespace qx770 {

namespace {

// The order here is the order of the columns on screen and of the titles in Header: a new column
// needs its title at the same place there. kColumns is the count, 16, and so also the index of the
// compared run's column when there is one.
enum Column {
  kNumber,
  kKind,
  kStart,
  kEnd,
  kDuration,
  kSv,
  kSettling,
  kOvershoot,
  kStability,
  kStdDev,
  kWithin,
  kProgrammed,
  kAchieved,
  kLag,
  kResult,
  kNotes,
  kColumns
};

const char* const kLoopTitles[] = {"Temperature", "Humidity"};
// Indexed by int(loop), like the titles above. The degree sign is not ASCII, so these are read
// with fromUtf8.
const char* const kLoopUnits[] = {"°C", "%RH"};
// Indexed by int(kind): the words must stay in the order of the StepKind enumerators.
const char* const kKinds[] = {"Soak", "Ramp", "Jump", "Loop off"};

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The figures of a step with two decimals, rates with three; "." whatever the locale.
QString Figure(double v) { return Text(FormatNumber(v, NumberStyle::Fixed(2))); }
QString Rate(double v) { return Text(FormatNumber(v, NumberStyle::Fixed(3))); }

// A set value with the decimals its log writes it with.
QString SetValue(double v, int decimals) {
  // With known decimals, trailing zeros stay: 85 with one decimal reads "85.0".
  return Text(decimals == kDecimalsUnknown ? FormatNumber(v) : FormatNumber(v, NumberStyle::Fixed(decimals)));
}

// A time as h:mm:ss (hours past 24 go on counting), or a count of records.
QString Span(double amount, bool timesUsable) {
  // Without usable time stamps the amount is a number of records. A negative one is raised to 0
  // first, since the cast to an unsigned type would turn it into a huge count.
  if (!timesUsable) return Text(FormatCount(std::uint64_t(std::llround(std::max(0.0, amount)))));
  // Rounded to whole seconds before it is split, so that 59.6 s becomes 0:01:00 and not 0:00:60.
  const long long seconds = std::llround(std::max(0.0, amount));
  // 3725 seconds: 3725 / 3600 = 1, 3725 / 60 = 62 and 62 % 60 = 2, 3725 % 60 = 5, giving
  // "1:02:05". The hours are not reduced, so 90000 seconds read "25:00:00".
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// A share of 0..1 as "97.5%", never "100.0%" short of all nor "0.0%" above none.
QString Share(double share) {
  // 10^15 also lies below 2^53, so a double holds it exactly and the product below starts from an
  // exact factor.
  constexpr std::uint64_t kWhole = 1'000'000'000'000'000;  // fine enough for any count of records
  // A share of 0.975 goes in as 975'000'000'000'000 of 10^15. The clamp keeps a share slightly
  // outside 0..1 from giving a part below zero or above the whole.
  return Text(FormatShare(std::uint64_t(std::llround(std::clamp(share, 0.0, 1.0) * kWhole)), kWhole));
}

// The titles in the order of Column. Without usable times the spans and rates say so: "Duration
// (records)", "Achieved rate (°C/record)" in place of "Duration", "Achieved rate (°C/min)". Fill
// breaks these titles at " (" and looks for "Within tolerance" word for word, so a change of
// wording here has to be followed there.
QStringList Header(Loop loop, bool timesUsable) {
  const QString unit = QString::fromUtf8(kLoopUnits[int(loop)]);
  const QString span = timesUsable ? QString() : QStringLiteral(" (records)");
  const QString per = unit + (timesUsable ? QStringLiteral("/min") : QStringLiteral("/record"));
  QStringList h;
  h << QStringLiteral("No.") << QStringLiteral("Step") << QStringLiteral("Start") << QStringLiteral("End") << QStringLiteral("Duration") + span
    << QStringLiteral("SV (%1)").arg(unit) << QStringLiteral("Settling") + span
    << QStringLiteral("Overshoot (%1)").arg(unit) << QStringLiteral("Stability ± (%1)").arg(unit)
    << QStringLiteral("Std. dev. (%1)").arg(unit) << QStringLiteral("Within tolerance")
    << QStringLiteral("Programmed rate (%1)").arg(per) << QStringLiteral("Achieved rate (%1)").arg(per)
    << QStringLiteral("Max. lag (%1)").arg(unit) << QStringLiteral("Result") << QStringLiteral("Notes");
  return h;
}

// The cells of one step, with its number (StepNumbers) when it has one;
// those that do not apply stay empty. A step shown but not judged says so
// and why; glitches of SV in it are noted.
std::array<QString, kColumns> Cells(const Step& s, std::optional<int> number, bool timesUsable, int svDecimals,
                                    const std::function<QString(std::size_t)>& label) {
  // The strings start empty, so a cell that no branch below sets stays blank.
  std::array<QString, kColumns> c;
  if (number) c[kNumber] = QString::number(*number);
  c[kKind] = QString::fromLatin1(kKinds[int(s.kind)]);
  c[kStart] = label(s.first);
  c[kEnd] = label(s.last);
  c[kDuration] = Span(s.duration, timesUsable);
  // A soak and a loop that is off have one set value, svFrom; a ramp or a jump shows both ends, as
  // in "25.0 → 85.0".
  c[kSv] = s.kind == StepKind::Soak || s.kind == StepKind::Off
               ? SetValue(s.svFrom, svDecimals)
               : SetValue(s.svFrom, svDecimals) + QStringLiteral(" → ") + SetValue(s.svTo, svDecimals);
  // A cut step or one in progress is not measured: its figures would be of part of it.
  const bool measured = !s.cut && !s.inProgress;
  if (s.kind == StepKind::Soak && measured) {
    // The settling time counts only when settledAt is set. A soak that never settled still gets
    // its overshoot, but no stability or standard deviation.
    c[kSettling] = s.settledAt ? Span(s.settlingTime, timesUsable) : QStringLiteral("not settled");
    c[kOvershoot] = Figure(s.overshoot);
    if (s.settledAt) {
      c[kStability] = QStringLiteral("± ") + Figure(s.halfRange);
      c[kStdDev] = Figure(s.stdDev);
    }
  }
  // Jumps and stretches with the loop off have no share within tolerance; their cell stays empty.
  if ((s.kind == StepKind::Soak || s.kind == StepKind::Ramp) && measured) c[kWithin] = Share(s.shareWithin);
  if (s.kind == StepKind::Ramp && measured) {
    c[kProgrammed] = Rate(s.programmedRate);
    c[kAchieved] = Rate(s.achievedRate);
    c[kLag] = Figure(s.maxLag);
  }
  QStringList notes;
  const std::string why = NotJudgedWhy(s);
  // The result cell is filled for judged steps only; ComparedCell relies on that to leave the
  // verdict out. The reason is added for a failure alone, as a pass needs none.
  if (s.judged) {
    c[kResult] = s.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    if (!s.pass) notes << Text(s.reason);
  } else if (!why.empty()) {
    notes << QStringLiteral("not judged: ") + Text(why);
  }
  const std::string glitches = GlitchNote(s, [&label](std::size_t i) { return label(i).toStdString(); });
  if (!glitches.empty()) notes << Text(glitches);
  // Several notes share the one cell, for example a failure's reason and then the glitches, parted
  // by "; ".
  c[kNotes] = notes.join(QStringLiteral("; "));
  return c;
}

// A step of the compared run in one cell: "Soak 85.0: settling 0:12:00,
// overshoot 0.40, PASS"; "Ramp 25.0 → 85.0: rate 0.985, lag 1.20, FAIL".
QString ComparedCell(const Step& s, bool timesUsable, int svDecimals) {
  // Reuses Cells so that both runs are worded and rounded alike. The compared run's number and
  // time stamps do not appear in the text, hence no number and a label that returns an empty
  // string.
  const auto cells = Cells(s, std::nullopt, timesUsable, svDecimals, [](std::size_t) { return QString(); });
  QStringList figures;
  if (s.kind == StepKind::Soak)
    figures << (s.settledAt ? QStringLiteral("settling ") + cells[kSettling] : cells[kSettling])
            << QStringLiteral("overshoot ") + cells[kOvershoot];
  if (s.kind == StepKind::Ramp)
    figures << QStringLiteral("rate ") + cells[kAchieved] << QStringLiteral("lag ") + cells[kLag];
  if (!cells[kResult].isEmpty()) figures << cells[kResult];
  return cells[kKind] + QLatin1Char(' ') + cells[kSv] + QStringLiteral(": ") + figures.join(QStringLiteral(", "));
}

// Rows are selected whole and one at a time, because a row stands for one step or cycle to choose.
// The column count set here is a start: FillCycles and FillCompared set their own.
QTableWidget* MakeTable(QWidget* parent) {
  auto* table = new QTableWidget(0, kColumns, parent);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);  // one line a row
  table->setCursor(Qt::PointingHandCursor);
  return table;
}

// A cycle's cells: its number, records, figures and result.
QStringList CycleCells(const Cycle& c, std::size_t number, bool timesUsable,
                       const std::function<QString(std::size_t)>& label) {
  // A cycle may lack a rate in one direction; its cell is then empty rather than 0.000.
  const auto rate = [](const std::optional<double>& r) { return r ? Rate(*r) : QString(); };
  QString result, notes;
  if (c.judged) {
    result = c.pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    if (c.failure)
      notes = QStringLiteral("step %1, %2").arg(c.failure->step).arg(QString::fromLatin1(LoopWord(c.failure->loop))) +
              (c.failure->reason.empty() ? QString() : QStringLiteral(", ") + Text(c.failure->reason));
  } else {
    notes = c.cut ? QStringLiteral("not judged: cut") : QStringLiteral("not judged: no step to judge");
  }
  // These 13 cells must keep the order of the header in CycleTableText. Records are 0-based in the
  // analysis and 1-based on screen: first 0 and last 389 read "1–390".
  return {QString::number(number), label(c.first), label(c.last),
          Text(FormatCount(c.first + 1)) + QStringLiteral("–") + Text(FormatCount(c.last + 1)),
          Span(c.duration, timesUsable), Span(c.hotSoak, timesUsable), Share(c.hotShare), Span(c.coldSoak, timesUsable),
          Share(c.coldShare), rate(c.rateUp), rate(c.rateDown), result, notes};
}

}  // namespace

// The cycles as text, used by FillCycles for the table on screen too. Without a cycling loop the
// temperature unit stands in, so that the header can still be built.
TextTable CycleTableText(const StepAnalysis& analysis, const CycleAnalysis& cycles, int svDecimals,
                         const std::function<QString(std::size_t)>& label) {
  const Loop loop = cycles.loop.value_or(Loop::Temperature);
  const QString unit = QString::fromUtf8(kLoopUnits[int(loop)]);
  const bool timed = analysis.timesUsable;
  const QString span = timed ? QString() : QStringLiteral(" (records)");
  const QString per = unit + (timed ? QStringLiteral("/min") : QStringLiteral("/record"));
  // The hot and cold set values go into the titles, as in "Hot soak (85.0 °C)", since they are the
  // same for all cycles listed.
  const QString hot = SetValue(cycles.hotSv, svDecimals), cold = SetValue(cycles.coldSv, svDecimals);
  TextTable text;
  text.header << QStringLiteral("No.") << QStringLiteral("Start") << QStringLiteral("End") << QStringLiteral("Records")
              << QStringLiteral("Duration") + span << QStringLiteral("Hot soak (%1 %2)").arg(hot, unit) + span
              << QStringLiteral("Hot within") << QStringLiteral("Cold soak (%1 %2)").arg(cold, unit) + span
              << QStringLiteral("Cold within") << QStringLiteral("Rate up (%1)").arg(per)
              << QStringLiteral("Rate down (%1)").arg(per) << QStringLiteral("Result") << QStringLiteral("Notes");
  // Cycles are numbered by their place, from 1; steps take their numbers from StepNumbers, which
  // may leave one without.
  for (std::size_t k = 0; k < cycles.cycles.size(); ++k)
    text.rows.push_back(CycleCells(cycles.cycles[k], k + 1, timed, label));
  return text;
}

// The steps of one loop as text, from the same Header and Cells as the table on screen, but with
// titles on one line and without the compared column. numbers runs parallel to steps: numbers[i]
// belongs to steps[i].
TextTable StepTableText(const StepAnalysis& analysis, Loop loop, int svDecimals,
                        const std::function<QString(std::size_t)>& label) {
  TextTable text{Header(loop, analysis.timesUsable), {}};
  const std::vector<Step>& steps = analysis.loops[std::size_t(loop)];
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const auto cells = Cells(steps[i], numbers[i], analysis.timesUsable, svDecimals, label);
    text.rows.emplace_back(cells.begin(), cells.end());
  }
  return text;
}

QStringList StepNotes(const StepAnalysis& analysis, const std::function<QString(std::size_t)>& label) {
  QStringList lines;
  for (const std::string& note : AnalysisNotes(analysis, [&label](std::size_t i) { return label(i).toStdString(); }))
    lines << Text(note);
  return lines;
}

// The order matters: ShowRange writes to the two labels made just before it, Recompute writes to
// the remaining labels and all three tables, and FitWidth adds up column widths that exist only
// after Recompute has filled the tables.
StepsDialog::StepsDialog(QWidget* parent, StepsSource source, const StepTolerances& tolerances)
    : QDialog(parent), source_(std::move(source)), tolerances_(tolerances) {
  setWindowTitle(QStringLiteral("Steps"));
  auto* layout = new QVBoxLayout(this);
  lblRange = new QLabel(this);
  lblSpan = new QLabel(this);
  lblReplaced = new QLabel(this);  // made after: the range stays the first label
  lblReplaced->hide();
  layout->addWidget(lblReplaced);
  layout->addWidget(lblRange);
  layout->addWidget(lblSpan);
  ShowRange();
  lblTimes = new QLabel(QStringLiteral("The log has no usable time stamps: durations are counted in records and "
                                       "rates are per record."),
                        this);
  layout->addWidget(lblTimes);
  lblNotes = new QLabel(this);
  lblNotes->setWordWrap(true);
  lblNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblNotes);
  auto* toleranceRow = new QHBoxLayout;
  lblTolerances = new QLabel(this);
  auto* btnTolerances = new QPushButton(QStringLiteral("&Tolerances..."), this);
  toleranceRow->addWidget(lblTolerances, 1);
  toleranceRow->addWidget(btnTolerances);
  layout->addLayout(toleranceRow);
  lblCycles = new QLabel(this);
  tblCycles = MakeTable(this);
  // The filter catches Enter on the table; see eventFilter.
  tblCycles->installEventFilter(this);
  // FillCycles gives the label a text with a mnemonic, "C&ycles", which moves the focus to its
  // buddy, the table.
  lblCycles->setBuddy(tblCycles);
  layout->addWidget(lblCycles);
  layout->addWidget(tblCycles, 1);
  connect(tblCycles, &QTableWidget::cellClicked, this, [this](int row) { ChooseCycle(row); });
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    // A reference to the member, so that the assignment below stores the new table in tables_.
    QTableWidget*& table = tables_[std::size_t(loop)];
    table = MakeTable(this);
    table->installEventFilter(this);
    auto* title = new QLabel(QString::fromLatin1(kLoopTitles[int(loop)]), this);
    title->setBuddy(table);
    layout->addWidget(title);
    layout->addWidget(table, 1);
    // loop is captured by value: the handler runs long after this pass of the loop has ended.
    connect(table, &QTableWidget::cellClicked, this, [this, loop](int row) { ChooseRow(loop, row); });
  }
  auto* copy = new QPushButton(QStringLiteral("Co&py"), this);
  auto* report = new QPushButton(QStringLiteral("Test &Report..."), this);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  layout->addLayout(ButtonRow({copy, report, close}));
  TabThrough({btnTolerances, tblCycles, tables_[0], tables_[1], copy, report, close});
  connect(btnTolerances, &QPushButton::clicked, this, &StepsDialog::btnTolerances_Click);
  connect(copy, &QPushButton::clicked, this, &StepsDialog::btnCopy_Click);
  connect(report, &QPushButton::clicked, this, &StepsDialog::btnReport_Click);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  Recompute();
  tables_[0]->setFocus();
  FitWidth();
}

// As wide as the wider table's columns, within the screen.
void StepsDialog::FitWidth() {
  int wanted = 0;
  for (const QTableWidget* table : {tables_[0], tables_[1], tblCycles}) {
    // Room for the vertical scroll bar is counted even while it is hidden, so that its appearance
    // does not cover part of the last column.
    int columns = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < table->columnCount(); ++c) columns += table->columnWidth(c);
    wanted = std::max(wanted, columns);
  }
  const QMargins margins = layout()->contentsMargins();
  const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  // Keeps the dialog 40 pixels narrower than the usable screen. With columns of 819 pixels,
  // margins of 11 each side and a screen of 1920, the width is min(841, 1880) = 841.
  const int room = screen ? screen->availableGeometry().width() - 40 : wanted;
  resize(std::min(wanted + margins.left() + margins.right(), room), 540);
}

void StepsDialog::ShowRange() {
  const StatisticsRange& range = source_.range;
  lblRange->setText(RangeText(range));
  lblSpan->setText(QStringLiteral("From %1 to %2").arg(source_.label(range.first), source_.label(range.last)));
}

// Swaps the whole source at once, so that range, labels and analysis come from the same set; the
// tolerances stay as the user set them.
void StepsDialog::TakeSource(StepsSource source) {
  source_ = std::move(source);
  ShowRange();
  // These must exist before Recompute, which moves the current cell of each filled table to the
  // top left. Their destructors put the view back when the function ends, after the refill.
  const KeptTableView keepCycles(tblCycles), keepTemperature(tables_[0]), keepHumidity(tables_[1]);
  Recompute();
}

// The source and the tables are left alone. The note stays up from then on, through a later
// TakeSource as well.
void StepsDialog::ShowReplaced(const QString& note) {
  lblReplaced->setText(note);
  lblReplaced->show();
}

// The one place where the analysis changes: the constructor, TakeSource and new tolerances all
// come here. Both analyses are taken before the tables are filled, since Fill, FillCompared and
// FillCycles read them from the members.
void StepsDialog::Recompute() {
  analysis_ = source_.analyse(tolerances_);
  // The same tolerances apply to both runs, so their verdicts can be set side by side. With no
  // compared run an empty analysis replaces the previous one.
  comparedAnalysis_ = source_.compared ? source_.compared->analyse(tolerances_) : StepAnalysis{};
  lblTimes->setVisible(!analysis_.timesUsable);
  notes_ = StepNotes(analysis_, source_.label);
  QStringList shown;
  // Tabs become spaces for the label only; notes_ keeps them for TableText. The copy is needed
  // because replace changes the string it is called on.
  for (const QString& note : notes_) shown << QString(note).replace(QLatin1Char('\t'), QLatin1Char(' '));
  lblNotes->setText(shown.join(QLatin1Char('\n')));
  lblNotes->setVisible(!notes_.isEmpty());
  lblTolerances->setText(ToleranceSummary(tolerances_));
  Fill(Loop::Temperature);
  Fill(Loop::Humidity);
  FillCycles();
}

void StepsDialog::FillCycles() {
  // Works on the kept analysis_, so it has to run after Recompute has renewed it.
  cycles_ = FindCycles(analysis_, source_.svDecimals);
  const bool found = cycles_.Found();
  // Kept as a member because TableText puts it on the clipboard too; empty when there are no
  // cycles.
  cycleVerdict_ = found ? Text(JudgeCycles(analysis_, cycles_).text) : QString();
  lblCycles->setText(QStringLiteral("C&ycles: %1").arg(cycleVerdict_));
  lblCycles->setVisible(found);
  tblCycles->setVisible(found);
  // The loop is read only when cycles were found, as it may hold no value otherwise.
  const int decimals = found ? source_.svDecimals[std::size_t(*cycles_.loop)] : kDecimalsUnknown;
  const TextTable text = CycleTableText(analysis_, cycles_, decimals, source_.label);
  tblCycles->clear();
  // The column count comes before the titles, because the table takes titles only for columns it
  // has.
  tblCycles->setColumnCount(int(text.header.size()));
  QStringList header = text.header;
  // Each " (" starts a new line, so without usable times "Hot soak (85.0 °C) (records)" takes
  // three lines; "Hot within" takes two.
  for (QString& h : header) h.replace(QStringLiteral(" ("), QStringLiteral("\n(")).replace(QStringLiteral(" within"), QStringLiteral("\nwithin"));
  tblCycles->setHorizontalHeaderLabels(header);
  tblCycles->setRowCount(int(text.rows.size()));
  for (int r = 0; r < int(text.rows.size()); ++r)
    for (int c = 0; c < int(text.header.size()); ++c)
      tblCycles->setItem(r, c, new QTableWidgetItem(text.rows[std::size_t(r)].value(c)));
  // Gives Enter a row to act on. Setting the current cell is not a click, so no StepChosen goes
  // out while the table is filled.
  if (!text.rows.empty()) tblCycles->setCurrentCell(0, 0);
  tblCycles->resizeColumnsToContents();
}

void StepsDialog::ChooseCycle(int row) {
  // A table without a current row reports -1. The sign is tested before the cast, which would make
  // a negative row a huge index.
  if (row < 0 || std::size_t(row) >= cycles_.cycles.size()) return;
  emit StepChosen(cycles_.cycles[std::size_t(row)].first, cycles_.cycles[std::size_t(row)].last);
}

void StepsDialog::Fill(Loop loop) {
  QTableWidget* table = tables_[std::size_t(loop)];
  const std::vector<Step>& steps = analysis_.loops[std::size_t(loop)];
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  // Removes the cells but leaves the column titles, which are set anew below.
  table->clearContents();
  // Units under the names, so that the columns stay narrow.
  QStringList header = Header(loop, analysis_.timesUsable);
  // "Within tolerance" has no unit in brackets to break at, so it is matched whole; "SV (°C)"
  // becomes "SV" over "(°C)".
  for (QString& h : header)
    h = h == QStringLiteral("Within tolerance") ? QStringLiteral("Within\ntolerance")
                                                : h.replace(QStringLiteral(" ("), QStringLiteral("\n("));
  table->setHorizontalHeaderLabels(header);
  // Set before the cells, since the table does not keep an item placed outside its rows. Fewer
  // steps than before also drops the surplus rows here.
  table->setRowCount(int(steps.size()));
  for (std::size_t r = 0; r < steps.size(); ++r) {
    const auto cells =
        Cells(steps[r], numbers[r], analysis_.timesUsable, source_.svDecimals[std::size_t(loop)], source_.label);
    // The table owns the items and deletes them when they are replaced or removed.
    for (int c = 0; c < kColumns; ++c) table->setItem(int(r), c, new QTableWidgetItem(cells[std::size_t(c)]));
  }
  // After the row count is set, as it places one cell a row, and before the columns are sized, so
  // that the extra column is fitted too.
  FillCompared(loop);
  if (!steps.empty()) table->setCurrentCell(0, 0);
  table->resizeColumnsToContents();
}

void StepsDialog::FillCompared(Loop loop) {
  QTableWidget* table = tables_[std::size_t(loop)];
  // 17 columns with a compared run, 16 without. Going back to 16 removes the column left from an
  // earlier source.
  table->setColumnCount(kColumns + (source_.compared ? 1 : 0));
  if (!source_.compared) return;
  table->setHorizontalHeaderItem(kColumns,
                                 new QTableWidgetItem(QStringLiteral("Compared:\n%1").arg(source_.compared->name)));
  const std::vector<Step>& steps = analysis_.loops[std::size_t(loop)];
  const std::vector<Step>& theirs = comparedAnalysis_.loops[std::size_t(loop)];
  const std::vector<std::optional<int>> numbers = StepNumbers(steps);
  // Parallel to steps: match[r] is the index in theirs of the step paired with row r, or nothing.
  const std::vector<std::optional<std::size_t>> match = StepsOfTheSameNumber(steps, theirs);
  // A paired step is written with the compared run's own time basis and decimals, which may differ
  // from this log's. A numbered step without a partner says, for example, "no step 7"; a step
  // without a number leaves the cell empty.
  for (std::size_t r = 0; r < steps.size(); ++r) {
    QString text;
    if (match[r])
      text = ComparedCell(theirs[*match[r]], comparedAnalysis_.timesUsable,
                          source_.compared->svDecimals[std::size_t(loop)]);
    else if (numbers[r])
      text = QStringLiteral("no step %1").arg(*numbers[r]);
    table->setItem(int(r), kColumns, new QTableWidgetItem(text));
  }
}

// Relies on row r of the table being step r of the loop, as Fill sets them; rows out of range are
// ignored.
void StepsDialog::ChooseRow(Loop loop, int row) {
  const std::vector<Step>& steps = analysis_.loops[std::size_t(loop)];
  if (row < 0 || std::size_t(row) >= steps.size()) return;
  emit StepChosen(steps[std::size_t(row)].first, steps[std::size_t(row)].last);
}

// Enter on a table chooses its current row, and goes no further (to the
// dialog's default button).
bool StepsDialog::eventFilter(QObject* watched, QEvent* event) {
  // Both the main Enter key (Key_Return) and the keypad's (Key_Enter) count. On an empty table the
  // current row is -1, so nothing is chosen, but the key is still consumed.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == tblCycles && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      ChooseCycle(tblCycles->currentRow());
      return true;
    }
    for (Loop loop : {Loop::Temperature, Loop::Humidity})
      if (watched == tables_[std::size_t(loop)] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        ChooseRow(loop, tables_[std::size_t(loop)]->currentRow());
        return true;
      }
  }
  return QDialog::eventFilter(watched, event);
}

void StepsDialog::btnTolerances_Click() {
  const ToleranceEdit edit = EditTolerances(this, tolerances_, fields_);
  // The two results are independent: changed report fields are kept and announced even when the
  // tolerances were left as they were.
  if (edit.fields) {
    fields_ = *edit.fields;
    emit ReportFieldsChanged(fields_);
  }
  if (!edit.tolerances) return;
  tolerances_ = *edit.tolerances;
  // Before the signal, so that whoever handles it finds the dialog already showing figures for the
  // new tolerances.
  Recompute();
  emit TolerancesChanged(tolerances_);
}

// Notes, then cycles if found, then the two loops, with a blank line between the parts. The tables
// are read from the widgets, so the text matches the screen, compared column included.
QString StepsDialog::TableText() const {
  QStringList lines = notes_;
  if (!lines.isEmpty()) lines << QString();
  if (cycles_.Found()) lines << QStringLiteral("Cycles\t") + cycleVerdict_ << TabLines(tblCycles) << QString();
  for (Loop loop : {Loop::Temperature, Loop::Humidity}) {
    if (loop == Loop::Humidity) lines << QString();
    lines << QString::fromLatin1(kLoopTitles[int(loop)]) << TabLines(tables_[std::size_t(loop)]);
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void StepsDialog::btnCopy_Click() { QGuiApplication::clipboard()->setText(TableText()); }

// The dialog only asks for the report; whoever is connected to the signal makes it.
void StepsDialog::btnReport_Click() { emit TestReportRequested(); }

}  // namespace qx770
