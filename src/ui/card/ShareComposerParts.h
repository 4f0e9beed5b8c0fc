#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/theme/Animation.h"
#include "ui/card/ShareStyle.h"
#include "ui/kit/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class Switch;

// The pieces of the share composer's window. The composer is always dark,
// whatever the desktop's appearance: its colours are white at opacities
// over near-black, fixed here rather than taken from the theme.

// A kit widget painted as in the dark appearance whatever the desktop's:
// the composer is dark throughout.
template <typename Widget> class DarkPainted : public Widget {
public:
    using Widget::Widget;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const ScopedAppearance dark(Appearance::dark);
        Widget::paintEvent(event);
    }
};

// White at an opacity.
QColor shareWhite(qreal opacity);
// A border of a width drawn just inside a continuous rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color);
// The miniature paper of the swatches and paper buttons: cream or carbon.
QColor shareMiniPaper(Paper paper);

// Where the preview pane puts the canvas: scaled to leave 40 points at each
// side and 50 above and below (larger than life where the pane allows), and
// the size line 18 points above the pane's bottom.
struct SharePreviewGeometry {
    qreal scale = 1;
    QRectF canvas; // the scaled canvas, centred in the pane
    QString label; // "Story · 1080 × 1920"
    QRectF labelRect;
};
// `canvasHeight`: the canvas's height in points while it changes between
// the sizes; the size's own when not given.
SharePreviewGeometry sharePreviewLayout(
    QSizeF pane, ShareSize size, qreal labelHeight, std::optional<qreal> canvasHeight = std::nullopt);

// The live preview: the canvas of the day and style, drawn once per style
// into a picture at the pane's scale and shown over a soft grey glow. A new
// style fades in over the last one while the canvas springs to its new
// height.
class SharePreview : public QWidget {
    Q_OBJECT
public:
    SharePreview(const DaySummary& summary, const ShareStyle& style, QWidget* parent = nullptr,
        AnimationDriver* driver = nullptr);
    void setStyle(const ShareStyle& style);
    SharePreviewGeometry geometryNow() const;
    // How many times the canvas was drawn into the picture.
    int picturesDrawn() const { return picturesDrawn_; }
    // What shows once the canvas is at rest: the picture at the pane's
    // pixels, drawn one to one.
    const QImage& shownPicture() const { return sharp_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void redraw();

    AnimationDriver& driver_;
    DaySummary summary_;
    ShareStyle style_;
    QImage picture_;
    QImage sharp_;
    // The picture of the style before, fading out, and its canvas height.
    QImage previous_;
    qreal previousHeight_ = 0;
    AnimatedValue height_;
    AnimatedValue fade_ { 1 };
    int picturesDrawn_ = 0;
};

// One line of text in a fixed colour, painted.
class ShareLabel : public QWidget {
    Q_OBJECT
public:
    ShareLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    void setText(const QString& text);
    void setColor(const QColor& color);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// A Format or Paper choice: a 44-point rounded button, brighter and
// outlined when selected, its content drawn by `paintContent` in the
// content rectangle (12 points in from the sides) in the given colour.
class ShareOptionButton : public QAbstractButton {
    Q_OBJECT
public:
    using Content = std::function<void(QPainter&, const QRectF& content, const QColor& foreground)>;
    ShareOptionButton(Content paintContent, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Content paintContent_;
    bool selected_ = false;
};

// A backdrop swatch: the look itself, a miniature card on it in the
// chosen paper and tilt, the border, and its name under it.
class ShareSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ShareSwatch(ShareBackground kind, QColor tint, std::optional<QString> iconKey, QWidget* parent = nullptr);
    ShareBackground kind() const { return kind_; }
    void setChoice(const ShareStyle& style);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShareBackground kind_;
    QColor tint_;
    std::optional<QString> iconKey_;
    bool selected_ = false;
    Paper paper_ = Paper::carbon;
    bool tilt_ = true;
    QImage backdrop_;
};

// A switch with its title and the line that explains it.
class ShareToggleRow : public QWidget {
    Q_OBJECT
public:
    ShareToggleRow(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    Switch* toggle() const { return switch_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString title_;
    QString subtitle_;
    Switch* switch_;
};

// The caption's field: plain text, monospaced, in a faint rounded frame.
class ShareCaptionField : public QWidget {
    Q_OBJECT
public:
    explicit ShareCaptionField(QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* edit_;
};

// The round close button of the header.
class ShareCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShareCloseButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 26, 26 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
