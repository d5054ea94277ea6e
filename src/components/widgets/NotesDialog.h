#pragma once
// "Notes": every note of the shown logs, one row each (start, end, whether
// it is excused, text). Choosing a row (a click, or the arrows) asks to
// centre the chart on that note; "Edit..." and "Delete" act on the row
// chosen. The owner changes nothing here itself: it answers the signals and
// hands the rows again (SetRows).
#include <QDialog>
#include <QString>
#include <vector>

class QPushButton;
class QTableWidget;

namespace qx770 {

struct NoteRow {
  QString start, end;  // end empty for a moment
  bool excused = false;
  QString text;
};

class NotesDialog : public QDialog {
  Q_OBJECT
 public:
  NotesDialog(QWidget* parent, const std::vector<NoteRow>& rows);
  // The rows anew; the row chosen stays where there still is one.
  void SetRows(const std::vector<NoteRow>& rows);
  // The row chosen; -1 for none.
  int ChosenRow() const;

  QTableWidget* tblNotes;
  QPushButton* btnEdit;    // "&Edit..."
  QPushButton* btnDelete;  // "&Delete"
  QPushButton* btnClose;   // "&Close"

 signals:
  void RowChosen(int row);
  void EditRequested(int row);
  void DeleteRequested(int row);

 private:
  void ShowButtonsInForce();
};

}  // namespace qx770
