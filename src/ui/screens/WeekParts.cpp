#include "ui/screens/WeekParts.h"

#include "core/base/Formatters.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/screens/TodayParts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

QFont thisWeekFont()
{
    return systemFont(12, QFont::Medium);
}

QFont itemNameFont()
{
    return systemFont(12.5, QFont::DemiBold);
}

QFont itemTimeFont()
{
    return monoDigitFont(15, QFont::Medium);
}

QFont rankFont()
{
    return monoDigitFont(10, QFont::DemiBold);
}

constexpr double cardPadding = 14;
constexpr double iconSide = 34;
constexpr double glowSide = 40;
constexpr double cardSpacing = 10;
constexpr double shareBarHeight = 4;
constexpr double shareBarStub = 4;

} // namespace

namespace WeekPager {

Layout layout(int offset, double thisWeekTextWidth, double height)
{
    Layout l;
    const double h = std::max(height, buttonSide);
    const double y = (h - buttonSide) / 2;
    // The room of "This week" is kept while it is not shown, so the pager
    // keeps its size and the chevrons their place when the weeks turn.
    const double text = std::ceil(nonNegative(thisWeekTextWidth));
    if (offset != 0)
        l.thisWeek = QRectF(0, 0, text, h);
    const double x = text + textPadding + spacing;
    l.back = QRectF(x, y, buttonSide, buttonSide);
    l.forward = QRectF(l.back.right() + spacing, y, buttonSide, buttonSide);
    l.canGoForward = offset < 0;
    l.size = QSizeF(l.forward.right(), h);
    return l;
}

std::optional<Part> partAt(const Layout& layout, QPointF point)
{
    const auto inCircle = [&](const QRectF& r) {
        const QPointF d = point - r.center();
        return d.x() * d.x() + d.y() * d.y() <= r.width() * r.width() / 4;
    };
    if (layout.thisWeek && layout.thisWeek->contains(point))
        return Part::thisWeek;
    if (inCircle(layout.back))
        return Part::back;
    if (layout.canGoForward && inCircle(layout.forward))
        return Part::forward;
    return std::nullopt;
}

} // namespace WeekPager

WeekPagerView::WeekPagerView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const std::array<std::pair<WeekPager::Part, QString>, 3> names { {
        { WeekPager::Part::thisWeek, QStringLiteral("This week") },
        { WeekPager::Part::back, QStringLiteral("Previous week") },
        { WeekPager::Part::forward, QStringLiteral("Next week") },
    } };
    for (const auto& [part, name] : names) {
        auto* button = new PaintedButton(this);
        button->setAccessibleName(name);
        connect(button, &QAbstractButton::clicked, this, [this, part] { press(part); });
        buttons_[int(part)] = button;
    }
    placeButtons();
}

void WeekPagerView::resizeEvent(QResizeEvent*)
{
    placeButtons();
}

void WeekPagerView::placeButtons()
{
    const WeekPager::Layout l = currentLayout();
    const auto place = [](PaintedButton* button, const QRectF& face, bool round) {
        QPainterPath shape;
        if (round)
            shape.addEllipse(face);
        else
            shape.addRoundedRect(face, 4, 4);
        button->setFace(shape);
    };
    PaintedButton* thisWeek = button(WeekPager::Part::thisWeek);
    thisWeek->setVisible(l.thisWeek.has_value());
    if (l.thisWeek)
        place(thisWeek, l.thisWeek->adjusted(-4, 0, 4, 0), false);
    place(button(WeekPager::Part::back), l.back, true);
    place(button(WeekPager::Part::forward), l.forward, true);
    button(WeekPager::Part::forward)->setEnabled(l.canGoForward);
}

void WeekPagerView::setOffset(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    placeButtons();
    update();
}

WeekPager::Layout WeekPagerView::currentLayout() const
{
    return WeekPager::layout(
        offset_, QFontMetricsF(thisWeekFont()).horizontalAdvance(QStringLiteral("This week")), height());
}

QSize WeekPagerView::sizeHint() const
{
    const WeekPager::Layout l
        = WeekPager::layout(offset_, QFontMetricsF(thisWeekFont()).horizontalAdvance(QStringLiteral("This week")), 0);
    return { int(std::ceil(l.size.width())), int(std::ceil(l.size.height())) };
}

void WeekPagerView::press(WeekPager::Part part)
{
    switch (part) {
    case WeekPager::Part::thisWeek:
        Q_EMIT thisWeek();
        break;
    case WeekPager::Part::back:
        Q_EMIT back();
        break;
    case WeekPager::Part::forward:
        if (offset_ < 0)
            Q_EMIT forward();
        break;
    }
}

