#pragma once

// The column and settings tables of the property records: each entry names a
// column (or a settings value) and the record member it maps to.

#include "db/CQDDBRowEditor.h"
#include "platform/CProtectedString.h"
#include "platform/SettingsStore.h"

#include <QChar>
#include <QString>

#include <functional>
#include <variant>

template <class R>
struct RecordField {
    const char* column;
    std::variant<QString R::*, long R::*, QChar R::*> field;
};

// Writes one column of the record.
template <class R>
bool WriteRecordField(const R& rec, CQDDBRowEditor& row, const RecordField<R>& c) {
    const QString column = QString::fromLatin1(c.column);
    if (auto text = std::get_if<QString R::*>(&c.field)) return row.SetText(column, rec.**text);
    if (auto number = std::get_if<long R::*>(&c.field)) return row.SetLong(column, rec.**number);
    return row.SetText(column, QString(rec.*std::get<QChar R::*>(c.field)));
}

// Whether the two records hold the same value in the column's member.
template <class R>
bool SameRecordField(const R& a, const R& b, const RecordField<R>& c) {
    return std::visit([&](auto member) { return a.*member == b.*member; }, c.field);
}

// Writes the columns of the table whose member differs from opened's (the
// record as it was shown): what the user left alone is not written, so it
// stays as the file holds it. With only, just the columns it names.
template <class R, size_t N>
bool WriteChangedRecordFields(const R& rec, const R& opened, CQDDBRowEditor& row, const RecordField<R> (&table)[N],
                              const std::function<bool(const char*)>& only = {}) {
    for (const RecordField<R>& c : table) {
        if ((only && !only(c.column)) || SameRecordField(rec, opened, c)) continue;
        if (!WriteRecordField(rec, row, c)) return false;
    }
    return true;
}

// Writes every column of the table except skip (when given).
template <class R, size_t N>
bool WriteRecordFields(const R& rec, CQDDBRowEditor& row, const RecordField<R> (&table)[N],
                       const char* skip = nullptr) {
    for (const RecordField<R>& c : table) {
        if (skip && qstrcmp(c.column, skip) == 0) continue;
        if (!WriteRecordField(rec, row, c)) return false;
    }
    return true;
}

// Reads every column; a flag column that is empty keeps the member's value.
template <class R, size_t N>
bool ReadRecordFields(R& rec, const CQDDBRowEditor& row, const RecordField<R> (&table)[N]) {
    for (const RecordField<R>& c : table) {
        const QString column = QString::fromLatin1(c.column);
        if (auto number = std::get_if<long R::*>(&c.field)) {
            long v = 0;
            if (!row.GetLong(column, v)) return false;
            rec.**number = v;
            continue;
        }
        QString text;
        if (!row.GetText(column, text)) return false;
        if (auto t = std::get_if<QString R::*>(&c.field)) rec.**t = text;
        else if (!text.isEmpty()) rec.*std::get<QChar R::*>(c.field) = text.at(0);
    }
    return true;
}

// The defaults of the section; the password value is kept protected, and a
// missing or unreadable one leaves the member as it is.
template <class R, size_t N>
void LoadRecordDefaults(R& rec, const QString& section, const QString& passwordEntry,
                        const RecordField<R> (&table)[N]) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    for (const RecordField<R>& d : table) {
        const QString entry = QString::fromLatin1(d.column);
        if (auto text = std::get_if<QString R::*>(&d.field)) {
            if (entry == passwordEntry) {
                QString pwd;
                if (store.HasValue(section, entry) && platform::CProtectedString().ReadSetting(store, section, entry, pwd))
                    rec.**text = pwd;
            } else {
                rec.**text = store.GetProfileString(section, entry, rec.**text);
            }
        } else if (auto number = std::get_if<long R::*>(&d.field)) {
            rec.**number = store.GetProfileInt(section, entry, int(rec.**number));
        } else {
            QChar& flag = rec.*std::get<QChar R::*>(d.field);
            const int code = store.GetProfileInt(section, entry, flag.unicode());
            if (code > 0 && code < 0x10000) flag = QChar(char16_t(code));
        }
    }
}

template <class R, size_t N>
void SaveRecordDefaults(const R& rec, const QString& section, const QString& passwordEntry,
                        const RecordField<R> (&table)[N]) {
    platform::SettingsStore& store = platform::SettingsStore::instance();
    for (const RecordField<R>& d : table) {
        const QString entry = QString::fromLatin1(d.column);
        if (auto text = std::get_if<QString R::*>(&d.field)) {
            if (entry == passwordEntry) platform::CProtectedString().WriteSetting(store, section, entry, rec.**text);
            else store.WriteProfileString(section, entry, rec.**text);
        } else if (auto number = std::get_if<long R::*>(&d.field)) {
            store.WriteProfileInt(section, entry, int(rec.**number));
        } else {
            store.WriteProfileInt(section, entry, (rec.*std::get<QChar R::*>(d.field)).unicode());
        }
    }
}
