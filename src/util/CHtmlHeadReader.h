#pragma once
// Reads a page's title, meta keywords and meta description out of its text.
// Stateless; the readers are called as functions of the class.

#include <QString>

class CHtmlHeadReader {
public:
    virtual ~CHtmlHeadReader() = default;

    // Each reader fills the given text only when its tag is found and returns
    // the index after the closing pattern (0 when that is missing). The last
    // argument is kept for callers written against the old signature.
    static int GetTitle(const QString& text, QString& title, int reserved = 0);
    static int GetKeywords(const QString& text, QString& keywords, int reserved = 0);
    static int GetDescription(const QString& text, QString& description, int reserved = 0);

private:
    static int ReadMetaContent(const QString& text, const QString& pattern, const QString& altPattern,
                               QString& value);
};
