#pragma once

#include <QBoxLayout>
#include <QList>
#include <QWidget>

#include <functional>

// Rows that fit the width they get, so a screen holds from the window's
// minimum size up without anything running past its column.

// Tiles in one row while each gets at least `wideTile`, else two by two.
class TileRow : public QWidget {
public:
    TileRow(const QList<QWidget*>& tiles, QWidget* parent, int wideTile = 190, int spacing = 14);

    bool wide() const { return width() >= wideWidth(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int wideWidth() const { return 4 * wideTile_ + 3 * spacing_; }
    int tileHeight() const;
    QList<QWidget*> tiles_;
    int wideTile_;
    int spacing_;
};

// A row that stands its parts one above the other when the width it gets
// is under what they need side by side.
class FitRow : public QWidget {
public:
    FitRow(int wideWidth, int spacing, int narrowSpacing, QWidget* parent);

    QBoxLayout* box() const { return box_; }
    bool wide() const { return box_->direction() == QBoxLayout::LeftToRight; }
    // Called when the row turns from side by side to stacked, or back.
    void onTurn(std::function<void(bool wide)> turned) { turned_ = std::move(turned); }
    QSize minimumSizeHint() const override { return QSize(0, box_->minimumSize().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void(bool)> turned_;
    int wideWidth_;
    int spacing_;
    int narrowSpacing_;
    QBoxLayout* box_;
};
