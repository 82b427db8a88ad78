#pragma once
// A sample tree view that nothing in the program creates: "Tree item 1"
// with seven "Tree item 2" and one "Tree item 3" under it, labels editable.

#include <QTreeWidget>

namespace shell {

class CTabView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTabView(QWidget* parent = nullptr);
};

} // namespace shell
