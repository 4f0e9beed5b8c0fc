#pragma once

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

// The pieces every Settings card is made of: its header, its rows and a
// wrapping list of chips. Each has a layout function (plain sizes in,
// rectangles out) and a thin widget that paints it.

// Header: a 32-point accent tile with the symbol, then the title and an
// optional subtitle, 11 points apart, centred on each other; as wide as its
// content. Given less room (a narrow window), the subtitle wraps onto
// further lines rather than pushing the card wider; `subtitle` is then its
// wrapped size.
struct CardTitleGeometry {
    QSizeF size;
    QRectF tile;
    QRectF symbol;
    QRectF title;
    QRectF subtitle; // empty without a subtitle
};
CardTitleGeometry cardTitleLayout(const QSizeF& title, const std::optional<QSizeF>& subtitle);

// Row: a small symbol in a 20-point column, the title over the subtitle,
// then at least 8 points of room and the trailing control at the trailing
// edge. A long title or subtitle is squeezed before the control is.
struct SettingRowGeometry {
    QSizeF size;
    QRectF symbol;
    QRectF title;
    QRectF subtitle;
    QRectF trailing; // empty without a control
};
// width: the width the row gets; none for its natural width.
SettingRowGeometry settingRowLayout(std::optional<qreal> width, const QSizeF& symbol, const QSizeF& title,
    const QSizeF& subtitle, const QSizeF& trailing);

class CardTitle : public QWidget {
    Q_OBJECT
public:
    CardTitle(const QString& symbol, const QString& title, const std::optional<QString>& subtitle = std::nullopt,
        QWidget* parent = nullptr);

    void setSubtitle(const std::optional<QString>& subtitle);
    CardTitleGeometry geometryNow() const;
    // The layout at a width: the natural one where it fits.
    CardTitleGeometry geometryFor(qreal width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return subtitle_.has_value(); }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF titleSize() const;
    QSizeF subtitleSize() const;

    QString symbol_;
    QString title_;
    std::optional<QString> subtitle_;
    // The texts measured once, and the subtitle wrapped at each width asked:
    // a layout pass asks a card's title for its height at several widths,
    // and every measure shaped the text anew (most of a screen's build).
    mutable std::optional<QSizeF> titleSize_;
    mutable std::optional<QSizeF> subtitleSize_;
    mutable QHash<qreal, QSizeF> wrapped_;
};

class SettingRow : public QWidget {
    Q_OBJECT
public:
    // The row takes the trailing control (which may be null: no control).
    SettingRow(const QString& symbol, const QString& title, const QString& subtitle, QWidget* trailing = nullptr,
        QWidget* parent = nullptr);

    QWidget* trailing() const { return trailing_; }
    QString subtitle() const { return subtitle_; }
    void setSubtitle(const QString& subtitle);
    SettingRowGeometry geometryFor(std::optional<qreal> width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTrailing();
    void showWholeTextWhenCut();

    QString symbol_;
    QString title_;
    QString subtitle_;
    QWidget* trailing_;
    // The texts measured once (each layout pass asks for them again).
    mutable std::optional<QSizeF> titleSize_;
    mutable std::optional<QSizeF> subtitleSize_;
};

// Chips on as many lines as they need, 6 points apart both ways.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    explicit FlowChips(const QList<QWidget*>& chips = {}, QWidget* parent = nullptr);
    // Replaces the chips (the old ones are deleted).
    void setChips(const QList<QWidget*>& chips);
};
