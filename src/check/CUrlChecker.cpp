/*
 * Checks one bookmark address over HTTP or HTTPS with libcurl and runs the bookmark's actions on
 * the result. Check resets the per-check state, then Connect parses the address, opens an easy
 * handle and runs the request through Perform and RunRequest; RunRequest's wait also watches an
 * eventfd that Cancel writes to. Transfer's callbacks gather the final answer's headers and the
 * first kept bytes of a text body, and spill the rest to a temporary file when a copy is wanted.
 * ReadHeaders and ReadBody turn that into the update verdict, final address and page facts, then
 * RunActions calls the sink. m_transfer lives from Perform until Close, so every step after the
 * request reads it, and Close must come last.
 */
#include "check/CUrlChecker.h"

#include "check/CUrlActionSink.h"
#include "check/IUrlActionSink.h"

#include "db/TxValueConv.h"
#include "util/CHtmlHeadReader.h"
#include "util/HtmlExtract.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

constexpr const char* kUserAgent = "Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)";
// Passed as CURLOPT_MAXREDIRS; past it libcurl ends with CURLE_TOO_MANY_REDIRECTS, which Perform
// takes as the last redirection standing as the answer.
constexpr long kMaxRedirects = 20;   // as browsers follow

// call_once runs curl_global_init a single time, however many checkers are built and from whatever
// threads.
void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


struct ReasonRow {
    int code;
    const char* text;
};

// Searched front to back by ReasonText; a code not listed gives an empty text.
const ReasonRow kReasons[] = {
    {101, "server has switched protocols in upgrade header"},
    {201, "object created reason = new URI"},
    {202, "async completion (TBS)"},
    {203, "partial completion"},
    {204, "no info to return"},
    {205, "request completed but clear form"},
    {206, "partial GET furfilled"},
    {300, "server couldn't decide what to return"},
    {301, "object permanently moved"},
    {302, "object temporarily moved"},
    {303, "redirection w/ new access method"},
    {304, "if-modified-since was not modified"},
    {305, "redirection to proxy location header specifies proxy to use"},
    {307, "HTTP/1.1: keep same verb"},
    {400, "invalid syntax"},
    {401, "access denied"},
    {402, "payment required"},
    {403, "request forbidden"},
    {404, "object not found"},
    {405, "method is not allowed"},
    {406, "no response acceptable to client found"},
    {407, "proxy authentication required"},
    {408, "server timed out waiting for request"},
    {409, "user should resubmit with more info"},
    {410, "the resource is no longer available"},
    {411, "the server refused to accept request w/o a length"},
    {412, "precondition given in request failed"},
    {413, "request entity was too large"},
    {414, "request URI too long"},
    {415, "unsupported media type"},
    {500, "internal server error"},
    {501, "required not supported"},
    {502, "error response received from gateway"},
    {503, "temporarily overloaded"},
    {504, "timed out waiting for gateway"},
    {505, "HTTP version not supported"},
    {601, "URL format is not valid"},
    {602, "Internet session can not be created"},
    {603, "Http connection can not be created"},
    {604, "Connect to http server error"},
};

// Bytes that may not stand in a request line go percent-encoded.
QByteArray encodeForRequest(const QString& object) {
    // The text goes to UTF-8 first, so a non-ASCII character becomes several escaped bytes: "é" is
    // C3 A9 and goes out as "%C3%A9", and a space goes out as "%20". A '%' is not escaped, so an
    // address already written as "a%20b" passes unchanged.
    const QByteArray utf8 = object.toUtf8();
    QByteArray out;
    static const char hex[] = "0123456789ABCDEF";
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
            c == '{' || c == '|' || c == '}') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

QString charsetIn(const QByteArray& text) {
    // thread_local gives each thread its own expression. The name after "charset=" is taken, with
    // an optional quote before it: "text/html; charset=\"UTF-8\"" gives UTF-8. fromLatin1 maps
    // each byte to one character, so no byte of the page can break the match.
    thread_local const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9._:-]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1) : QString();
}

// The charset a meta tag of the page names, looked for as far as its head goes.
QString metaCharsetOf(const QByteArray& body) {
    // Lowercased so "</HEAD>" is found too; a page without a closing head tag is searched whole.
    const qsizetype end = body.toLower().indexOf("</head");
    return charsetIn(end >= 0 ? body.left(end) : body);
}

// The bytes in the charset; false when it is unknown or the bytes are not of it.
bool decodeIn(const QString& charset, const QByteArray& bytes, QString& text) {
    if (charset.isEmpty())
        return false;
    // A name QStringDecoder does not know gives an invalid decoder, reported as false.
    QStringDecoder dec(charset.toLatin1().constData());
    if (!dec.isValid())
        return false;
    text = dec.decode(bytes);
    // hasError is set when some bytes are not valid in that charset, which sends decodePage on to
    // its next choice.
    return !dec.hasError();
}

