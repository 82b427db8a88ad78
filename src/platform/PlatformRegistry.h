#pragma once
// Our stand-in for the Windows registry: two hives (HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE) of keys with typed values, each hive kept as one file
// under the settings root and rewritten atomically on every change. Key and
// value names are matched without case, as Windows does. Volatile keys and
// everything under them live in memory only. Thread-safe.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <QList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

enum class RegType { String, DWord, Binary };

struct RegValue {
    RegType type = RegType::String;
    QString str;
    quint32 dword = 0;
    QByteArray bin;

    static RegValue fromString(const QString& s) { RegValue v; v.type = RegType::String; v.str = s; return v; }
    static RegValue fromDWord(quint32 d) { RegValue v; v.type = RegType::DWord; v.dword = d; return v; }
    static RegValue fromBinary(const QByteArray& b) { RegValue v; v.type = RegType::Binary; v.bin = b; return v; }
};

class PlatformRegistry {
public:
    // rootDir: the folder that holds the hive files. Empty: the default settings
    // root, $XDG_CONFIG_HOME/Pelorin Software/Tavlex.
    explicit PlatformRegistry(const QString& rootDir = QString());
    ~PlatformRegistry();
    PlatformRegistry(const PlatformRegistry&) = delete;
    PlatformRegistry& operator=(const PlatformRegistry&) = delete;

    // The process-wide registry on the default root (created on first use).
    static PlatformRegistry& instance();
    // Points instance() at another root (tests); reloads the hives from there.
    static void resetInstance(const QString& rootDir = QString());
    static QString defaultRoot();

    QString rootDir() const { return m_root; }

    // Paths use "\" between key names, e.g. "Software\Pelorin Software\Tavlex".
    bool keyExists(Hive hive, const QString& path) const;
    bool createKey(Hive hive, const QString& path, bool isVolatile = false);
    // Fails when the key has sub-keys (as RegDeleteKey does).
    bool deleteKey(Hive hive, const QString& path);
    bool deleteTree(Hive hive, const QString& path);
    QStringList subKeys(Hive hive, const QString& path) const;   // in insertion order
    QStringList valueNames(Hive hive, const QString& path) const; // in insertion order

    // Creates the key when missing.
    bool setValue(Hive hive, const QString& path, const QString& name, const RegValue& value);
    std::optional<RegValue> value(Hive hive, const QString& path, const QString& name) const;
    bool deleteValue(Hive hive, const QString& path, const QString& name);

    // Last failure to write a hive file, empty when none.
    QString lastError() const;

    // Problems the user is told once: a hive that could not be read at start
    // (what was lost, where the damaged copy went) and the first failed save
    // of each hive. The wake call (set by the program) is made when one is
    // added, from whatever thread saved; it must only post a later call that
    // takes them. Problems added before it is set wait for it.
    struct Problem {
        enum Kind { Unreadable, NotSaved } kind;
        QString text;
    };
    static void setProblemWake(std::function<void()> wake);
    static QList<Problem> takeProblems();
    // Drops the waiting save failures: the caller has said its own.
    static void dropSaveProblems();

private:
    struct Key;
    Key* find(Hive hive, const QString& path) const;
    Key* findOrCreate(Hive hive, const QString& path, bool isVolatile);
    bool removeKey(Hive hive, const QString& path, bool withSubKeys);
    void load(Hive hive);
    bool save(Hive hive);
    QString hiveFile(Hive hive) const;

    QString m_root;
    mutable QMutex m_mutex;
    std::unique_ptr<Key> m_hives[2];
    QString m_lastError;
    bool m_saveFailureSaid[2] = {false, false};
};

} // namespace platform
