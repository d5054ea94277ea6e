#include "app/frmSelect_Folder.h"

#include <QDir>
#include <QKeyEvent>
#include <QTextBoundaryFinder>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "graph/Settings.h"
#include "app/frmQX770_GraphView.h"
#include "components/DesktopPlatform.h"
#include "components/widgets/DirListComponent.h"
#include "components/widgets/Dialogs.h"
#include "components/Twips.h"
#include "components/widgets/WindowParts.h"

namespace qx770 {

QString WrapAnywhere(const QString& text, const QFontMetrics& metrics, QSize box) {
  const int width = std::max(1, box.width());
  const int maxLines = std::max(1, box.height() / std::max(1, metrics.lineSpacing()));
  const auto wrap = [&](const QString& whole) {
    QStringList lines{QString()};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, whole);
    for (qsizetype at = 0, next; at < whole.size(); at = next) {
      graphemes.setPosition(at);
      next = graphemes.toNextBoundary();
      if (next < 0) next = whole.size();
      const QString piece = whole.mid(at, next - at);
      if (!lines.last().isEmpty() && metrics.horizontalAdvance(lines.last() + piece) > width) lines.append(QString());
      lines.last() += piece;
    }
    return lines;
  };
  QStringList lines = wrap(text);
  // Each line may fall short of the width by a character, so the elided text
  // gets a little less room each time round until it fits.
  for (int room = width * maxLines; lines.size() > maxLines && room > 0; room -= metrics.averageCharWidth())
    lines = wrap(metrics.elidedText(text, Qt::ElideMiddle, room));
  return lines.join(QLatin1Char('\n'));
}

frmSelect_Folder::frmSelect_Folder(frmQX770_GraphView* main, QString exeDir)
    : QDialog(main), main_(main), exeDir_(std::move(exeDir)) {
  setWindowTitle(QStringLiteral("Select Folder"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(TwipsToPixels(6450, this), TwipsToPixels(4770, this));
  setModal(true);

  auto place = [this](QWidget* w, int l, int t, int wd, int h) { w->setGeometry(TwipsRect(l, t, wd, h, this)); };
  Drive1 = new QComboBox(this);
  place(Drive1, 120, 240, 3135, 300);
  Dir1 = new DirListComponent(this);
  place(Dir1, 120, 600, 3135, 4080);
  for (QWidget* list : {static_cast<QWidget*>(Drive1), static_cast<QWidget*>(Dir1)})
    list->setCursor(Qt::PointingHandCursor);
  Drive1->setStyleSheet(FocusFrameStyle("QComboBox"));
  Dir1->View()->setStyleSheet(FocusFrameStyle("QListWidget"));
  Label1 = new QLabel(QStringLiteral("Selected Folder"), this);
  place(Label1, 3480, 240, 1815, 255);
  lblFolder = new QLabel(this);
  lblFolder->setTextFormat(Qt::PlainText);
  lblFolder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(lblFolder, 3480, 600, 2775, 975);
  btnOK = MakeButton(this, QStringLiteral("&OK"), kLightBlue);
  place(btnOK, 3480, 3720, 2895, 375);
  btnCancel = MakeButton(this, QStringLiteral("&Cancel"), kLightBlue);
  place(btnCancel, 3480, 4320, 2895, 375);
  for (QPushButton* b : {btnOK, btnCancel}) b->setFont(CaptionFont());

  // Enter opens what the list or the drive list has highlighted, and presses
  // a button that has the focus; only "&OK" itself takes a folder.
  Drive1->installEventFilter(this);
  connect(Dir1, &DirListComponent::Change, this, &frmSelect_Folder::Dir1_Change);
  connect(Dir1, &DirListComponent::OpenFailed, this, &frmSelect_Folder::Dir1_OpenFailed);
  connect(btnOK, &QPushButton::clicked, this, &frmSelect_Folder::btnOK_Click);
  connect(btnCancel, &QPushButton::clicked, this, &frmSelect_Folder::btnCancel_Click);
  Form_Load();
  connect(Drive1, &QComboBox::activated, this, &frmSelect_Folder::Drive1_Change);
}

int frmSelect_Folder::DriveIndexOf(const QString& folder) const {
  int best = -1;
  for (int i = 0; i < static_cast<int>(drives_.size()); ++i) {
    const QString root = QDir::fromNativeSeparators(drives_[i].root);
    if (QDir::fromNativeSeparators(folder).startsWith(root, Qt::CaseInsensitive) &&
        (best < 0 || root.size() > drives_[best].root.size()))
      best = i;
  }
  return best;
}

// On the drive list, the arrow keys (and the wheel) only highlight another
// drive; Enter opens it, as a click in the opened list or "&OK" does.
bool frmSelect_Folder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Drive1) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::Wheel) return true;
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;  // Alt+Down opens the list
  const int last = Drive1->count() - 1, at = Drive1->currentIndex();
  int to = -1;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Drive1_Change(at); return true;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_PageUp: to = at - 1; break;
    case Qt::Key_Down:
    case Qt::Key_Right:
    case Qt::Key_PageDown: to = at + 1; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = last; break;
    default: return false;
  }
  Drive1->setCurrentIndex(std::clamp(to, 0, std::max(0, last)));
  return true;
}