// A byte-order mark decides, then the header's charset, then the meta tag's;
// a charset the bytes do not match gives way to the next.
QString decodePage(const QByteArray& bytes, const QByteArray& contentType) {
    QString text;
    // encodingForData without an expected first character reports only a byte-order mark; when it
    // finds one, no declared charset is looked at.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder dec(*bom);
        return dec.decode(bytes);
    }
    const QString header = charsetIn(contentType);
    if (decodeIn(header, bytes, text))
        return text;
    const QString meta = metaCharsetOf(bytes);
    // A meta charset equal to the header's, in any case, already failed, so it is not tried twice;
    // two empty names also compare equal here.
    if (meta.compare(header, Qt::CaseInsensitive) != 0 && decodeIn(meta, bytes, text))
        return text;
    // Neither named charset decoded cleanly, so UTF-8 is tried next.
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // When the Qt build cannot decode this name, the bytes end as Latin-1, which maps every byte,
    // so decodePage returns text in every case.
    QStringDecoder cp1252("windows-1252");
    if (cp1252.isValid())
        return cp1252.decode(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

// What one request brought back; filled by libcurl's callbacks.
struct CUrlChecker::Transfer {
    CUrlChecker* owner = nullptr;
    // Cleared at each new status line, so after redirections only the last answer's headers are
    // here.
    QList<QPair<QByteArray, QByteArray>> headers;   // of the latest answer
    int status = 0;
    bool headersDone = false;
    bool bodyRefused = false;   // not a text page: its body is not read
    QByteArray body;            // the first kKeptPageBytes of it
    bool keepWhole = false;     // the page's copy is to be saved: what passes the kept bytes goes to spill
    std::unique_ptr<QTemporaryFile> spill;   // the whole body, once it passed the kept bytes
    bool spillFailed = false;
    // Counts past the kept bytes too; ReadHeaders uses it as a text page's length.
    qint64 received = 0;        // every byte of the body
    std::chrono::steady_clock::time_point lastActivity = std::chrono::steady_clock::now();
    // Replaced in Perform by the send and receive time-outs.
    std::chrono::milliseconds idleLimit{15000};
    // The maximum time point means no deadline until Perform copies the check's deadline in.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    curl_off_t lastDown = 0, lastUp = 0;
    // A header arriving counts as activity in OnProgress even when the byte counters have not
    // moved.
    qsizetype lastHeaderCount = 0;
    qint64 headerBytes = 0;     // of every answer of the request, redirections too
    bool timedOut = false;

    // Called for every header line, the status lines of redirected answers and interim answers
    // included.
    static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        // A server that never ends its headers must not fill the memory.
        t->headerBytes += qint64(size * n);
        // Returning a count other than size * n makes libcurl end the request with
        // CURLE_WRITE_ERROR. The total counts every answer of the request, so a chain of
        // redirections shares one limit.
        if (t->headerBytes > kMaxHeaderBytes)
            return 0;
        QByteArray line(data, qsizetype(size * n));
        // A status line starts a new answer, so all of the previous one is dropped. The status is
        // the second word: "HTTP/1.1 301 Moved" gives 301, "HTTP/2 200" gives 200; a line with no
        // second word gives 0.
        if (line.startsWith("HTTP/")) {
            t->headers.clear();
            t->headersDone = false;
            t->body.clear();
            t->received = 0;
            t->spill.reset();
            t->spillFailed = false;
            const QList<QByteArray> parts = line.simplified().split(' ');
            t->status = parts.value(1).toInt();
        } else if (line == "\r\n" || line == "\n") {
            // Perform reads headersDone to tell a failure in the body from one before the answer
            // was complete.
            t->headersDone = true;
        } else {
            int colon = line.indexOf(':');
            // A line with no colon, or one starting with a colon, is not kept.
            if (colon > 0)
                t->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return size * n;
    }

    static size_t OnBody(char* data, size_t size, size_t n, void* user) {
        auto* t = static_cast<Transfer*>(user);
        QByteArray type;
        // The last Content-Type wins; a missing one leaves the type empty, so the body is refused.
        for (const auto& h : t->headers)
            if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
                type = h.second;
        if (!type.contains("text")) {
            t->bodyRefused = true;
            // libcurl then ends with CURLE_WRITE_ERROR; Perform, seeing bodyRefused, keeps the
            // answer's status and counts the body as complete.
            return 0;   // ends the transfer: only text pages are read
        }
        const qsizetype bytes = qsizetype(size * n);
        t->received += bytes;
        // The room left under kKeptPageBytes, capped by this piece and never below zero. With a
        // limit of 100, 90 kept and a piece of 30, keep is 10 and the other 20 go to the spill.
        const qsizetype keep = std::max<qsizetype>(0, std::min(kKeptPageBytes - t->body.size(), bytes));
        if (keep > 0)
            t->body.append(data, keep);
        // The spill is opened at the first overflow and gets the kept bytes first, so it holds the
        // body from its first byte. Any failed write sets spillFailed and stops spilling;
        // RunActions then saves only the kept bytes.
        if (t->keepWhole && keep < bytes && !t->spillFailed) {
            if (!t->spill) {
                t->spill = std::make_unique<QTemporaryFile>();
                t->spillFailed = !t->spill->open() || t->spill->write(t->body) != t->body.size();
            }
            if (!t->spillFailed)
                t->spillFailed = t->spill->write(data + keep, bytes - keep) != bytes - keep;
        }
        // The full count is returned for bytes not kept too, so the transfer goes on and received
        // stays exact.
        return size * n;
    }

    // Called at least once a second: ends the request when no byte has
    // moved for the receive time-out, or when the check's total time is up.
    // A cancel ends it in the request's own loop (RunRequest).
    static int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        // A non-zero return makes libcurl end the request with CURLE_ABORTED_BY_CALLBACK; timedOut
        // records why.
        auto* t = static_cast<Transfer*>(user);
        const auto now = std::chrono::steady_clock::now();
        if (now >= t->deadline) {
            t->timedOut = true;
            return 1;
        }
        // Any change of the byte counters or the header count restarts the idle clock. With an
        // idle limit of 15 seconds, a request on which nothing moves for more than 15 seconds is
        // ended.
        if (dlnow != t->lastDown || ulnow != t->lastUp || t->headers.size() != t->lastHeaderCount) {
            t->lastDown = dlnow;
            t->lastUp = ulnow;
            t->lastHeaderCount = t->headers.size();
            t->lastActivity = now;
        } else if (now - t->lastActivity > t->idleLimit) {
            t->timedOut = true;
            return 1;
        }
        return 0;
    }
};

