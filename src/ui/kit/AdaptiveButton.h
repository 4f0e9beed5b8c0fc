#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The app's stand-alone action buttons in one look: a prominent button is
// filled with the accent and carries white text; a plain one is a neutral
// tinted fill with the ink colour, never the accent. Rounded rectangles with
// continuous corners, a title and an optional symbol before it.

enum class ControlSize { small, regular, large };

struct ButtonMetrics {
    qreal height;
    qreal padding; // left and right of the label
    qreal radius;
    qreal fontSize; // the title's default font size
    qreal symbolSize; // the symbol's text size
    qreal spacing; // between symbol and title
};
ButtonMetrics buttonMetrics(ControlSize size);

struct ButtonGeometry {
    QSizeF size;
    QRectF background;
    QRectF symbol; // empty without a symbol
    QRectF title;
};

// Where a button's parts go for a title of a measured width. Without a
// width the button is as wide as its label; with one (a label stretched to
// the width available) the label is centred in it, and a title too long for
// it is squeezed (the widget elides it).
ButtonGeometry adaptiveButtonLayout(
    ControlSize size, qreal titleWidth, bool hasSymbol, std::optional<qreal> width = std::nullopt);

class AdaptiveButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AdaptiveButton(const QString& title, bool prominent = false, QWidget* parent = nullptr);

    bool prominent() const { return prominent_; }
    void setProminent(bool prominent);
    // A symbol name from the symbol table, drawn before the title.
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size);
    // The title's font; the control size's default until set.
    void setLabelFont(const QFont& font);
    QFont labelFont() const;
    // Stretch the button (and centre its label) across the width it gets.
    void setStretchesLabel(bool stretch);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The fill for a state, in the current appearance.
    static QColor fillColor(bool prominent, bool hovered, bool pressed);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ButtonGeometry geometryFor(std::optional<qreal> width) const;

    bool prominent_;
    QString symbol_;
    ControlSize controlSize_ = ControlSize::regular;
    std::optional<QFont> labelFont_;
    bool hovered_ = false;
};
