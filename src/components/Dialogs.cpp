/*
 * Shows the modal colour, save and message dialogs, or passes the request to a hook that answers
 * in their place. Each hook sits in a function-local static, empty until its setter fills it, and
 * is looked up anew on each call. Setting an empty hook brings the real dialog back. The hooks are
 * shared by the whole process and have no lock.
 */
#include "components/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "components/Colour.h"
#include "components/DialogFilter.h"

namespace qx770 {
namespace {

std::function<std::optional<std::int32_t>(std::int32_t)>& PickColorHook() {
  static std::function<std::optional<std::int32_t>(std::int32_t)> hook;
  return hook;
}
std::function<std::optional<QString>(const QString&)>& SaveFileNameHook() {
  static std::function<std::optional<QString>(const QString&)> hook;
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
  // Cancel gives an invalid colour whose red, green and blue read 0; unchecked, it would pass for
  // black.
  if (!chosen.isValid()) return std::nullopt;
  return FromQColor(chosen);
}

void SetPickColorHook(std::function<std::optional<std::int32_t>(std::int32_t start)> hook) {
  PickColorHook() = std::move(hook);
}

std::optional<QString> AskSaveFileName(QWidget* parent, const QString& filter) {
  if (SaveFileNameHook()) return SaveFileNameHook()(filter);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // An existing file is accepted without a question, so asking before it is replaced is left to
  // the caller.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(ToQtNameFilter(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

void SetSaveFileNameHook(std::function<std::optional<QString>(const QString& filter)> hook) {
  SaveFileNameHook() = std::move(hook);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title) {
  if (Messages().askYesNo) return Messages().askYesNo(text, title);
  QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the box counts as No.
  return box.exec() == QMessageBox::Yes;
}

void ShowMessage(QWidget* parent, const QString& text, const QString& title) {
  // Settled before the hook is tried, so a hook gets the same title the box would show.
  const QString shown = title.isEmpty() ? QApplication::applicationDisplayName() : title;
  if (Messages().show) {
    Messages().show(text, shown);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, shown, text, QMessageBox::Ok, parent);
  box.exec();
}

// Replaces both hooks together: a member left empty in hooks goes back to its real box.
void SetMessageHooks(MessageHooks hooks) { Messages() = std::move(hooks); }

}  // namespace qx770
