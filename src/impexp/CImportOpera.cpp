#include "impexp/CImportOpera.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/COperaParser.h"

void CImportOpera::Parse(const QString& text, CImportRowWriter& sink) {
    sink.SetTotal(COperaParser::CountItems(text));
    COperaParser::Parse(text, sink);
}
