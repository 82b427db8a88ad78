#pragma once
// The browse tool bar above the preview tabs: the page buttons of the
// command table and the address box. Enter in the address box, or choosing
// one of its entries, shows the address in the preview.

#include <QWidget>

#include <functional>

class CAddressComboBox;
class QAction;
class QToolBar;

class CToolBarWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 23;

    explicit CToolBarWnd(QWidget* parent = nullptr);
    ~CToolBarWnd() override;

    // Builds the bar from the actions of the commands (actionFor gives the
    // action of an id); false when a button or the address box is missing.
    bool CreateToolBar(const std::function<QAction*(int)>& actionFor);
    QToolBar* ToolBar() const { return m_toolBar; }
    CAddressComboBox* AddressBox() const { return m_address; }

protected:
    bool event(QEvent* e) override;

private:
    void navigateTyped();

    QToolBar* m_toolBar = nullptr;
    CAddressComboBox* m_address = nullptr;
    bool m_navigatePending = false;
};

// The browse tool bar of the main window; null when none exists.
CToolBarWnd* GetBrowseToolBar();
void SetBrowseToolBar(CToolBarWnd* bar);
