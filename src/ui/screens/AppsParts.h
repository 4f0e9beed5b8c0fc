#pragma once

#include <QAbstractButton>
#include <QLabel>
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

// The part of a full text that a selection in its middle-elided form stands
// for: a selection that takes in the ellipsis takes in everything it
// stands for. `start` and `length` are in the elided text.
QString elidedSelectionSource(const QString& full, const QString& elided, qsizetype start, qsizetype length);

// A line of selectable text shown elided in its middle; copying (the copy
// key, the context menu, or the selection on desktops that paste it with
// the middle button) copies what the selection stands for in the whole
// text, never the ellipsis.
class ElidedSelectableText : public QLabel {
    Q_OBJECT
public:
    explicit ElidedSelectableText(QWidget* parent = nullptr);

    // The whole text, elided in its middle to fit a width.
    void setFullText(const QString& text, int width);
    QString fullText() const { return full_; }
    // What a copy of the current selection puts on the clipboard.
    QString selectionForCopy() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString full_;
};
