/*
 * Keeps two registry-like hives as in-memory key trees, each loaded from and saved to its own JSON
 * file under a root folder. Keys and values are matched by name regardless of case, and paths
 * split on backslashes with empty parts skipped. Each public call takes the instance mutex and
 * walks the tree with find or findOrCreate; unless the key is volatile, it then writes the whole
 * hive back. Load and save failures go into a process-wide problem queue, which a wake callback
 * announces and takeProblems empties.
 */
#include "platform/PlatformRegistry.h"

#include "platform/CCheckedFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace platform {

struct PlatformRegistry::Key {
    QString name;
    // A volatile key lives only in memory: toJson skips it, changes under it are not saved, and
    // any key created below it is volatile too.
    bool isVolatile = false;
    // The children are held by unique_ptr, so Key pointers stay valid when a sibling is added and
    // the vector grows.
    std::vector<std::unique_ptr<Key>> children;
    std::vector<std::pair<QString, RegValue>> values;

    // Returns the first child whose name matches regardless of case.
    Key* child(const QString& n) const {
        for (auto& c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
    RegValue* val(const QString& n) {
        for (auto& v : values)
            if (v.first.compare(n, Qt::CaseInsensitive) == 0)
                return &v.second;
        return nullptr;
    }
};

namespace {

QStringList splitPath(const QString& path) {
    // A path such as Software, two backslashes, App and a trailing backslash splits into Software
    // and App; an empty or all-backslash path gives no parts, which means the hive root.
    return path.split('\\', Qt::SkipEmptyParts);
}

} // namespace

// Serialisation lives in the class scope to reach the private Key type.
static QJsonObject valueToJson(const QString& name, const RegValue& v) {
    QJsonObject o;
    o["name"] = name;
    switch (v.type) {
    case RegType::String: o["type"] = "sz"; o["data"] = v.str; break;
    // A 32-bit value fits a JSON double exactly.
    case RegType::DWord: o["type"] = "dword"; o["data"] = double(v.dword); break;
    case RegType::Binary: o["type"] = "binary"; o["data"] = QString::fromLatin1(v.bin.toBase64()); break;
    }
    return o;
}

static bool valueFromJson(const QJsonObject& o, QString& name, RegValue& v) {
    name = o["name"].toString();
    const QString t = o["type"].toString();
    if (t == "sz") { v = RegValue::fromString(o["data"].toString()); return true; }
    if (t == "dword") {
        // Written as 0 to 4294967295; a hand-edited negative 32-bit value is
        // taken as its bit pattern, anything else (huge, fractional, not a
        // number) is dropped.
        const double d = o["data"].toDouble(std::nan(""));
        // For example, -1 passes the range check and becomes 4294967295, while 4294967296 and 1.5
        // fail it and the value is skipped.
        if (!std::isfinite(d) || d != std::floor(d) || d < -2147483648.0 || d > 4294967295.0) return false;
        v = RegValue::fromDWord(quint32(qint64(d)));
        return true;
    }
    if (t == "binary") { v = RegValue::fromBinary(QByteArray::fromBase64(o["data"].toString().toLatin1())); return true; }
    // An unknown type drops the value, since fromJson keeps only the values this function accepts.
    return false;
}

namespace {
struct Codec {
    template <class K>
    static QJsonObject toJson(const K& key) {
        QJsonObject o;
        o["name"] = key.name;
        QJsonArray vals;
        for (auto& [n, v] : key.values) vals.append(valueToJson(n, v));
        o["values"] = vals;
        QJsonArray kids;
        for (auto& c : key.children)
            if (!c->isVolatile) kids.append(toJson(*c));
        o["keys"] = kids;
        return o;
    }
    template <class K>
    static void fromJson(const QJsonObject& o, K& key) {
        // A loaded key always starts non-volatile, because the JSON holds no volatile flag.
        key.name = o["name"].toString();
        for (const auto& jv : o["values"].toArray()) {
            QString n;
            RegValue v;
            if (valueFromJson(jv.toObject(), n, v)) key.values.emplace_back(n, v);
        }
        for (const auto& jk : o["keys"].toArray()) {
            auto c = std::make_unique<K>();
            fromJson(jk.toObject(), *c);
            key.children.push_back(std::move(c));
        }
    }
};
} // namespace

PlatformRegistry::PlatformRegistry(const QString& rootDir)
    : m_root(rootDir.isEmpty() ? defaultRoot() : rootDir) {
    // Each hive starts as an empty root, so a missing or unreadable file leaves an empty hive
    // rather than a null pointer.
    for (int i = 0; i < 2; ++i) {
        m_hives[i] = std::make_unique<Key>();
        load(Hive(i));
    }
}

PlatformRegistry::~PlatformRegistry() = default;

QString PlatformRegistry::defaultRoot() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + "/Pelorin Software/Tavlex";
}

static std::unique_ptr<PlatformRegistry>& instancePtr() {
    static std::unique_ptr<PlatformRegistry> p;
    return p;
}
static QMutex& instanceMutex() {
    static QMutex m;
    return m;
}

PlatformRegistry& PlatformRegistry::instance() {
    QMutexLocker l(&instanceMutex());
    auto& p = instancePtr();
    // Built on first use with the default root; the mutex ensures that concurrent first calls
    // build only one.
    if (!p) p = std::make_unique<PlatformRegistry>();
    return *p;
}

void PlatformRegistry::resetInstance(const QString& rootDir) {
    QMutexLocker l(&instanceMutex());
    // Builds a new instance that loads from rootDir, or from the default root when rootDir is
    // empty, in place of the current one.
    instancePtr() = std::make_unique<PlatformRegistry>(rootDir);
}

QString PlatformRegistry::hiveFile(Hive hive) const {
    return m_root + (hive == Hive::CurrentUser ? "/HKEY_CURRENT_USER.json" : "/HKEY_LOCAL_MACHINE.json");
}

namespace {

struct RegistryProblemQueue {
    QMutex mutex;
    QList<PlatformRegistry::Problem> problems;
    std::function<void()> wake;
};

RegistryProblemQueue& registryProblems() {
    static RegistryProblemQueue q;
    return q;
}

void addRegistryProblem(PlatformRegistry::Problem::Kind kind, const QString& text) {
    RegistryProblemQueue& q = registryProblems();
    std::function<void()> wake;
    {
        QMutexLocker l(&q.mutex);
        q.problems.append({kind, text});
        // The callback is copied under the lock and called after the lock is released, so wake may
        // itself call takeProblems, which takes the same mutex.
        wake = q.wake;
    }
    if (wake) wake();
}

QString lostSettingsOf(Hive hive) {
    return hive == Hive::CurrentUser
               ? QStringLiteral("every setting kept in it (the recent files, the options, the proxy, the database "
                                "password) starts from its default")
               : QStringLiteral("every setting kept in it starts from its default");
}

// A free name beside the hive for its damaged copy.
QString damagedNameFor(const QString& hive) {
    QString aside = hive + QStringLiteral(".damaged");
    // Checks isSymLink as well as exists, because exists follows links and a dangling link would
    // look free; with .damaged taken, the names tried are .damaged-2, then .damaged-3, and so on.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = hive + QStringLiteral(".damaged-%1").arg(n);
    return aside;
}

} // namespace

void PlatformRegistry::setProblemWake(std::function<void()> wake) {
    RegistryProblemQueue& q = registryProblems();
    bool waiting = false;
    {
        QMutexLocker l(&q.mutex);
        q.wake = wake;
        waiting = !q.problems.isEmpty();
    }
    // Problems recorded before a wake was installed, such as those from loading at startup, are
    // announced at once.
    if (wake && waiting) wake();
}

QList<PlatformRegistry::Problem> PlatformRegistry::takeProblems() {
    RegistryProblemQueue& q = registryProblems();
    QMutexLocker l(&q.mutex);
    // Hands back every problem and leaves the queue empty, so each one is reported once.
    return std::exchange(q.problems, {});
}

void PlatformRegistry::dropSaveProblems() {
    RegistryProblemQueue& q = registryProblems();
    QMutexLocker l(&q.mutex);
    // Only save failures are dropped; unreadable-file problems stay.
    q.problems.removeIf([](const Problem& p) { return p.kind == Problem::NotSaved; });
}

void PlatformRegistry::load(Hive hive) {
    const QString path = hiveFile(hive);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the hive's place counts as not a regular
    // file and is put aside; any lstat failure keeps the empty hive.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return;   // none yet
    // A hive that cannot be read is moved aside (never destroyed by the next
    // save) and said once: its settings start from their defaults.
    auto putAside = [&](const QString& why) {
        const QString aside = damagedNameFor(path);
        const bool moved = QFile::rename(path, aside);
        addRegistryProblem(Problem::Unreadable,
                           moved ? QStringLiteral("The settings file %1 could not be read (%2): %3. The damaged copy "
                                                  "was put aside as %4.")
                                       .arg(path, why, lostSettingsOf(hive), aside)
                                 : QStringLiteral("The settings file %1 could not be read (%2): %3. It could not be "
                                                  "put aside, so the settings will not be saved there.")
                                       .arg(path, why, lostSettingsOf(hive)));
    };
    if (!S_ISREG(st.st_mode)) {
        putAside(S_ISDIR(st.st_mode) ? QStringLiteral("a folder is in its place")
                                     : QStringLiteral("it is not a regular file"));
        return;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        putAside(f.errorString());
        return;
    }
    const QByteArray bytes = f.readAll();
    const bool readFailed = f.error() != QFileDevice::NoError;
    f.close();
    const auto doc = QJsonDocument::fromJson(bytes);
    if (readFailed || !doc.isObject()) {
        // An empty or whitespace-only file is not treated as damage, and the hive just starts
        // empty with no problem reported.
        if (readFailed || !bytes.trimmed().isEmpty()) putAside(QStringLiteral("it is damaged"));
        return;
    }
    auto k = std::make_unique<Key>();
    Codec::fromJson(doc.object(), *k);
    // The empty hive is replaced only after the file has parsed as a JSON object.
    m_hives[int(hive)] = std::move(k);
}

bool PlatformRegistry::save(Hive hive) {
    bool ok = QDir().mkpath(m_root);
    if (!ok) {
        m_lastError = QStringLiteral("Unable to create the settings folder %1.").arg(m_root);
    } else {
        // The whole hive is rewritten on each change.
        const QByteArray bytes = QJsonDocument(Codec::toJson(*m_hives[int(hive)])).toJson(QJsonDocument::Indented);
        ok = CCheckedFileWriter::WriteWhole(hiveFile(hive), bytes, &m_lastError);
    }
    if (ok) {
        m_lastError.clear();
        // A success re-arms the report, so a later failure is announced again.
        m_saveFailureSaid[int(hive)] = false;
        return true;
    }
    // Only the first of consecutive failures for a hive is queued; later ones only update
    // m_lastError.
    if (!m_saveFailureSaid[int(hive)]) {
        m_saveFailureSaid[int(hive)] = true;
        addRegistryProblem(Problem::NotSaved,
                           QStringLiteral("The settings could not be saved: %1 The file keeps the settings it held "
                                          "before; changes made now last only until the program ends.")
                               .arg(m_lastError));
    }
    return false;
}

PlatformRegistry::Key* PlatformRegistry::find(Hive hive, const QString& path) const {
    // Callers hold m_mutex; find and findOrCreate take no lock of their own.
    Key* k = m_hives[int(hive)].get();
    for (const auto& part : splitPath(path)) {
        k = k->child(part);
        if (!k) return nullptr;
    }
    return k;
}

PlatformRegistry::Key* PlatformRegistry::findOrCreate(Hive hive, const QString& path, bool isVolatile) {
    Key* k = m_hives[int(hive)].get();
    for (const auto& part : splitPath(path)) {
        Key* c = k->child(part);
        if (!c) {
            auto nk = std::make_unique<Key>();
            nk->name = part;
            // Volatility is inherited: a path created under a volatile key is volatile even when
            // isVolatile is false.
            nk->isVolatile = isVolatile || k->isVolatile;
            c = nk.get();
            k->children.push_back(std::move(nk));
        }
        k = c;
    }
    return k;
}

bool PlatformRegistry::keyExists(Hive hive, const QString& path) const {
    QMutexLocker l(&m_mutex);
    return find(hive, path) != nullptr;
}

bool PlatformRegistry::createKey(Hive hive, const QString& path, bool isVolatile) {
    QMutexLocker l(&m_mutex);
    if (splitPath(path).isEmpty()) return false;
    // An existing key stays as it is, volatility included, and nothing is saved.
    if (find(hive, path)) return true;
    Key* k = findOrCreate(hive, path, isVolatile);
    return k->isVolatile ? true : save(hive);
}

bool PlatformRegistry::removeKey(Hive hive, const QString& path, bool withSubKeys) {
    QMutexLocker l(&m_mutex);
    QStringList parts = splitPath(path);
    if (parts.isEmpty()) return false;
    const QString last = parts.takeLast();
    // The parent is found by rejoining the remaining parts: for A\B the parent is A, and for B it
    // is the empty path, the hive root.
    Key* parent = find(hive, parts.join('\\'));
    if (!parent) return false;
    Key* k = parent->child(last);
    if (!k || (!withSubKeys && !k->children.empty())) return false;
    // Read before the erase, which destroys the key that k points to.
    const bool wasVolatile = k->isVolatile;
    std::erase_if(parent->children, [k](const auto& c) { return c.get() == k; });
    // Removing a volatile key changes nothing on disk, so nothing is saved.
    return wasVolatile ? true : save(hive);
}

bool PlatformRegistry::deleteKey(Hive hive, const QString& path) { return removeKey(hive, path, false); }

bool PlatformRegistry::deleteTree(Hive hive, const QString& path) { return removeKey(hive, path, true); }

QStringList PlatformRegistry::subKeys(Hive hive, const QString& path) const {
    QMutexLocker l(&m_mutex);
    QStringList out;
    if (Key* k = find(hive, path))
        for (auto& c : k->children) out << c->name;
    return out;
}

QStringList PlatformRegistry::valueNames(Hive hive, const QString& path) const {
    QMutexLocker l(&m_mutex);
    QStringList out;
    if (Key* k = find(hive, path))
        for (auto& v : k->values) out << v.first;
    return out;
}

bool PlatformRegistry::setValue(Hive hive, const QString& path, const QString& name, const RegValue& value) {
    QMutexLocker l(&m_mutex);
    // Any missing keys along the path are created non-volatile, unless they fall under a volatile
    // key.
    Key* k = findOrCreate(hive, path, false);
    // A name matching regardless of case is overwritten in place, keeping the first stored
    // spelling and its position.
    if (RegValue* v = k->val(name))
        *v = value;
    else
        k->values.emplace_back(name, value);
    // The value stays in memory even when saving fails; the false return and m_lastError report
    // the failure.
    return k->isVolatile ? true : save(hive);
}

std::optional<RegValue> PlatformRegistry::value(Hive hive, const QString& path, const QString& name) const {
    QMutexLocker l(&m_mutex);
    Key* k = find(hive, path);
    if (!k) return std::nullopt;
    if (RegValue* v = k->val(name)) return *v;
    return std::nullopt;
}

bool PlatformRegistry::deleteValue(Hive hive, const QString& path, const QString& name) {
    QMutexLocker l(&m_mutex);
    Key* k = find(hive, path);
    if (!k) return false;
    const auto before = k->values.size();
    std::erase_if(k->values, [&](const auto& v) { return v.first.compare(name, Qt::CaseInsensitive) == 0; });
    // If nothing was removed, the call returns false and nothing is saved.
    if (k->values.size() == before) return false;
    return k->isVolatile ? true : save(hive);
}

QString PlatformRegistry::lastError() const {
    QMutexLocker l(&m_mutex);
    // Empty after the last successful save; otherwise the reason for the last failure.
    return m_lastError;
}

} // namespace platform