// The eventfd is non-blocking, so RunRequest's read of it never waits. If eventfd fails, m_wakeFd
// is -1 and a cancel is seen only when the poll's one-second wait ends.
CUrlChecker::CUrlChecker() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) { globalInitOnce(); }

CUrlChecker::~CUrlChecker() {
    // Close runs before the descriptor is closed, since the handles it frees may still be in use
    // until then.
    Close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

// The flag ends RunRequest's loop and the retry waits in Perform; writing 1 to the eventfd wakes
// curl_multi_poll at once instead of after up to a second. Several cancels add to the counter, and
// RunRequest's single read clears it.
void CUrlChecker::Cancel() {
    m_cancel = true;
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        (void)!::write(m_wakeFd, &one, sizeof one);
    }
}

// Stored only; Connect reads them when it sets up the next request, and a bookmark login here wins
// over one written in the address.
void CUrlChecker::SetAuth(bool needAuth, const QString& user, const QString& password) {
    m_needAuth = needAuth;
    m_authUser = user;
    m_authPassword = password;
}

// Read by OpenSession for the proxy itself, by Perform for the proxy login after a 407, and by
// ClassifyFailure.
void CUrlChecker::SetProxy(bool useProxy, const QString& server, qint32 port, const QString& user,
                           const QString& password) {
    m_useProxy = useProxy;
    m_proxyServer = server;
    m_proxyPort = port;
    m_proxyUser = user;
    m_proxyPassword = password;
}

// All in seconds: the connect time-out is turned into milliseconds in OpenSession, and the others
// are used by Perform.
void CUrlChecker::SetLimits(int connectTimeout, int connectRetries, int connectBackoff, int sendTimeout,
                            int receiveTimeout) {
    m_connectTimeout = connectTimeout;
    m_connectRetries = connectRetries;
    m_connectBackoff = connectBackoff;
    m_sendTimeout = sendTimeout;
    m_receiveTimeout = receiveTimeout;
}

// A sink set on this checker, else the program-wide one.
IUrlActionSink& CUrlChecker::Sink() const { return m_sink ? *m_sink : CUrlActionSink::instance(); }

QString CUrlChecker::ReasonText(int code) {
    for (const ReasonRow& row : kReasons)
        if (row.code == code)
            return QString::fromLatin1(row.text);
    return QString();
}

bool CUrlChecker::HasOtherScheme(const QString& address) {
    // "host:port/..." names no scheme.
    thread_local const QRegularExpression scheme(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    return scheme.match(a).hasMatch();
}

QString CUrlChecker::MaskLogin(const QString& address) {
    const qsizetype sep = address.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return address;
    const qsizetype from = sep + 3;
    qsizetype end = address.size();
    for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('\\')}) {
        const qsizetype i = address.indexOf(c, from);
        if (i >= 0 && i < end)
            end = i;
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < from)
        return address;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), from);
    if (colon < 0 || colon > at)
        return address;   // a user name without a password
    return address.left(colon + 1) + QLatin1String("***") + address.mid(at);
}

// This and the three texts below are what Connect and ParseUrl put in m_keptReason for the cases
// in which the check judged nothing.
QString CUrlChecker::NotWebReason() {
    return QStringLiteral("Not checked: only web addresses (http and https) are checked");
}

QString CUrlChecker::NetworkDownReason(const QString& why) {
    return QStringLiteral("Not checked: the network could not be reached (%1)").arg(why);
}

QString CUrlChecker::TooManyRequestsReason() { return QStringLiteral("too many requests"); }

QString CUrlChecker::TryLaterReason() { return QStringLiteral("temporarily overloaded, try later"); }

