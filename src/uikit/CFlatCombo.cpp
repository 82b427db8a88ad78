/*
 * Only constructs the combo box on its parent; nothing else is set up here.
 */
#include "uikit/CFlatCombo.h"

CFlatCombo::CFlatCombo(QWidget* parent) : QComboBox(parent) {}
