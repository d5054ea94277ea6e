#include "components/widgets/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "components/Colour.h"
#include "components/widgets/DialogFilter.h"

namespace qx770 {
namespace {

// Returned by reference so that the setter and the reader work on one object. It is built on first
// use, so a hook can be set at any time, even during static initialisation.
std::function<std::optional<std::int32_t>(std::int32_t)>& PickColorHook() {
  static std::function<std::optional<std::int32_t>(std::int32_t)> hook;
  return hook;
}
std::function<std::optional<QString>(const QString&)>& SaveFileNameHook() {
  static std::function<std::optional<QString>(const QString&)> hook;
  return hook;
}
std::function<std::optional<SaveChoice>(const QString&)>& SaveFileHook() {
  static std::function<std::optional<SaveChoice>(const QString&)> hook;
  return hook;
}
std::function<std::optional<QString>(const QString&, const QString&)>& OpenFileNameHook() {
  static std::function<std::optional<QString>(const QString&, const QString&)> hook;
  return hook;
}
MessageHooks& Messages() {
  static MessageHooks hooks;
  return hooks;
}

}  // namespace

std::optional<std::int32_t> PickColor(QWidget* parent, std::int32_t start) {
  if (PickColorHook()) return PickColorHook()(start);
  const QColor chosen = QColorDialog::getColor(ToQColor(start), parent);
  // Qt reports a cancelled picker as an invalid colour, which must not reach FromQColor.
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

void SetPickColorHook(std::function<std::optional<std::int32_t>(std::int32_t start)> hook) {
  // Passing an empty function brings the real picker back; the other hook setters work the same
  // way.
  PickColorHook() = std::move(hook);
}

namespace {
// Shows the dialog and gives the name it accepted, as it hands it over on
// acceptance. Read afterwards, selectedFiles() can name the folder instead:
// Qt's own dialog may change its list's selection after it closed (seen
// with drive-letter paths typed into the name box).
std::optional<QString> ExecForFile(QFileDialog& dialog) {
  QString chosen;
  // The lambda writes to a local of this function, while the connection lasts as long as the
  // dialog. The dialog must therefore not be run again once this function has returned.
  QObject::connect(&dialog, &QFileDialog::fileSelected, &dialog, [&chosen](const QString& file) { chosen = file; });
  if (dialog.exec() != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
  return chosen;
}

// Which of the "DESC|PATTERN" pairs the dialog's selected filter is: the
// dialog gives it as shown (the description alone, details hidden) or whole.
int ChosenFilterIndex(const QString& filter, const QString& selected) {
  // The split has to match the one in ToQtNameFilter, so that an index here means the same pair.
  // With "A|*.a|B|*.b", a selected "B" or "B (*.b)" matches at i = 2 and gives 1. Of two pairs
  // with the same description, the first one is reported when the details are hidden.
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString pair = parts[i] + QLatin1Char('|') + parts[i + 1];
    if (selected == parts[i] || selected == ToQtNameFilter(pair)) return static_cast<int>(i / 2);
  }
  // An unknown or empty selection counts as the first filter, so the index is valid for any filter
  // with at least one pair.
  return 0;
}

// One showing of the Save dialog (or its hooks), opened on start: a folder,
// or a name chosen before. The dialog asks before an existing file is
// replaced unless the caller asks itself.
std::optional<SaveChoice> AskOnce(QWidget* parent, const QString& filter, const QString& start, bool callerAsks) {
  // The fuller hook goes first, since it can also name the filter; the name hook is asked when
  // that one is unset.
  if (SaveFileHook()) return SaveFileHook()(filter);
  if (SaveFileNameHook()) {
    std::optional<QString> name = SaveFileNameHook()(filter);
    if (!name) return std::nullopt;
    return SaveChoice{*name, 0};
  }
  // Titled as Qt's own dialog is by default: a native one may show none.
  QFileDialog dialog(parent, QStringLiteral("Save As"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, callerAsks);
  dialog.setNameFilter(ToQtNameFilter(filter));
  const QFileInfo at(start);
  // A start such as "/tmp/a.bmp" opens /tmp with a.bmp filled in, while an existing folder is
  // opened itself. An empty start matches neither branch and leaves the folder to Qt.
  if (at.isDir()) {
    dialog.setDirectory(at.absoluteFilePath());
  } else if (!start.isEmpty()) {
    dialog.setDirectory(at.absolutePath());
    dialog.selectFile(at.fileName());
  }
  std::optional<QString> chosen = ExecForFile(dialog);
  if (!chosen) return std::nullopt;
  return SaveChoice{*chosen, ChosenFilterIndex(filter, dialog.selectedNameFilter())};
}
}  // namespace

std::optional<SaveChoice> AskSaveFile(QWidget* parent, const SaveFileRequest& request, const NameJudge& judge) {
  QString start = request.folder;
  while (true) {
    // An empty judge converts to false, which leaves the overwrite question to the dialog itself;
    // with a judge set, nobody else asks.
    std::optional<SaveChoice> choice = AskOnce(parent, request.filter, start, bool(judge));
    if (!choice || choice->name.isEmpty()) return std::nullopt;
    if (!judge || judge(*choice) == NameVerdict::Take) return choice;
    if (SaveFileHook() || SaveFileNameHook()) return std::nullopt;
    // The next showing opens in the folder of the refused name with that name filled in, so the
    // user can edit it.
    start = choice->name;
  }
}

std::optional<SaveChoice> AskSaveFile(QWidget* parent, const QString& filter) {
  return AskOnce(parent, filter, QString(), false);
}

void SetSaveFileHook(std::function<std::optional<SaveChoice>(const QString& filter)> hook) {
  SaveFileHook() = std::move(hook);
}

std::optional<QString> AskSaveFileName(QWidget* parent, const QString& filter) {
  std::optional<SaveChoice> choice = AskSaveFile(parent, filter);
  if (!choice) return std::nullopt;
  return choice->name;
}

namespace {

// The dialog step of AskNewFileName: the name as typed or chosen.
std::optional<QString> AskName(QWidget* parent, const NewFileRequest& request, const QString& start) {
  // Just the name hook is looked at here, not the one that also gives a filter index. Its answer
  // still passes the suffix and replace checks in AskNewFileName.
  if (SaveFileNameHook()) return SaveFileNameHook()(request.filter);
  QFileDialog dialog(parent, request.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The question comes after the suffix is added, for the name really written.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilter(ToQtNameFilter(request.filter));
  dialog.setDirectory(QFileInfo(start).absolutePath());
  dialog.selectFile(QFileInfo(start).fileName());
  return ExecForFile(dialog);
}

}  // namespace

// A canonical path is empty for a file that does not exist, so a name not yet on disk equals
// nothing, not even itself. Callers can pass an empty path for "no file".
bool SameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

std::optional<QString> AskOpenFileName(QWidget* parent, const QString& filter, const QString& folder) {
  if (OpenFileNameHook()) return OpenFileNameHook()(filter, folder);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(ToQtNameFilter(filter));
  dialog.setDirectory(folder);
  return ExecForFile(dialog);
}

void SetOpenFileNameHook(std::function<std::optional<QString>(const QString& filter, const QString& folder)> hook) {
  OpenFileNameHook() = std::move(hook);
}

bool AskReplace(QWidget* parent, const QString& path, const QString& title) {
  const QString text =
      QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path));
  return AskYesNo(parent, text, title, true);
}

std::optional<QString> AskNewFileName(QWidget* parent, const NewFileRequest& request) {
  QString start = request.proposedPath;
  while (true) {
    std::optional<QString> name = AskName(parent, request, start);
    if (!name || name->isEmpty()) return std::nullopt;
    const QString dotted = QLatin1Char('.') + request.suffix;
    // This must come before the checks below, so that they look at the final name. With suffix
    // "pdf", "report" becomes "report.pdf", "report.PDF" stays, and "report.txt" becomes
    // "report.txt.pdf".
    if (!name->endsWith(dotted, Qt::CaseInsensitive)) *name += dotted;
    // Tested ahead of the replace question, so a Yes there cannot release the kept file.
    if (SameFile(*name, request.kept))
      ShowMessage(
          parent,
          QStringLiteral("%1 is the log shown in the chart; it is not replaced.").arg(QDir::toNativeSeparators(*name)));
    else if (!QFileInfo::exists(*name) || AskReplace(parent, *name, request.title))
      return name;
    if (SaveFileNameHook()) return std::nullopt;  // a hook would give the same name again
    start = *name;
  }
}

void SetSaveFileNameHook(std::function<std::optional<QString>(const QString& filter)> hook) {
  SaveFileNameHook() = std::move(hook);
}

namespace {
// The window manager draws a message box's title in its bar, beside its
// icon and buttons, and cuts it short ("QX77...GView") when the box is
// narrower than that: the box is widened to leave the title whole (in a
// bold face, as title bars often have, and room for their buttons).
constexpr int kTitleBarChrome = 160;
void LeaveRoomForTitle(QMessageBox& box) {
  QFont bold = box.font();
  bold.setBold(true);
  const int width = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kTitleBarChrome;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}
}  // namespace

bool AskYesNo(QWidget* parent, const QString& text, const QString& title, bool noByDefault) {
  const QString shown = title.isEmpty() ? QApplication::applicationDisplayName() : title;
  if (Messages().askYesNo) return Messages().askYesNo(text, shown);
  QMessageBox box(noByDefault ? QMessageBox::Warning : QMessageBox::Question, shown, text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(noByDefault ? QMessageBox::No : QMessageBox::Yes);
  LeaveRoomForTitle(box);
  return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title) {
  const QString shown = title.isEmpty() ? QApplication::applicationDisplayName() : title;
  if (Messages().show) {
    Messages().show(text, shown);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, shown, text, QMessageBox::Ok, parent);
  LeaveRoomForTitle(box);
  box.exec();
}

namespace {
// text with a mnemonic on its first letter that is not among taken ("Save
// As..." -> "&Save As..."); text as it is when it has one already.
QString WithMnemonic(const QString& text, const QString& taken = {}) {
  if (text.contains(QLatin1Char('&'))) return text;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].isLetter() && !taken.contains(text[i], Qt::CaseInsensitive))
      return text.left(i) + QLatin1Char('&') + text.mid(i);
  return text;
}

// The letter after a text's '&'.
QString MnemonicOf(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1Char('&'));
  return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1) : QString();
}
}  // namespace

bool AskAction(QWidget* parent, const QString& text, const QString& action) {
  if (Messages().askAction) return Messages().askAction(text, action);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
                  parent);
  const QString shown = WithMnemonic(action);
  QPushButton* act = box.addButton(shown, QMessageBox::AcceptRole);
  box.setDefaultButton(act);
  box.addButton(WithMnemonic(QStringLiteral("Close"), MnemonicOf(shown)), QMessageBox::RejectRole);
  LeaveRoomForTitle(box);
  box.exec();
  return box.clickedButton() == act;
}

// Replaces all three message hooks at once; a member left empty brings back the real box for that
// kind of message.
void SetMessageHooks(MessageHooks hooks) { Messages() = std::move(hooks); }

}  // namespace qx770
