#pragma once
// A colour-picker button: shows its colour as a swatch beside its text and
// lets the user choose another with the colour dialog.

#include <QColor>
#include <QPushButton>

class CColorPickerButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorPickerButton(const QString& text, QWidget* parent = nullptr);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);
    // Opens the colour dialog; the colour changes when the user confirms.
    void ChooseColor();

signals:
    void colorChanged(const QColor& color);

private:
    void updateSwatch();
    QColor m_color = Qt::black;
};
