#include "util/HtmlExtract.h"

namespace {

bool IsNoIndex(const QString& tag) {
    return tag.contains(QLatin1String("NOINDEX")) || tag.contains(QLatin1String("noindex"));
}

} // namespace

bool SplitHtmlTags(const QString& html, QStringList& list) {
    QString tag;
    bool inTag = false;
    for (QChar c : html) {
        if (c == QLatin1Char('<')) {
            inTag = true;
            tag = c;
        } else if (c == QLatin1Char('>')) {
            // A '>' outside a tag gives an empty entry.
            list << (inTag ? tag + c : QStringLiteral(""));
            tag.clear();
            inTag = false;
        } else if (inTag) {
            tag += c;
        }
    }
    return !list.isEmpty();
}

bool SplitHtmlText(const QString& html, QStringList& list) {
    QString text;
    bool collecting = false;
    for (QChar c : html) {
        if (c == QLatin1Char('>')) {
            list << QString(text);
            text.clear();
            collecting = true;
        } else if (c == QLatin1Char('<')) {
            collecting = false;
        } else if (collecting) {
            text += c;
        }
    }
    return !list.isEmpty();
}

bool GetQuotedAttribute(const QString& tag, const QString& name, QString& value, int tagLength) {
    const int len = tagLength < 0 ? int(tag.size()) : qMin(tagLength, int(tag.size()));
    if (name.isEmpty() || name.size() > len) return false;
    const QStringView within = QStringView(tag).left(len);
    const int at = int(within.indexOf(name, 0, Qt::CaseInsensitive));
    if (at < 0 || at + name.size() > len) return false;
    value.clear();
    const int open = int(within.indexOf(QLatin1Char('"'), at + name.size()));
    if (open < 0) return true;
    const int close = int(within.indexOf(QLatin1Char('"'), open + 1));
    value = within.mid(open + 1, close < 0 ? -1 : close - open - 1).toString();
    return true;
}

bool ExtractHtmlLinks(const QString& html, const QString& attribute, QStringList& list) {
    QStringList tags;
    if (!SplitHtmlTags(html, tags)) return false;
    for (const QString& tag : tags) {
        if (IsNoIndex(tag)) return false;
        QString value;
        if (GetQuotedAttribute(tag, attribute, value)) {
            if (!value.contains(QLatin1String("mailto:"))) list << value;
        } else if (GetQuotedAttribute(tag, QStringLiteral("option"), value) && value.contains(QLatin1String("http"))) {
            list << value;
        }
    }
    return !list.isEmpty();
}

bool ExtractHtmlMailAddresses(const QString& html, const QString& attribute, QStringList& list) {
    QStringList tags;
    if (!SplitHtmlTags(html, tags)) return false;
    static const QString kMailto = QStringLiteral("mailto:");
    for (const QString& tag : tags) {
        if (IsNoIndex(tag)) return false;
        QString value;
        if (!GetQuotedAttribute(tag, attribute, value)) continue;
        const int at = int(value.indexOf(kMailto));
        if (at >= 0) list << value.mid(at + kMailto.size());
    }
    return !list.isEmpty();
}
