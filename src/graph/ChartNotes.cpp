/*
 * Carries notes between the shared store and one chart: the chart's requests open dialogs, their
 * results go to the store, and the store's Changed signal has the flags rebuilt by ShowNotes. A
 * note is addressed by its position in the store. Since a note on no shown record gets no flag,
 * flagged_ turns a flag's number back into that position.
 */
#include "graph/ChartNotes.h"

#include <QFileInfo>
#include <QString>

#include "components/chart/ChartComponent.h"
#include "components/chart/NotesOverlay.h"
#include "components/widgets/NoteDialog.h"
#include "components/widgets/NotesDialog.h"
#include "graph/NotesStore.h"
#include "graph/TestReport.h"

namespace qx770 {

namespace {
QString Text(const std::string& utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

QString When(const LogNote& note) {
  return note.IsStretch() ? QObject::tr("From %1 to %2").arg(Text(note.start), Text(note.end))
                          : QObject::tr("At %1").arg(Text(note.start));
}
}  // namespace

ChartNotes::ChartNotes(ChartComponent* chart, NotesStore* store) : QObject(chart), chart_(chart), store_(store) {
  connect(chart, &ChartComponent::AddNoteRequested, this, &ChartNotes::AddNote);
  connect(chart, &ChartComponent::AddStretchNoteRequested, this, &ChartNotes::AddStretchNote);
  connect(chart, &ChartComponent::NotesRequested, this, &ChartNotes::ListNotes);
  NotesOverlay* flags = chart->Overlay<NotesOverlay>();
  connect(flags, &NotesOverlay::NotesWanted, this, &ChartNotes::ShowNotes);
  connect(flags, &NotesOverlay::NoteEditRequested, this, &ChartNotes::EditFlagged);
  connect(flags, &NotesOverlay::NoteDeleteRequested, this, &ChartNotes::DeleteFlagged);
  connect(store, &NotesStore::Changed, this, &ChartNotes::ShowNotes);
  // The store may hold notes already, and no Changed signal would come for those.
  ShowNotes();
}

NotesRead NotesReadOf(const NotesStore& store) {
  NotesRead read;
  // Marks the logs that gave at least one note, so each file is named once, in the order of the
  // logs. Notes from logs 0, 2 and 2 name files 0 and 2.
  std::vector<bool> from(store.Logs().size(), false);
  for (const NotesStore::Entry& e : store.Notes()) {
    read.notes.push_back(e.note);
    // An entry whose log lies outside Logs() keeps its note but names no file.
    if (e.log < from.size()) from[e.log] = true;
  }
  for (std::size_t k = 0; k < from.size(); ++k)
    if (from[k]) read.from << QFileInfo(store.NotesPath(k)).fileName();
  return read;
}

std::vector<std::optional<RecordRun>> ChartNotes::NoteRecordsShown() const {
  std::vector<std::optional<RecordRun>> runs;
  const auto data = chart_->Data();
  // A note without records still takes a place, so that runs[i] belongs to Notes()[i]; ShowNotes
  // counts on this.
  for (const NotesStore::Entry& e : store_->Notes()) runs.push_back(data ? NoteRecords(e.note, *data) : std::nullopt);
  return runs;
}

// The flags: the notes on records of the data set shown, in the store's order.
void ChartNotes::ShowNotes() {
  const std::vector<std::optional<RecordRun>> runs = NoteRecordsShown();
  std::vector<ChartNote> notes;
  flagged_.clear();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i]) continue;
    const LogNote& note = store_->Notes()[i].note;
    notes.push_back({runs[i]->first, runs[i]->last, note.IsStretch(), Text(note.text), note.excused});
    // Grows in step with notes. If the middle one of three notes has no records, flagged_ is {0,
    // 2} and flag 1 means the store's note 2.
    flagged_.push_back(i);
  }
  chart_->Overlay<NotesOverlay>()->SetNotes(std::move(notes));
}

void ChartNotes::EditFlagged(int flag) {
  if (flag >= 0 && std::size_t(flag) < flagged_.size()) EditNote(chart_->window(), int(flagged_[std::size_t(flag)]));
}

