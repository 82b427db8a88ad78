#pragma once
// Reads the links of an HTML file on a thread of its own, so that the window
// that lists them stays live however long the file or one of its link texts
// is. The window takes the links found so far in batches; Cancel stops the
// reading at the next link, and a loader given up while it reads (its owner
// closed) lets its thread finish alone without waiting for it.

#include "impexp/CHtmlLinkParser.h"

#include <QList>
#include <QString>

#include <memory>

class CHtmlLinkLoader {
public:
    CHtmlLinkLoader();
    ~CHtmlLinkLoader();   // cancels a reading still going on
    CHtmlLinkLoader(const CHtmlLinkLoader&) = delete;
    CHtmlLinkLoader& operator=(const CHtmlLinkLoader&) = delete;

    // Starts reading the file; a loader reads one file once.
    void Start(const QString& path);
    void Cancel();
    bool Started() const { return m_state != nullptr; }
    // Whether the reading has ended (read to its end, failed or cancelled).
    bool Done() const;
    // Up to most of the links found and not taken yet, in the file's order.
    QList<CHtmlLinkParser::Link> Take(qsizetype most);
    // Once done: the error of a file that did not open or could not be read
    // (empty otherwise), and whether the file ends inside a character of the
    // multibyte encoding it declares (read as U+FFFD).
    QString Error() const;
    bool CutEnd() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