bool CUrlChecker::NormalizeAddress(QString& address) {
    qsizetype lead = 0;
    while (lead < address.size() && address[lead].isSpace())
        ++lead;
    address.remove(0, lead);
    if (address.isEmpty())
        return false;
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return true;
    // Another scheme ("ftp://", "mailto:", "javascript:") is not an HTTP
    // address; "host:port/..." is.
    thread_local const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    if (scheme.match(address).hasMatch())
        return false;
    for (int i = 0; i < 2 && address.startsWith(QLatin1Char('/')); ++i)
        address.remove(0, 1);
    address.prepend(QLatin1String("http://"));
    return true;
}

bool CUrlChecker::SplitAddress(const QString& address, AddressParts& parts) {
    // Cleared first, so a false return leaves default parts.
    parts = AddressParts();
    const qsizetype sep = address.indexOf(QLatin1String("://"));
    if (sep <= 0)
        return false;
    parts.scheme = address.left(sep).toLower();
    if (parts.scheme != QLatin1String("http") && parts.scheme != QLatin1String("https"))
        return false;
    QString rest = address.mid(sep + 3);
    qsizetype pathAt = rest.size();
    for (QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('\\')}) {
        qsizetype i = rest.indexOf(c);
        if (i >= 0 && i < pathAt)
            pathAt = i;
    }
    QString authority = rest.left(pathAt);
    QString object = rest.mid(pathAt);
    const qsizetype hash = object.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        object.truncate(hash);
    object.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!object.startsWith(QLatin1Char('/')))
        object.prepend(QLatin1Char('/'));
    // The last '@', so an '@' inside the password stays in userInfo.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        parts.userInfo = authority.left(at);
        const qsizetype colon = parts.userInfo.indexOf(QLatin1Char(':'));
        // With no colon, left(-1) gives the whole userInfo as the user name and the password stays
        // empty.
        parts.user = QUrl::fromPercentEncoding(parts.userInfo.left(colon).toUtf8());
        if (colon >= 0)
            parts.password = QUrl::fromPercentEncoding(parts.userInfo.mid(colon + 1).toUtf8());
        authority = authority.mid(at + 1);
    }

    QString host = authority;
    QString portText;
    // A bracketed IPv6 host keeps its brackets: "[::1]:8443" gives host "[::1]" and port 8443;
    // anything after ']' other than ":port" fails.
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = authority.left(close + 1);
        const QString after = authority.mid(close + 1);
        if (after.startsWith(QLatin1Char(':')))
            portText = after.mid(1);
        else if (!after.isEmpty())
            return false;
    } else {
        // The first colon splits host and port; "host:" leaves the port text empty, so the
        // scheme's default is used and the port does not count as written.
        const qsizetype colon = authority.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            host = authority.left(colon);
            portText = authority.mid(colon + 1);
        }
    }
    thread_local const QRegularExpression hostChars(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[^\\s\\[\\]]+)$"));
    if (host.isEmpty() || !hostChars.match(host).hasMatch())
        return false;
    parts.port = parts.scheme == QLatin1String("https") ? 443 : 80;
    if (!portText.isEmpty()) {
        bool ok = false;
        const uint p = portText.toUInt(&ok);
        // "host:99999", "host:0" and "host:x" all fail.
        if (!ok || p == 0 || p > 65535)
            return false;
        parts.port = quint16(p);
        parts.explicitPort = true;
    }
    parts.server = host;
    parts.object = object;
    return true;
}

// "localhost" becomes "localhost\\"; an address with a dot anywhere, or ending in '/', is
// unchanged. SplitAddress takes '\\' as the start of the path.
QString CUrlChecker::AppendBackslash(const QString& address) {
    if (!address.contains(QLatin1Char('.')) && !address.endsWith(QLatin1Char('/')))
        return address + QLatin1Char('\\');
    return address;
}

// Control characters and the characters a file name on common systems may not hold become '_':
// "host:8080" gives "host_8080". "." gives "_" and ".." gives "__", so the name never points at a
// folder.
QString CUrlChecker::SafeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QString(out.size(), QLatin1Char('_'));
    return out;
}

QString CUrlChecker::MakeCopyPath(const QString& folder, const QString& server, const QDateTime& when) {
    QString dir = folder.trimmed();
    // No folder means no copy: RunActions skips saving on the empty path.
    if (dir.isEmpty())
        return QString();
    // Trailing separators are cut but a lone "/" is kept, so "/tmp/copies//" gives "/tmp/copies/"
    // and "/" stays "/".
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    if (dir != QLatin1String("/"))
        dir += QLatin1Char('/');
    // The server name is followed directly by the time stamp and ".htm", with nothing between
    // them.
    const QString tail = when.toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss")) + QStringLiteral(".htm");
    // A file name holds at most 255 bytes: a long server name is cut to fit.
    QString name = SafeFileName(server);
    // Length is counted in UTF-8 bytes; a trailing surrogate pair is cut as one, so no half
    // character is left. If even the time stamp is too long, the name ends empty.
    while (!name.isEmpty() && (name + tail).toUtf8().size() > kMaxFileNameBytes)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return dir + name + tail;
}

