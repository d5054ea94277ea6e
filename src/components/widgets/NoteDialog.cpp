/*
 * Builds a small modal-style form for one note and holds the input until the caller reads it
 * through Text and Excused. The buttons only end the dialog with accept or reject; nothing is
 * stored here, so the caller must check the result before using the values. Whether the note
 * covers a stretch is fixed at construction and governs the excuse box.
 */
#include "components/widgets/NoteDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx770 {

NoteDialog::NoteDialog(QWidget* parent, const QString& when, bool stretch, const QString& text, bool excused)
    : QDialog(parent), stretch_(stretch) {
  setWindowTitle(tr("Note"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(when, this));
  auto* label = new QLabel(tr("&Text:"), this);
  txtText = new QLineEdit(text, this);
  txtText->setMinimumWidth(420);
  label->setBuddy(txtText);
  layout->addWidget(label);
  layout->addWidget(txtText);
  chkExcused = new QCheckBox(tr("E&xcuse from verdict"), this);
  chkExcused->setChecked(stretch && excused);
  chkExcused->setVisible(stretch);
  layout->addWidget(chkExcused);
  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  btnOK->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  txtText->setFocus();
}

QString NoteDialog::Text() const { return txtText->text(); }
// A note on a moment is never excused, even if the hidden box were ticked from outside through the
// public pointer.
bool NoteDialog::Excused() const { return stretch_ && chkExcused->isChecked(); }

}  // namespace qx770
