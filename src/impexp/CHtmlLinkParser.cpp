#include "impexp/CHtmlLinkParser.h"

#include "impexp/HtmlText.h"
#include "impexp/IImportSink.h"

#include <QRegularExpression>

namespace {

// The end of the tag that starts at from ("<"), past quoted values; -1 when it has none.
qsizetype TagEnd(const QString& html, qsizetype from) {
    QChar quote;
    for (qsizetype i = from + 1; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    return -1;
}

bool IsAnchorStart(const QString& html, qsizetype at) {
    if (at + 2 >= html.size()) return false;
    const QChar a = html.at(at + 1);
    return (a == QLatin1Char('a') || a == QLatin1Char('A')) && html.at(at + 2).isSpace();
}

// "</a>" or "</a " at at; not "</abbr>".
bool IsAnchorEnd(const QString& html, qsizetype at) {
    if (at + 3 >= html.size() || html.at(at + 1) != QLatin1Char('/')) return false;
    const QChar a = html.at(at + 2), after = html.at(at + 3);
    return (a == QLatin1Char('a') || a == QLatin1Char('A')) && (after == QLatin1Char('>') || after.isSpace());
}

// Where the text of the anchor whose start tag ends before from stops: at its
// "</a>", or at the next anchor when it has none (anchors do not nest), or at
// the end of the page. closeLen receives the length of the "</a" found, 0 when none.
qsizetype AnchorTextEnd(const QString& html, qsizetype from, qsizetype& closeLen) {
    closeLen = 0;
    for (qsizetype at = html.indexOf(QLatin1Char('<'), from); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        if (IsAnchorEnd(html, at)) {
            closeLen = 3;
            return at;
        }
        if (IsAnchorStart(html, at)) return at;
    }
    return html.size();
}

QString NameOf(QStringView inner) {
    // Plain text (a long one, most often) needs no markup removed and no
    // entity decoded: it is copied once, and simplified in place if need be.
    if (!inner.contains(QLatin1Char('<')) && !inner.contains(QLatin1Char('&'))) {
        return inner.toString().simplified();   // a temporary: simplified in place
    }
    // Each thread its own: the link dialog reads on a thread of its own.
    thread_local const QRegularExpression img(QStringLiteral("<img\\b[^>]*?\\balt\\s*=\\s*\"([^\"]*)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(inner);
    if (m.hasMatch() && !m.captured(1).isEmpty()) return HtmlDecodeEntities(m.captured(1)).simplified();
    thread_local const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = inner.toString();
    text.remove(tag);
    return HtmlDecodeEntities(text).simplified();
}

} // namespace

QList<CHtmlLinkParser::Link> CHtmlLinkParser::Links(const QString& html) {
    QList<Link> links;
    ForEachLink(html, [&links](Link&& link) {
        links.append(std::move(link));
        return true;
    });
    return links;
}

void CHtmlLinkParser::ForEachLink(const QString& html, const std::function<bool(Link&&)>& take) {
    thread_local const QRegularExpression href(QStringLiteral("\\bhref\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = html.indexOf(QLatin1Char('<'), pos);
        if (start < 0) break;
        if (!IsAnchorStart(html, start)) {
            pos = start + 1;
            continue;
        }
        const qsizetype end = TagEnd(html, start);
        if (end < 0) break;
        pos = end + 1;
        // An anchor without an address (<a name="top">, <a id="x"/>) names a
        // place and holds no link: only its tag is passed over.
        const QRegularExpressionMatch m = href.match(QStringView(html).mid(start, end - start + 1));
        if (!m.hasMatch()) continue;
        qsizetype closeLen = 0;
        const qsizetype textEnd = AnchorTextEnd(html, end + 1, closeLen);
        pos = textEnd + closeLen;
        const QString address = HtmlDecodeEntities(m.captured(1)).trimmed();
        if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
            !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
        if (!take({NameOf(QStringView(html).mid(end + 1, textEnd - end - 1)), address})) return;
    }
}

void CHtmlLinkParser::Parse(const QString& html, IImportSink& sink) {
    for (const Link& link : Links(html)) {
        if (!sink.KeepGoing()) return;
        sink.AddBookmark(link.name, link.address, QString());
    }
}