// The stored time, text and length are left, since ReadHeaders compares against them, and so are
// m_address, m_name and the cancel flag.
void CUrlChecker::Reset() {
    m_updated = false;
    m_connected = false;
    m_title.clear();
    m_answerAddress.clear();
    m_description.clear();
    m_keywords.clear();
    m_contentType.clear();
    m_server.clear();
    m_object.clear();
    m_resultCode = 0;
    m_pageText.clear();
    m_pageBytes.clear();
    m_bodyComplete = false;
    m_cancelWoke = false;
    m_keptReason.clear();
    m_netFailure = kNoNetFailure;
    m_parts = AddressParts();
}

// Returns true only when Connect got status 200, whether or not the page changed.
bool CUrlChecker::Check() {
    Reset();
    if (!Connect()) {
        // A check that judged nothing, and a site out of reach that the run
        // judges later, run no action now.
        const bool deferred = m_deferConnectFailures && m_netFailure == kConnectFailed;
        if (!m_cancel && !IsVerdictKept() && !deferred)
            RunActions();
        // Close follows RunActions in both paths because RunActions reads m_server and the
        // transfer's spill, which Close frees.
        Close();
        return false;
    }
    m_connected = true;
    ReadHeaders();
    ReadBody();
    if (!m_cancel)
        RunActions();
    Close();
    return true;
}

// Always returns true. Deleting the transfer also deletes its spill file; the easy handle is
// already out of the multi handle when RunRequest returns, so the multi handle can be cleaned
// first.
bool CUrlChecker::Close() {
    m_server.clear();
    m_object.clear();
    delete m_transfer;
    m_transfer = nullptr;
    if (m_multi) {
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
        m_multi = nullptr;
    }
    if (m_session) {
        curl_easy_cleanup(static_cast<CURL*>(m_session));
        m_session = nullptr;
    }
    return true;
}

bool CUrlChecker::ParseUrl() {
    if (!NormalizeAddress(m_address)) {
        if (HasOtherScheme(m_address))
            m_keptReason = NotWebReason();
        return false;
    }
    AddressParts parts;
    // The request trims the address at both ends; the address keeps its blanks.
    if (!SplitAddress(m_address.trimmed(), parts))
        return false;
    m_parts = parts;
    m_scheme = parts.scheme;
    m_server = parts.server;
    m_object = parts.object;
    m_port = parts.port;
    m_explicitPort = parts.explicitPort;
    return true;
}

bool CUrlChecker::OpenSession() {
    CURL* h = curl_easy_init();
    if (!h)
        return false;
    // Set before the options, and cleared again on failure so Close cannot free the handle twice.
    m_session = h;
    bool ok = curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
    // NOSIGNAL keeps libcurl from using signals for its time-outs, which a program with several
    // threads needs.
    ok &= curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Seconds to milliseconds: 30 gives 30000.
    ok &= curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeout) * 1000) == CURLE_OK;
    if (m_useProxy) {
        const QByteArray proxy = QStringLiteral("%1:%2").arg(m_proxyServer).arg(m_proxyPort).toUtf8();
        ok &= curl_easy_setopt(h, CURLOPT_PROXY, proxy.constData()) == CURLE_OK;   // copied by libcurl
        // An empty NOPROXY list sends every host through this proxy, whatever the no_proxy
        // environment variable says.
        ok &= curl_easy_setopt(h, CURLOPT_NOPROXY, "") == CURLE_OK;
    } else {
        ok &= curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK;   // proxy variables of the environment ignored
    }
    if (!ok) {
        curl_easy_cleanup(h);
        m_session = nullptr;
    }
    return ok;
}

