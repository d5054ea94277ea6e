#pragma once
// ChartNotes: the notes of a graph window's chart. It answers the chart's
// "Add note here..." (and the key N), "Add note from A to B..." and
// "Notes..." with the note dialogs, and hands what the user did to the
// store the windows share. It keeps the chart's flags (NotesOverlay) showing
// the store's notes, in the records of the data set shown, and answers a
// flag's "Edit note..." and "Delete note". One per chart; it lives as the
// chart's child.
#include <QObject>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/ToleranceRule.h"

class QWidget;

namespace qx770 {

class ChartComponent;
class NotesDialog;
class NotesStore;
struct NoteRow;
struct NotesRead;

// The store's notes, with the names of the files they come from, as the
// Statistics, Steps and Test Report take them.
NotesRead NotesReadOf(const NotesStore& store);

class ChartNotes : public QObject {
  Q_OBJECT
 public:
  ChartNotes(ChartComponent* chart, NotesStore* store);

  // The records of the chart's data set each note of the store belongs to,
  // in the store's order (nothing for a note on none): what a drawing of the
  // notes takes.
  std::vector<std::optional<RecordRun>> NoteRecordsShown() const;

  // Handlers, one per chart event.
  void AddNote(std::size_t record);
  void AddStretchNote(std::size_t first, std::size_t last);
  void ListNotes();
  void ShowNotes();
  void EditFlagged(int flag);
  void DeleteFlagged(int flag);

 private:
  void AddFor(std::size_t first, std::size_t last, bool stretch);
  void EditNote(QWidget* parent, int row);
  void CentreOn(int row);
  std::vector<NoteRow> Rows() const;

  ChartComponent* chart_;
  NotesStore* store_;
  std::vector<std::size_t> flagged_;  // the store's entry of each note the flags were given
};

}  // namespace qx770
