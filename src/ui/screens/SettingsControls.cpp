#include "ui/screens/SettingsControls.h"

#include "core/base/Formatters.h"
#include "ui/card/PaperStyle.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/ClockFacePicker.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Popover.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/SettingsFigures.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

// --- PrintTimeButton -------------------------------------------------------

namespace {

QFont chipTimeFont()
{
    QFont font = monoDigitFont(26, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    return font;
}

constexpr qreal chipSpacing = 8;
constexpr qreal chevronSize = 10;
constexpr qreal chipBleed = 8; // the hover tint reaches this far past the text

} // namespace

PrintTimeButton::PrintTimeButton(int minutes, QWidget* parent)
    : QAbstractButton(parent)
    , minutes_(minutes)
{
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::capsule);
    name();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (popup_)
            popup_->close();
        else
            openPopup();
    });
}

void PrintTimeButton::name()
{
    setAccessibleName(QStringLiteral("Prints at ") + SettingsFigures::printTimeText(minutes_));
}

void PrintTimeButton::setMinutes(int minutes)
{
    if (minutes == minutes_)
        return;
    minutes_ = minutes;
    name();
    if (field_) {
        const QSignalBlocker quiet(field_);
        field_->setTime(QTime(minutes / 60 % 24, minutes % 60));
    }
    if (face_)
        face_->setMinutes(minutes);
    tintPresets();
    updateGeometry();
    update();
}

QSize PrintTimeButton::sizeHint() const
{
    const QFontMetricsF metrics(chipTimeFont());
    const qreal text = std::ceil(metrics.horizontalAdvance(SettingsFigures::printTimeText(minutes_)));
    return QSize(
        int(2 * chipBleed + text + chipSpacing + symbolBoxSide(chevronSize)), int(std::ceil(metrics.height()) + 4));
}

void PrintTimeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hovered_ || isOpen()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::track));
        painter.drawPath(continuousRoundedRect(QRectF(rect()), 8));
    }
    const QString text = SettingsFigures::printTimeText(minutes_);
    const QFont font = chipTimeFont();
    const qreal textWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    painter.setFont(font);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(chipBleed, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);

    const qreal side = symbolBoxSide(chevronSize);
    const QRectF chevron(chipBleed + textWidth + chipSpacing, (height() - side) / 2, side, side);
    painter.save();
    painter.translate(chevron.center());
    if (isOpen())
        painter.rotate(180);
    drawSymbol(painter, QRectF(-side / 2, -side / 2, side, side), u"chevron.down", chevronSize,
        Theme::color(ThemeColor::muted), QFont::Bold);
    painter.restore();
}

void PrintTimeButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PrintTimeButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PrintTimeButton::openPopup()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // The face and the field show one time: a change in either moves the
    // other and is stored at once.
    face_ = new ClockFacePicker(minutes_, content);
    column->addWidget(face_, 0, Qt::AlignHCenter);
    field_ = new QTimeEdit(QTime(minutes_ / 60 % 24, minutes_ % 60), content);
    // The field reads the time the way the chip and the presets do.
    field_->setLocale(QLocale::c());
    field_->setDisplayFormat(SettingsFigures::printTimeFormat());
    field_->setFont(systemFont(13));
    column->addWidget(field_, 0, Qt::AlignHCenter);
    connect(field_, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        // A missing hour counts as 18, a missing minute as 0.
        pick(time.isValid() ? time.hour() * 60 + time.minute() : 18 * 60);
    });
    connect(face_, &ClockFacePicker::minutesPicked, this, &PrintTimeButton::pick);

    column->addWidget(new HorizontalRule(content));

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    presets_.clear();
    for (const int hour : presetHours) {
        auto* preset = new AdaptiveButton(formatPattern("%d PM", hour - 12), false, content);
        preset->setControlSize(ControlSize::small);
        connect(preset, &QAbstractButton::clicked, this, [this, hour] {
            pick(hour * 60);
            if (popup_)
                popup_->close();
        });
        row->addWidget(preset);
        presets_ << preset;
    }
    column->addLayout(row);
    tintPresets();

    auto* popover = new Popover(content, this);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    connect(popover, &QObject::destroyed, this, [this] {
        face_ = nullptr;
        field_ = nullptr;
        presets_.clear();
        update();
    });
    popup_ = popover;
    // Hangs from the chip, its arrow on the chip's bottom edge.
    popover->openBelow(this, rect());
    update();
}

