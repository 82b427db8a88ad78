/*
 * Parses Opera hotlist text line by line: RecordOf sorts each left-trimmed line into a record
 * start, and Parse also treats a closing "-" and a key=value line. The finish lambda shares the
 * record kind, name, address and open-folder depth with the loop. It hands the pending record to
 * the sink each time a new record, a "-" or the end of the text is reached. CountItems uses the
 * same RecordOf test, so its total matches the folders and bookmarks Parse can report.
 */
#include "impexp/COperaParser.h"

#include "impexp/IImportSink.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Other stands for any line starting with "#" that is neither a folder nor a URL; the key lines
// after it are ignored.
enum class Record { None, Folder, Url, Other };

// Returns a view into the same characters without copying; trailing blanks, such as a "\r", stay
// on the line.
QStringView LeftTrimmed(QStringView line) {
    int i = 0;
    while (i < line.size() && line.at(i).isSpace()) ++i;
    return line.mid(i);
}

// Only prefixes are compared, so "#FOLDERS" would also count as a folder.
Record RecordOf(QStringView line) {
    if (!line.startsWith(QLatin1Char('#'))) return Record::None;
    if (line.startsWith(QLatin1String("#FOLDER"), Qt::CaseInsensitive)) return Record::Folder;
    if (line.startsWith(QLatin1String("#URL"), Qt::CaseInsensitive)) return Record::Url;
    return Record::Other;
}

} // namespace

bool COperaParser::DeclaresUtf8(const QByteArray& bytes) {
    static const QRegularExpression declared(QStringLiteral("\\bencoding\\s*=\\s*utf-?8\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Latin-1 turns each byte into one character, so the ASCII keywords are found whatever the
    // encoding; only the first 4096 bytes are looked at.
    const QString head = QString::fromLatin1(bytes.left(4096));
    for (QStringView raw : QStringView(head).split(QLatin1Char('\n'))) {
        const QStringView line = LeftTrimmed(raw);
        // The header ends at the first record; an Options line after it is not read.
        if (line.startsWith(QLatin1Char('#'))) break;
        if (line.startsWith(QLatin1String("Options:"), Qt::CaseInsensitive))
            return declared.match(line.mid(8)).hasMatch();
    }
    return false;
}

unsigned long COperaParser::CountItems(const QString& text) {
    unsigned long n = 0;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const Record r = RecordOf(LeftTrimmed(line));
        if (r == Record::Folder || r == Record::Url) ++n;
    }
    return n;
}

void COperaParser::Parse(const QString& text, IImportSink& sink, bool shareLongValues) {
    constexpr qsizetype kSharedChars = 64 * 1024;
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    int depth = 0;
    Record record = Record::None;
    QString name, address;
    // depth grows for every folder record, whatever BeginFolder returns, so each later "-" still
    // sends a matching EndFolder.
    auto finish = [&] {
        if (record == Record::Folder) {
            // A folder the sink could not make drops what it holds until its end.
            sink.BeginFolder(name);
            ++depth;
        } else if (record == Record::Url && (!name.isEmpty() || !address.isEmpty())) {
            sink.AddBookmark(name, address, QString());
        }
        record = Record::None;
        name.clear();
        address.clear();
    };
    bool stopped = false;
    for (QStringView raw : lines) {
        const QStringView line = LeftTrimmed(raw);
        if (line.isEmpty()) continue;
        const Record r = RecordOf(line);
        if (r != Record::None) {
            // The previous record is finished before KeepGoing is asked, so a cancel does not lose
            // it.
            finish();
            if (!sink.KeepGoing()) {
                stopped = true;
                break;
            }
            record = r;
            continue;
        }
        if (line.startsWith(QLatin1Char('-'))) {
            finish();
            if (depth == 0) break;   // more closings than folders: the rest is not read
            sink.EndFolder();
            --depth;
            continue;
        }
        // Key lines before the first record or inside other records are skipped.
        if (record != Record::Folder && record != Record::Url) continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq < 0) continue;
        const QStringView key = line.left(eq).trimmed();
        // Only the start of the line was trimmed, so "NAME= Home" gives the name " Home".
        QStringView rest = line.mid(eq + 1);
        // Splitting a CR LF file on "\n" leaves "\r" at each line end.
        if (rest.endsWith(QLatin1Char('\r'))) rest.chop(1);
        // A folder's name goes on into the tree: only a bookmark's values are shared.
        const QString value = shareLongValues && record == Record::Url && rest.size() >= kSharedChars
                                  ? QString::fromRawData(rest.data(), rest.size())
                                  : rest.toString();
        // A second NAME in the same record replaces the first.
        if (key.compare(QLatin1String("NAME"), Qt::CaseInsensitive) == 0) name = value;
        else if (record == Record::Url && key.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0) address = value;
    }
    // After a stop the record was already finished before the break.
    if (!stopped) finish();
    // Closes each folder still open, so every BeginFolder the sink got has its EndFolder.
    for (; depth > 0; --depth) sink.EndFolder();
}
