#pragma once
// The links of an HTML page: every <a> element with a double-quoted href
// whose address is an http or https address, named by the text of the
// element (an image's alt text when the element shows an image). Links
// to other schemes, relative links and anchors are passed over. Names and
// addresses are entity-decoded; blanks and line breaks in a name become one
// blank. A link's text ends at its </a>, or where the next anchor begins when
// it has none, or at the end of the page; anchors without an address only
// mark places and never take the text of a link.

#include <QList>
#include <QString>

#include <functional>

class IImportSink;

class CHtmlLinkParser {
public:
    struct Link {
        QString name;
        QString address;
    };
    static QList<Link> Links(const QString& html);
    // Hands each link to take as it is read; take's false stops the reading.
    static void ForEachLink(const QString& html, const std::function<bool(Link&&)>& take);
    // Reports each link as a bookmark.
    static void Parse(const QString& html, IImportSink& sink);
};