void PrintTimeButton::pick(int minutes)
{
    if (minutes != minutes_) {
        setMinutes(minutes);
        Q_EMIT minutesPicked(minutes);
    }
}

void PrintTimeButton::tintPresets()
{
    for (qsizetype i = 0; i < presets_.size(); ++i)
        presets_[i]->setProminent(minutes_ == presetHours[i] * 60);
}

// --- DayEndPicker ----------------------------------------------------------

QList<DayEndCell> dayEndCells(qreal width, int selection)
{
    QList<DayEndCell> cells;
    const qreal cellWidth = std::max<qreal>(0, (width - (dayEndHours - 1) * dayEndCellSpacing) / dayEndHours);
    for (int hour = 0; hour < dayEndHours; ++hour) {
        DayEndCell cell;
        cell.hour = hour;
        cell.rect = QRectF(hour * (cellWidth + dayEndCellSpacing), 0, cellWidth, dayEndCellHeight);
        cell.hourText = formatPattern("%02d", hour);
        cell.selected = hour == selection;
        cell.trackOpacity = hour < selection ? 0.9 : 0.45;
        cells << cell;
    }
    return cells;
}

DayEndPicker::DayEndPicker(int selection, QWidget* parent)
    : QWidget(parent)
    , selection_(selection)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::keep);
    describe();
}

void DayEndPicker::describe()
{
    // An hour the cells do not offer (the settings allow up to 23) is still
    // the hour the day ends at: it is read as it is, though no cell shows it.
    const QString shown
        = selection_ >= 0 && selection_ < 24 ? formatPattern("%02d:00", selection_) : QStringLiteral("none");
    Accessible::describe(this, QAccessible::ToolBar, QStringLiteral("Day ends at ") + shown,
        QStringLiteral("Left and Right Arrow pick the hour"));
}

void DayEndPicker::setSelection(int hour)
{
    if (hour == selection_)
        return;
    selection_ = hour;
    describe();
    update();
}

QList<PaintedPart> DayEndPicker::accessibleParts() const
{
    QList<PaintedPart> parts;
    for (const DayEndCell& cell : cells())
        parts.append({ cell.hourText + QStringLiteral(":00"), QAccessible::RadioButton, cell.rect.toAlignedRect(), true,
            cell.selected });
    return parts;
}

int DayEndPicker::focusedPart() const
{
    return selection_ >= 0 && selection_ < dayEndHours ? selection_ : -1;
}

void DayEndPicker::pick(int hour)
{
    if (hour < 0 || hour >= dayEndHours || hour == selection_)
        return;
    setSelection(hour);
    Accessible::announcePart(this, hour);
    Q_EMIT hourPicked(hour);
}

