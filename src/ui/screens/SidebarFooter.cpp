#include "ui/screens/SidebarFooter.h"

#include "core/app/AppModel.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/ScreenServices.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

QFont statusFont()
{
    return systemFont(11.5, QFont::DemiBold);
}

QFont totalFont()
{
    QFont font = monoDigitFont(22, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return font;
}

QFont subtitleFont()
{
    return systemFont(10.5);
}

constexpr int noticeFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

qreal noticeHeight(const QString& text, qreal width)
{
    return std::ceil(QFontMetricsF(subtitleFont()).boundingRect(QRectF(0, 0, width, 1000), noticeFlags, text).height());
}

} // namespace

SidebarFooter::SidebarFooter(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , model_(services.model)
    , clock_(services.clock)
{
    setMouseTracking(true);
    dot_ = new LiveDot(services.animation, this);
    total_ = new RollingFigure(services.animation, totalFont(), ThemeColor::ink, this);
    pause_ = new PaintedButton(this);
    connect(pause_, &QAbstractButton::clicked, this, [this] {
        ActivityTracker& tracker = model_.tracker();
        tracker.setPaused(!tracker.paused());
    });
    connect(&model_, &AppModel::todayChanged, this, &SidebarFooter::refresh);
    connect(&model_, &AppModel::revisionChanged, this, &SidebarFooter::refresh);
    ActivityTracker& tracker = model_.tracker();
    connect(&tracker, &ActivityTracker::pausedChanged, this, &SidebarFooter::refresh);
    connect(&tracker, &ActivityTracker::isIdleChanged, this, &SidebarFooter::refresh);
    connect(&tracker, &ActivityTracker::frontNameChanged, this, &SidebarFooter::refresh);
    // Either notice changes the footer's height.
    const auto regrow = [this] {
        updateGeometry();
        refresh();
    };
    connect(&model_, &AppModel::blindnessChanged, this, regrow);
    connect(&tracker, &ActivityTracker::saveProblemChanged, this, regrow);
    connect(&tracker, &ActivityTracker::heldTimeNoteChanged, this, regrow);
    connect(&model_, &AppModel::storeNoticeChanged, this, regrow);
    connect(&model_, &AppModel::readProblemChanged, this, regrow);
    connect(&Theme::notifier(), &AppearanceNotifier::appearanceChanged, this, &SidebarFooter::refresh);
    refresh();
}

SidebarFooterState SidebarFooter::state() const
{
    const ActivityTracker& tracker = model_.tracker();
    const DaySummary& today = model_.today();
    SidebarFooterState s;
    s.paused = tracker.paused();
    s.idle = tracker.isIdle();
    s.total = today.total;
    s.dayStart = today.dayStart;
    s.now = clock_.now();
    s.punchIn = today.punchIn;
    s.frontName = tracker.frontName();
    s.blindness = model_.blindness();
    // Time held unsaved leads, with what quitting now would do with it; then
    // a store that cannot be read; then what became of the store at start.
    if (const std::optional<QString> held = tracker.saveProblem())
        s.problem = *held + QLatin1Char('\n') + tracker.heldTimeNote();
    else if (model_.readProblem())
        s.problem = model_.readProblem();
    else
        s.problem = model_.storeNotice();
    s.unreadable = model_.readProblem().has_value();
    return s;
}

SidebarFooterMetrics SidebarFooter::metrics(const SidebarFooterState& state, qreal width)
{
    SidebarFooterMetrics m;
    m.statusLine = QFontMetricsF(statusFont()).height();
    m.totalLine = QFontMetricsF(totalFont()).height();
    m.subtitleLine = QFontMetricsF(subtitleFont()).height();
    using L = SidebarFooterLayout;
    const qreal inner = std::max<qreal>(1, width - 2 * L::margin - 2 * L::padding);
    if (state.blindness && !state.paused)
        m.blindnessHeight = noticeHeight(*state.blindness, inner);
    if (state.problem)
        m.problemHeight = noticeHeight(*state.problem, inner);
    return m;
}

SidebarFooterLayout SidebarFooter::footerLayout() const
{
    const SidebarFooterState s = state();
    return layoutSidebarFooter(s, width(), metrics(s, width()));
}

int SidebarFooter::heightForWidth(int width) const
{
    const SidebarFooterState s = state();
    return int(std::ceil(layoutSidebarFooter(s, width, metrics(s, width)).height));
}

QSize SidebarFooter::sizeHint() const
{
    return QSize(220, heightForWidth(220));
}

void SidebarFooter::refresh()
{
    const SidebarFooterLayout layout = footerLayout();
    dot_->setActive(layout.dotActive);
    dot_->setGeometry(layout.dot.toAlignedRect());
    total_->setText(layout.total);
    total_->setGeometry(layout.totalBox.toAlignedRect());
    const QRect buttonBox = layout.button.toAlignedRect();
    pause_->setGeometry(buttonBox);
    QPainterPath face;
    face.addEllipse(layout.button.translated(-QPointF(buttonBox.topLeft())));
    pause_->setShape(face);
    pause_->setToolTip(layout.buttonHelp);
    pause_->setAccessibleName(layout.buttonHelp);
    // Read as one label: "On the clock, 3h 12m today", then the subtitle
    // (or why nothing is recorded) and any problem with saving.
    QStringList description { layout.blindness.isEmpty() ? layout.subtitle : layout.blindness };
    if (!layout.problem.isEmpty())
        description.append(layout.problem);
    Accessible::describe(this, QAccessible::StaticText,
        layout.statusWord + QStringLiteral(", ") + layout.total + QStringLiteral(" today"),
        description.join(QLatin1Char('\n')));
    picture_ = QPixmap();
    update();
}

void SidebarFooter::resizeEvent(QResizeEvent*)
{
    refresh();
}

void SidebarFooter::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    if (picture_.isNull() || picture_.size() != size() * ratio) {
        picture_ = QPixmap(size() * ratio);
        picture_.setDevicePixelRatio(ratio);
        picture_.fill(Qt::transparent);
        QPainter painter(&picture_);
        paintPanel(painter);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void SidebarFooter::paintPanel(QPainter& painter) const
{
    const SidebarFooterLayout layout = footerLayout();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintGlassPanel(painter, layout.panel, SidebarFooterLayout::radius);
    paintGlassRim(painter, layout.panel, SidebarFooterLayout::radius);

    const QColor ink = Theme::color(ThemeColor::ink);
    painter.setFont(statusFont());
    painter.setPen(ink);
    painter.drawText(layout.statusWordBox, Qt::AlignLeft | Qt::AlignVCenter, layout.statusWord);

    QPainterPath circle;
    circle.addEllipse(layout.button);
    paintGlassBackground(painter, circle);
    drawSymbol(painter, layout.button, layout.buttonSymbol, 9, ink, QFont::Bold);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::track));
    painter.drawPath(capsulePath(layout.progressTrack));
    if (layout.progressFill.width() > 0) {
        QLinearGradient fill(layout.progressFill.topLeft(), layout.progressFill.bottomLeft());
        const QColor accent = Theme::color(ThemeColor::accent);
        fill.setColorAt(0, accent.lighter(118));
        fill.setColorAt(1, accent);
        painter.setBrush(fill);
        painter.drawPath(capsulePath(layout.progressFill));
    }

    painter.setFont(subtitleFont());
    if (!layout.blindness.isEmpty()) {
        painter.setPen(Theme::color(ThemeColor::ink));
        painter.drawText(layout.blindnessBox, noticeFlags, layout.blindness);
    } else {
        painter.setPen(Theme::color(ThemeColor::muted));
        const QString subtitle
            = QFontMetricsF(subtitleFont()).elidedText(layout.subtitle, Qt::ElideRight, layout.subtitleBox.width());
        painter.drawText(layout.subtitleBox, Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    }
    if (!layout.problem.isEmpty()) {
        painter.setPen(Theme::color(ThemeColor::alert));
        painter.drawText(layout.problemBox, noticeFlags, layout.problem);
    }
}

void SidebarFooter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && footerLayout().button.contains(event->position())) {
        ActivityTracker& tracker = model_.tracker();
        tracker.setPaused(!tracker.paused());
        return;
    }
    QWidget::mousePressEvent(event);
}

void SidebarFooter::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(footerLayout().button.contains(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}
