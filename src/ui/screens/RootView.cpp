#include "ui/screens/RootView.h"

#include "core/app/AppModel.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Settings.h"
#include "ui/ask/AskToolbarButton.h"
#include "ui/kit/Blur.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/OnboardingView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/ScreenToolbarItem.h"
#include "ui/screens/ScreenViews.h"
#include "ui/screens/SidebarFooter.h"
#include "ui/screens/SidebarList.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>
#include <utility>

namespace {

constexpr qreal rowRadius = 7;
constexpr qreal iconTextSize = 15;
constexpr qreal brandSize = 14;
constexpr qreal logoShadowRadius = 6;
constexpr QPointF logoShadowOffset(0, 2);

// The thin strip over the line between the sidebar and the screen: the
// pointer takes it to make the sidebar wider or narrower. It reports the
// width the drag asks for while it moves, and the end of the drag.
class SidebarEdge : public QWidget {
public:
    SidebarEdge(
        std::function<int()> width, std::function<void(int)> moved, std::function<void()> released, QWidget* parent)
        : QWidget(parent)
        , width_(std::move(width))
        , moved_(std::move(moved))
        , released_(std::move(released))
    {
        setObjectName(QStringLiteral("sidebarEdge"));
        // An invisible grip that straddles the sidebar's edge, over both
        // sides, so the pointer finds it a few points either way.
        setProperty("liesOverNeighbours", true);
        setCursor(Qt::SplitHCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        dragFrom_ = event->globalPosition().x();
        startWidth_ = width_();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!dragFrom_)
            return QWidget::mouseMoveEvent(event);
        moved_(startWidth_ + qRound(event->globalPosition().x() - *dragFrom_));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!dragFrom_ || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        dragFrom_.reset();
        released_();
        event->accept();
    }

private:
    std::function<int()> width_;
    std::function<void(int)> moved_;
    std::function<void()> released_;
    std::optional<qreal> dragFrom_;
    int startWidth_ = 0;
};

} // namespace

