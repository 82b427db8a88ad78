#pragma once
// An import sink that writes down what a parser reports, as one line:
// F(name){ ... } for a folder, B(name|address|note) for a bookmark (a note
// of ~ means none), and counts errors.

#include "impexp/IImportSink.h"

#include <QStringList>

namespace tavlex_test {

class RecordingSink : public IImportSink {
public:
    void SetTotal(unsigned long t) override { total = t; }
    bool BeginFolder(const QString& name) override {
        parts << QStringLiteral("F(%1){").arg(name);
        ++depth;
        ++folders;
        maxDepth = std::max(maxDepth, depth);
        return true;
    }
    bool AddBookmark(const QString& name, const QString& address, const QString& notes) override {
        parts << QStringLiteral("B(%1|%2|%3)").arg(name, address, notes.isNull() ? QStringLiteral("~") : notes);
        ++bookmarks;
        return true;
    }
    void EndFolder() override {
        parts << QStringLiteral("}");
        --depth;
    }
    void Error(const QString& text) override { errors << text; }
    bool KeepGoing() override { return stopAfter < 0 || ++asked <= stopAfter; }

    QString tree() const { return parts.join(QLatin1Char(' ')); }

    QStringList parts;
    QStringList errors;
    int depth = 0, maxDepth = 0, folders = 0, bookmarks = 0;
    unsigned long total = 0;
    int stopAfter = -1;   // KeepGoing answers false after this many questions
    int asked = 0;
};

} // namespace tavlex_test
