#pragma once
// The one seam for modal questions: message boxes and file / folder choosers.
// The program installs the real one (QMessageBox, QFileDialog); tests install
// a double that records each question and answers it at once.

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

// Message-box styles and answers keep the Windows values the dialogs are written in.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct FileDialogRequest {
    enum Kind { Open, OpenMany, Save, Folder } kind = Open;
    QString caption;
    QString directory;   // start folder or proposed file path
    QString filter;      // Qt filter text, e.g. "Tavlex Files (*.tx)"
    QString defaultSuffix;
};

class IMessageSeam {
public:
    virtual ~IMessageSeam() = default;
    // Returns one of the ID* answers.
    virtual int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned type) = 0;
    // Returns the chosen paths; empty when cancelled.
    virtual QStringList ChooseFiles(QWidget* parent, const FileDialogRequest& request) = 0;
};

// The seam in force; never null (the real one by default).
IMessageSeam& MessageSeam();
// Installs a seam (a test double); nullptr restores the real one.
void SetMessageSeam(IMessageSeam* seam);

// A box with an OK button that nobody waits for, from any thread: posted
// boxes show on the window's thread one after another, never one inside
// another's wait, and at most kMaxPostedBoxes stand at once (shown or
// waiting); the last of them counts those that came beyond ("and N more").
constexpr int kMaxPostedBoxes = 6;
void PostMessageBox(const QString& text, const QString& caption);
// Posted boxes shown or waiting on the window's thread now (tests).
int PostedBoxesWaiting();

// Shorthands through the seam in force.
int TxMessageBox(const QString& text, const QString& caption = QString(), unsigned type = MB_OK,
                 QWidget* parent = nullptr);
QString TxGetOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter);
QString TxGetSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& defaultSuffix = QString());
QString TxGetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir);

} // namespace platform
