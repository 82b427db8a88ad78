#pragma once
// The program's document: holds no data. Bookmark files are not documents;
// the folder tree holds them.

#include <QObject>

class CTavlexDoc : public QObject {
    Q_OBJECT
public:
    explicit CTavlexDoc(QObject* parent = nullptr) : QObject(parent) {}
    bool OnNewDocument() { return true; }
};
