/*
 * Moves one bookmark record through a check: its address, switches, login, stored length and time
 * and action settings go into the engine, Check runs, and the results come back into the record.
 * Flags in the record are 'Y'/'N' characters and times are local-time text, converted to and from
 * seconds here.
 */
#include "check/CUrlRecordCheck.h"

#include "check/CUrlCheckItem.h"
#include "check/CUrlChecker.h"
#include "db/TxValueConv.h"

#include <QDateTime>

namespace {
// Only 'Y' counts as on; any other character reads as off.
bool on(char flag) { return flag == 'Y'; }
char yn(bool value) { return value ? 'Y' : 'N'; }
} // namespace

qint64 CUrlRecordCheck::TimeFromText(const QString& text) {
    const QDateTime t = StrToTime(text.trimmed());
    // Text that does not parse gives 0, the same value an empty time is given.
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

QString CUrlRecordCheck::TextFromTime(qint64 time) {
    return TimeToStr(QDateTime::fromSecsSinceEpoch(time));
}

bool CUrlRecordCheck::Run(CUrlChecker& engine, CUrlCheckItem& item) {
    engine.SetAddress(item.url_address);
    engine.SetTitleAsName(on(item.url_updatettl));
    engine.SetFollowAddress(on(item.url_updateaddr));
    engine.SetAuth(on(item.url_needauth), item.url_authname, item.url_authpwd);
    engine.SetStoredLength(item.url_doclen);
    // An empty time compares as "none", so a page with a date counts as changed.
    if (item.url_lastmfytime.isEmpty())
        engine.SetStoredTime(0);
    else
        engine.SetStoredTime(TimeFromText(item.url_lastmfytime), item.url_lastmfytime.trimmed());

    UrlActionSettings& a = engine.m_actionSettings;
    a.do_update = item.url_do_update;
    a.do_failed = item.url_do_failed;
    a.show_msgbox = item.url_show_msgbox;
    a.play_wave = item.url_play_wave;
    a.send_mail = item.url_send_mail;
    a.mail_whys = item.url_mail_whys;
    a.mail_visited = item.url_mail_visited;
    a.downld_file = item.url_downld_file;
    a.downld_visited = item.url_downld_visited;
    a.wave_path = item.url_wave_path;
    a.mailto = item.url_mailto;
    a.downld_path = item.url_downld_path;

    const bool ok = engine.Check();
    // A failed check that judged nothing records only its reason; validity, update mark and page
    // facts keep their old values.
    item.keepVerdict = !ok && engine.IsVerdictKept();
    if (item.keepVerdict) {
        item.url_dologs = engine.GetReasonText();
        return false;
    }
    item.url_isvalid = yn(engine.IsConnected());
    if (ok) {
        // The name is replaced only when the page had a title.
        if (engine.IsTitleAsName() && !engine.GetTitle().isEmpty())
            item.url_name = engine.GetName();
        if (engine.IsFollowAddress())
            item.url_address = engine.GetAddress();
        item.url_isupdated = yn(engine.IsUpdated());
        // A zero time writes nothing, so the record's time text is never replaced by a zero time.
        if (engine.GetStoredTime() != 0)
            item.url_lastmfytime = TextFromTime(engine.GetStoredTime());
        item.url_doctype = engine.GetContentType();
        item.url_doclen = engine.GetStoredLength();
        item.url_imp_title = engine.GetTitle();
        item.url_imp_addr = engine.GetAnswerAddress();
        item.url_imp_desc = engine.GetDescription();
        item.url_imp_keywds = engine.GetKeywords();
        item.url_dologs.clear();
    } else {
        // A judged failure clears the update mark and keeps the previous page facts.
        item.url_isupdated = 'N';
        item.url_dologs = engine.GetReasonText();
    }
    return ok;
}
