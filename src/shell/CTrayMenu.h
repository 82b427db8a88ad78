#pragma once
// The tray icon's menu: a plain menu with a 25-pixel band down its left side
// carrying the maker's name and the program's icon.

#include <QIcon>
#include <QMenu>

namespace shell {

class CTrayMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int kBandWidth = 25;
    explicit CTrayMenu(const QIcon& icon, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QIcon m_icon;
};

} // namespace shell
