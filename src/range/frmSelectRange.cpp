#include "range/frmSelectRange.h"

#include <QFontMetrics>
#include <utility>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "components/widgets/ClickableLabel.h"
#include "components/widgets/Dialogs.h"
#include "components/grid/GridComponent.h"
#include "components/TextDecoding.h"
#include "components/Twips.h"
#include "components/widgets/WindowParts.h"
#include "data/ParseLeadingNumber.h"
#include "data/mdlQX770_Common.h"

namespace qx770 {

namespace {
// Row r shows record r - 1: its label, then the six values in series order.
QString RecordCell(int row, int col) {
  const TrendDataSet& data = mdlQX770_Common::TrendData();
  const std::size_t i = static_cast<std::size_t>(row - 1);
  if (row < 1 || i >= data.Count()) return QString();
  if (col == 1) return DecodeText(data.Labels[i]);
  if (col < 2 || col > 7) return QString();
  return QString::fromStdString(FormatNumber(data.Series(col - 2)[i]));
}
}  // namespace

frmSelectRange::frmSelectRange(frmQX770_GraphSub* sub) : QDialog(sub), sub_(sub) {
  setWindowTitle(QStringLiteral("Select Range"));
  setFont(sub->font());
  setModal(true);
  setFixedSize(TwipsToPixels(8760, this), TwipsToPixels(7560, this));

  optSelect[0] = new QRadioButton(QStringLiteral("Start"), this);
  optSelect[1] = new QRadioButton(QStringLiteral("End"), this);
  Place(optSelect[0], 960, 240, 1095, 255);
  Place(optSelect[1], 6840, 240, 975, 255);
  for (QRadioButton* option : optSelect) option->setCursor(Qt::PointingHandCursor);
  lblDT_S = new QLabel(this);
  lblDT_E = new QLabel(this);
  for (QLabel* l : {lblDT_S, lblDT_E}) {
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background-color: rgb(0, 255, 0);"));
  }
  Place(lblDT_S, 120, 600, 2775, 255);
  Place(lblDT_E, 5880, 600, 2775, 255);

  sprdList = new GridComponent(this);
  Place(sprdList, 120, 1080, 8535, 5775);
  sprdList->setCursor(Qt::PointingHandCursor);
  sprdList->SetColCount(7);
  sprdList->SetHeaderRows({{QStringLiteral("Date/Time"), QStringLiteral("Temp."), QString(), QString(),
                            QStringLiteral("Humi."), QString(), QString()},
                           {QString(), QStringLiteral("SV"), QStringLiteral("PV"), QStringLiteral("MV"),
                            QStringLiteral("SV"), QStringLiteral("PV"), QStringLiteral("MV")}});
  SizeListColumns();
  connect(sprdList, &GridComponent::CellClick, this, &frmSelectRange::sprdList_CellClick);

  btnOK = MakeButton(this, QStringLiteral("&OK"), kLightBlue);
  btnCancel = MakeButton(this, QStringLiteral("&Cancel"), kLightBlue);
  Place(btnOK, 120, 7080, 2775, 375);
  Place(btnCancel, 5880, 7080, 2775, 375);
  connect(btnOK, &QPushButton::clicked, this, &frmSelectRange::btnOK_Click);
  connect(btnCancel, &QPushButton::clicked, this, &frmSelectRange::btnCancel_Click);
  // Tab moves between the controls; in the list the arrow keys move along
  // the records and Enter or Space picks the one highlighted.
  sprdList->SetTabWalksCells(false);
  btnOK->setDefault(true);  // Enter on the options is "&OK"; in the list it picks a record
  tabChain_.Set({optSelect[0], optSelect[1], sprdList, btnOK, btnCancel});
  Form_Load();
  sprdList->setFocus(Qt::OtherFocusReason);
}

bool frmSelectRange::focusNextPrevChild(bool next) {
  return tabChain_.Move(next) || QDialog::focusNextPrevChild(next);
}

// The list opens on the current start record, at the top of its view (it has
// the focus, so the arrow keys work at once).
void frmSelectRange::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (std::exchange(shown_, true)) return;
  sprdList->ShowCell(static_cast<int>(chosen_.first) + 1, 1);
}

void frmSelectRange::SizeListColumns() {
  // The time-stamp column is 16.12 character widths, and never narrower than a
  // whole time stamp in this font; the six value columns share the rest.
  const QFontMetrics metrics(sprdList->font());
  const int stamp = std::max(static_cast<int>(16.12 * metrics.horizontalAdvance(QLatin1Char('0')) + 0.5),
                             metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12);
  sprdList->SetColumnWidth(1, stamp);
  const int rest = sprdList->width() - stamp - 24;  // frame and vertical scroll bar
  for (int col = 2; col <= 7; ++col) sprdList->SetColumnWidth(col, std::max(40, rest / 6));
  sprdList->SetRowHeight(metrics.height() + 6);
}

void frmSelectRange::Form_Load() {
  chosen_ = sub_->Range();
  lblDT_S->setText(sub_->lblDT_S->text());
  lblDT_E->setText(sub_->lblDT_E->text());
  sprdList->SetAlternatingRowColors(0xFFFFFF, 0, 0xC0FFC0, 0);
  // The list is a view over the data set: rows are drawn on demand, so a log
  // of millions of records opens at once.
  sprdList->SetVirtualRows(static_cast<int>(mdlQX770_Common::TrendData().Labels.size()), RecordCell);
  optSelect[0]->setChecked(true);
}

void frmSelectRange::sprdList_CellClick(int /*col*/, int row) {
  if (row < 1 || row > sprdList->RowCount()) return;
  sprdList->SetRow(row);
  sprdList->SetCol(1);
  const QString label = sprdList->Text();
  const std::size_t record = static_cast<std::size_t>(row - 1);
  if (optSelect[0]->isChecked()) {
    chosen_.first = record;
    lblDT_S->setText(label);
  } else {
    chosen_.last = record;
    lblDT_E->setText(label);
  }
}

void frmSelectRange::btnOK_Click() {
  if (chosen_.last <= chosen_.first) {
    ShowMessage(this, QStringLiteral("Chaeck. (Start/End Date)"));
    return;
  }
  sub_->SetRange(chosen_);
  accept();
}

void frmSelectRange::btnCancel_Click() { reject(); }

}  // namespace qx770
