#pragma once
// A flat combo box (the look comes from the kit's style).

#include <QComboBox>

class CFlatCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFlatCombo(QWidget* parent = nullptr);
};
