#pragma once
// Lays out the controls of the two small setting dialogs: check boxes and
// radio groups one under the other, OK and Cancel at the bottom.

#include <QString>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace uikit { class CSkinDialog; }

class SettingDlgLayout {
public:
    SettingDlgLayout(uikit::CSkinDialog* dlg, int width, int height);
    QCheckBox* Check(int id, const QString& text);
    // first: the first button of a new group; indent: pixels from the left.
    QRadioButton* Radio(int id, const QString& text, bool first, int indent);
    void Buttons();

private:
    uikit::CSkinDialog* m_dlg;
    int m_width, m_height, m_y;
    QButtonGroup* m_group = nullptr;
};
