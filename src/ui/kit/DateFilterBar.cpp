#include "ui/kit/DateFilterBar.h"

#include "ui/kit/Accessible.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/Popover.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Every change of the choice moves the capsule on this spring.
const Animation choiceSpring = Animation::springy(0.5, 0.85);

QFont segmentFont(bool selected)
{
    return systemFont(12, selected ? QFont::DemiBold : QFont::Medium);
}

double measure(const QString& text, bool selected)
{
    return QFontMetricsF(segmentFont(selected)).horizontalAdvance(text);
}

} // namespace

DateFilterBar::DateFilterBar(RangePickerSource source, QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , source_(std::move(source))
    , driver_(driver ? *driver : AnimationDriver::shared())
{
    // One row where it fits, two rows in a narrow column.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    KeyboardFocus::install(this, KeyboardFocus::Arrows::keep);
    repaintWhileMoving(
        driver_, this, [this] { return capsuleLeft_.isAnimating() || capsuleRight_.isAnimating(); },
        [this] { update(); });
    moveCapsule(false);
    describe();
    new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const DateFilterBarLayout layout = currentLayout();
        const std::optional<int> part = dateFilterBarPartAt(layout, point);
        if (part && layout.parts[*part].kind == FilterBarPart::Kind::range)
            return AreaHoverTip::Area { layout.parts[*part].frame, QStringLiteral("Pick any range") };
        return std::nullopt;
    });
}

DateFilterBarLayout DateFilterBar::currentLayout() const
{
    return layoutFor(width());
}

DateFilterBarLayout DateFilterBar::layoutFor(double width) const
{
    return layoutDateFilterBar(
        choice_, source_.dayEndsAt(), canGoForward_, measure, symbolBoxSide(DateFilterBarMetrics::calendarSize), width);
}

QSize DateFilterBar::sizeHint() const
{
    const QSizeF size = layoutFor(std::numeric_limits<double>::infinity()).size;
    return { static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())) };
}

QSize DateFilterBar::minimumSizeHint() const
{
    // As narrow as two rows; how high follows from the width given.
    return { static_cast<int>(std::ceil(layoutFor(0).size.width())), sizeHint().height() };
}

int DateFilterBar::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(layoutFor(width).size.height()));
}

void DateFilterBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Wrapped or not, the capsule stands on the selected part.
    moveCapsule(false);
}

void DateFilterBar::setChoice(const PeriodChoice& choice)
{
    if (choice == choice_)
        return;
    const bool presetChanged = choice.preset != choice_.preset;
    choice_ = choice;
    // Read out as the period shown, whoever chose it.
    describe();
    updateGeometry();
    moveCapsule(presetChanged);
    update();
}

void DateFilterBar::setPeriod(const Period& period)
{
    period_ = period;
}

void DateFilterBar::setCanGoForward(bool can)
{
    if (can == canGoForward_)
        return;
    canGoForward_ = can;
    // The keyboard leaves a chevron that turns disabled.
    if (keyPart_ >= 0 && keyPart_ < currentLayout().parts.size() && !currentLayout().parts[keyPart_].enabled)
        keyOnSelection();
    update();
}

void DateFilterBar::describe()
{
    QString shown;
    for (const FilterBarPart& part : currentLayout().parts) {
        if (part.selected)
            shown = part.text.isEmpty() ? QStringLiteral("Custom") : part.text;
    }
    Accessible::describe(this, QAccessible::ToolBar, QStringLiteral("Period: ") + shown,
        QStringLiteral("Left and Right Arrow move between the buttons; Space chooses"));
}

QList<PaintedPart> DateFilterBar::accessibleParts() const
{
    QList<PaintedPart> parts;
    for (const FilterBarPart& part : currentLayout().parts) {
        PaintedPart p;
        p.rect = part.frame.toAlignedRect();
        p.enabled = part.enabled;
        switch (part.kind) {
        case FilterBarPart::Kind::back:
            p.name = QStringLiteral("Previous period");
            break;
        case FilterBarPart::Kind::forward:
            p.name = QStringLiteral("Next period");
            break;
        case FilterBarPart::Kind::segment:
            p.name = part.text;
            p.role = QAccessible::RadioButton;
            p.chosen = part.selected;
            break;
        case FilterBarPart::Kind::range:
            p.name = part.text.isEmpty() ? QStringLiteral("Pick any range")
                                         : QStringLiteral("Pick any range, ") + part.text;
            break;
        }
        parts.append(p);
    }
    return parts;
}

