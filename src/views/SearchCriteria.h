#pragma once
// What one search looks for: the text and the columns it must occur in, the
// scope, an optional date range on one of three time columns, and the
// wanted values of three status flags.

#include <QDateTime>
#include <QString>

struct SearchCriteria {
    // Scopes.
    enum : int { ScopeFolder = 0, ScopeFile = 1 };
    // Date fields; any other value sets no date filter.
    enum : int { DateNone = 0, DateLastAccess = 1, DateLastCheck = 2, DateLastModify = 3 };

    QString strText;
    bool bInName = false;          // url_name
    bool bInAddress = false;       // url_address
    bool bInNotes = false;         // url_notes
    bool bInKeywords = false;      // url_keywords
    bool bInImpName = false;       // url_imp_title
    bool bInImpAddress = false;    // url_imp_addr
    bool bInImpNotes = false;      // url_imp_desc
    bool bInImpKeywords = false;   // url_imp_keywds
    int nScope = ScopeFolder;
    int nDateField = DateNone;
    QDateTime timeFrom = QDateTime::currentDateTime();
    QDateTime timeTo = QDateTime::currentDateTime();
    bool bValid = true;
    bool bDuplicated = false;
    bool bUpdated = true;
    bool bIncludeSubfolders = true;
    bool bCaseSensitive = false;
};
