/*
 * Collects one INI section per folder in memory through a walk that takes each folder's bookmarks
 * before its sub-folders. It then replaces those sections in the chosen file with one call.
 * MosaicWriter keeps a stack of open sections: EnterFolder opens a numbered section and, below the
 * target, adds a link item to the parent's section; Bookmark adds a "name,address,date" item to
 * the top section. The folder counter belongs to the task and is reset in Run, so numbering
 * restarts with each run.
 */
#include "impexp/CExportMosaic.h"

#include "db/CQDDBRecordset.h"
#include "impexp/CFolderWalker.h"
#include "impexp/CMosaicParser.h"
#include "impexp/IFolderVisitor.h"
#include "platform/CCheckedFileWriter.h"
#include "platform/CIniProfile.h"
#include "platform/CWorkRunner.h"
#include "views/CTabClassView.h"

#include <QLocale>

#include <vector>

namespace {

class MosaicWriter : public IFolderVisitor {
public:
    MosaicWriter(QList<IniSection>& sections, long& counter, const QString& date)
        : m_sections(sections), m_counter(counter), m_date(date) {}

    Order WalkOrder() const override { return BookmarksFirst; }
    QStringList BookmarkColumns() const override { return {QStringLiteral("url_name"), QStringLiteral("url_address")}; }

    // For example, the target opens "User Menu0"; its first sub-folder raises the counter to 1,
    // adds "MENU,UserMenu1" to the target's section and opens "User Menu1".
    bool EnterFolder(const FolderVisit& f) override {
        const long number = m_counter;
        if (f.depth > 0) {
            ++m_counter;
            addItem(QStringLiteral("MENU,UserMenu%1").arg(m_counter));
        }
        IniSection section;
        section.name = QStringLiteral("User Menu%1").arg(f.depth > 0 ? m_counter : number);
        section.entries.append({QStringLiteral("Menu_Name"), f.label});
        if (f.depth == 0 && number == 0) section.entries.append({QStringLiteral("Menu_Type"), QStringLiteral("TOPLEVEL")});
        // The section's index is stored, not a reference, because appending to the list may move
        // its elements.
        m_open.push_back({int(m_sections.size()), 0});
        m_sections.append(section);
        return true;
    }

    QString Bookmark(const FolderVisit&, CQDDBRecordset& row) override {
        QString name, address;
        row.GetFieldText(QStringLiteral("url_name"), name);
        row.GetFieldText(QStringLiteral("url_address"), address);
        // The name is quoted where the reader would take it apart or for a link.
        const QString value = QStringLiteral("%1,%2,%3").arg(CMosaicParser::ItemName(name), address, m_date);
        addItem(value);
        return value;
    }

    void LeaveFolder(const FolderVisit&) override { m_open.pop_back(); }

private:
    void addItem(const QString& value) {
        // Item keys are numbered per section from Item0, in the order bookmarks and links are
        // added.
        Open& o = m_open.back();
        m_sections[o.section].entries.append({QStringLiteral("Item%1").arg(o.items++), value});
    }

    struct Open {
        int section;
        long items;
    };
    QList<IniSection>& m_sections;
    long& m_counter;
    QString m_date;
    std::vector<Open> m_open;
};

} // namespace

CExportMosaic::CExportMosaic() : m_strDate(DateText(QDateTime::currentDateTime())) {}

QString CExportMosaic::DateText(const QDateTime& when) {
    const QDate d = when.date();
    // The year is cut to two digits and the day of the year padded to three, so day 34 shows as
    // "034". The month name comes from the C locale, so it does not follow the user's language.
    return QStringLiteral("%1-%2-%3 %4")
        .arg(d.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(QLocale::c().monthName(d.month(), QLocale::ShortFormat))
        .arg(d.dayOfYear(), 3, 10, QLatin1Char('0'))
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")));
}

bool CExportMosaic::Run() {
    CIniProfile profile;
    // A file name the profile refuses ends the run before anything is read.
    if (!profile.SetFileName(m_strPath)) {
        SetError(QStringLiteral("Unable to create the file %1.").arg(m_strPath));
        return false;
    }
    const QString refusal = platform::NotRegularFileRefusal(m_strPath);
    if (!refusal.isEmpty()) {
        SetError(refusal);
        return false;
    }
    CountTarget();
    CTabClassView* tree = GetTree();
    QList<IniSection> sections;
    bool done = false;
    if (tree && m_hTargetItem) {
        // Reset here so the target is section 0 in every run.
        m_nMenuCounter = 0;
        MosaicWriter writer(sections, m_nMenuCounter, m_strDate);
        CFolderWalker walker(*this, writer);
        done = walker.Walk(m_hTargetItem);
    }
    FlushProgress();
    // What was walked is written, also after Cancel: the hotlist is read,
    // merged and saved beside the window (it may be megabytes), which draws
    // meanwhile.
    bool replaced = false;
    // Any exception thrown during the replace is treated as a failed write.
    try {
        RunBeside([&] { replaced = profile.ReplaceSections(sections); }, LetWindowDraw);
    } catch (...) {
        replaced = false;
    }
    if (!replaced) {
        // The hotlist there before stays as it was.
        SetError(!profile.LastError().isEmpty() ? profile.LastError()
                                                : QStringLiteral("Unable to write the file %1.").arg(m_strPath));
        return false;
    }
    // A full write after a cancelled walk still returns false.
    return done;
}
