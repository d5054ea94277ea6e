#pragma once
// "Note": one line of text for a moment or a stretch of the log, and for a
// stretch "Excuse from verdict" (it is then left out of the tolerance figures
// and the verdict). Enter takes it (OK), Esc leaves it (Cancel); every
// control has its mnemonic and Tab takes them in order.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qx770 {

class NoteDialog : public QDialog {
  Q_OBJECT
 public:
  // when: "At <time>" or "From <start> to <end>", shown above the text.
  NoteDialog(QWidget* parent, const QString& when, bool stretch, const QString& text = {}, bool excused = false);
  QString Text() const;
  bool Excused() const;

  QLineEdit* txtText;
  QCheckBox* chkExcused;  // shown for a stretch only
  QPushButton* btnOK;
  QPushButton* btnCancel;

 private:
  bool stretch_;
};

}  // namespace qx770
