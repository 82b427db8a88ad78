#pragma once
// A "Folder List" pane that nothing in the program creates: a caption bar,
// a small close button and a tree with six sample items.

#include <QScrollArea>

class QLabel;
class QToolButton;
class QTreeWidget;

namespace shell {

class CItemTreeView : public QScrollArea {
    Q_OBJECT
public:
    enum : int { IDC_BUTTON = 138, IDC_TREE = 139 };
    explicit CItemTreeView(QWidget* parent = nullptr);

    QLabel* Caption() const { return m_caption; }
    QTreeWidget* Tree() const { return m_tree; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* m_caption;
    QToolButton* m_button;
    QTreeWidget* m_tree;
};

} // namespace shell