void WeekPagerView::mouseMoveEvent(QMouseEvent* event)
{
    const bool onButton = WeekPager::partAt(currentLayout(), event->position()).has_value();
    setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void WeekPagerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const auto part = WeekPager::partAt(currentLayout(), event->position())) {
            press(*part);
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void WeekPagerView::paintEvent(QPaintEvent*)
{
    const WeekPager::Layout l = currentLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (l.thisWeek) {
        p.setFont(thisWeekFont());
        p.setPen(Theme::color(ThemeColor::accentText));
        p.drawText(*l.thisWeek, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("This week"));
    }
    const auto chevron = [&](const QRectF& r, QStringView name, qreal opacity) {
        p.setOpacity(opacity);
        QPainterPath circle;
        circle.addEllipse(r);
        paintGlassBackground(p, circle);
        drawSymbol(p, r, name, 11, Theme::color(ThemeColor::ink), QFont::DemiBold);
        p.setOpacity(1);
    };
    chevron(l.back, u"chevron.left", 1);
    chevron(l.forward, u"chevron.right", l.canGoForward ? 1 : WeekPager::disabledOpacity);
}

double weekShareBarWidth(double seconds, double width, double firstSeconds)
{
    const double w = nonNegative(width);
    const double scale = firstSeconds > 1 ? firstSeconds : 1;
    return std::min(std::max(shareBarStub, nonNegative(seconds) * w / scale), std::max(w, shareBarStub));
}

WeekItemCard::WeekItemCard(const WeekItem& item, int index, double firstSeconds, QWidget* parent)
    : QWidget(parent)
    , item_(item)
    , index_(index)
    , firstSeconds_(firstSeconds)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeekItemCard::setItem(const WeekItem& item, double firstSeconds)
{
    item_ = item;
    firstSeconds_ = firstSeconds;
    update();
}

QString WeekItemCard::rankText() const
{
    return QString::number(index_ + 1);
}

WeekItemCard::Parts WeekItemCard::parts() const
{
    Parts parts;
    const double inner = std::max(width() - 2 * cardPadding, 0.0);
    // The icon's frame is the glow's: the icon sits in its middle.
    parts.icon
        = QRectF(cardPadding + (glowSide - iconSide) / 2, cardPadding + (glowSide - iconSide) / 2, iconSide, iconSide);
    double y = cardPadding + glowSide + cardSpacing;
    const QFontMetricsF name(itemNameFont()), time(itemTimeFont());
    parts.name = QRectF(cardPadding, y, inner, name.height());
    parts.nameText = name.elidedText(item_.name, Qt::ElideRight, inner);
    y += name.height() + 2;
    parts.time = QRectF(cardPadding, y, inner, time.height());
    y += time.height() + cardSpacing;
    parts.track = QRectF(cardPadding, y, inner, shareBarHeight);
    parts.bar = QRectF(cardPadding, y, weekShareBarWidth(item_.seconds, inner, firstSeconds_), shareBarHeight);
    const QFontMetricsF rank(rankFont());
    const double rankWidth = rank.horizontalAdvance(rankText());
    parts.rank = QRectF(width() - 12 - rankWidth, 12, rankWidth, rank.height());
    return parts;
}

QSize WeekItemCard::sizeHint() const
{
    const QFontMetricsF name(itemNameFont()), time(itemTimeFont());
    const double h = cardPadding + glowSide + cardSpacing + name.height() + 2 + time.height() + cardSpacing
        + shareBarHeight + cardPadding;
    return { 180, int(std::ceil(h)) };
}

QSize WeekItemCard::minimumSizeHint() const
{
    return { 90, sizeHint().height() };
}

void WeekItemCard::paintEvent(QPaintEvent*)
{
    const Parts l = parts();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPaperPanel(p, QRectF(rect()), 16);
    const QColor tint = ItemIcon::tint(item_.key).current();

    // A soft disc of the item's tint behind its icon: a radial fade stands
    // in for the blurred circle, so painting blurs nothing.
    const QPointF centre(cardPadding + glowSide / 2, cardPadding + glowSide / 2);
    const double reach = glowSide / 2 + 18;
    QRadialGradient glow(centre, reach);
    QColor glowTint = tint;
    glowTint.setAlphaF(0.6 * 0.75);
    glow.setColorAt(0, glowTint);
    glowTint.setAlphaF(0.6 * 0.35);
    glow.setColorAt(glowSide / 2 / reach, glowTint);
    glowTint.setAlphaF(0);
    glow.setColorAt(1, glowTint);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, reach, reach);
    ItemIcon(item_.key, item_.name, iconSide).paint(p, l.icon.topLeft());

    p.setFont(itemNameFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, l.nameText);
    p.setFont(itemTimeFont());
    p.drawText(l.time, Qt::AlignLeft | Qt::AlignVCenter, formatDuration(item_.seconds));

    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::track));
    p.drawPath(capsulePath(l.track));
    p.setBrush(tint);
    p.drawPath(capsulePath(l.bar));

    p.setFont(rankFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(l.rank, Qt::AlignRight | Qt::AlignTop, rankText());
}

WeekFigureCard::WeekFigureCard(const Week::FigureText& text, const QString& symbol, QWidget* parent)
    : QWidget(parent)
    , text_(text)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(8);
    figure_ = new StatFigure(text.title, text.figure, text.caption, this);
    figure_->setLook({ trackedFont(monoDigitFont(22, QFont::Medium), -0.5), systemFont(11), 8 });
    row->addWidget(figure_, 1, Qt::AlignTop);
    if (symbol.isEmpty()) {
        // A tile beside the week total: 170 pt of content.
        setFixedWidth(170 + 32);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    row->addWidget(new SymbolBadge(symbol, 30, 8, 12, this), 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WeekFigureCard::setText(const Week::FigureText& text)
{
    text_ = text;
    figure_->setValue(text.figure);
    figure_->setNote(text.caption);
}

void WeekFigureCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPaperPanel(p, QRectF(rect()), 16);
}

QFont weekTotalFont()
{
    return trackedFont(Theme::heroFigureFont(), -1.68);
}