// Returns the HTTP status, 407 when the proxy refused the tunnel, or -1 when the request failed or
// was cancelled. libcurl copies string options, so the temporary byte arrays below may go right
// after each call.
int CUrlChecker::Perform(bool withProxyLogin) {
    CURL* h = static_cast<CURL*>(m_session);
    if (withProxyLogin) {
        curl_easy_setopt(h, CURLOPT_PROXYUSERNAME, m_proxyUser.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PROXYPASSWORD, m_proxyPassword.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
    }
    for (int attempt = 0;; ++attempt) {
        delete m_transfer;
        // A fresh Transfer for each attempt, so nothing from a failed one carries over.
        m_transfer = new Transfer;
        m_transfer->owner = this;
        // Whole bodies are spilled only when both the update actions and the download are on.
        m_transfer->keepWhole = UrlActionSettings::IsOn(m_actionSettings.do_update) &&
                                UrlActionSettings::IsOn(m_actionSettings.downld_file);
        // The send and receive time-outs both end a request on which nothing moves.
        m_transfer->idleLimit = std::chrono::seconds(std::max(1, std::max(m_receiveTimeout, m_sendTimeout)));
        m_transfer->deadline = m_deadline;
        // Each attempt gets only what is left of the check's total time; with none left no request
        // is made and m_netFailure stays as Reset left it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline -
                                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return -1;
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left.count()));
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, m_transfer);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, m_transfer);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, m_transfer);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        const CURLcode rc = CURLcode(RunRequest(h));
        if (m_cancel)
            return -1;
        long connectCode = 0;
        curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (connectCode == 407)
            return 407;   // the proxy refused the tunnel
        // Only a refused or failed connect is retried, at most m_connectRetries more times: 2
        // allows three attempts. The wait of m_connectBackoff seconds stops at the deadline and
        // looks at the cancel flag every 50 ms.
        if (rc == CURLE_COULDNT_CONNECT && attempt < m_connectRetries) {
            const auto until = std::min(m_deadline,
                                        std::chrono::steady_clock::now() + std::chrono::seconds(m_connectBackoff));
            while (std::chrono::steady_clock::now() < until && !m_cancel)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (m_cancel)
                return -1;
            continue;
        }
        const int status = m_transfer->status;
        // A 3xx with a Location header means libcurl stopped at a redirection it did not follow.
        const bool followed = status >= 300 && status < 400 && !Header("Location").isEmpty();
        if (rc == CURLE_OK) {
            m_bodyComplete = true;
            // A finished request with no status line read gives -1.
            return status > 0 ? status : -1;
        }
        // A redirection that may not be followed (another scheme, too many)
        // stands as the answer.
        if (followed && m_transfer->headersDone &&
            (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_TOO_MANY_REDIRECTS))
            return status;
        // A failure after the final answer's headers is a failure of the body
        // only: the answer stands with what was read.
        if (m_transfer->headersDone && status > 0 && !followed &&
            (rc == CURLE_WRITE_ERROR || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_ABORTED_BY_CALLBACK ||
             rc == CURLE_PARTIAL_FILE ||
             rc == CURLE_RECV_ERROR || rc == CURLE_BAD_CONTENT_ENCODING)) {
            // A body refused by OnBody is complete in that nothing more was wanted; any other body
            // failure leaves it incomplete.
            m_bodyComplete = m_transfer->bodyRefused;
            return status;
        }
        // Only a request that fell through every case above is classified.
        m_netFailure = ClassifyFailure(h, rc, m_transfer->status > 0);
        return -1;
    }
}

// Whether a request that got no answer failed for the network (the proxy
// out of reach, no route from this machine) or for the site.
CUrlChecker::NetFailure CUrlChecker::ClassifyFailure(void* easy, int code, bool answered) const {
    if (answered)
        return kNoNetFailure;
    auto* h = static_cast<CURL*>(easy);
    const auto rc = CURLcode(code);
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    long connectCode = 0;
    curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    const bool noConnection = connectTime == 0 && connectCode == 0 &&
                              (rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT);
    if (m_useProxy) {
        // Through a proxy the only connection made is to the proxy.
        if (rc == CURLE_COULDNT_RESOLVE_PROXY || noConnection)
            return kNetworkDown;
        return kNoNetFailure;
    }
    long osError = 0;
    curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osError);
    if (rc == CURLE_COULDNT_CONNECT && osError == ENETUNREACH)
        return kNetworkDown;
    if (rc == CURLE_COULDNT_RESOLVE_HOST || noConnection)
        return kConnectFailed;
    return kNoNetFailure;
}

// The request of the easy handle, as curl_easy_perform runs it, but with
// the wake-up of Cancel among what its waits watch.
int CUrlChecker::RunRequest(void* easy) {
    if (!m_multi)
        m_multi = curl_multi_init();
    auto* multi = static_cast<CURLM*>(m_multi);
    if (!multi || curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Stays the result when a cancel ends the loop before libcurl finished.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    while (!m_cancel) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            const CURLMsg* msg = curl_multi_info_read(multi, &left);
            // Only this one easy handle is in the multi handle, so the first message is its.
            result = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_FAILED_INIT;
            break;
        }
        // At most a second, as libcurl's own loop waits: the progress callback
        // then looks at the time-outs.
        curl_waitfd wake{m_wakeFd, CURL_WAIT_POLLIN, 0};
        // Waits up to 1000 ms, and also on the eventfd when there is one.
        if (curl_multi_poll(multi, m_wakeFd >= 0 ? &wake : nullptr, m_wakeFd >= 0 ? 1 : 0, 1000, nullptr) !=
            CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // With no eventfd, revents keeps its 0. The read clears the counter so the next poll does
        // not wake at once; m_cancelWoke records that the wake came with the cancel flag set.
        if (wake.revents & CURL_WAIT_POLLIN) {
            uint64_t count = 0;
            (void)!::read(m_wakeFd, &count, sizeof count);
            m_cancelWoke = m_cancel;
        }
    }
    curl_multi_remove_handle(multi, easy);
    return result;
}

