#pragma once
// Private-profile (INI) files with the Windows profile rules: sections and
// keys found without case, values trimmed (and a pair of enclosing quotes
// dropped), the first of duplicate sections or keys wins, updates rewrite one
// line and keep the rest of the file in its order. Lines end with CR LF on
// write; CR LF, LF or a lone CR is read. Files that start with a UTF-16
// byte-order mark are read as UTF-16; others line by line as UTF-8, or as
// Windows-1252 where a line is not valid UTF-8. A write keeps the bytes of
// the lines it does not change; the lines it writes go in the file's
// encoding (Windows-1252 while the line fits it and reads back the same).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct IniKeyValue {
    QString key;
    QString value;
};

struct IniSection {
    QString name;
    QList<IniKeyValue> entries;   // key=value lines in file order
};

class CIniProfile {
public:
    CIniProfile() = default;
    explicit CIniProfile(const QString& fileName) : m_fileName(fileName) {}

    bool SetFileName(const QString& fileName);
    QString FileName() const { return m_fileName; }
    CIniProfile& operator=(const QString& fileName) { m_fileName = fileName; return *this; }
    bool IsSameFile(const QString& fileName) const;
    // Takes the name only when it differs (without case) from the current one.
    void AssignIfDifferent(const QString& fileName);

    // The key's value, or the default when the key is missing; none when that
    // gives an empty text.
    std::optional<QString> GetString(const QString& section, const QString& key,
                                     const QString& defaultText = QString()) const;
    // Creates the file, section and key as needed.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool DeleteKey(const QString& section, const QString& key);
    bool DeleteSection(const QString& section);
    // Append in file order; false when the file is missing, empty or has none.
    bool GetSectionNames(QStringList& names) const;
    bool GetSection(const QString& section, QList<IniKeyValue>& entries) const;
    int CountKeys() const;
    // Every section with its key=value lines, read in one go; false when the
    // file is missing, empty or cannot be read.
    bool ReadSections(QList<IniSection>& sections) const;
    // Writes the sections in one go: a section that is there is emptied and
    // gets the given lines, a new one goes at the end; other sections stay.
    bool ReplaceSections(const QList<IniSection>& sections);
    // The sections of a profile text (lines before the first section are not part of one).
    static QList<IniSection> ParseSections(const QString& text);

    // A writer of many files may leave the sync of each save to one at its end.
    void SetSyncEachSave(bool sync) { m_bSyncEachSave = sync; }
    // Why the last save failed ("Unable to write the file ...: No space left on device.").
    QString LastError() const { return m_lastError; }

    enum class Encoding { Utf8, Windows1252, Utf16LE, Utf16BE };

    // Text helpers shared with the readers of such files. A byte-order mark
    // is dropped from the text; *bom tells whether there was one.
    static QString DecodeText(const QByteArray& bytes, Encoding* encoding, bool* bom = nullptr);
    static QString DecodeText(const QByteArray& bytes, bool* wasUtf8 = nullptr);
    // Lines split at CR LF, LF or a lone CR; the end of the last line makes
    // no empty line of its own.
    static QStringList SplitLines(const QString& text);

private:
    struct Line {
        QString text;
        enum Kind { Other, Section, Entry } kind = Other;
        QString name;        // section name, or the entry's key (trimmed)
        QString value;       // the entry's value (trimmed, quotes dropped)
        bool hasEquals = false;
        QByteArray raw;       // the bytes the line was read from, while it is unchanged
        bool hasRaw = false;
    };
    struct Parsed {
        QList<Line> lines;
        Encoding encoding = Encoding::Utf8;
        bool bom = false;   // a byte-order mark is kept
        bool exists = false;
    };
    bool Load(Parsed& parsed) const;
    bool Save(const Parsed& parsed);
    static Line ParseLine(const QString& text);
    // Index of the section's header line, or -1.
    static int FindSection(const Parsed& parsed, const QString& section);
    // End (exclusive) of the section starting at header index.
    static int SectionEnd(const Parsed& parsed, int header);

    QString m_fileName;
    bool m_bSyncEachSave = true;
    mutable QString m_lastError;
};
