#include "ui/screens/AppsListRow.h"

#include "core/base/Formatters.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/AppRow.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AppsInspectorData.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

using namespace AppsListMetrics;

constexpr double fixedWidth
    = padding + rankWidth + spacing + spacing + sparkWidth + spacing + visitsWidth + spacing + timeWidth + padding;

QFont nameFont()
{
    return systemFont(13, QFont::Medium);
}

QFont categoryFont()
{
    return systemFont(10.5);
}

QFont timeFont()
{
    return monoDigitFont(13, QFont::DemiBold);
}

} // namespace

double appsShareBarWidth(double seconds, double top)
{
    return appRowBarWidth(timeWidth, seconds, top);
}

QRectF appsListRowSpark(double width)
{
    const double w = std::max(width, fixedWidth + 60);
    const double x = padding + rankWidth + spacing + (w - fixedWidth) + spacing;
    return QRectF(x, rowHeight / 2 - sparkHeight / 2, sparkWidth, sparkHeight);
}

AppsListRowLayout layoutAppsListRow(const AppsListRowInput& input, double width)
{
    AppsListRowLayout layout;
    const AppsRow& row = input.row;
    const double w = std::max(width, fixedWidth + 60);
    layout.size = QSizeF(w, rowHeight);
    const double midY = rowHeight / 2;
    if (input.selected)
        layout.background = ThemeColor::accentSoft;
    else if (input.hover) {
        layout.background = ThemeColor::track;
        layout.backgroundOpacity = 0.55;
    }

    double x = padding;
    const QFontMetricsF rankMetrics(monoDigitFont(11, QFont::Medium));
    layout.rankText = QString::number(input.rank);
    layout.rank = QRectF(x, midY - rankMetrics.height() / 2, rankWidth, rankMetrics.height());
    x += rankWidth + spacing;

    // The name column takes what the fixed columns leave.
    const double nameColumn = w - fixedWidth;
    layout.icon = QRectF(x, midY - iconSize / 2, iconSize, iconSize);
    layout.glow = input.hover || input.selected;
    const double textX = x + iconSize + 11;
    const double textRoom = std::max(nameColumn - iconSize - 11, 0.0);
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF categoryMetrics(categoryFont());
    const double linesHeight = nameMetrics.height() + 3 + categoryMetrics.height();
    const double top = midY - linesHeight / 2;
    const double markSide = symbolBoxSide(9);
    const double nameRoom = std::max(textRoom - (row.hidden ? 6 + markSide : 0), 0.0);
    layout.nameText = nameMetrics.elidedText(row.name, Qt::ElideRight, nameRoom);
    layout.name = QRectF(
        textX, top, std::min(nameMetrics.horizontalAdvance(layout.nameText), nameRoom) + 1, nameMetrics.height());
    if (row.hidden)
        layout.hiddenMark
            = QRectF(layout.name.right() + 5, layout.name.center().y() - markSide / 2, markSide, markSide);
    const double categoryY = top + nameMetrics.height() + 3;
    layout.swatch = QRectF(textX, categoryY + categoryMetrics.height() / 2 - 3, 6, 6);
    layout.categoryColor = categoryThemeColor(row.category);
    layout.categoryText = row.category.displayName()
        + (row.kind == ItemKind::website ? QStringLiteral(" \u00B7 ") + appsKindName(row.kind) : QString());
    layout.categoryLine = QRectF(textX + 11, categoryY, std::max(textRoom - 11, 0.0), categoryMetrics.height());
    x += nameColumn + spacing;

    layout.spark = appsListRowSpark(w);
    x += sparkWidth + spacing;

    const QFontMetricsF visitsMetrics(monoDigitFont(11.5));
    layout.visitsText = appRowCount(row.visits(input.range));
    layout.visits = QRectF(x, midY - visitsMetrics.height() / 2, visitsWidth, visitsMetrics.height());
    x += visitsWidth + spacing;

    // The time over its bar, the hourglass before the time.
    const double seconds = row.seconds(input.range);
    const QFontMetricsF timeMetrics(timeFont());
    const double stackHeight = timeMetrics.height() + 5 + 3;
    const double timeY = midY - stackHeight / 2;
    layout.timeText = formatDuration(seconds);
    const double timeTextWidth = timeMetrics.horizontalAdvance(layout.timeText) + 1;
    layout.time = QRectF(x + timeWidth - timeTextWidth, timeY, timeTextWidth, timeMetrics.height());
    layout.over = limitReached(input.limit, row.today);
    layout.timeColor = input.range == AppsRange::today && layout.over ? ThemeColor::alert : ThemeColor::ink;
    if (input.limit) {
        const double side = symbolBoxSide(9);
        layout.badge = QRectF(layout.time.left() - 5 - side, layout.time.center().y() - side / 2, side, side);
        layout.badgeTip = limitBadgeTip(*input.limit, layout.over);
    }
    layout.track = QRectF(x, timeY + timeMetrics.height() + 5, timeWidth, 3);
    const double fill = appsShareBarWidth(seconds, input.top);
    layout.fill = QRectF(layout.track.right() - fill, layout.track.top(), fill, 3);
    return layout;
}

AppsListHeaderLayout layoutAppsListHeader(AppsRange range, double width)
{
    AppsListHeaderLayout header;
    const double w = std::max(width, fixedWidth + 60);
    const double h = 14;
    double x = padding;
    header.rank = QRectF(x, 0, rankWidth, h);
    x += rankWidth + spacing;
    const double nameColumn = w - fixedWidth;
    header.name = QRectF(x, 0, nameColumn, h);
    x += nameColumn + spacing;
    header.spark = QRectF(x, 0, sparkWidth, h);
    x += sparkWidth + spacing;
    header.visits = QRectF(x, 0, visitsWidth, h);
    x += visitsWidth + spacing;
    header.time = QRectF(x, 0, timeWidth, h);
    header.timeTitle = appsRangeColumnTitle(range).toUpper();
    return header;
}

