#pragma once
// Data exchange between a dialog's controls (found by control id) and its
// members, for UpdateData. With save TRUE values go from the controls to the
// members; a value that does not pass shows the framework's message, puts
// the focus on the control and sets the fail flag, after which nothing more
// is exchanged.

#include <QString>

class QWidget;

namespace uikit {

class CDataExchange {
public:
    CDataExchange(QWidget* dlg, bool saveAndValidate) : m_pDlgWnd(dlg), m_bSaveAndValidate(saveAndValidate) {}

    // Line edits, text edits, combo boxes (their edit text) and labels.
    void Text(int id, QString& value);
    // "Please enter an integer." when the text is not a whole number.
    void Text(int id, int& value);
    // "Please enter no more than %1 characters." when longer (on save); on
    // load it also limits the control's length.
    void MaxChars(int id, const QString& value, int maxChars);
    // Check box: 0 unchecked, 1 checked, 2 indeterminate.
    void Check(int id, int& value);
    // Radio group starting at the button with this id: the index of the
    // checked button in the group, -1 when none is checked.
    void Radio(int firstId, int& value);
    // Combo box selection index, -1 for none.
    void CBIndex(int id, int& value);

    // Shows the failure message for the last control and sets the fail flag.
    void Fail(const QString& message);

    QWidget* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_bFail = false;

private:
    QWidget* Ctrl(int id);
    QWidget* m_pLastCtrl = nullptr;
};

} // namespace uikit