void DayEndPicker::keyPressEvent(QKeyEvent* event)
{
    const int from = focusedPart() < 0 ? 0 : selection_;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        pick(std::max(from - 1, 0));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        pick(std::min(from + 1, dayEndHours - 1));
        break;
    case Qt::Key_Home:
        pick(0);
        break;
    case Qt::Key_End:
        pick(dayEndHours - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    KeyboardFocus::keyUsed(this);
}

QSize DayEndPicker::sizeHint() const
{
    return QSize(int(dayEndHours * 44 + (dayEndHours - 1) * dayEndCellSpacing), int(dayEndCellHeight));
}

void DayEndPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor accent = Theme::color(ThemeColor::accent);
    const QFont regular = monoDigitFont(12);
    const QFont bold = monoDigitFont(12, QFont::DemiBold);
    const QFont suffix = monoDigitFont(8.5);
    const qreal hourHeight = QFontMetricsF(regular).height();
    const qreal suffixHeight = QFontMetricsF(suffix).height();
    for (const DayEndCell& cell : cells()) {
        const QPainterPath shape = continuousRoundedRect(cell.rect, 8);
        painter.setPen(Qt::NoPen);
        if (cell.selected) {
            // The platform's gradient of a tint: a little lighter at the top.
            QLinearGradient fill(cell.rect.topLeft(), cell.rect.bottomLeft());
            fill.setColorAt(0, accent.lighter(112));
            fill.setColorAt(1, accent);
            painter.setBrush(fill);
        } else {
            painter.setBrush(Theme::color(ThemeColor::track, cell.trackOpacity));
        }
        painter.drawPath(shape);

        const QColor text = Theme::color(cell.selected ? ThemeColor::white : ThemeColor::muted);
        const qreal top = cell.rect.top() + (cell.rect.height() - hourHeight - 3 - suffixHeight) / 2;
        painter.setPen(text);
        painter.setFont(cell.selected ? bold : regular);
        painter.drawText(QRectF(cell.rect.left(), top, cell.rect.width(), hourHeight), Qt::AlignCenter, cell.hourText);
        QColor faded = text;
        faded.setAlphaF(0.7);
        painter.setPen(faded);
        painter.setFont(suffix);
        painter.drawText(QRectF(cell.rect.left(), top + hourHeight + 3, cell.rect.width(), suffixHeight),
            Qt::AlignCenter, QStringLiteral(":00"));
        if (cell.selected && KeyboardFocus::shows(this))
            paintFocusRing(painter, shape);
    }
    // No hour chosen: the ring goes round the whole row.
    if (focusedPart() < 0 && KeyboardFocus::shows(this))
        paintFocusRing(painter, continuousRoundedRect(QRectF(rect()), 8));
}

void DayEndPicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (const DayEndCell& cell : cells()) {
        if (cell.rect.contains(event->position())) {
            pick(cell.hour);
            return;
        }
    }
}