RootView::RootView(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , model_(services.model)
{
    setMouseTracking(true);
    // Made in reading order, which is the order Tab walks: the rows, the
    // footer's button, Ask, then the screen.
    list_ = new SidebarList(model_, this);
    footer_ = new SidebarFooter(services, this);
    askSlot_ = new QWidget(this);
    sidebarWidth_ = model_.settings().get(SettingKeys::sidebarWidth);
    edge_ = new SidebarEdge([this] { return sidebarWidth_; }, [this](int width) { dragSidebar(width); },
        [this] { keepSidebarWidth(); }, this);
    askSlot_->setObjectName(QStringLiteral("askButtonSlot"));
    if (services.ask) {
        auto* ask = new AskToolbarButton(*services.ask, model_, services.animation, askSlot_);
        auto* fill = new QHBoxLayout(askSlot_);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(ask);
    }
    // The window's tips are drawn over everything the screens show.
    new FloatingTipHost(this, &services.animation);
    connect(&model_, &AppModel::screenChanged, this, [this] {
        relayout();
        update();
    });
    connect(&model_, &AppModel::onboardedChanged, this, [this] {
        relayout();
        update();
    });
    // A notice in the footer makes it taller.
    connect(&model_.tracker(), &ActivityTracker::saveProblemChanged, this, [this] {
        relayout();
        update();
    });
    for (const auto signal : { &AppModel::readProblemChanged, &AppModel::storeNoticeChanged }) {
        connect(&model_, signal, this, [this] {
            relayout();
            update();
        });
    }
    connect(&model_.tracker(), &ActivityTracker::heldTimeNoteChanged, this, [this] {
        relayout();
        update();
    });
    relayout();
}

bool RootView::showsOnboarding() const
{
    return !model_.onboarded() && onboardingAvailable();
}

OnboardingView* RootView::onboardingView() const
{
    return onboarding_;
}

QSize RootView::sizeHint() const
{
    return QSize(int(RootLayout::defaultWidth), int(RootLayout::defaultHeight));
}

void RootView::relayout()
{
    const QString title = layout_.windowTitle;
    const QSizeF minimum = layout_.minimumSize;
    const QSizeF least = layout_.leastSize;
    const qreal footerHeight = footer_->heightForWidth(sidebarWidth_);
    layout_ = layoutRoot(size(), model_.screen(), showsOnboarding(), footerHeight, sidebarWidth_);

    footer_->setVisible(!layout_.onboarding);
    list_->setVisible(!layout_.onboarding);
    list_->setRows(layout_.rows);
    footer_->setGeometry(layout_.footer.toAlignedRect());
    edge_->setVisible(!layout_.onboarding);
    edge_->setGeometry(layout_.sidebarEdge.toAlignedRect());
    askSlot_->setVisible(layout_.askButton.has_value());
    if (layout_.askButton)
        askSlot_->setGeometry(layout_.askButton->toAlignedRect());
    placeToolbarItem();
    // Below its least size the view does not lay out: the window scrolls it.
    if (layout_.leastSize != least)
        setMinimumSize(layout_.leastSize.toSize());
    showScreen();
    if (detail_)
        detail_->setGeometry(layout_.content.toAlignedRect());
    if (layout_.windowTitle != title)
        Q_EMIT titleChanged(layout_.windowTitle);
    if (layout_.minimumSize != minimum)
        Q_EMIT minimumChanged();
}

void RootView::showScreen()
{
    if (layout_.onboarding && !onboarding_) {
        onboarding_ = new OnboardingView(services_, this);
        onboarding_->setGeometry(layout_.content.toAlignedRect());
        onboarding_->show();
    } else if (!layout_.onboarding && onboarding_) {
        // The flow's finish is still on the stack when it hands the window
        // over: its view goes once that has returned.
        onboarding_->hide();
        onboarding_->deleteLater();
        onboarding_ = nullptr;
    }
    if (onboarding_)
        onboarding_->setGeometry(layout_.content.toAlignedRect());
    const std::optional<Screen> wanted = layout_.onboarding ? std::nullopt : std::optional(model_.screen());
    if (wanted == detailScreen_ && detail_)
        return;
    // The sidebar's rows keep the focus while their arrows bring each
    // screen; from anywhere else the keyboard goes on in the new screen.
    const bool keepFocus = KeyboardFocus::shows(list_);
    delete detail_;
    detail_ = nullptr;
    detailScreen_ = wanted;
    if (!wanted)
        return;
    // Built anew, so the screen starts from its defaults.
    detail_ = makeScreenView(*wanted, services_, this);
    KeyboardFocus::followReadingOrder(detail_);
    detail_->setGeometry(layout_.content.toAlignedRect());
    detail_->show();
    askSlot_->raise();
    placeToolbarItem();
    edge_->raise();
    if (!keepFocus && window()->isVisible())
        focusScreen();
}

void RootView::focusScreen()
{
    QWidget* first = KeyboardFocus::firstStop(detail_);
    if (!first)
        return;
    // A click on a row leaves the screen as it takes the focus for its own
    // keys; a shortcut or a screen reader's press puts the keyboard on the
    // screen's first control, with its ring. Either way the window's page
    // stays: in a window narrower than the view, the sidebar stays where the
    // user has it.
    if (clickingRow_) {
        if (!QApplication::focusWidget())
            first->setFocus(Qt::OtherFocusReason);
        return;
    }
    KeyboardFocus::passKeyboard(first);
}

QScrollArea* RootView::screenScroll() const
{
    if (!detail_)
        return nullptr;
    // The screen's own page: the largest scroll area it shows (the screen
    // itself, where it is one).
    QList<QScrollArea*> areas = detail_->findChildren<QScrollArea*>();
    if (auto* own = qobject_cast<QScrollArea*>(detail_))
        areas.prepend(own);
    QScrollArea* best = nullptr;
    for (QScrollArea* area : std::as_const(areas)) {
        if (area->isVisible() && (!best || area->height() * area->width() > best->height() * best->width()))
            best = area;
    }
    return best;
}

void RootView::placeToolbarItem()
{
    const auto* owner = dynamic_cast<ScreenToolbarItem*>(detail_);
    QWidget* item = owner ? owner->toolbarItem() : nullptr;
    if (!item)
        return;
    // Before Ask's button, or where it would stand on a screen without it.
    const QSize size = item->sizeHint();
    const qreal end = layout_.askButton ? layout_.askButton->left() - 8 : layout_.toolbar.right() - 16;
    if (item->parentWidget() != this) {
        item->setParent(this);
        // Tab reaches it where it stands: after the footer, before Ask.
        QWidget::setTabOrder(footer_->pauseButton(), item);
    }
    item->setGeometry(
        int(end) - size.width(), int((RootLayout::toolbarHeight - size.height()) / 2), size.width(), size.height());
    item->show();
    item->raise();
}

void RootView::dragSidebar(int width)
{
    width = int(clampSidebarWidth(width));
    if (width == sidebarWidth_)
        return;
    sidebarWidth_ = width;
    relayout();
    update();
}

void RootView::keepSidebarWidth()
{
    model_.settings().set(SettingKeys::sidebarWidth, sidebarWidth_);
}

void RootView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void RootView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (layout_.onboarding) {
        painter.fillRect(rect(), Theme::color(ThemeColor::bloomBase));
        return;
    }
    // The live dot in the footer repaints a few points of the sidebar many
    // times a second: only what lies under the exposed part is drawn.
    const QRect exposed = event->rect();
    if (exposed.intersects(layout_.detail.toAlignedRect()))
        paintScreenBloom(painter, layout_.detail);
    if (exposed.intersects(layout_.sidebar.toAlignedRect()))
        paintSidebar(painter, exposed);
}

