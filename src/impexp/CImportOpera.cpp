#include "impexp/CImportOpera.h"

#include "impexp/CImportRowWriter.h"
#include "impexp/COperaParser.h"
#include "impexp/HtmlText.h"
#include "platform/TextEncoding.h"

QString CImportOpera::Decode(const QByteArray& bytes, bool* cutEnd) const {
    return NormaliseLineEnds(platform::DecodeMarkedText(bytes, COperaParser::DeclaresUtf8(bytes), nullptr, nullptr, cutEnd));
}

void CImportOpera::Parse(const QString& text, CImportRowWriter& sink) {
    sink.SetTotal(COperaParser::CountItems(text));
    // The writer is done with each row before the next, and the text outlives them all.
    COperaParser::Parse(text, sink, true);
}
