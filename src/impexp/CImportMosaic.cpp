#include "impexp/CImportMosaic.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/CMosaicParser.h"
#include "platform/CIniProfile.h"

void CImportMosaic::Parse(const QString& text, CImportRowWriter& sink) {
    const QList<IniSection> sections = CIniProfile::ParseSections(text);
    sink.SetTotal(CMosaicParser::CountItems(sections));
    CMosaicParser::Parse(sections, sink);
}
