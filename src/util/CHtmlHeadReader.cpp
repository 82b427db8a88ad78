/*
 * Reads head fields with case-insensitive pattern searches; as used here, FindTextNoCase returns
 * where a match starts and sets its last argument to just past it. Meta readers share
 * ReadMetaContent, which takes the value up to the next double quote.
 */
#include "util/CHtmlHeadReader.h"

#include "util/TextSearch.h"

int CHtmlHeadReader::GetTitle(const QString& text, QString& title, int) {
    int openEnd = 0;
    if (FindTextNoCase(text, 0, QStringLiteral("<title>"), openEnd) < 0)
        return 0;
    int closeEnd = 0;
    const int closeStart = FindTextNoCase(text, 0, QStringLiteral("</title>"), closeEnd);
    // A closing tag found before the opening one, or none at all, clears the title; only a missing
    // opening tag leaves the caller's text untouched.
    if (closeStart < 0 || closeStart < openEnd) {
        title.clear();
        return closeStart < 0 ? 0 : closeEnd;
    }
    title = text.mid(openEnd, closeStart - openEnd);
    return closeEnd;
}

int CHtmlHeadReader::GetKeywords(const QString& text, QString& keywords, int) {
    return ReadMetaContent(text, QStringLiteral("meta name=\"keywords\"content=\""), QString(), keywords);
}

int CHtmlHeadReader::GetDescription(const QString& text, QString& description, int) {
    return ReadMetaContent(text, QStringLiteral("meta name=\"description\"content=\""),
                           QStringLiteral("meta_name=\"description\"content=\""), description);
}

int CHtmlHeadReader::ReadMetaContent(const QString& text, const QString& pattern, const QString& altPattern,
                                     QString& value) {
    int valueStart = 0;
    // The alternate pattern is tried only when the first is absent, and valueStart comes from
    // whichever matched.
    if (FindTextNoCase(text, 0, pattern, valueStart) < 0
        && (altPattern.isEmpty() || FindTextNoCase(text, 0, altPattern, valueStart) < 0))
        return 0;
    // The value ends at its closing quote, so a tag written `content="..." />`
    // gives the same value as one written `content="...">`.
    const int quote = int(text.indexOf(QLatin1Char('"'), valueStart));
    if (quote < 0) {
        value.clear();
        return 0;
    }
    value = text.mid(valueStart, quote - valueStart);
    int tagEnd = int(text.indexOf(QLatin1Char('>'), quote));
    // Without a later ">" the value is still filled but 0 is returned.
    return tagEnd < 0 ? 0 : tagEnd + 1;
}