void frmSelect_Folder::Form_Load() {
  drives_ = ListDrives();
  for (const DriveEntry& d : drives_) Drive1->addItem(d.caption);
  driveIndex_ = DriveIndexOf(exeDir_);
  Drive1->setCurrentIndex(driveIndex_);
  Dir1->SetPath(exeDir_);
  ShowSelectedFolder(QDir::toNativeSeparators(exeDir_));
}

void frmSelect_Folder::ShowSelectedFolder(const QString& folder) {
  selected_ = folder;
  lblFolder->setText(WrapAnywhere(folder, lblFolder->fontMetrics(), lblFolder->contentsRect().size()));
  lblFolder->setToolTip(folder);
}

// Only a change of drive moves the directory list; choosing the drive that is
// shown again leaves the open folder as it is.
void frmSelect_Folder::Drive1_Change(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size()) || index == driveIndex_) return;
  QString reason;
  if (!Dir1->SetPath(drives_[index].root, &reason)) {
    ShowMessage(this, QStringLiteral("The drive %1 %2.").arg(drives_[index].caption, reason));
    Drive1->setCurrentIndex(driveIndex_);
    return;
  }
  driveIndex_ = index;
}

// The drive list follows the open folder, so it always shows that folder's
// drive (also after the directory list crossed onto another volume).
void frmSelect_Folder::Dir1_Change(const QString& path) {
  ShowSelectedFolder(path);
  const int drive = DriveIndexOf(path);
  if (drive < 0 || drives_.empty()) return;
  driveIndex_ = drive;
  Drive1->setCurrentIndex(drive);
}

// A folder of the list that cannot be opened says so; the open folder stays.
void frmSelect_Folder::Dir1_OpenFailed(const QString& folder, const QString& reason) {
  ShowMessage(this, QStringLiteral("The folder %1 %2.").arg(folder, reason));
}

void frmSelect_Folder::btnOK_Click() {
  if (Drive1->currentIndex() != driveIndex_) {  // a drive highlighted and not yet opened
    Drive1_Change(Drive1->currentIndex());
    if (Drive1->currentIndex() != driveIndex_) return;
  }
  const QString folder = selected_;
  if (folder.isEmpty()) return;
  const SettingsFiles settings(exeDir_);
  QString error;
  if (!settings.WriteFolderConfig(folder, &error)) main_->ShowNote(SettingsNotSaved(settings.FolderConfig(), error));
  main_->SetDataFolder(folder);
  accept();
}

void frmSelect_Folder::btnCancel_Click() { reject(); }

}  // namespace qx770
