/*
 * Shows notes in a read-only table and reports what the user does as row numbers, leaving the
 * notes themselves to the owner. Those numbers index the vector last given to SetRows, so the
 * owner must keep its own list in the same order. SetRows refills the table with its signals
 * blocked, so that a refill is not taken for a choice by the user.
 */
#include "components/widgets/NotesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qx770 {

NotesDialog::NotesDialog(QWidget* parent, const std::vector<NoteRow>& rows) : QDialog(parent) {
  setWindowTitle(tr("Notes"));
  auto* layout = new QVBoxLayout(this);
  tblNotes = new QTableWidget(0, 4, this);
  tblNotes->setHorizontalHeaderLabels({tr("Start"), tr("End"), tr("Excused"), tr("Text")});
  tblNotes->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblNotes->setSelectionMode(QAbstractItemView::SingleSelection);
  tblNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab then leaves the table for the buttons instead of walking through the cells.
  tblNotes->setTabKeyNavigation(false);
  tblNotes->horizontalHeader()->setStretchLastSection(true);
  tblNotes->verticalHeader()->setVisible(false);
  tblNotes->setMinimumSize(640, 240);
  layout->addWidget(tblNotes);
  auto* buttons = new QDialogButtonBox(this);
  btnEdit = buttons->addButton(tr("&Edit..."), QDialogButtonBox::ActionRole);
  btnDelete = buttons->addButton(tr("&Delete"), QDialogButtonBox::ActionRole);
  btnClose = buttons->addButton(tr("&Close"), QDialogButtonBox::RejectRole);
  // Push buttons in a dialog are auto-default, so Enter in the table would otherwise press one of
  // them.
  for (QPushButton* b : {btnEdit, btnDelete, btnClose}) b->setAutoDefault(false);
  layout->addWidget(buttons);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnEdit, &QPushButton::clicked, this, [this] { emit EditRequested(ChosenRow()); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { emit DeleteRequested(ChosenRow()); });
  // Clicking the row that is already current changes no cell, so this is what lets the user ask
  // for it again. A click on another row emits RowChosen from here and from currentCellChanged.
  connect(tblNotes, &QTableWidget::cellClicked, this, [this](int row, int) { emit RowChosen(row); });
  connect(tblNotes, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    ShowButtonsInForce();
    if (row >= 0 && row != previous) emit RowChosen(row);
  });
  connect(tblNotes, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { emit EditRequested(row); });
  SetRows(rows);
}

void NotesDialog::SetRows(const std::vector<NoteRow>& rows) {
  const int chosen = ChosenRow();
  const QSignalBlocker quiet(tblNotes);
  tblNotes->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const NoteRow& row = rows[std::size_t(r)];
    const QString cells[] = {row.start, row.end, row.excused ? tr("yes") : QString(), row.text};
    for (int c = 0; c < 4; ++c) tblNotes->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  tblNotes->resizeColumnsToContents();
  // After the last of five rows is deleted, chosen 4 is clamped to 3; with none chosen, -1 becomes
  // 0. The empty case is left out because clamp needs its upper bound not to be below the lower.
  if (!rows.empty()) tblNotes->setCurrentCell(std::clamp(chosen, 0, int(rows.size()) - 1), 0);
  // Called directly, as the blocked currentCellChanged cannot do it.
  ShowButtonsInForce();
}

int NotesDialog::ChosenRow() const { return tblNotes->rowCount() ? tblNotes->currentRow() : -1; }

void NotesDialog::ShowButtonsInForce() {
  const bool chosen = ChosenRow() >= 0;
  btnEdit->setEnabled(chosen);
  btnDelete->setEnabled(chosen);
}

}  // namespace qx770
