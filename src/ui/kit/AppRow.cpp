#include "ui/kit/AppRow.h"

#include "core/base/Formatters.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double padding = 12;
constexpr double spacing = 12;
constexpr double nameSpacing = 6;
constexpr double barHeight = 6;
constexpr double hiddenMarkSize = 10;
// Everything but the bar's track.
constexpr double fixedWidth = padding + appRowIconSize + spacing + appRowNameWidth + spacing + spacing
    + appRowCountWidth + spacing + appRowTimeWidth + padding;

} // namespace

double appRowBarWidth(double trackWidth, double seconds, double maxSeconds)
{
    const double track = nonNegative(trackWidth);
    const double share = track * nonNegative(seconds) / std::max(nonNegative(maxSeconds), 1.0);
    return std::min(std::max(share, 3.0), track);
}

QString appRowCount(qint64 qty)
{
    return QString::asprintf("%lld", static_cast<long long>(qty)) + QChar(0x00D7);
}

AppRowLayout layoutAppRow(const Line& line, double maxSeconds, bool hidden, double width)
{
    AppRowLayout layout;
    const double w = std::max(nonNegative(width), fixedWidth);
    const double midY = appRowHeight / 2;
    double x = padding;
    layout.icon = QRectF(x, midY - appRowIconSize / 2, appRowIconSize, appRowIconSize);
    x += appRowIconSize + spacing;

    const QFontMetricsF body(Theme::bodyFont());
    const double markSide = symbolBoxSide(hiddenMarkSize);
    const double room = appRowNameWidth - (hidden ? nameSpacing + markSide : 0);
    layout.nameText = body.elidedText(line.name, Qt::ElideRight, room);
    const double nameWidth = std::min(body.horizontalAdvance(layout.nameText), room);
    layout.name = QRectF(x, midY - body.height() / 2, nameWidth, body.height());
    if (hidden)
        layout.hiddenMark = QRectF(layout.name.right() + nameSpacing, midY - markSide / 2, markSide, markSide);
    x += appRowNameWidth + spacing;

    const double trackWidth = w - fixedWidth;
    layout.track = QRectF(x, midY - barHeight / 2, trackWidth, barHeight);
    layout.bar = QRectF(x, layout.track.top(), appRowBarWidth(trackWidth, line.seconds, maxSeconds), barHeight);
    x += trackWidth + spacing;

    const QFontMetricsF number(Theme::numberFont());
    layout.countText = appRowCount(line.qty);
    layout.count = QRectF(x, midY - number.height() / 2, appRowCountWidth, number.height());
    x += appRowCountWidth + spacing;
    layout.timeText = formatDuration(line.seconds);
    layout.time = QRectF(x, midY - number.height() / 2, appRowTimeWidth, number.height());
    return layout;
}

AppRow::AppRow(const Line& line, double maxSeconds, QWidget* parent)
    : QWidget(parent)
    , line_(line)
    , maxSeconds_(maxSeconds)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const AppRowLayout layout = layoutAppRow(line_, maxSeconds_, hidden_, width());
        if (layout.hiddenMark && layout.hiddenMark->contains(point))
            return AreaHoverTip::Area { *layout.hiddenMark, QStringLiteral("Hidden from cards") };
        return std::nullopt;
    });
}

void AppRow::setLine(const Line& line, double maxSeconds)
{
    line_ = line;
    maxSeconds_ = maxSeconds;
    update();
}

QSize AppRow::sizeHint() const
{
    return { static_cast<int>(std::ceil(fixedWidth)) + 160, static_cast<int>(appRowHeight) };
}

QSize AppRow::minimumSizeHint() const
{
    return { static_cast<int>(std::ceil(fixedWidth)), static_cast<int>(appRowHeight) };
}

void AppRow::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void AppRow::setHidden(bool hidden)
{
    hidden_ = hidden;
    update();
}

void AppRow::enterEvent(QEnterEvent* event)
{
    hover_ = true;
    update();
    QWidget::enterEvent(event);
}

void AppRow::leaveEvent(QEvent* event)
{
    hover_ = false;
    update();
    QWidget::leaveEvent(event);
}

void AppRow::paintEvent(QPaintEvent*)
{
    const AppRowLayout layout = layoutAppRow(line_, maxSeconds_, hidden_, width());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF row(0, (height() - appRowHeight) / 2, width(), appRowHeight);
    p.translate(0, row.top());
    if (selected_ || hover_) {
        p.setBrush(selected_ ? Theme::color(ThemeColor::accentSoft) : Theme::color(ThemeColor::track, 0.6));
        p.drawPath(continuousRoundedRect(QRectF(0, 0, row.width(), row.height()), 6));
    }

    ItemIcon(line_.key, line_.name, appRowIconSize).paint(p, layout.icon.topLeft());
    p.setFont(Theme::bodyFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(layout.name.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, layout.nameText);
    if (layout.hiddenMark)
        drawSymbol(p, *layout.hiddenMark, u"eye.slash", hiddenMarkSize, Theme::color(ThemeColor::muted));

    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::track));
    p.drawPath(capsulePath(layout.track));
    p.setBrush(Theme::color(categoryThemeColor(line_.category)));
    p.drawPath(capsulePath(layout.bar));

    p.setFont(Theme::numberFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(layout.count, Qt::AlignRight | Qt::AlignVCenter, layout.countText);
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(layout.time, Qt::AlignRight | Qt::AlignVCenter, layout.timeText);
}
