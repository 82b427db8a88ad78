/*
 * Shows its colour as a 28×14 outlined icon swatch and changes it through the colour dialog on
 * click; SetColor redraws the swatch and emits colorChanged only when the colour differs.
 */
#include "uikit/CColorPickerButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

CColorPickerButton::CColorPickerButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setIconSize(QSize(28, 14));
    updateSwatch();
    connect(this, &QPushButton::clicked, this, &CColorPickerButton::ChooseColor);
}

void CColorPickerButton::SetColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    updateSwatch();
    emit colorChanged(m_color);
}

void CColorPickerButton::ChooseColor() {
    // The button text without mnemonic ampersands titles the dialog; a cancelled dialog gives an
    // invalid colour, which leaves the colour unchanged.
    const QColor chosen = QColorDialog::getColor(m_color, this, text().remove(QLatin1Char('&')));
    if (chosen.isValid()) SetColor(chosen);
}

void CColorPickerButton::updateSwatch() {
    QPixmap pm(iconSize());
    pm.fill(m_color);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    p.end();
    setIcon(QIcon(pm));
}