void DateFilterBar::keyOnSelection()
{
    const DateFilterBarLayout layout = currentLayout();
    keyPart_ = -1;
    for (int i = 0; i < layout.parts.size(); ++i) {
        if (layout.parts[i].selected)
            keyPart_ = i;
    }
    // No segment chosen (a custom range): the first part that can be pressed.
    for (int i = 0; keyPart_ < 0 && i < layout.parts.size(); ++i) {
        if (layout.parts[i].enabled)
            keyPart_ = i;
    }
}

void DateFilterBar::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The ring shows on the chosen period as soon as Tab arrives.
    keyOnSelection();
    update();
    Accessible::announcePart(this, keyPart_);
}

void DateFilterBar::edit(const std::function<void(PeriodChoice&)>& change)
{
    PeriodChoice next = choice_;
    change(next);
    const bool presetChanged = next.preset != choice_.preset;
    choice_ = next;
    describe();
    if (hasFocus())
        Accessible::announcePart(this, keyPart_);
    updateGeometry();
    moveCapsule(presetChanged);
    update();
    // Told even when nothing changed: choosing the shown preset again still
    // means "its current period".
    Q_EMIT choiceChanged(choice_);
}

void DateFilterBar::choose(DatePreset preset)
{
    edit([preset](PeriodChoice& c) { c.choose(preset); });
}

void DateFilterBar::stepBack()
{
    edit([](PeriodChoice& c) { c.stepBack(); });
}

void DateFilterBar::stepForward()
{
    if (!canGoForward_)
        return;
    edit([](PeriodChoice& c) { c.stepForward(); });
}

void DateFilterBar::applyCustom(const Period& period)
{
    edit([&period](PeriodChoice& c) { c.applyCustom(period); });
    setPicking(false);
}

void DateFilterBar::togglePicking()
{
    setPicking(!picking_);
}

RangePicker* DateFilterBar::picker() const
{
    return popover_ ? static_cast<RangePicker*>(popover_->content()) : nullptr;
}

void DateFilterBar::setPicking(bool picking)
{
    if (picking == picking_)
        return;
    picking_ = picking;
    if (!picking) {
        if (popover_) {
            // Closing is announced through `closed`, which lands here again.
            popover_->disconnect(this);
            popover_->close();
            popover_->deleteLater();
            popover_.clear();
        }
        update();
        return;
    }
    auto* picker = new RangePicker(period_, source_);
    connect(picker, &RangePicker::apply, this, &DateFilterBar::applyCustom);
    popover_ = new Popover(picker, this);
    // A click outside closes the popup: the bar hears of it.
    connect(popover_, &Popover::closed, this, [this] { setPicking(false); });
    const DateFilterBarLayout layout = currentLayout();
    popover_->openBelow(this, layout.parts.last().frame.toAlignedRect());
    update();
}

void DateFilterBar::moveCapsule(bool animated)
{
    const std::optional<QRectF> target = currentLayout().selection;
    if (!target)
        return;
    // The capsule slides along a row; to the other row it goes at once.
    const bool sameRow = std::abs(target->top() - capsuleTop_) < 0.5;
    capsuleTop_ = target->top();
    if (animated && sameRow) {
        driver_.animate(capsuleLeft_, target->left(), choiceSpring);
        driver_.animate(capsuleRight_, target->right(), choiceSpring);
    } else {
        capsuleLeft_.set(target->left());
        capsuleRight_.set(target->right());
    }
}

std::optional<QRectF> DateFilterBar::selectionCapsule() const
{
    const std::optional<QRectF> target = currentLayout().selection;
    if (!target)
        return std::nullopt;
    // A segment can widen or narrow without the preset changing (a new
    // custom range): the capsule then follows at once.
    if (!capsuleLeft_.isAnimating() && !capsuleRight_.isAnimating())
        return target;
    const double left = capsuleLeft_.value();
    return QRectF(left, target->top(), std::max(capsuleRight_.value() - left, 0.0), target->height());
}

