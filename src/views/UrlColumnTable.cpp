/*
 * Defines the one static table behind the tx_url column ids: forty-four rows whose position is the
 * id, looked up by indexing directly. The static_assert ties the row count to kUrlColumnCount, so
 * adding or removing a row without changing the count fails to compile. Moving a row changes every
 * id after it and the order in which the columns are read and written. Only rows 1 to 16, url_name
 * to url_doclen, have a width and may be list columns. Nine of them are shown by default, and only
 * url_name is required.
 */
#include "views/UrlColumnTable.h"

#include "views/CColumnDef.h"

#include <iterator>

namespace {

using UrlKind = UrlCellKind;
using UrlRec = UrlPropRecord;
// Short names for the two alignments the rows use. The visible columns from url_level on are
// right-aligned; url_id, url_name, url_address and every width-0 row are left-aligned. Each row's
// last value picks the variant alternative by its member type, so the url_id row casts nullptr to
// a long member pointer, since a bare nullptr would fit all three alternatives.
constexpr int kUrlColLeft = LVCFMT_LEFT, kUrlColRight = LVCFMT_RIGHT;

// name, title, width, alignment, shown, cannot be removed, cell text, record member
// clang-format off
const UrlColumn kUrlColumnTable[] = {
    {"url_id", "URL identifier", 0, kUrlColLeft, false, false, UrlKind::Text, static_cast<long UrlRec::*>(nullptr)},
    {"url_name", "Name", 200, kUrlColLeft, true, true, UrlKind::Text, &UrlRec::strName},
    {"url_address", "URL", 150, kUrlColLeft, true, false, UrlKind::Text, &UrlRec::strAddress},
    {"url_level", "Level", 80, kUrlColRight, true, false, UrlKind::Stars, &UrlRec::lLevel},
    {"url_notes", "Note", 200, kUrlColRight, true, false, UrlKind::Text, &UrlRec::strNotes},
    {"url_keywords", "keywords", 200, kUrlColRight, true, false, UrlKind::Text, &UrlRec::strKeywords},
    {"url_needauth", "Authentication", 60, kUrlColRight, true, false, UrlKind::YesNo, &UrlRec::cNeedAuth},
    {"url_authname", "Login name", 100, kUrlColRight, true, false, UrlKind::Text, &UrlRec::strAuthName},
    {"url_isvalid", "Valid", 40, kUrlColRight, true, false, UrlKind::YesNo, &UrlRec::cIsValid},
    {"url_isduplicated", "Duplicate", 40, kUrlColRight, true, false, UrlKind::YesNo, &UrlRec::cIsDuplicated},
    {"url_ischecking", "Checking", 50, kUrlColRight, false, false, UrlKind::YesNo, &UrlRec::cIsChecking},
    {"url_isupdated", "Updated", 50, kUrlColRight, false, false, UrlKind::YesNo, &UrlRec::cIsUpdated},
    {"url_lastacctime", "Last access time", 120, kUrlColRight, false, false, UrlKind::Text, &UrlRec::strLastAccTime},
    {"url_lastchktime", "Last verify time", 120, kUrlColRight, false, false, UrlKind::Text, &UrlRec::strLastChkTime},
    {"url_lastmfytime", "Last update time", 120, kUrlColRight, false, false, UrlKind::Text, &UrlRec::strLastMfyTime},
    {"url_doctype", "Doc type", 60, kUrlColRight, false, false, UrlKind::Text, &UrlRec::strDocType},
    {"url_doclen", "Doc length", 80, kUrlColRight, false, false, UrlKind::Text, &UrlRec::lDocLen},
    {"url_auto_check", "Automatic check", 0, kUrlColLeft, false, false, UrlKind::YesNo, &UrlRec::cAutoCheck},
    {"url_chk_interval", "Check interval", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::lChkInterval},
    {"url_interval_value", "Check interval type", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cIntervalValue},
    {"url_star_datetime", "Automatic check start time", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strStarDatetime},
    {"url_type_id", "url_type_id", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::lTypeId},
    {"url_authpwd", "Login password", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strAuthPwd},
    {"url_updatettl", "url_updatettl", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cUpdateTitle},
    {"url_updateaddr", "url_updateaddr", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cUpdateAddress},
    {"url_chk_method", "url_chk_method", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::lChkMethod},
    {"url_chk_ignore", "url_chk_ignore", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strChkIgnore},
    {"url_imp_title", "url_imp_title", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strImpTitle},
    {"url_imp_addr", "url_imp_addr", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strImpAddr},
    {"url_imp_desc", "url_imp_desc", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strImpDesc},
    {"url_imp_keywds", "url_imp_keywds", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strImpKeywords},
    {"url_imp_others", "url_imp_others", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strImpOthers},
    {"url_do_update", "url_do_update", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cDoUpdate},
    {"url_do_failed", "url_do_failed", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cDoFailed},
    {"url_show_msgbox", "url_show_msgbox", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cShowMsgBox},
    {"url_play_wave", "url_play_wave", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cPlayWave},
    {"url_wave_path", "url_wave_path", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strWavePath},
    {"url_send_mail", "url_send_mail", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cSendMail},
    {"url_mailto", "url_mailto", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strMailTo},
    {"url_mail_whys", "url_mail_whys", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cMailWhys},
    {"url_mail_visited", "url_mail_visited", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cMailVisited},
    {"url_downld_file", "url_downld_file", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cDownloadFile},
    {"url_downld_path", "url_downld_path", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::strDownloadPath},
    {"url_downld_visited", "url_downld_visited", 0, kUrlColLeft, false, false, UrlKind::Text, &UrlRec::cDownloadVisited},
};
// clang-format on
static_assert(std::size(kUrlColumnTable) == kUrlColumnCount);

} // namespace

// Indexes the table with no range check, so id must lie in 0 to 43; the returned reference stays
// valid for the whole run because the table is static. For example, UrlColumnAt(3) gives
// url_level: 80 pixels, right-aligned, shown as stars, with lLevel as its member. UrlColumnAt(0)
// gives url_id, whose field holds a null long member pointer that must not be applied to a record.
const UrlColumn& UrlColumnAt(int id) { return kUrlColumnTable[id]; }