void ChartNotes::DeleteFlagged(int flag) {
  if (flag >= 0 && std::size_t(flag) < flagged_.size()) store_->Remove(flagged_[std::size_t(flag)]);
}

void ChartNotes::AddNote(std::size_t record) { AddFor(record, record, false); }
void ChartNotes::AddStretchNote(std::size_t first, std::size_t last) { AddFor(first, last, true); }

void ChartNotes::AddFor(std::size_t first, std::size_t last, bool stretch) {
  const auto data = chart_->Data();
  // last is inclusive, so it must be below Count(); first is covered by the same test as long as
  // first <= last.
  if (!data || last >= data->Count()) return;
  const LogNote at{data->Labels[first].str(), stretch ? data->Labels[last].str() : std::string(), false, {}};
  NoteDialog dialog(chart_->window(), When(at), stretch);
  if (dialog.exec() != QDialog::Accepted) return;
  // data was taken before the dialog opened, so the record numbers are still read in the set they
  // were chosen from.
  store_->Add(*data, first, last, stretch, dialog.Excused(), dialog.Text());
}

void ChartNotes::ListNotes() {
  NotesDialog list(chart_->window(), Rows());
  connect(&list, &NotesDialog::RowChosen, this, &ChartNotes::CentreOn);
  connect(&list, &NotesDialog::EditRequested, this, [this, &list](int row) { EditNote(&list, row); });
  connect(&list, &NotesDialog::DeleteRequested, this, [this, &list](int row) {
    if (row >= 0) store_->Remove(std::size_t(row));
  });
  // Notes written meanwhile (by hand, by a sequencer, by this dialog) show at once.
  connect(store_, &NotesStore::Changed, &list, [this, &list] { list.SetRows(Rows()); });
  // The dialog lives on the stack until exec returns. It is the context of the store's connection,
  // so that connection ends with it and Changed cannot reach a dead list.
  list.exec();
}

void ChartNotes::EditNote(QWidget* parent, int row) {
  if (row < 0 || std::size_t(row) >= store_->Notes().size()) return;
  const LogNote was = store_->Notes()[std::size_t(row)].note;
  NoteDialog dialog(parent, When(was), was.IsStretch(), Text(was.text), was.excused);
  if (dialog.exec() != QDialog::Accepted) return;
  // Start and end are carried over, so an edited note stays on its records.
  LogNote now = was;
  now.text = dialog.Text().toUtf8().toStdString();
  // Only a stretch can be excused; a note at one record gets false whatever the dialog says.
  now.excused = was.IsStretch() && dialog.Excused();
  store_->Replace(std::size_t(row), now);
}

// The note's records in the middle of the view, its zoom kept (a stretch
// wider than the view is shown whole).
void ChartNotes::CentreOn(int row) {
  const auto data = chart_->Data();
  if (!data || row < 0 || std::size_t(row) >= store_->Notes().size()) return;
  const auto run = NoteRecords(store_->Notes()[std::size_t(row)].note, *data);
  const auto view = chart_->RecordsInView();
  if (!run || !view) return;
  // Both are last minus first, one less than the number of records.
  const std::size_t width = view->second - view->first, span = run->last - run->first;
  if (span >= width) return chart_->ShowRecords(run->first, run->last);
  const std::size_t middle = run->first + span / 2, half = width / 2;
  // With 1000 records and 100..200 in view, a note on 340..360 has its middle at 350 and shows
  // 300..400. A middle of 990 would start at 940 and is held to 899, so the view ends at 999. The
  // test against half keeps the unsigned subtraction from wrapping: a middle of 30 starts at 0.
  const std::size_t first = middle > half ? std::min(middle - half, data->Count() - 1 - width) : 0;
  chart_->ShowRecords(first, first + width);
}

// One row per note in the store's order, with none left out, because the handlers use a row's
// number as a position in the store.
std::vector<NoteRow> ChartNotes::Rows() const {
  std::vector<NoteRow> rows;
  for (const NotesStore::Entry& e : store_->Notes())
    rows.push_back({Text(e.note.start), Text(e.note.end), e.note.excused, Text(e.note.text)});
  return rows;
}

}  // namespace qx770
