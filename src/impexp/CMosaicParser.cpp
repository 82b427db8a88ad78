#include "impexp/CMosaicParser.h"

#include "impexp/IImportSink.h"

#include <QHash>
#include <QSet>

namespace {

struct Reader {
    const QList<IniSection>& sections;
    IImportSink& sink;
    QHash<QString, int> index;   // lower-case name -> first section of that name
    QSet<QString> visited;

    const IniSection* find(const QString& name) const {
        auto it = index.constFind(name.trimmed().toLower());
        return it == index.constEnd() ? nullptr : &sections[*it];
    }

    static QString value(const IniSection* s, const char* key) {
        if (!s) return QString();
        for (const IniKeyValue& kv : s->entries)
            if (kv.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return kv.value;
        return QString();
    }

    // False when the sink called the import off.
    bool readList(const QStringList& names) {
        for (const QString& name : names) {
            if (!sink.KeepGoing()) return false;
            const QString key = name.trimmed().toLower();
            if (visited.contains(key)) continue;
            visited.insert(key);
            const IniSection* s = find(name);
            const bool made = sink.BeginFolder(value(s, "Menu_Name"));
            QStringList subs;
            if (s) {
                for (const IniKeyValue& kv : s->entries) {
                    if (kv.key.isEmpty() || kv.value.isEmpty() ||
                        kv.key.compare(QLatin1String("Menu_Name"), Qt::CaseInsensitive) == 0 ||
                        kv.key.compare(QLatin1String("Menu_Type"), Qt::CaseInsensitive) == 0)
                        continue;
                    const int comma = int(kv.value.indexOf(QLatin1Char(',')));
                    if (comma >= 0 && kv.value.left(comma).compare(QLatin1String("MENU"), Qt::CaseInsensitive) == 0) {
                        QString link = kv.value.mid(comma + 1).trimmed();
                        if (link.size() > 4) link.insert(4, QLatin1Char(' '));   // UserMenu3 names User Menu3
                        subs << link;
                        continue;
                    }
                    QString itemName, address;
                    if (CMosaicParser::SplitItem(kv.value, itemName, address) &&
                        (!itemName.isEmpty() || !address.isEmpty()))
                        sink.AddBookmark(itemName, address, QString());
                }
            }
            const bool goOn = !made || readList(subs);
            sink.EndFolder();
            if (!goOn) return false;
        }
        return true;
    }
};

} // namespace

bool CMosaicParser::SplitItem(const QString& value, QString& name, QString& address) {
    const int first = int(value.indexOf(QLatin1Char(',')));
    if (first < 0) return false;
    name = value.left(first);
    const QString rest = value.mid(first + 1);
    const int last = int(rest.lastIndexOf(QLatin1Char(',')));
    address = last < 0 ? rest : rest.left(last);
    return true;
}

unsigned long CMosaicParser::CountItems(const QList<IniSection>& sections) {
    unsigned long n = 0;
    for (const IniSection& s : sections) n += (unsigned long)s.entries.size();
    return n;
}

void CMosaicParser::Parse(const QList<IniSection>& sections, IImportSink& sink) {
    Reader reader{sections, sink, {}, {}};
    QStringList tops;
    for (int i = 0; i < sections.size(); ++i) {
        const QString key = sections[i].name.trimmed().toLower();
        if (reader.index.contains(key)) continue;
        reader.index.insert(key, i);
        if (!Reader::value(&sections[i], "Menu_Type").isEmpty()) tops << sections[i].name;
    }
    reader.readList(tops);
}
