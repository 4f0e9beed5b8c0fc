#pragma once

#include "core/app/Paper.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Popover.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

class AdaptiveButton;
class ClockFacePicker;

class QTimeEdit;

// The printer card's three controls: when the card prints, where the day
// ends, and the paper.

// --- Print time: the time as a large chip; a click opens a popup with a
// clock face, a time field and five evening presets. Every change is handed on at once.
class PrintTimeButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PrintTimeButton(int minutes, QWidget* parent = nullptr);

    int minutes() const { return minutes_; }
    // Shows a print time set elsewhere (no signal).
    void setMinutes(int minutes);
    bool isOpen() const { return popup_ != nullptr; }
    // The popover, while it is open.
    Popover* popup() const { return popup_; }
    QTimeEdit* timeField() const { return field_; }
    ClockFacePicker* clockFace() const { return face_; }
    // The preset buttons for 17:00 to 21:00, while the popup is open.
    QList<AdaptiveButton*> presets() const { return presets_; }

    QSize sizeHint() const override;

    static constexpr int presetHours[] = { 17, 18, 19, 20, 21 };

Q_SIGNALS:
    void minutesPicked(int minutes);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Read by screen readers as the chip shows it: "Prints at 6:00 PM".
    void name();
    void openPopup();
    void pick(int minutes);
    void tintPresets();

    int minutes_;
    bool hovered_ = false;
    QPointer<Popover> popup_;
    ClockFacePicker* face_ = nullptr;
    QTimeEdit* field_ = nullptr;
    QList<AdaptiveButton*> presets_;
};

// --- Day end: seven hour cells, 00 to 06.
struct DayEndCell {
    int hour;
    QRectF rect;
    QString hourText; // "00" … "06"
    bool selected;
    // The track's opacity behind an unselected cell: darker below the
    // selection, lighter above it.
    qreal trackOpacity;
};
inline constexpr int dayEndHours = 7;
inline constexpr qreal dayEndCellHeight = 40;
inline constexpr qreal dayEndCellSpacing = 4;
// The cells across a width; an hour outside 0 to 6 selects none (and one
// above 6 darkens every cell).
QList<DayEndCell> dayEndCells(qreal width, int selection);

// One stop for the keyboard: the arrow keys pick the hour before or after.
class DayEndPicker : public QWidget, public PaintedParts {
    Q_OBJECT
public:
    explicit DayEndPicker(int selection, QWidget* parent = nullptr);

    int selection() const { return selection_; }
    void setSelection(int hour);
    QList<DayEndCell> cells() const { return dayEndCells(width(), selection_); }

    QList<PaintedPart> accessibleParts() const override;
    int focusedPart() const override;
    void pressPart(int index) override { pick(index); }

    QSize sizeHint() const override;

Q_SIGNALS:
    void hourPicked(int hour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick(int hour);
    void describe();

    int selection_;
};

// --- Paper: a small card in the paper's colours with its name under it;
// the chosen one stands upright with a check badge, the others lean.

// "Classic", "Carbon".
QString paperName(Paper paper);
// Degrees, clockwise: 0 when chosen, else -3 for classic and +3 for carbon.
qreal swatchTilt(Paper paper, bool selected);

class PaperSwatch : public QAbstractButton {
    Q_OBJECT
public:
    PaperSwatch(Paper paper, bool selected, QWidget* parent = nullptr);

    Paper paper() const { return paper_; }
    bool selected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;

    static constexpr qreal cardWidth = 118;
    static constexpr qreal cardHeight = 128;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void paintCard(QPainter& painter, const QRectF& card) const;

    Paper paper_;
    bool selected_;
    bool hovered_ = false;
};
