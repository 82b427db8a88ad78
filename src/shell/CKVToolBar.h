#pragma once
// A tool bar class with nothing of its own that nothing in the program creates.

#include <QToolBar>

namespace shell {

class CKVToolBar : public QToolBar {
    Q_OBJECT
public:
    using QToolBar::QToolBar;
};

} // namespace shell
