#pragma once
// Counts the events of some types that reach the objects it watches, for
// tests of what a change draws, lays out or adds (not of how).

#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <initializer_list>

namespace tavlex_test {

class EventCounter : public QObject {
public:
    explicit EventCounter(std::initializer_list<QEvent::Type> types) : m_types(types) {}
    ~EventCounter() override { Unwatch(); }

    void Watch(QObject* object) {
        object->installEventFilter(this);
        m_watched << object;
    }
    void Unwatch() {
        for (const QPointer<QObject>& o : m_watched)
            if (o) o->removeEventFilter(this);
        m_watched.clear();
    }
    // Of one type, on every object watched.
    int Count(QEvent::Type type) const {
        int n = 0;
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            if (it.key().second == type) n += it.value();
        return n;
    }
    // Of every type counted, on one object.
    int Count(const QObject* object) const {
        int n = 0;
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            if (it.key().first == object) n += it.value();
        return n;
    }
    void Clear() { m_counts.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (m_types.contains(e->type())) ++m_counts[{watched, e->type()}];
        return false;
    }

private:
    QList<QEvent::Type> m_types;
    QList<QPointer<QObject>> m_watched;
    QHash<QPair<const QObject*, QEvent::Type>, int> m_counts;
};

} // namespace tavlex_test