void DateFilterBar::mouseReleaseEvent(QMouseEvent* event)
{
    const DateFilterBarLayout layout = currentLayout();
    const std::optional<int> index = dateFilterBarPartAt(layout, event->position());
    if (event->button() != Qt::LeftButton || !index) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The keyboard goes where the click went: its ring never stays behind
    // on the part the choice left.
    if (layout.parts[*index].enabled) {
        keyPart_ = *index;
        if (hasFocus())
            Accessible::announcePart(this, keyPart_);
    }
    press(*index);
    event->accept();
}

void DateFilterBar::press(int index)
{
    const DateFilterBarLayout layout = currentLayout();
    if (index < 0 || index >= layout.parts.size() || !layout.parts[index].enabled)
        return;
    const FilterBarPart part = layout.parts[index];
    switch (part.kind) {
    case FilterBarPart::Kind::back:
        stepBack();
        break;
    case FilterBarPart::Kind::forward:
        stepForward();
        break;
    case FilterBarPart::Kind::segment:
        choose(part.preset);
        break;
    case FilterBarPart::Kind::range:
        togglePicking();
        break;
    }
}

void DateFilterBar::keyPressEvent(QKeyEvent* event)
{
    const DateFilterBarLayout layout = currentLayout();
    const int count = int(layout.parts.size());
    if (keyPart_ < 0 || keyPart_ >= count)
        keyOnSelection();
    // The arrows pass over a part that cannot be pressed (the forward
    // chevron on the newest period) and stop at either end.
    const auto step = [&](int by) {
        for (int i = keyPart_ + by; i >= 0 && i < count; i += by) {
            if (layout.parts[i].enabled) {
                keyPart_ = i;
                break;
            }
        }
        Accessible::announcePart(this, keyPart_);
    };
    switch (event->key()) {
    case Qt::Key_Left:
        step(-1);
        break;
    case Qt::Key_Right:
        step(+1);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(keyPart_);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    KeyboardFocus::keyUsed(this);
    update();
}

void DateFilterBar::paintEvent(QPaintEvent*)
{
    using namespace DateFilterBarMetrics;
    const DateFilterBarLayout layout = currentLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const QRectF& group : { layout.chevronGroup, layout.presetGroup, layout.rangeGroup }) {
        if (group.isEmpty())
            continue;
        paintGlassPanel(p, group, group.height() / 2);
        paintGlassRim(p, group, group.height() / 2);
    }
    if (const std::optional<QRectF> capsule = selectionCapsule()) {
        p.setPen(Qt::NoPen);
        p.setBrush(colourGradient(Theme::color(ThemeColor::accent), capsule->topLeft(), capsule->bottomLeft()));
        p.drawPath(capsulePath(*capsule));
    }
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor white = Theme::color(ThemeColor::white);
    const QColor muted = Theme::color(ThemeColor::muted);
    for (const FilterBarPart& part : layout.parts) {
        switch (part.kind) {
        case FilterBarPart::Kind::back:
        case FilterBarPart::Kind::forward: {
            QColor colour = ink;
            colour.setAlphaF(colour.alphaF() * (part.enabled ? 1.0f : static_cast<float>(disabledOpacity)));
            drawSymbol(p, part.symbolRect,
                part.kind == FilterBarPart::Kind::back ? QStringView(u"chevron.left") : QStringView(u"chevron.right"),
                chevronSize, colour, QFont::Bold);
            break;
        }
        case FilterBarPart::Kind::segment:
            p.setFont(segmentFont(part.selected));
            p.setPen(part.selected ? white : muted);
            p.drawText(part.textRect, Qt::AlignCenter, part.text);
            break;
        case FilterBarPart::Kind::range:
            drawSymbol(p, part.symbolRect, u"calendar", calendarSize, part.selected ? white : muted, QFont::DemiBold);
            if (!part.text.isEmpty()) {
                p.setFont(segmentFont(true));
                p.setPen(part.selected ? white : muted);
                p.drawText(part.textRect, Qt::AlignCenter, part.text);
            }
            break;
        }
    }
    if (KeyboardFocus::shows(this) && keyPart_ >= 0 && keyPart_ < layout.parts.size()) {
        const FilterBarPart& part = layout.parts[keyPart_];
        QPainterPath face;
        if (part.kind == FilterBarPart::Kind::back || part.kind == FilterBarPart::Kind::forward)
            face.addEllipse(part.frame);
        else
            face = capsulePath(part.frame);
        paintFocusRing(p, face);
    }
}
