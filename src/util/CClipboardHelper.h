#pragma once
// The program's clipboard object over QClipboard. Formats keep their Windows
// identifiers: CF_TEXT is plain text (UTF-8 bytes), registered formats such as
// "HTML Format" get an identifier from 0xC000 on and travel under a private
// MIME type; "HTML Format" also offers its HTML part as text/html.

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CClipboardHelper {
public:
    enum : unsigned { CF_TEXT = 1, CF_UNICODETEXT = 13 };

    CClipboardHelper() = default;
    explicit CClipboardHelper(QWidget* owner) : m_owner(owner) {}
    virtual ~CClipboardHelper();

    // Same name (without case), same identifier; 0 for an empty name.
    static unsigned RegisterFormat(const QString& formatName);
    static bool IsFormatAvailable(unsigned format);
    // The MIME type a format travels under; empty for an unknown identifier.
    static QString MimeTypeOf(unsigned format);

    // The owner window of our last copy while this process still owns the
    // clipboard; nullptr when another program owns it.
    QWidget* GetOwner() const;
    // Whether the data on the clipboard was put there by this process.
    static bool IsOwnedByThisProcess();
    // Tests: replace the owner test; an empty function restores the real one.
    static void SetOwnerTest(std::function<bool()> test);

    QWidget* SetOwnerWnd(QWidget* owner);
    QWidget* OwnerWnd() const { return m_owner; }

    bool Open();
    bool Close();
    bool Empty();
    bool IsOpen() const { return m_open; }

    // Replaces the clipboard's content with the bytes under the format.
    // A registered format may carry a plain-text form (UTF-8) for other programs too.
    bool SetData(const QByteArray& bytes, unsigned format, const QByteArray& plainUtf8 = QByteArray());
    bool SetData(const char* bytes, int size, unsigned format) { return SetData(QByteArray(bytes, size), format); }
    // A copy of the clipboard's bytes of that format, or none. The copy's
    // constData() is always terminated by a 0 byte.
    std::optional<QByteArray> GetData(unsigned format) const;

    // There is no viewer chain here (QClipboard::dataChanged tells every
    // listener); kept for callers, it does nothing.
    static void ChangeChain(QWidget* removed, QWidget* next);

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_lastCopyOwner;
    bool m_open = false;
};