void DayEndPicker::mouseMoveEvent(QMouseEvent* event)
{
    bool over = false;
    for (const DayEndCell& cell : cells())
        over = over || cell.rect.contains(event->position());
    setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// --- PaperSwatch -----------------------------------------------------------

QString paperName(Paper paper)
{
    QString name = Papers::rawValue(paper);
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

qreal swatchTilt(Paper paper, bool selected)
{
    if (selected)
        return 0;
    return paper == Paper::classic ? -3 : 3;
}

namespace {

constexpr qreal swatchNameGap = 8;
// Room around the card for its tilt, its shadow and the badge: half the
// 12-point gap between two swatches on each side, more above and below.
constexpr qreal swatchSide = 6;
constexpr qreal swatchMargin = 12;

QFont swatchNameFont(bool selected)
{
    return systemFont(12, selected ? QFont::DemiBold : QFont::Normal);
}

// The card's outline: rounded top corners and a torn bottom edge of small
// teeth.
QPainterPath tornCard(const QRectF& r)
{
    constexpr qreal tooth = 7;
    constexpr qreal depth = 4;
    constexpr qreal radius = 2;
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() - depth);
    path.lineTo(r.left(), r.top() + radius);
    path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    path.lineTo(r.right() - radius, r.top());
    path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    path.lineTo(r.right(), r.bottom() - depth);
    bool down = true;
    for (qreal x = r.right() - tooth / 2; x > r.left(); x -= tooth / 2) {
        path.lineTo(std::max(x, r.left()), down ? r.bottom() : r.bottom() - depth);
        down = !down;
    }
    path.lineTo(r.left(), r.bottom() - depth);
    path.closeSubpath();
    return path;
}

} // namespace

PaperSwatch::PaperSwatch(Paper paper, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , paper_(paper)
    , selected_(selected)
{
    setCursor(Qt::PointingHandCursor);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 8);
    Accessible::setChosen(this, selected_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(paperName(paper));
}

void PaperSwatch::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    Accessible::setChosen(this, selected);
    update();
}

QSize PaperSwatch::sizeHint() const
{
    const qreal name = QFontMetricsF(swatchNameFont(true)).height();
    return QSize(int(cardWidth + 2 * swatchSide), int(cardHeight + 2 * swatchMargin + swatchNameGap + name));
}

void PaperSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card((width() - cardWidth) / 2, swatchMargin, cardWidth, cardHeight);

    painter.save();
    painter.translate(card.center());
    painter.rotate(swatchTilt(paper_, selected_));
    painter.translate(-card.center());
    const QPainterPath outline = tornCard(card);
    // A soft drop shadow: a few widening, fading copies of the outline.
    const qreal lift = hovered_ ? 8 : 4;
    const qreal blur = hovered_ ? 12 : 6;
    painter.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        const qreal grow = blur * i / 3;
        painter.setBrush(QColor(0, 0, 0, int(255 * 0.25 / 3)));
        painter.drawPath(tornCard(card.adjusted(-grow / 2, lift - grow / 2, grow / 2, lift + grow / 2)));
    }
    painter.setClipPath(outline);
    paintCard(painter, card);
    painter.restore();

    if (selected_) {
        const QRectF badge(card.right() - 18 + 6, card.top() - 6, 18, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::accent));
        painter.drawEllipse(badge);
        drawSymbol(painter, badge, u"checkmark", 8, Theme::color(ThemeColor::white), QFont::Bold);
    }

    const QFont nameFont = swatchNameFont(selected_);
    painter.setFont(nameFont);
    painter.setPen(Theme::color(selected_ ? ThemeColor::ink : ThemeColor::muted));
    painter.drawText(QRectF(0, card.bottom() + swatchMargin + swatchNameGap - swatchMargin, width(),
                         QFontMetricsF(nameFont).height() + swatchMargin),
        Qt::AlignHCenter | Qt::AlignVCenter, text());
}

void PaperSwatch::paintCard(QPainter& painter, const QRectF& card) const
{
    const PaperStyle colors = PaperStyle::of(paper_);
    painter.fillRect(card, colors.ground);
    const qreal x = card.left() + 10;
    qreal y = card.top() + 10;

    QFont brand = monoDigitFont(8, QFont::Bold);
    brand.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(brand);
    painter.setPen(colors.ink);
    const qreal brandHeight = QFontMetricsF(brand).height();
    painter.drawText(
        QRectF(x, y, card.width() - 20, brandHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUORLANE"));
    y += brandHeight + 4 + 2;
    QColor rule = colors.faded;
    rule.setAlphaF(0.5);
    painter.fillRect(QRectF(x, y, card.width() - 20, 0.5), rule);
    y += 0.5 + 2 + 4;

    const QFont in = monoDigitFont(6.5);
    painter.setFont(in);
    painter.setPen(colors.faded);
    const qreal inHeight = QFontMetricsF(in).height();
    painter.drawText(QRectF(x, y, 40, inHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("IN"));
    y += inHeight + 4;

    const QFont time = monoDigitFont(13, QFont::DemiBold);
    painter.setFont(time);
    painter.setPen(colors.stamp);
    const qreal timeHeight = QFontMetricsF(time).height();
    painter.drawText(QRectF(x, y, 80, timeHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("08:51"));
    y += timeHeight + 4;

    QColor bar = colors.ink;
    bar.setAlphaF(0.55);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    for (const qreal share : { 0.9, 0.6, 0.75 }) {
        painter.drawPath(capsulePath(QRectF(x, y, 90 * share, 2.5)));
        y += 2.5 + 4;
    }
}

void PaperSwatch::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaperSwatch::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
