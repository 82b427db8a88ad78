/*
 * Reads one file's links in a detached background work item that shares a State with the loader,
 * so the loader can be destroyed while the work still runs. The work appends each link to
 * State::found under the mutex while the owner drains it through Take. Done turns true only after
 * the work's last write, so Error and CutEnd read after Done hold their final values. Cancel only
 * sets a flag, which the work checks before decoding and again before each link.
 */
#include "impexp/CHtmlLinkLoader.h"

#include "impexp/CTextImportTask.h"
#include "impexp/HtmlText.h"
#include "platform/CWorkRunner.h"

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <utility>

struct CHtmlLinkLoader::State {
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex lock;   // guards what follows
    QList<CHtmlLinkParser::Link> found;
    QString error;
    bool cutEnd = false;
};

CHtmlLinkLoader::CHtmlLinkLoader() = default;

CHtmlLinkLoader::~CHtmlLinkLoader() { Cancel(); }

void CHtmlLinkLoader::Start(const QString& path) {
    // A second Start is ignored because the state is made only once, so a loader reads at most one
    // file.
    if (m_state) return;
    m_state = std::make_shared<State>();
    // The work owns a share of the state: it may outlive the loader.
    CBesideWork::Start([state = m_state, path] {
        try {
            QByteArray bytes;
            QString error;
            if (!ReadImportFile(path, bytes, error)) {
                std::lock_guard<std::mutex> hold(state->lock);
                state->error = error;
            } else if (!state->cancel) {
                bool cut = false;
                const QString html = DecodeImportBytes(bytes, true, nullptr, &cut);
                // Frees the raw bytes before parsing, so only the decoded text stays in memory
                // while the links are read.
                bytes = QByteArray();
                {
                    std::lock_guard<std::mutex> hold(state->lock);
                    state->cutEnd = cut;
                }
                CHtmlLinkParser::ForEachLink(html, [&state](CHtmlLinkParser::Link&& link) {
                    // Returning false ends ForEachLink, so a cancel stops the parse at the next
                    // link rather than at the end of the page.
                    if (state->cancel) return false;
                    std::lock_guard<std::mutex> hold(state->lock);
                    state->found.append(std::move(link));
                    return true;
                });
            }
        } catch (...) {   // out of memory on a huge page: told as a file that could not be read
            std::lock_guard<std::mutex> hold(state->lock);
            state->error = QStringLiteral("Unable to read the file %1.").arg(path);
        }
        // Reached on every path (read error, cancel, exception or normal end), after the last
        // write under the lock.
        state->done = true;
    }).Detach();
}

void CHtmlLinkLoader::Cancel() {
    if (m_state) m_state->cancel = true;
}

bool CHtmlLinkLoader::Done() const { return m_state && m_state->done; }

QList<CHtmlLinkParser::Link> CHtmlLinkLoader::Take(qsizetype most) {
    QList<CHtmlLinkParser::Link> out;
    if (!m_state) return out;
    std::lock_guard<std::mutex> hold(m_state->lock);
    QList<CHtmlLinkParser::Link>& found = m_state->found;
    // When everything fits, the whole list is moved out and found is left empty, with no copy. For
    // example, most 100 with 40 found returns all 40.
    if (found.size() <= most) return std::exchange(found, {});
    // Otherwise the oldest most links go out in file order, and the rest wait for the next Take.
    out = found.first(most);
    found.remove(0, most);
    return out;
}

QString CHtmlLinkLoader::Error() const {
    if (!m_state) return QString();
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->error;
}

bool CHtmlLinkLoader::CutEnd() const {
    if (!m_state) return false;
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->cutEnd;
}
