#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

// Small painted pieces of the Apps & Sites screen and its inspector: a
// button and a plain view, each drawn by a function of its rectangle, so
// the many one-off controls (segments, chips, category cells, tags) stay a
// few lines each.

class AppsPainted : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter& painter, const QRectF& rect)>;

    AppsPainted(QSize size, Paint paint, QWidget* parent = nullptr);

    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize size_;
    Paint paint_;
};

class AppsButton : public QAbstractButton {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter& painter, const QRectF& rect, bool hover)>;

    AppsButton(QSize size, Paint paint, QWidget* parent = nullptr);

    bool hover() const { return hover_; }
    QSize sizeHint() const override { return size_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize size_;
    Paint paint_;
    bool hover_ = false;
};

// A text's width in a font, rounded up to whole points.
int textWidth(const QFont& font, const QString& text);
