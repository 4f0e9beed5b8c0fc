#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

// A notice that something the user should know is wrong: a warning-tinted
// rounded box with a symbol, a title and an explanation, both wrapped. Its
// height follows its width.
struct NoticeBoxGeometry {
    qreal height = 0;
    QRectF symbol;
    QRectF title;
    QRectF body;

    static constexpr qreal padding = 10;
    static constexpr qreal symbolSide = 16;
    static constexpr qreal gap = 8; // symbol to text, title to body
    static constexpr qreal radius = 10;
};
// titleLine: one line of the title; titleHeight and bodyHeight: the title
// and the body wrapped to the text column's width (which `noticeTextWidth`
// gives for a box width). The symbol sits by the title's first line.
NoticeBoxGeometry noticeBoxLayout(qreal width, qreal titleLine, qreal titleHeight, qreal bodyHeight);
qreal noticeTextWidth(qreal width);

class NoticeBox : public QWidget {
    Q_OBJECT
public:
    NoticeBox(const QString& symbol, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& body);
    void setSymbol(const QString& symbol);
    QString symbol() const { return symbol_; }
    QString title() const { return title_; }
    QString body() const { return body_; }
    NoticeBoxGeometry geometryFor(qreal width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QString title_;
    QString body_;
};
