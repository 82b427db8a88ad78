/*
 * Moves values between dialog controls, found by id under the dialog, and variables, in the
 * direction m_bSaveAndValidate gives: true reads controls into variables and validates, false
 * writes variables into controls. Each call remembers the control it looked up, so a failed
 * validation can warn, then focus and select that control; after the first failure every later
 * call does nothing. Text chooses its read or write call by the control's class, and the int,
 * check, radio and combo calls build on the same lookup.
 */
#include "uikit/CDataExchange.h"

#include "platform/MessageSeam.h"
#include "uikit/ControlIds.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace uikit {

QWidget* CDataExchange::Ctrl(int id) {
    // Every lookup, found or not, replaces the control that Fail will focus.
    m_pLastCtrl = FindCtrl(m_pDlgWnd, id);
    return m_pLastCtrl;
}

void CDataExchange::Fail(const QString& message) {
    // The warning is parented to the dialog; setting m_bFail afterwards stops all remaining calls.
    platform::TxMessageBox(message, QStringLiteral("Tavlex"), platform::MB_OK | platform::MB_ICONWARNING,
                           m_pDlgWnd);
    if (m_pLastCtrl) {
        m_pLastCtrl->setFocus();
        if (auto* le = qobject_cast<QLineEdit*>(m_pLastCtrl)) le->selectAll();
    }
    m_bFail = true;
}

void CDataExchange::Text(int id, QString& value) {
    if (m_bFail) return;
    QWidget* w = Ctrl(id);
    if (!w) return;
    if (m_bSaveAndValidate) {
        if (auto* le = qobject_cast<QLineEdit*>(w)) {
            // An edit box holds at most its maximum length: a longer value
            // the user left as it was shown must not come back cut.
            const QString text = le->text();
            // Example: a value of 40 characters, a maximum length of 32 and a field still showing
            // its first 32 keep the full 40; any edited text replaces the value.
            if (!(value.size() > le->maxLength() && text == value.left(le->maxLength()))) value = text;
        } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) value = pe->toPlainText();
        else if (auto* te = qobject_cast<QTextEdit*>(w)) value = te->toPlainText();
        else if (auto* cb = qobject_cast<QComboBox*>(w)) value = cb->currentText();
        else if (auto* lb = qobject_cast<QLabel*>(w)) value = lb->text();
        else if (auto* bt = qobject_cast<QAbstractButton*>(w)) value = bt->text();
    } else {
        if (auto* le = qobject_cast<QLineEdit*>(w)) le->setText(value);
        else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) pe->setPlainText(value);
        else if (auto* te = qobject_cast<QTextEdit*>(w)) te->setPlainText(value);
        else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (cb->isEditable()) cb->setEditText(value);
            else cb->setCurrentIndex(cb->findText(value));
        } else if (auto* lb = qobject_cast<QLabel*>(w)) lb->setText(value);
        else if (auto* bt = qobject_cast<QAbstractButton*>(w)) bt->setText(value);
    }
}

void CDataExchange::Text(int id, int& value) {
    if (m_bFail) return;
    if (m_bSaveAndValidate) {
        QString text;
        Text(id, text);
        // A missing control leaves value unchanged instead of failing on the empty text;
        // surrounding spaces are trimmed, so " 12 " reads as 12.
        if (!Ctrl(id)) return;
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok) {
            Fail(QStringLiteral("Please enter an integer."));
            return;
        }
        value = v;
    } else {
        QString text = QString::number(value);
        Text(id, text);
    }
}

void CDataExchange::MaxChars(int id, const QString& value, int maxChars) {
    if (m_bFail) return;
    QWidget* w = Ctrl(id);
    if (m_bSaveAndValidate) {
        // Characters, not UTF-16 units.
        if (value.toUcs4().size() > maxChars)
            Fail(QStringLiteral("Please enter no more than %1 characters.").arg(maxChars));
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // The limit stops typing; a longer value already in the field is
        // kept whole (setMaxLength would cut it, possibly inside a
        // character) and is reported when the dialog is confirmed.
        le->setMaxLength(qMax(maxChars, int(le->text().size())));
    }
}

void CDataExchange::Check(int id, int& value) {
    if (m_bFail) return;
    auto* b = qobject_cast<QAbstractButton*>(Ctrl(id));
    if (!b) return;
    if (auto* cb = qobject_cast<QCheckBox*>(b)) {
        // A check box maps to 0, 1 or 2 for partial; on writing, 2 sets partial and any other
        // non-zero value checks it. Other buttons keep only 0 or 1.
        if (m_bSaveAndValidate) value = int(cb->checkState()) == Qt::PartiallyChecked ? 2 : (cb->isChecked() ? 1 : 0);
        else cb->setCheckState(value == 2 ? Qt::PartiallyChecked : (value ? Qt::Checked : Qt::Unchecked));
        return;
    }
    if (m_bSaveAndValidate) value = b->isChecked() ? 1 : 0;
    else b->setChecked(value != 0);
}

void CDataExchange::Radio(int firstId, int& value) {
    if (m_bFail) return;
    auto* first = qobject_cast<QRadioButton*>(Ctrl(firstId));
    if (!first || !first->parentWidget()) return;
    // The group: the first button and the radio buttons after it among its
    // siblings, up to the next non-radio control.
    QList<QRadioButton*> group;
    bool in = false;
    for (QObject* o : first->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (w == first) in = true;
        if (!in) continue;
        auto* rb = qobject_cast<QRadioButton*>(w);
        if (!rb) break;
        group.push_back(rb);
    }
    if (m_bSaveAndValidate) {
        value = -1;
        // The index of the checked button, or -1 when none is; with several checked, the last one
        // wins.
        for (int i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = i;
    } else {
        for (int i = 0; i < group.size(); ++i) {
            const bool on = i == value;
            // Auto-exclusivity is turned off around each change so a button can be unchecked; a
            // value outside the group leaves none checked.
            group[i]->setAutoExclusive(false);
            group[i]->setChecked(on);
            group[i]->setAutoExclusive(true);
        }
    }
}

void CDataExchange::CBIndex(int id, int& value) {
    if (m_bFail) return;
    auto* cb = qobject_cast<QComboBox*>(Ctrl(id));
    if (!cb) return;
    // The index is passed through as it is, so -1 writes no selection.
    if (m_bSaveAndValidate) value = cb->currentIndex();
    else cb->setCurrentIndex(value);
}

} // namespace uikit
