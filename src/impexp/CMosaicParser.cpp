/*
 * Turns Mosaic-style INI menu sections into folders and bookmarks reported to an import sink.
 * Parse indexes sections by trimmed, lower-case name (the first of a name wins) and starts from
 * each section that has a Menu_Type. MosaicReader walks menus depth first with its own stack: each
 * menu becomes a folder, and its entries are either links to sub-menus ("MENU,<name>") or items
 * split by SplitItem. A visited set reads each menu once, which also breaks link cycles. ItemName
 * quotes a name the way SplitItem reads it back.
 */
#include "impexp/CMosaicParser.h"

#include "impexp/IImportSink.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace {

// A link is a value whose text before the first comma is MENU in any case, e.g. "menu,UserMenu3".
// A value with no comma is never a link.
bool IsLink(const QString& value) {
    const int comma = int(value.indexOf(QLatin1Char(',')));
    return comma >= 0 && value.left(comma).compare(QLatin1String("MENU"), Qt::CaseInsensitive) == 0;
}

struct MosaicReader {
    const QList<IniSection>& sections;
    IImportSink& sink;
    QHash<QString, int> index;   // lower-case name -> first section of that name
    QSet<QString> visited;

    // Uses the same trimmed, lower-case key as Parse, so "User Menu3 " finds a section named "user
    // menu3". An unknown name gives null.
    const IniSection* find(const QString& name) const {
        auto it = index.constFind(name.trimmed().toLower());
        return it == index.constEnd() ? nullptr : &sections[*it];
    }

    // Keys match without case and the first match wins. A null section or an absent key gives an
    // empty string.
    static QString value(const IniSection* s, const char* key) {
        if (!s) return QString();
        for (const IniKeyValue& kv : s->entries)
            if (kv.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return kv.value;
        return QString();
    }

    // Begins the folder of a section, adds its bookmarks and gives the
    // links to its sub-menus; false when the sink could not make the folder.
    bool readMenu(const IniSection* s, QStringList& subs) {
        // BeginFolder is called even for a missing section, with an empty name, so every call
        // opens one folder that readList later ends.
        const bool made = sink.BeginFolder(value(s, "Menu_Name"));
        if (!s) return made;
        for (const IniKeyValue& kv : s->entries) {
            if (kv.key.isEmpty() || kv.value.isEmpty() ||
                kv.key.compare(QLatin1String("Menu_Name"), Qt::CaseInsensitive) == 0 ||
                kv.key.compare(QLatin1String("Menu_Type"), Qt::CaseInsensitive) == 0)
                continue;
            if (IsLink(kv.value)) {
                // The link name is everything after the first comma, trimmed.
                QString link = kv.value.mid(int(kv.value.indexOf(QLatin1Char(','))) + 1).trimmed();
                if (link.size() > 4) link.insert(4, QLatin1Char(' '));   // UserMenu3 names User Menu3
                subs << link;
                continue;
            }
            QString itemName, address;
            // Values with no comma, or with both parts empty, are skipped without telling the
            // sink.
            if (CMosaicParser::SplitItem(kv.value, itemName, address) && (!itemName.isEmpty() || !address.isEmpty()))
                sink.AddBookmark(itemName, address, QString());
        }
        return made;
    }

    // Reads the menus of names and, depth first, the menus they link to.
    void readList(const QStringList& names) {
        struct Frame {
            QStringList names;
            int next;
        };
        std::vector<Frame> stack;
        // Each frame lists one menu's sub-menus and the next one to read. The bottom frame is the
        // top-level list, which has no folder of its own.
        stack.push_back({names, 0});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next >= top.names.size()) {
                stack.pop_back();
                if (!stack.empty()) sink.EndFolder();   // the menu these names belong to
                continue;
            }
            // next is advanced before the push below, because push_back can reallocate and leave
            // top dangling.
            const QString name = top.names.at(top.next++);
            if (!sink.KeepGoing()) break;
            const QString key = name.trimmed().toLower();
            // A menu linked twice, or through a cycle, is read only where it is first reached.
            if (visited.contains(key)) continue;
            visited.insert(key);
            QStringList subs;
            if (readMenu(find(name), subs)) {
                // Sub-menus are read before the remaining siblings. This folder stays open until
                // their frame runs out.
                stack.push_back({subs, 0});
            } else {
                sink.EndFolder();   // no folder: what it holds is dropped
            }
        }
        // Cancel: the folders still open are closed.
        for (size_t i = 1; i < stack.size(); ++i) sink.EndFolder();
    }
};

} // namespace

bool CMosaicParser::SplitItem(const QString& value, QString& name, QString& address) {
    int first = -1;
    if (value.startsWith(QLatin1Char('"'))) {
        // A quoted name ends at the quote that is not doubled; a comma must follow it.
        QString quoted;
        int i = 1;
        for (; i < value.size(); ++i) {
            if (value.at(i) != QLatin1Char('"')) {
                quoted += value.at(i);
            } else if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('"')) {
                quoted += QLatin1Char('"');
                ++i;
            } else {
                break;
            }
        }
        // If the quote is unclosed or no comma follows it, the quoted reading is dropped. The
        // value is then split at its first comma with the quotes kept.
        if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char(',')) {
            name = quoted;
            first = i + 1;
        }
    }
    if (first < 0) {
        first = int(value.indexOf(QLatin1Char(',')));
        if (first < 0) return false;
        name = value.left(first);
    }
    const QString rest = value.mid(first + 1);
    const int last = int(rest.lastIndexOf(QLatin1Char(',')));
    address = last < 0 ? rest : rest.left(last);
    return true;
}

QString CMosaicParser::ItemName(const QString& name) {
    // Quotes only names SplitItem or IsLink would misread: those with a comma, a leading quote or
    // space, or the bare word MENU.
    const bool plain = !name.contains(QLatin1Char(',')) && !name.startsWith(QLatin1Char('"')) &&
                       !(name.size() > 0 && name.front().isSpace()) &&
                       name.compare(QLatin1String("MENU"), Qt::CaseInsensitive) != 0;
    if (plain) return name;
    QString quoted = name;
    // Doubling matches SplitItem's undoubling, e.g. `a,"b"` becomes `"a,""b"""`.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

unsigned long CMosaicParser::CountItems(const QList<IniSection>& sections) {
    unsigned long n = 0;
    // Counts every entry of every section, including Menu_Name, Menu_Type and links.
    for (const IniSection& s : sections) n += (unsigned long)s.entries.size();
    return n;
}

void CMosaicParser::Parse(const QList<IniSection>& sections, IImportSink& sink) {
    MosaicReader reader{sections, sink, {}, {}};
    QStringList tops;
    for (int i = 0; i < sections.size(); ++i) {
        const QString key = sections[i].name.trimmed().toLower();
        // A repeated section name keeps its first index. Later copies are neither indexed nor
        // taken as tops.
        if (reader.index.contains(key)) continue;
        reader.index.insert(key, i);
        // Tops are taken in file order under their untrimmed names.
        if (!MosaicReader::value(&sections[i], "Menu_Type").isEmpty()) tops << sections[i].name;
    }
    reader.readList(tops);
}
