#include "impexp/CImportOpera.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/COperaParser.h"
#include "impexp/HtmlText.h"

QString CImportOpera::Decode(const QByteArray& bytes, bool* cutEnd) const {
    return NormaliseLineEnds(DecodeTextFile(bytes, COperaParser::DeclaresUtf8(bytes), cutEnd));
}

void CImportOpera::Parse(const QString& text, CImportRowWriter& sink) {
    sink.SetTotal(COperaParser::CountItems(text));
    COperaParser::Parse(text, sink);
}
