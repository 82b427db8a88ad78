/*
 * Builds the text of a desktop entry line by line and writes it whole through CCheckedFileWriter,
 * then sets the execute bits. EntryValue keeps each value on one line by escaping backslashes and
 * control characters. The Exec value is escaped twice: QuoteExecArgument quotes it for the Exec
 * rules, and EntryValue's escapes then go over the result. For example, the path a\b becomes
 * "a\\b" after quoting, which is written as "a\\\\b", quotes included.
 */
#include "util/DesktopShortcut.h"

#include "platform/CCheckedFileWriter.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Values of a desktop entry are one line; "\" escapes are written as such.
QString EntryValue(const QString& value) {
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else out += c;
    }
    return out;
}
} // namespace

QString DesktopEntryPath(const QString& linkPath) {
    QString path = linkPath;
    // Any case of ".lnk" is cut, but the ".desktop" test is case-sensitive, so "x.DESKTOP" becomes
    // "x.DESKTOP.desktop".
    if (path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        path.chop(4);
    if (!path.endsWith(QLatin1String(".desktop")))
        path += QLatin1String(".desktop");
    return path;
}

QString QuoteExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString escaped;
    // An empty argument is still quoted, giving "" so that it stays a separate argument.
    bool quote = argument.isEmpty();
    for (QChar c : argument) {
        if (reserved.contains(c))
            quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        // "%" starts a field code in Exec lines, so it is doubled: "100%" becomes "100%%", and no
        // quotes are added because "%" is not reserved.
        if (c == QLatin1Char('%'))
            escaped += QLatin1Char('%');
        escaped += c;
    }
    return quote ? QLatin1Char('"') + escaped + QLatin1Char('"') : escaped;
}

long AddDesktopShortcut(const QString& targetPath, const QString& linkPath, const QString& description) {
    if (targetPath.isEmpty() || linkPath.isEmpty())
        return E_FAIL;
    const QString path = DesktopEntryPath(linkPath);
    const QFileInfo target(targetPath);
    QString text = QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    // The name comes from the entry path, not from the target: "~/Desktop/My App.lnk" gives the
    // name "My App".
    text += QStringLiteral("Name=") + EntryValue(QFileInfo(path).completeBaseName()) + QLatin1Char('\n');
    if (!description.isEmpty())
        text += QStringLiteral("Comment=") + EntryValue(description) + QLatin1Char('\n');
    // The Exec value's own escapes come on top of the argument quoting.
    text += QStringLiteral("Exec=") + EntryValue(QuoteExecArgument(target.absoluteFilePath())) + QLatin1Char('\n');
    text += QStringLiteral("Path=") + EntryValue(target.absolutePath()) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\n");

    // The result of mkpath is not checked; only the write's result decides E_FAIL.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!platform::CCheckedFileWriter::WriteWhole(path, text.toUtf8()))
        return E_FAIL;
    // Desktops start only entries marked executable.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return S_OK;
}