void RootView::paintSidebar(QPainter& painter, const QRect& exposed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(layout_.sidebar, Theme::color(ThemeColor::surface));
    painter.fillRect(
        QRectF(layout_.sidebar.right() - 0.5, 0, 0.5, layout_.sidebar.height()), Theme::color(ThemeColor::hairline));
    // The logo's shadow reaches a little beyond the list.
    const qreal reach = blurReach(logoShadowRadius) + logoShadowOffset.y();
    const QRectF list = layout_.logo.united(layout_.rows.last().rect).adjusted(-reach, -reach, reach, reach);
    if (!exposed.intersects(list.toAlignedRect()))
        return;

    // The logo stands off the sidebar on a soft glow of its own colour.
    QPainterPath tile;
    const qreal tileRadius = logoRadius(layout_.logo);
    tile.addRoundedRect(layout_.logo, tileRadius, tileRadius);
    paintShadow(painter, tile, Theme::color(ThemeColor::accent, 0.35), logoShadowRadius, logoShadowOffset);
    drawLogo(painter, layout_.logo);
    QFont brand = monoDigitFont(brandSize, QFont::DemiBold);
    painter.setFont(brand);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(layout_.brandText, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorlane"));

    for (const RootLayout::Row& row : layout_.rows) {
        if (row.selected || row.screen == hovered_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(
                row.selected ? Theme::color(ThemeColor::accentSoft) : Theme::color(ThemeColor::track, 0.7));
            painter.drawPath(continuousRoundedRect(row.rect, rowRadius));
        }
        const QColor iconColor = row.selected ? Theme::color(ThemeColor::accentText) : Theme::color(ThemeColor::muted);
        if (row.screen == Screen::ai)
            drawAskDial(painter, row.iconBox.adjusted(1.5, 1.5, -1.5, -1.5), iconColor);
        else
            drawSymbol(painter, row.iconBox, row.icon, iconTextSize, iconColor);
        painter.setFont(row.selected ? systemFont(13, QFont::DemiBold) : Theme::bodyFont());
        painter.setPen(Theme::color(ThemeColor::ink));
        painter.drawText(row.titleBox, Qt::AlignLeft | Qt::AlignVCenter, row.title);
    }
}

void RootView::mousePressEvent(QMouseEvent* event)
{
    // Empty space keeps the current screen; the row of the screen shown
    // changes nothing (the model ignores a value it already holds).
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<Screen> screen = layout_.screenAt(event->position())) {
            clickingRow_ = true;
            model_.setScreen(*screen);
            clickingRow_ = false;
        }
    }
    QWidget::mousePressEvent(event);
}

void RootView::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<Screen> hovered = layout_.screenAt(event->position());
    if (hovered != hovered_) {
        hovered_ = hovered;
        setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update(layout_.sidebar.toAlignedRect());
    }
}

void RootView::keyPressEvent(QKeyEvent* event)
{
    // Left and Right turn the screen's weeks or cards whatever holds the
    // focus: a key that no control beside the screen used (the sidebar's
    // rows, the footer's button, Ask) is handed to the screen. A key that
    // came up from inside the screen has had its chance there.
    const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    QWidget* focus = QApplication::focusWidget();
    if (sideways && detail_ && !forwarding_ && event->modifiers() == Qt::NoModifier
        && !(focus && detail_->isAncestorOf(focus))) {
        forwarding_ = true;
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
        QCoreApplication::sendEvent(detail_, &copy);
        forwarding_ = false;
        event->setAccepted(copy.isAccepted());
        return;
    }
    // Keys that no control used page through the screen.
    if (event->modifiers() == Qt::NoModifier && focus && detail_
        && (focus == detail_ || detail_->isAncestorOf(focus))) {
        QScrollArea* area = screenScroll();
        QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
        const std::optional<QAbstractSlider::SliderAction> action
            = [&]() -> std::optional<QAbstractSlider::SliderAction> {
            switch (event->key()) {
            case Qt::Key_Up:
                return QAbstractSlider::SliderSingleStepSub;
            case Qt::Key_Down:
                return QAbstractSlider::SliderSingleStepAdd;
            case Qt::Key_PageUp:
                return QAbstractSlider::SliderPageStepSub;
            case Qt::Key_PageDown:
                return QAbstractSlider::SliderPageStepAdd;
            case Qt::Key_Home:
                return QAbstractSlider::SliderToMinimum;
            case Qt::Key_End:
                return QAbstractSlider::SliderToMaximum;
            default:
                return std::nullopt;
            }
        }();
        if (bar && action) {
            bar->triggerAction(*action);
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void RootView::leaveEvent(QEvent*)
{
    if (hovered_) {
        hovered_.reset();
        update(layout_.sidebar.toAlignedRect());
    }
}
