#pragma once
// Pulls tags, texts, links and mail addresses out of HTML text. Each fills
// the caller's list, adding at its end.

#include <QString>
#include <QStringList>

// Every tag, "<" to ">"; true when the list is not empty.
bool SplitHtmlTags(const QString& html, QStringList& list);
// The texts after each ">" up to the next "<"; true when the list is not empty.
bool SplitHtmlText(const QString& html, QStringList& list);
// The quoted value of one attribute within the first tagLength characters
// of a tag (all of it when negative); true when the name was found.
bool GetQuotedAttribute(const QString& tag, const QString& name, QString& value, int tagLength = -1);
// The attribute's values that are no mail links; false at a NOINDEX tag.
bool ExtractHtmlLinks(const QString& html, const QString& attribute, QStringList& list);
// The addresses after "mailto:"; false at a NOINDEX tag.
bool ExtractHtmlMailAddresses(const QString& html, const QString& attribute, QStringList& list);
// Decodes named entities (&amp; &lt; &nbsp; &eacute; ...) and numeric ones
// (&#39; &#x27;); an unknown or unterminated entity stays as written.
QString HtmlDecodeEntities(const QString& text);
// The text a piece of HTML shows: tags dropped, entities decoded, white
// space folded to single blanks and trimmed (a title as a name).
QString HtmlPlainText(const QString& html);