AppsListRow::AppsListRow(const AppsListRowInput& input, const QStringList& sparkLabels, QWidget* parent)
    : QWidget(parent)
    , input_(input)
    , spark_(new Sparkline(this))
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The rows are one stop of the Tab chain, the first row or the one the
    // keyboard was last on; the arrow keys go from row to row.
    KeyboardFocus::install(this);
    KeyboardFocus::joinGroup(this);
    if (input_.rank != 1)
        setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(rowHeight));
    describe();
    spark_->setFormat(formatDuration);
    spark_->setSpokenName(QStringLiteral("Daily time"));
    setUpSpark(sparkLabels);
    new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const AppsListRowLayout layout = currentLayout();
        if (layout.badge && layout.badge->adjusted(-3, -3, 3, 3).contains(point))
            return AreaHoverTip::Area { *layout.badge, layout.badgeTip };
        return std::nullopt;
    });
}

void AppsListRow::describe()
{
    const AppsRow& row = input_.row;
    Accessible::describe(this, QAccessible::Button,
        QString::number(input_.rank) + QStringLiteral(". ") + row.name + QLatin1Char(' ')
            + formatDuration(row.seconds(input_.range)));
}

void AppsListRow::setInput(const AppsListRowInput& input, const QStringList& sparkLabels)
{
    input_ = input;
    describe();
    setUpSpark(sparkLabels);
    spark_->setGeometry(appsListRowSpark(width()).toRect());
    update();
}

void AppsListRow::setUpSpark(const QStringList& sparkLabels)
{
    const bool drawn = input_.row.spark.size() >= 2;
    spark_->setValues(drawn ? input_.row.spark : QList<double> { 0, 0 });
    const bool busy = input_.row.category == ItemCategory::make || input_.row.category == ItemCategory::talk;
    spark_->setColor(busy ? ThemeColor::accentText : ThemeColor::muted);
    spark_->setLabels(drawn ? std::optional(sparkLabels) : std::nullopt);
}

QSize AppsListRow::sizeHint() const
{
    return QSize(int(std::ceil(fixedWidth)) + 200, int(rowHeight));
}

void AppsListRow::resizeEvent(QResizeEvent*)
{
    spark_->setGeometry(appsListRowSpark(width()).toRect());
}

void AppsListRow::enterEvent(QEnterEvent* event)
{
    input_.hover = true;
    update();
    QWidget::enterEvent(event);
}

void AppsListRow::leaveEvent(QEvent* event)
{
    input_.hover = false;
    update();
    QWidget::leaveEvent(event);
}

void AppsListRow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        Q_EMIT clicked(input_.row.key);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AppsListRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (QWidget* list = parentWidget()) {
        for (AppsListRow* row : list->findChildren<AppsListRow*>(Qt::FindDirectChildrenOnly))
            row->setFocusPolicy(row == this ? Qt::TabFocus : Qt::NoFocus);
    }
    // Whether the page follows is the kit's to say: the arrows bring the
    // next row into view, a window made active again or a list built anew
    // around the row leaves the page where the user put it.
}

void AppsListRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(input_.row.key);
}

void AppsListRow::paintEvent(QPaintEvent*)
{
    const AppsListRowLayout layout = currentLayout();
    const AppsRow& row = input_.row;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (layout.background) {
        p.setBrush(Theme::color(*layout.background, layout.backgroundOpacity));
        p.drawPath(continuousRoundedRect(QRectF(QPointF(0, 0), layout.size), cornerRadius));
    }

    p.setFont(monoDigitFont(11, QFont::Medium));
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(layout.rank, Qt::AlignRight | Qt::AlignVCenter, layout.rankText);

    if (layout.glow) {
        QColor tint = ItemIcon::tint(row.key).current();
        tint.setAlphaF(0.7);
        const QRectF disc = layout.icon;
        paintBlurred(p, disc.adjusted(-16, -16, 16, 16), 10, [&](QPainter& g) {
            g.setPen(Qt::NoPen);
            g.setBrush(tint);
            g.drawEllipse(disc);
        });
    }
    ItemIcon(row.key, row.name, iconSize).paint(p, layout.icon.topLeft());

    p.setFont(nameFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter, layout.nameText);
    if (layout.hiddenMark)
        drawSymbol(p, *layout.hiddenMark, u"eye.slash", 9, Theme::color(ThemeColor::muted));
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(layout.categoryColor));
    p.drawPath(continuousRoundedRect(layout.swatch, 2));
    p.setFont(categoryFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(layout.categoryLine, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(categoryFont()).elidedText(layout.categoryText, Qt::ElideRight, layout.categoryLine.width()));

    p.setFont(monoDigitFont(11.5));
    p.drawText(layout.visits, Qt::AlignRight | Qt::AlignVCenter, layout.visitsText);

    if (layout.badge)
        drawSymbol(p, *layout.badge, u"hourglass", 9, Theme::color(layout.over ? ThemeColor::alert : ThemeColor::muted),
            QFont::DemiBold);
    p.setFont(timeFont());
    p.setPen(Theme::color(layout.timeColor));
    p.drawText(layout.time, Qt::AlignRight | Qt::AlignVCenter, layout.timeText);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::track));
    p.drawPath(capsulePath(layout.track));
    p.setBrush(Theme::color(layout.categoryColor));
    p.drawPath(capsulePath(layout.fill));
    if (KeyboardFocus::shows(this))
        paintFocusRing(p, continuousRoundedRect(QRectF(QPointF(0, 0), layout.size), cornerRadius));
}
