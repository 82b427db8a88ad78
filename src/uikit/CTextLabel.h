#pragma once
// A label with its own colours and font, flashing text or background, and a
// link mode in which a click opens the label's web or mail address.

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <optional>

class CTextLabel : public QLabel {
    Q_OBJECT
public:
    enum FlashKind { FlashNone = 0, FlashTextKind = 1, FlashBackgroundKind = 2 };

    explicit CTextLabel(QWidget* parent = nullptr);

    CTextLabel& SetText(const QString& text);
    CTextLabel& SetTextColor(const QColor& c);
    CTextLabel& SetFontBold(bool bold);
    CTextLabel& SetFontItalic(bool italic);
    CTextLabel& SetFontUnderline(bool underline);
    CTextLabel& SetFontSize(int pixels);
    CTextLabel& SetFontName(const QString& face);
    CTextLabel& SetBkColor(const QColor& c);
    CTextLabel& SetSunken(bool sunken);
    CTextLabel& SetBorder(bool border);
    // Link mode also makes the label take clicks.
    CTextLabel& SetLink(bool link);
    CTextLabel& SetLinkCursor(const QCursor& cursor);
    CTextLabel& FlashText(bool on);
    CTextLabel& FlashBackground(bool on);

    bool IsLink() const { return m_link; }
    bool TakesClicks() const { return m_notify; }
    bool IsFlashing() const { return m_flashKind != FlashNone; }
    int FlashKindNow() const { return m_flashKind; }
    bool FlashPhase() const { return m_flashPhase; }
    QColor TextColor() const { return m_textColor; }
    // The colour the background is painted in right now.
    QColor CurrentBkColor() const;

    // Only web (http, https) and mail (mailto) addresses are opened.
    static bool IsOpenableLink(const QString& text);
    // Opens an address; tests may replace it. Returns whether it was opened.
    static void SetUrlOpener(std::function<bool(const QUrl&)> opener);

    // One flash step, as the 500 ms timer does it.
    void OnFlashTimer();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void Repaint();
    void RebuildFont();
    void UpdateFrame();
    void StopFlash();
    void StartFlash(int kind);

    QColor m_textColor;
    QColor m_bkColor;
    QColor m_flashColor;
    QFont m_fontDesc;
    QString m_savedText;
    bool m_flashPhase = false;
    bool m_link = true;
    bool m_notify = false; // clicks are taken only once link mode is set
    int m_flashKind = FlashNone;
    bool m_sunken = false;
    bool m_border = false;
    std::optional<QCursor> m_cursor;
    QTimer m_flashTimer;
};
