/*
 * Keeps one process-wide list of window records behind a mutex and answers text, class-name and
 * search queries from it. SetWindows replaces the list; each reader takes a copy under the lock
 * and works on that copy unlocked, so a replace during a search never changes it halfway. Enum
 * stores its filters and result list in members, gathers candidate handles (the top-level ones, or
 * every descendant of a parent), and hands each to OnWindow, which appends the matches.
 */
#include "platform/CWindowFinder.h"

#include <QMutex>

namespace {
QMutex g_mutex;
QList<CWindowFinder::Window>& windows() {
    static QList<CWindowFinder::Window> list;
    return list;
}

// Linear search in which the first record with the handle wins when handles repeat; the pointer
// points into the given copy and is valid only while that copy lives.
const CWindowFinder::Window* find(const QList<CWindowFinder::Window>& list, HWND handle) {
    for (const auto& w : list)
        if (w.handle == handle) return &w;
    return nullptr;
}

void descendants(const QList<CWindowFinder::Window>& list, HWND parent, QList<HWND>& out) {
    for (const auto& w : list) {
        // The contains check stops records that are each other's parents from recursing forever;
        // handle 0 is never reported.
        if (w.parent != parent || w.handle == 0 || out.contains(w.handle)) continue;
        out << w.handle;
        descendants(list, w.handle, out);
    }
}
} // namespace

void CWindowFinder::SetWindows(const QList<Window>& list) {
    QMutexLocker lock(&g_mutex);
    windows() = list;
}

QList<CWindowFinder::Window> CWindowFinder::Windows() {
    QMutexLocker lock(&g_mutex);
    return windows();
}

QString CWindowFinder::GetWindowText(HWND window, int maxChars) {
    const QList<Window> list = Windows();
    const Window* w = find(list, window);
    return w ? w->text.left(maxChars) : QString();
}

QString CWindowFinder::GetClassName(HWND window, int maxChars) {
    const QList<Window> list = Windows();
    const Window* w = find(list, window);
    return w ? w->className.left(maxChars) : QString();
}

CWindowFinder::~CWindowFinder() = default;

void CWindowFinder::Enum(QList<HWND>* result, const QString& className, const QString& text, HWND parent) {
    m_pResult = result;
    // isNull rather than isEmpty: an empty filter still requires an empty class or text, while a
    // default-constructed QString matches anything.
    m_bClass = !className.isNull();
    m_bText = !text.isNull();
    m_strClass = className;
    m_strText = text;
    const QList<Window> list = Windows();
    QList<HWND> handles;
    if (parent) {
        descendants(list, parent, handles);
    } else {
        for (const auto& w : list)
            if (w.parent == 0 && w.handle != 0) handles << w.handle;
    }
    for (HWND h : handles) OnWindow(h);
}

bool CWindowFinder::OnWindow(HWND window) {
    const QString text = GetWindowText(window, 1024);
    const QString cls = GetClassName(window, 255);
    // With a null result list the filters are still tested but nothing is appended.
    if (m_pResult && (!m_bClass || cls == m_strClass) && (!m_bText || text == m_strText)) m_pResult->append(window);
    return true;   // the enumeration always goes on
}
