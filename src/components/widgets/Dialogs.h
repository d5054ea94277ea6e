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
// "|", pattern). Returns the name exactly as chosen, or nothing on cancel;
// an existing file is replaced only when the user says so.
std::optional<QString> AskSaveFileName(QWidget* parent, const QString& filter);
void SetSaveFileNameHook(std::function<std::optional<QString>(const QString& filter)> hook);

// The same Save dialog for several filters ("DESC|PATTERN|DESC|PATTERN"):
// the name exactly as chosen and which filter was chosen (0 for the first).
// Its hook, when set, answers in place of the dialog and of the name hook;
// with only the name hook set, the first filter counts as chosen.
struct SaveChoice {
  QString name;
  int filterIndex = 0;
};
struct SaveFileRequest {
  QString filter;  // "DESC|PATTERN|DESC|PATTERN"
  QString folder;  // where the dialog opens; empty: where the toolkit likes
};
// What the caller makes of a chosen name: take it, or show the dialog again
// on it (after the caller said why, or the user declined a question).
enum class NameVerdict { Take, AskAgain };
using NameJudge = std::function<NameVerdict(const SaveChoice& choice)>;
// With a judge, the dialog asks no question of its own before an existing
// file is replaced: the judge asks what needs asking. With a hook answering,
// AskAgain ends in nothing (the hook would give the same name again).
std::optional<SaveChoice> AskSaveFile(QWidget* parent, const SaveFileRequest& request, const NameJudge& judge);
std::optional<SaveChoice> AskSaveFile(QWidget* parent, const QString& filter);
void SetSaveFileHook(std::function<std::optional<SaveChoice>(const QString& filter)> hook);

// Save dialog for a file the program makes (a PDF print, a workbook copy):
// it opens on proposedPath, adds "." + suffix when the name does not end in
// it, and asks before any existing file is replaced (No, the default, goes
// back to the dialog). The kept file (the log shown) is never offered for
// replacing: a message says so and the dialog comes back. Returns the final
// name, or nothing on cancel. The Save-dialog hook, when set, answers for
// the dialog step only.
struct NewFileRequest {
  QString title;          // the dialog's caption
  QString filter;         // "DESC|PATTERN", as for AskSaveFileName
  QString proposedPath;   // folder and name the dialog starts with
  QString suffix;         // without the dot: "pdf", "xlsx"
  QString kept;           // a file never replaced; empty for none
};
std::optional<QString> AskNewFileName(QWidget* parent, const NewFileRequest& request);

// Whether a and b name one existing file (links and relative paths resolved).
bool SameFile(const QString& a, const QString& b);

// Open dialog for an existing file: one filter ("DESC|PATTERN", as for
// AskSaveFileName), opened in folder. The chosen file, or nothing on cancel.
std::optional<QString> AskOpenFileName(QWidget* parent, const QString& filter, const QString& folder);
void SetOpenFileNameHook(std::function<std::optional<QString>(const QString& filter, const QString& folder)> hook);

// Yes/No question (Yes first, Yes the default unless noByDefault); true for
// Yes. An empty title shows the application's title.
bool AskYesNo(QWidget* parent, const QString& text, const QString& title, bool noByDefault = false);
// "<path> already exists. Do you want to replace it?", No by default.
bool AskReplace(QWidget* parent, const QString& path, const QString& title);
// Message with a single OK button and no icon. An empty title shows the
// application's title.
void ShowMessage(QWidget* parent, const QString& text, const QString& title = QString());
// Message offering one action besides "Close"; true when the action was chosen.
bool AskAction(QWidget* parent, const QString& text, const QString& action);
struct MessageHooks {
  std::function<bool(const QString& text, const QString& title)> askYesNo;
  std::function<void(const QString& text, const QString& title)> show;
  std::function<bool(const QString& text, const QString& action)> askAction;
};
void SetMessageHooks(MessageHooks hooks);

}  // namespace qx770
