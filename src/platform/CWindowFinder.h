#pragma once
// Finds windows by class name and window text, among the top-level windows
// or the descendants of one window. Nothing here lists other programs'
// windows, so the source of windows is empty unless it is filled (tests).

#include <QList>
#include <QString>

using HWND = quintptr;

class CWindowFinder {
public:
    struct Window {
        HWND handle = 0;
        HWND parent = 0;   // 0: a top-level window
        QString className;
        QString text;
    };
    // Replaces the windows the finder sees.
    static void SetWindows(const QList<Window>& windows);
    static QList<Window> Windows();
    // Up to maxChars characters of the window's text and class name; "" for an unknown window.
    static QString GetWindowText(HWND window, int maxChars);
    static QString GetClassName(HWND window, int maxChars);

    virtual ~CWindowFinder();

    // Appends to result every window whose class name and text equal the
    // given filters (case-sensitive); a null filter is not given. With a
    // parent, its descendants at every depth; without one, the top-level
    // windows.
    void Enum(QList<HWND>* result, const QString& className, const QString& text, HWND parent);

private:
    bool OnWindow(HWND window);

    QString m_strClass;
    QString m_strText;
    bool m_bClass = false;
    bool m_bText = false;
    QList<HWND>* m_pResult = nullptr;
};
