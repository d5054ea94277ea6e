#pragma once
// ChartNotes: the notes of a graph window's chart. It answers the chart's
// "Add note here..." (and the key N), "Add note from A to B..." and
// "Notes..." with the note dialogs, and hands what the user did to the
// store the windows share. One per chart; it lives as the chart's child.
#include <QObject>
#include <cstddef>
#include <optional>
#include <vector>

#include "data/ToleranceRule.h"

namespace qx770 {

class ChartComponent;
class NotesDialog;
class NotesStore;
struct NoteRow;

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

 private:
  void AddFor(std::size_t first, std::size_t last, bool stretch);
  void EditNote(NotesDialog& list, int row);
  void CentreOn(int row);
  std::vector<NoteRow> Rows() const;

  ChartComponent* chart_;
  NotesStore* store_;
};

}  // namespace qx770
