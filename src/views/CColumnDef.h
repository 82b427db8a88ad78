#pragma once
// One column the list may show: its id, alignment, width, a word for the
// owner and its title (null until set).
#include <QString>

// Column alignment values of the list's column formats.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2, LVCFMT_JUSTIFYMASK = 3 };

class CColumnDef {
public:
    CColumnDef() = default;
    virtual ~CColumnDef() = default;

    void Set(int id, const QString& text, int format, int width, quint32 extraData);
    void FreeText() { m_text = QString(); }

    int m_id = 0;
    int m_format = LVCFMT_LEFT;
    int m_width = 0;
    quint32 m_extraData = 0;
    QString m_text;   // null: no title
};
