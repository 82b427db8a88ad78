#pragma once
// The multi-line edit of the information pages; no behaviour of its own.

#include <QPlainTextEdit>

class CInfoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CInfoEdit(QWidget* parent = nullptr);
};
