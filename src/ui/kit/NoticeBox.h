#pragma once

#include <QRectF>
#include <QString>
#include <QWidget>

// A notice that something the user should know is wrong: a warning-tinted
// rounded box with a symbol, a short title and a wrapped explanation. Its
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
// titleHeight: the title's line; bodyHeight: the body wrapped to the text
// column's width (which `noticeTextWidth` gives for a box width).
NoticeBoxGeometry noticeBoxLayout(qreal width, qreal titleHeight, qreal bodyHeight);
qreal noticeTextWidth(qreal width);

class NoticeBox : public QWidget {
    Q_OBJECT
public:
    NoticeBox(const QString& symbol, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& body);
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