// Each failing stage sets its own m_resultCode; after a request that got an answer, m_resultCode
// is the HTTP status.
bool CUrlChecker::Connect() {
    if (!Close()) {
        m_resultCode = kCloseFailed;
        return false;
    }
    if (!ParseUrl()) {
        m_resultCode = kBadAddress;
        return false;
    }
    if (!OpenSession()) {
        m_resultCode = kNoSession;
        return false;
    }
    // At least a second, counted from here, and shared by the retries, the proxy-login request and
    // the body.
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::max(1, m_totalLimit));
    CURL* h = static_cast<CURL*>(m_session);
    QByteArray url = m_scheme.toLatin1() + "://" + m_server.toUtf8();
    if (m_explicitPort)
        url += ':' + QByteArray::number(m_port);
    url += encodeForRequest(m_object);
    bool ok = curl_easy_setopt(h, CURLOPT_URL, url.constData()) == CURLE_OK;
    ok &= curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // The bookmark's own login, else the one written in the address; sent
    // only when the server asks, and never to another host.
    const bool addressLogin = !m_needAuth && !m_parts.userInfo.isEmpty();
    if (m_needAuth || addressLogin) {
        const QByteArray user = (m_needAuth ? m_authUser : m_parts.user).toUtf8();
        const QByteArray password = (m_needAuth ? m_authPassword : m_parts.password).toUtf8();
        ok &= curl_easy_setopt(h, CURLOPT_USERNAME, user.constData()) == CURLE_OK;
        ok &= curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData()) == CURLE_OK;
        ok &= curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY)) == CURLE_OK;
    }
    if (!ok) {
        Close();
        m_resultCode = kNoConnection;
        return false;
    }

    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // FRESH_CONNECT makes each check open its own connection; the no-cache headers ask caches on
    // the way for a fresh answer.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    struct curl_slist* extra = nullptr;
    extra = curl_slist_append(extra, "Accept: */*");
    extra = curl_slist_append(extra, "Cache-Control: no-cache");
    extra = curl_slist_append(extra, "Pragma: no-cache");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, extra);

    int status = Perform(false);
    // 407 comes only from the proxy's answer to the tunnel request, so at most two requests are
    // made here.
    if (status == 407)
        status = Perform(true);   // once more with the proxy login; no further retry
    // The handle keeps a pointer to the list, so it is unset before the list is freed.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(extra);

    if (status < 0) {
        // Only kNetworkDown gets a kept reason here; kConnectFailed is left for Check to defer.
        if (m_netFailure == kNetworkDown)
            m_keptReason = NetworkDownReason(m_useProxy ? QStringLiteral("the proxy cannot be reached")
                                                        : QStringLiteral("no route to the network"));
        Close();
        m_resultCode = kRequestFailed;
        return false;
    }
    // The session and transfer stay open on a status other than 200, so RunActions can still read
    // them before Check calls Close. A redirection standing as the answer also ends here.
    if (status != 200) {
        m_resultCode = status;
        // "Try later" says nothing of the page.
        if (status == 429)
            m_keptReason = TooManyRequestsReason();
        else if (status == 503 && !Header("Retry-After").isEmpty())
            m_keptReason = TryLaterReason();
        return false;
    }
    return true;
}

