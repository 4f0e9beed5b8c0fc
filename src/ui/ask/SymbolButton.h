#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>

// A small button drawn as one symbol in a square, optionally on a filled
// circle (the send button).
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(QString symbol, qreal side, qreal textSize, QWidget* parent = nullptr);

    void setColors(const QColor& symbol, const QColor& circle = Qt::transparent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    qreal side_;
    qreal textSize_;
    QColor symbolColor_;
    QColor circle_ = Qt::transparent;
};
