#pragma once
// A flat tab control whose labels show on white; labels of a page that
// fills its own background keep that page's colour.

#include <QTabWidget>

class CInfoTabCtrl : public QTabWidget {
    Q_OBJECT
public:
    explicit CInfoTabCtrl(QWidget* parent = nullptr);

    static QColor StaticBackColor() { return QColor(255, 255, 255); }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void tabInserted(int index) override;

private:
    void Whiten(QWidget* w);
    void WhitenTree(QWidget* root);
};