// The final answer's headers, matched in any case, first one wins; an absent header and an empty
// one both give an empty array.
QByteArray CUrlChecker::Header(const char* name) const {
    if (!m_transfer)
        return QByteArray();
    for (const auto& h : m_transfer->headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

void CUrlChecker::ReadHeaders() {
    m_contentType = QString::fromLatin1(Header("Content-Type"));

    qint64 modified = 0;
    const QByteArray lm = Header("Last-Modified");
    if (!lm.isEmpty()) {
        // curl_getdate gives -1 for a date it cannot read; dates before 1900 are ignored, and a
        // time of exactly 0 counts as no date.
        const time_t t = curl_getdate(lm.constData(), nullptr);
        constexpr qint64 kYear1900 = -2208988800LL;
        if (t != time_t(-1) && qint64(t) >= kYear1900)
            modified = qint64(t);
    }
    if (modified != 0) {
        const QString text = TimeToStr(QDateTime::fromSecsSinceEpoch(modified));
        // Compared as TimeToStr's text or as seconds, as m_compareTimeText chooses; any difference
        // marks the page updated and becomes the new stored value.
        if (m_compareTimeText ? text != m_storedTimeText : modified != m_storedTime) {
            m_updated = true;
            m_storedTime = modified;
            m_storedTimeText = text;
        }
    }

    qint64 length = 0;
    bool lengthKnown = true;
    // A text page's length is the bytes received, counted only when the body was read whole; any
    // other page's body is refused, so its Content-Length is used, and a missing or bad one counts
    // as 0.
    if (m_contentType.contains(QLatin1String("text/"))) {
        length = m_transfer ? m_transfer->received : 0;
        // A body cut off by a transfer error says nothing about the page.
        lengthKnown = m_bodyComplete;
    } else {
        bool ok = false;
        length = Header("Content-Length").trimmed().toLongLong(&ok);
        if (!ok || length < 0)
            length = 0;
    }
    // Clamped to the stored column's range: a 5 GB page is stored as 2147483647.
    const qint32 newLength = qint32(std::min<qint64>(length, std::numeric_limits<qint32>::max()));
    if (lengthKnown && newLength != m_storedLength) {
        m_updated = true;
        m_storedLength = newLength;
    }

    // The final address, after redirections, with its scheme and port.
    char* effective = nullptr;
    // libcurl's effective address is the one after all redirections.
    if (m_session && curl_easy_getinfo(static_cast<CURL*>(m_session), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
        effective)
        m_answerAddress = QString::fromUtf8(effective);
    else
        m_answerAddress = m_scheme + QLatin1String("://") + m_server + m_object;
    if (!m_parts.userInfo.isEmpty()) {
        // The login written in the address stays with it while the host is the same.
        AddressParts final;
        if (SplitAddress(m_answerAddress, final) && final.userInfo.isEmpty() &&
            final.server.compare(m_parts.server, Qt::CaseInsensitive) == 0) {
            const qsizetype at = m_answerAddress.indexOf(QLatin1String("://")) + 3;
            m_answerAddress.insert(at, m_parts.userInfo + QLatin1Char('@'));
        }
    }
    // With following on, the next check starts from the final address.
    if (m_followAddress)
        m_address = m_answerAddress;
}

void CUrlChecker::ReadBody() {
    // Only text pages; OnBody kept no bytes of any other.
    if (!m_contentType.contains(QLatin1String("text")) || !m_transfer)
        return;
    m_pageBytes = m_transfer->body;
    QString text = decodePage(m_pageBytes, Header("Content-Type"));
    // Line ends become "\r\n": "\r\n" and a lone "\n" both end as "\r\n", and a lone "\r" is
    // dropped.
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m_pageText = text;
    // Title, keywords and description stay empty from Reset.
    if (!m_bodyComplete)
        return;   // a broken body keeps what was read, without head facts
    CHtmlHeadReader::GetTitle(m_pageText, m_title, 0);
    // The title as the page shows it: no markup, no entities, one line.
    m_title = HtmlPlainText(m_title);
    // The bookmark is renamed only when a title was found.
    if (m_titleAsName && !m_title.isEmpty())
        m_name = m_title;
    CHtmlHeadReader::GetKeywords(m_pageText, m_keywords, 0);
    CHtmlHeadReader::GetDescription(m_pageText, m_description, 0);
}

void CUrlChecker::RunActions() {
    // m_connected means Connect got status 200; every other outcome takes the failure actions
    // below.
    const UrlActionSettings& a = m_actionSettings;
    IUrlActionSink& sink = Sink();
    // A password written in the address is never shown or mailed.
    const QString address = MaskLogin(m_address);
    if (m_connected) {
        // A page that answered but did not change runs no action at all.
        if (!m_updated || !UrlActionSettings::IsOn(a.do_update))
            return;
        if (UrlActionSettings::IsOn(a.show_msgbox))
            sink.ShowMessage(QStringLiteral("URL: %1 has been updated!").arg(address));
        if (UrlActionSettings::IsOn(a.play_wave))
            sink.PlayWave(a.wave_path);
        if (UrlActionSettings::IsOn(a.send_mail) && !a.mailto.isEmpty())
            sink.SendMail(a.mailto, QStringLiteral("URL has been updated\u2026\u2026"),
                          QStringLiteral("Verification : %1 has been updated!").arg(address));
        if (UrlActionSettings::IsOn(a.downld_file)) {
            // m_server is still set here because Check calls Close only after this.
            const QString path = MakeCopyPath(a.downld_path, m_server, QDateTime::currentDateTime());
            if (!path.isEmpty()) {
                // A page longer than the kept bytes is copied whole from its spill file.
                QTemporaryFile* whole = m_transfer ? m_transfer->spill.get() : nullptr;
                // The spill is flushed and rewound before it is read; if any step fails, or the
                // page fit in the kept bytes, only the kept bytes are saved. The sinks' results
                // are not looked at.
                if (whole && !m_transfer->spillFailed && whole->flush() && whole->seek(0))
                    sink.SaveCopyFrom(path, *whole);
                else
                    sink.SaveCopy(path, m_pageBytes);
            }
        }
        return;
    }
    // The unmasked address goes in; RunFailureActions masks it itself.
    RunFailureActions(a, m_address, GetReasonText(), sink);
}

// Works only from its arguments, with every action gated by do_failed; the reason is added to the
// mail only with mail_whys on, and a box or sound needs no reason at all.
void CUrlChecker::RunFailureActions(const UrlActionSettings& a, const QString& rawAddress, const QString& reason,
                                    IUrlActionSink& sink) {
    if (!UrlActionSettings::IsOn(a.do_failed))
        return;
    const QString address = MaskLogin(rawAddress);
    if (UrlActionSettings::IsOn(a.show_msgbox))
        sink.ShowMessage(QStringLiteral("Verification: %1 is invalid!").arg(address));
    if (UrlActionSettings::IsOn(a.play_wave))
        sink.PlayWave(a.wave_path);
    if (UrlActionSettings::IsOn(a.send_mail) && !a.mailto.isEmpty()) {
        QString body = QStringLiteral("Verification : %1 is invalid!").arg(address);
        if (UrlActionSettings::IsOn(a.mail_whys))
            body += QStringLiteral("\nreason : %1").arg(reason);
        sink.SendMail(a.mailto, QStringLiteral("URL is invalid\u2026\u2026"), body);
    }
}
