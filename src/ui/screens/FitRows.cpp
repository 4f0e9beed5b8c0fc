#include "ui/screens/FitRows.h"

TileRow::TileRow(const QList<QWidget*>& tiles, QWidget* parent, int wideTile, int spacing)
    : QWidget(parent)
    , tiles_(tiles)
    , wideTile_(wideTile)
    , spacing_(spacing)
{
    for (QWidget* tile : tiles_)
        tile->setParent(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TileRow::sizeHint() const
{
    return QSize(wideWidth(), tileHeight());
}

QSize TileRow::minimumSizeHint() const
{
    return QSize(2 * 120 + spacing_, 2 * tileHeight() + spacing_);
}

int TileRow::heightForWidth(int width) const
{
    return width >= wideWidth() ? tileHeight() : 2 * tileHeight() + spacing_;
}

void TileRow::resizeEvent(QResizeEvent*)
{
    const int h = tileHeight();
    if (wide()) {
        const double w = (width() - 3 * spacing_) / 4.0;
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setGeometry(int(i * (w + spacing_)), 0, int(w), h);
        return;
    }
    const double w = (width() - spacing_) / 2.0;
    for (int i = 0; i < tiles_.size(); ++i)
        tiles_[i]->setGeometry(int((i % 2) * (w + spacing_)), (i / 2) * (h + spacing_), int(w), h);
}

int TileRow::tileHeight() const
{
    return tiles_.isEmpty() ? 0 : tiles_.first()->sizeHint().height();
}

FitRow::FitRow(int wideWidth, int spacing, int narrowSpacing, QWidget* parent)
    : QWidget(parent)
    , wideWidth_(wideWidth)
    , spacing_(spacing)
    , narrowSpacing_(narrowSpacing)
    , box_(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(spacing);
    // Its own width decides the direction, so the side-by-side minimum
    // must not hold it wide.
    box_->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FitRow::resizeEvent(QResizeEvent* event)
{
    const bool wide = width() >= wideWidth_;
    const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (box_->direction() != direction) {
        box_->setDirection(direction);
        box_->setSpacing(wide ? spacing_ : narrowSpacing_);
        if (turned_)
            turned_(wide);
        // Stacked, the row needs another height: tell the layout above.
        updateGeometry();
    }
    QWidget::resizeEvent(event);
}
