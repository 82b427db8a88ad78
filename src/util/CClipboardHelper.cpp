/*
 * Maps Windows-style clipboard format numbers onto QClipboard MIME data. Registered names live in
 * one process-wide list behind a mutex, and a format's number is 0xC000 plus its index, which
 * MimeTypeOf turns back into a private MIME type. SetData builds a fresh QMimeData, marks it as
 * this program's copy and remembers the owner window. GetData and IsFormatAvailable read through
 * the same mapping. Open and Close only toggle a flag that Empty requires.
 */
#include "util/CClipboardHelper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

namespace {

constexpr unsigned kFirstRegistered = 0xC000;
const char* const kOurCopy = "tavlexOwnCopy";

// Guards the shared name list for RegisterFormat and RegisteredName.
QMutex g_formatsMutex;
QStringList& RegisteredNames() {
    static QStringList names;
    return names;
}

std::function<bool()>& OwnerTest() {
    static std::function<bool()> test;
    return test;
}

QString RegisteredName(unsigned format) {
    QMutexLocker lock(&g_formatsMutex);
    // Example: 0xC002 gives index 2. A number below 0xC000 or past the list's end has no name and
    // yields an empty string.
    const int index = int(format) - int(kFirstRegistered);
    if (format < kFirstRegistered || index >= RegisteredNames().size())
        return QString();
    return RegisteredNames().at(index);
}

// The HTML part of a clipboard HTML document ("StartHTML:" and "EndHTML:" in
// its header), or the whole document when it has no usable header.
QByteArray HtmlPart(const QByteArray& doc) {
    // Offsets may be padded with zeros or with blanks ("EndHTML:     261").
    static const QRegularExpression start(QStringLiteral("StartHTML: *(\\d+)"));
    static const QRegularExpression end(QStringLiteral("EndHTML: *(\\d+)"));
    // Only the first 512 bytes are searched for the header, but the offsets count from the start
    // of the whole document. Offsets that run backwards or past the end fall back to returning the
    // whole document.
    const QString head = QString::fromLatin1(doc.left(512));
    const auto s = start.match(head), e = end.match(head);
    if (s.hasMatch() && e.hasMatch()) {
        const qsizetype from = s.captured(1).toLongLong(), to = e.captured(1).toLongLong();
        if (from >= 0 && from <= to && to <= doc.size())
            return doc.mid(from, to - from);
    }
    return doc;
}

QClipboard* Clipboard() {
    // Null when the application is not a QGuiApplication, and every method then fails instead of
    // touching the clipboard.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

CClipboardHelper::~CClipboardHelper() = default;

unsigned CClipboardHelper::RegisterFormat(const QString& formatName) {
    if (formatName.isEmpty())
        return 0;
    QMutexLocker lock(&g_formatsMutex);
    QStringList& names = RegisteredNames();
    // Example: registering "HTML Format" first gives 0xC000, and a later "html format" finds that
    // entry and gets 0xC000 again.
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(formatName, Qt::CaseInsensitive) == 0)
            return kFirstRegistered + unsigned(i);
    names.append(formatName);
    return kFirstRegistered + unsigned(names.size() - 1);
}

QString CClipboardHelper::MimeTypeOf(unsigned format) {
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return QStringLiteral("text/plain");
    const QString name = RegisteredName(format);
    if (name.isEmpty())
        return QString();
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
}

bool CClipboardHelper::IsFormatAvailable(unsigned format) {
    QClipboard* cb = Clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data)
        return false;
    if (format == CF_TEXT || format == CF_UNICODETEXT)
        return data->hasText();
    const QString mime = MimeTypeOf(format);
    return !mime.isEmpty() && data->hasFormat(mime);
}

void CClipboardHelper::SetOwnerTest(std::function<bool()> test) { OwnerTest() = std::move(test); }

bool CClipboardHelper::IsOwnedByThisProcess() {
    if (OwnerTest())
        return OwnerTest()();
    QClipboard* cb = Clipboard();
    if (!cb)
        return false;
    // Besides the platform's ownership flag, data that still carries the kOurCopy property set in
    // SetData counts as this process's copy.
    if (cb->ownsClipboard())
        return true;
    const QMimeData* data = cb->mimeData();
    return data && data->property(kOurCopy).toBool();
}

QWidget* CClipboardHelper::GetOwner() const {
    return IsOwnedByThisProcess() ? m_lastCopyOwner.data() : nullptr;
}

QWidget* CClipboardHelper::SetOwnerWnd(QWidget* owner) {
    QWidget* previous = m_owner;
    m_owner = owner;
    return previous;
}

bool CClipboardHelper::Open() {
    // Only a flag, so a second Open before Close fails, as does opening when there is no
    // clipboard.
    if (m_open || !Clipboard())
        return false;
    m_open = true;
    return true;
}

bool CClipboardHelper::Close() {
    if (!m_open)
        return false;
    m_open = false;
    return true;
}

bool CClipboardHelper::Empty() {
    QClipboard* cb = Clipboard();
    if (!m_open || !cb)
        return false;
    cb->clear();
    return true;
}

bool CClipboardHelper::SetData(const QByteArray& bytes, unsigned format, const QByteArray& plainUtf8) {
    QClipboard* cb = Clipboard();
    const QString mime = MimeTypeOf(format);
    if (!cb || mime.isEmpty())
        return false;
    // If the caller opened the helper, it stays open; otherwise it is opened here for Empty and
    // closed again at the end.
    const bool wasOpen = m_open;
    if (!wasOpen && !Open())
        return false;
    Empty();
    auto* data = new QMimeData;
    // Texts go in as their UTF-8 bytes, the form other programs take them
    // in: a long copy is converted only if this program reads it as text.
    static const QString kPlain = QStringLiteral("text/plain"), kHtml = QStringLiteral("text/html");
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
        // Text up to its first 0 byte, as a C string would end.
        const qsizetype nul = bytes.indexOf('\0');
        data->setData(kPlain, nul < 0 ? bytes : bytes.left(nul));
    } else {
        data->setData(mime, bytes);
        if (RegisteredName(format).compare(QLatin1String("HTML Format"), Qt::CaseInsensitive) == 0)
            data->setData(kHtml, HtmlPart(bytes));
        if (!plainUtf8.isNull()) data->setData(kPlain, plainUtf8);
    }
    data->setProperty(kOurCopy, true);
    cb->setMimeData(data);   // the clipboard takes the data
    // GetOwner hands this window back while this process still owns the clipboard.
    m_lastCopyOwner = m_owner;
    if (!wasOpen)
        Close();
    return true;
}

std::optional<QByteArray> CClipboardHelper::GetData(unsigned format) const {
    QClipboard* cb = Clipboard();
    const QMimeData* data = cb ? cb->mimeData() : nullptr;
    if (!data)
        return std::nullopt;
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
        if (!data->hasText())
            return std::nullopt;
        // Text from any program comes back as UTF-8 bytes for either text format, matching how
        // SetData stores it.
        return data->text().toUtf8();
    }
    const QString mime = MimeTypeOf(format);
    if (mime.isEmpty() || !data->hasFormat(mime))
        return std::nullopt;
    return data->data(mime);
}

void CClipboardHelper::ChangeChain(QWidget*, QWidget*) {}
