#include "views/FolderPropRecord.h"

#include "db/CQDDBRowEditor.h"
#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"

#include <variant>

namespace {

using Field = std::variant<QString FolderPropRecord::*, long FolderPropRecord::*, QChar FolderPropRecord::*>;

struct ColumnField {
    const char* column;
    Field field;
};

// The name, the parent, then the twenty property columns in the order the
// folder commands write and read them.
const ColumnField kColumns[] = {
    {"type_name", &FolderPropRecord::strName},
    {"parent_id", &FolderPropRecord::lParentId},
    {"keywords", &FolderPropRecord::strKeywords},
    {"need_pwd", &FolderPropRecord::cNeedPwd},
    {"type_pwd", &FolderPropRecord::strTypePwd},
    {"notes", &FolderPropRecord::strNotes},
    {"auto_check", &FolderPropRecord::cAutoCheck},
    {"check_interval", &FolderPropRecord::lCheckInterval},
    {"interval_value", &FolderPropRecord::cIntervalValue},
    {"star_datetime", &FolderPropRecord::strStarDatetime},
    {"do_update", &FolderPropRecord::cDoUpdate},
    {"do_failed", &FolderPropRecord::cDoFailed},
    {"show_msgbox", &FolderPropRecord::cShowMsgBox},
    {"play_wave", &FolderPropRecord::cPlayWave},
    {"wave_path", &FolderPropRecord::strWavePath},
    {"send_mail", &FolderPropRecord::cSendMail},
    {"mailto", &FolderPropRecord::strMailTo},
    {"mail_whys", &FolderPropRecord::cMailWhys},
    {"mail_visited", &FolderPropRecord::cMailVisited},
    {"download_file", &FolderPropRecord::cDownloadFile},
    {"download_path", &FolderPropRecord::strDownloadPath},
    {"download_visited", &FolderPropRecord::cDownloadVisited},
};

// DefTypeProperty, in the order the values are read. The names differ from
// DefUrlProperty's for the same meanings; files and older set-ups use them.
const ColumnField kDefaults[] = {
    {"Type_Name", &FolderPropRecord::strName},
    {"Key_Words", &FolderPropRecord::strKeywords},
    {"Need_Pwd", &FolderPropRecord::cNeedPwd},
    {"Pwd", &FolderPropRecord::strTypePwd},
    {"Notes", &FolderPropRecord::strNotes},
    {"Auto_Check", &FolderPropRecord::cAutoCheck},
    {"Check_Interval", &FolderPropRecord::lCheckInterval},
    {"Interval_Type", &FolderPropRecord::cIntervalValue},
    {"Start_Datetime", &FolderPropRecord::strStarDatetime},
    {"Do_Update", &FolderPropRecord::cDoUpdate},
    {"Do_Failed", &FolderPropRecord::cDoFailed},
    {"Show_MsgBox", &FolderPropRecord::cShowMsgBox},
    {"Play_Wave", &FolderPropRecord::cPlayWave},
    {"Wave_Path", &FolderPropRecord::strWavePath},
    {"Send_Mail", &FolderPropRecord::cSendMail},
    {"Mail_To", &FolderPropRecord::strMailTo},
    {"Mail_Whys", &FolderPropRecord::cMailWhys},
    {"Mail_Visited", &FolderPropRecord::cMailVisited},
    {"Download_File", &FolderPropRecord::cDownloadFile},
    {"Down_Path", &FolderPropRecord::strDownloadPath},
    {"Down_Visited", &FolderPropRecord::cDownloadVisited},
};

const QString kSection = QStringLiteral("DefTypeProperty");
const QString kPassword = QStringLiteral("Pwd");

} // namespace

bool FolderPropRecord::WriteRow(CQDDBRowEditor& row) const {
    for (const ColumnField& c : kColumns) {
        const QString column = QString::fromLatin1(c.column);
        bool ok = true;
        if (auto text = std::get_if<QString FolderPropRecord::*>(&c.field)) ok = row.SetText(column, this->**text);
        else if (auto number = std::get_if<long FolderPropRecord::*>(&c.field)) ok = row.SetLong(column, this->**number);
        else ok = row.SetText(column, QString(this->*std::get<QChar FolderPropRecord::*>(c.field)));
        if (!ok) return false;
    }
    return true;
}

bool FolderPropRecord::ReadRow(const CQDDBRowEditor& row) {
    for (const ColumnField& c : kColumns) {
        const QString column = QString::fromLatin1(c.column);
        if (auto number = std::get_if<long FolderPropRecord::*>(&c.field)) {
            long v = 0;
            if (!row.GetLong(column, v)) return false;
            this->**number = v;
            continue;
        }
        QString text;
        if (!row.GetText(column, text)) return false;
        if (auto t = std::get_if<QString FolderPropRecord::*>(&c.field)) this->**t = text;
        else if (!text.isEmpty()) this->*std::get<QChar FolderPropRecord::*>(c.field) = text.at(0);
    }
    return true;
}

void FolderPropRecord::LoadDefaults() {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    for (const ColumnField& d : kDefaults) {
        const QString entry = QString::fromLatin1(d.column);
        if (entry == kPassword) {
            QString pwd;
            if (store.HasValue(kSection, entry) && platform::CProtectedString().ReadSetting(store, kSection, entry, pwd))
                strTypePwd = pwd;
        } else if (auto text = std::get_if<QString FolderPropRecord::*>(&d.field)) {
            this->**text = store.GetProfileString(kSection, entry, this->**text);
        } else if (auto number = std::get_if<long FolderPropRecord::*>(&d.field)) {
            this->**number = store.GetProfileInt(kSection, entry, int(this->**number));
        } else {
            QChar& flag = this->*std::get<QChar FolderPropRecord::*>(d.field);
            const int code = store.GetProfileInt(kSection, entry, flag.unicode());
            if (code > 0 && code < 0x10000) flag = QChar(char16_t(code));
        }
    }
}

void FolderPropRecord::SaveDefaults() const {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    for (const ColumnField& d : kDefaults) {
        const QString entry = QString::fromLatin1(d.column);
        if (entry == kPassword)
            platform::CProtectedString().WriteSetting(store, kSection, entry, strTypePwd);
        else if (auto text = std::get_if<QString FolderPropRecord::*>(&d.field))
            store.WriteProfileString(kSection, entry, this->**text);
        else if (auto number = std::get_if<long FolderPropRecord::*>(&d.field))
            store.WriteProfileInt(kSection, entry, int(this->**number));
        else
            store.WriteProfileInt(kSection, entry, (this->*std::get<QChar FolderPropRecord::*>(d.field)).unicode());
    }
}
