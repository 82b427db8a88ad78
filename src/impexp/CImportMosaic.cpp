#include "impexp/CImportMosaic.h"

#include "impexp/CImportRelay.h"
#include "impexp/CImportRowWriter.h"
#include "impexp/CMosaicParser.h"
#include "platform/CIniProfile.h"

void CImportMosaic::Parse(const QString& text, CImportRowWriter& sink) {
    // Splitting the lines and items of a value of megabytes takes a while:
    // the parser runs beside the window's thread, which writes what it reports.
    CImportRelay::Run(sink, [&text](IImportSink& queue) {
        const QList<IniSection> sections = CIniProfile::ParseSections(text);
        queue.SetTotal(CMosaicParser::CountItems(sections));
        CMosaicParser::Parse(sections, queue);
        return true;
    });
}
