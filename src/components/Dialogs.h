#pragma once
// The system dialogs the windows use: colour picker, Save dialog and message
// boxes. Each can be replaced by a test through its hook; with no hook set the
// real modal dialog is shown.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace qx770 {

// Colour picker: returns the chosen colour, or nothing on cancel.
std::optional<std::int32_t> PickColor(QWidget* parent, std::int32_t start);
void SetPickColorHook(std::function<std::optional<std::int32_t>(std::int32_t start)> hook);

// Save dialog with one filter ("BMP FILES(*.BMP)|*.BMP" style: description,
// "|", pattern). Returns the name exactly as chosen, or nothing on cancel.
std::optional<QString> AskSaveFileName(QWidget* parent, const QString& filter);
void SetSaveFileNameHook(std::function<std::optional<QString>(const QString& filter)> hook);

// Yes/No question (Yes first); true for Yes.
bool AskYesNo(QWidget* parent, const QString& text, const QString& title);
// Message with a single OK button and no icon. An empty title shows the
// application's title.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = QString());
struct MessageHooks {
  std::function<bool(const QString& text, const QString& title)> askYesNo;
  std::function<void(const QString& text, const QString& title)> show;
};
void SetMessageHooks(MessageHooks hooks);

}  // namespace qx770
