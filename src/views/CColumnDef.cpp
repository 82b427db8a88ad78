/*
 * Overwrites every field of the definition, the title included.
 */
#include "views/CColumnDef.h"

void CColumnDef::Set(int id, const QString& text, int format, int width, quint32 extraData) {
    m_id = id;
    m_format = format;
    m_width = width;
    m_extraData = extraData;
    m_text = text;
}
