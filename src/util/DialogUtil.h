#pragma once
// Helpers for dialogs and windows: controls found by their control id, one
// user-data slot per window, keyword list boxes, the error box and the
// message pump of long loops on the UI thread.

#include <QString>

class QListWidget;
class QWidget;

void EnableDlgItem(QWidget* dialog, int id, bool enable);
void FocusDlgItem(QWidget* dialog, int id);
bool IsDlgItemFocused(const QWidget* dialog, int id);

void SetWndUserData(QWidget* window, qint64 value);
qint64 GetWndUserData(const QWidget* window);
// The value lives in the dialog's own slot, and only when it has the control.
void SetDlgItemUserData(QWidget* dialog, int id, qint64 value);
qint64 GetDlgItemUserData(const QWidget* dialog, int id);

// Adds the comma-separated parts as items, each exactly as written.
void SplitToListBox(QListWidget* list, const QString& text);
// The items joined with ",".
void JoinListBox(const QListWidget* list, QString& text);

// An error box: the text, caption "error", the error icon and OK.
void ShowErrorBox(const QString& text, QWidget* owner = nullptr);

// Handles the events waiting for this thread without waiting for more;
// returns 1 when something was handled, else 0. Qt delivers per thread, so
// the window only says on whose behalf the loop pumps.
int PumpMessage(QWidget* window = nullptr);
