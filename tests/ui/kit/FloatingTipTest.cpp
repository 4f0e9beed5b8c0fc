#include "ui/kit/FloatingTip.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/HelpTip.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/QuorlaneStyle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// A tip that only has a size, and says which one it is.
class MarkTip final : public TipView {
public:
    MarkTip(QSizeF size, int mark)
        : size_(size)
        , mark_(mark)
    {
    }
    QSizeF size() const override { return size_; }
    void paint(QPainter& painter, const QPointF& topLeft) const override
    {
        painter.fillRect(QRectF(topLeft, size_), Qt::red);
    }
    int mark() const { return mark_; }

private:
    QSizeF size_;
    int mark_;
};

// A card that points at its anchor, as a chart's does, and says where the
// host turned its caret: `shift` from the card's centre, on the top edge
// when `caretUp`.
class AimTip final : public TipView {
public:
    AimTip(QSizeF size, bool caretUp, qreal shift = 0)
        : size_(size)
        , caretUp_(caretUp)
        , shift_(shift)
    {
    }
    QSizeF size() const override { return size_; }
    void paint(QPainter&, const QPointF&) const override { }
    bool pointsAtAnchor() const override { return true; }
    TipViewPtr aimed(qreal shift, bool caretUp) const override
    {
        return std::make_shared<AimTip>(size_, caretUp, shift_ + shift);
    }
    bool caretUp() const { return caretUp_; }
    qreal shift() const { return shift_; }

private:
    QSizeF size_;
    bool caretUp_;
    qreal shift_;
};

TipViewPtr mark(int n, QSizeF size = { 100, 40 })
{
    return std::make_shared<MarkTip>(size, n);
}

int markOf(const FloatingTipHost::Placed& placed)
{
    return static_cast<const MarkTip&>(*placed.view).mark();
}

// A window with a host over it, on a clock the test moves.
class FloatingTipHostTest : public ::testing::Test {
protected:
    FloatingTipHostTest()
        : driver(clock)
    {
        root.resize(600, 400);
        host = new FloatingTipHost(&root, &driver);
        left = new QWidget(&root);
        left->setGeometry(20, 200, 200, 100);
        right = new QWidget(&root);
        right->setGeometry(300, 200, 200, 100);
        root.show();
    }

    QList<int> marks() const
    {
        QList<int> out;
        for (const auto& placed : host->placedTips())
            out << markOf(placed);
        return out;
    }

    FakeClock clock { 1000 };
    AnimationDriver driver;
    QWidget root;
    FloatingTipHost* host = nullptr;
    QWidget* left = nullptr;
    QWidget* right = nullptr;
};

} // namespace

TEST(FloatingTipFrame, TwelvePointsFromThePointCentredAcrossIt)
{
    EXPECT_EQ(floatingTipFrame(QPointF(100, 50), QSizeF(140, 60), true), QRectF(30, 62, 140, 60));
    EXPECT_EQ(floatingTipFrame(QPointF(100, 50), QSizeF(140, 60), false), QRectF(30, -22, 140, 60));
}

TEST_F(FloatingTipHostTest, TipsAreDrawnInTreeOrderWhateverThePublishingOrder)
{
    auto* inner = new QWidget(left);
    inner->setGeometry(10, 10, 50, 50);
    inner->show();
    driver.setReduceMotion(true);

    host->publish(right, { QPointF(0, 0), {}, false, mark(3) });
    host->publish(inner, { QPointF(0, 0), {}, false, mark(2) });
    host->publish(left, { QPointF(0, 0), {}, false, mark(1) });
    EXPECT_EQ(marks(), (QList<int> { 1, 2, 3 }));

    // Restacking the publishers restacks their tips.
    right->lower();
    EXPECT_EQ(marks(), (QList<int> { 3, 1, 2 }));
}

TEST_F(FloatingTipHostTest, AnchorsResolveInTheWindowWithOffsetAndSide)
{
    driver.setReduceMotion(true);
    publishFloatingTip(left, true, QPointF(5, 0), mark(1, { 140, 60 }));
    publishFloatingTip(right, false, QPointF(0, -3), mark(2, { 140, 60 }));
    const auto tips = host->placedTips();
    ASSERT_EQ(tips.size(), 2);
    // Below the left view's bottom-edge midpoint (120, 300), moved 5 right.
    EXPECT_EQ(tips[0].frame, QRectF(125 - 70, 300 + 12, 140, 60));
    // Above the right view's top-edge midpoint (400, 200), moved 3 up.
    EXPECT_EQ(tips[1].frame, QRectF(400 - 70, 197 - 12 - 60, 140, 60));

    // A tip pushed past the window's edges is drawn whole inside it.
    publishFloatingTip(left, false, QPointF(-200, 0), mark(1, { 140, 60 }));
    publishFloatingTip(right, true, QPointF(150, 0), mark(2, { 140, 60 }));
    for (const FloatingTipHost::Placed& placed : host->placedTips())
        EXPECT_TRUE(QRectF(root.rect()).contains(placed.frame)) << markOf(placed);
}

TEST(FloatingTipFrame, WithinItsBoundsItMovesAlongOrToTheOtherSide)
{
    const QRectF bounds(0, 0, 600, 400);
    const QSizeF size(140, 60);
    const struct {
        const char* name;
        QPointF point;
        bool below;
        QRectF wanted;
    } cases[] = {
        { "room all round: centred", { 300, 200 }, false, { 230, 128, 140, 60 } },
        { "at the left edge", { 20, 200 }, false, { 0, 128, 140, 60 } },
        { "at the right edge", { 590, 200 }, true, { 460, 212, 140, 60 } },
        { "no room above: below", { 300, 30 }, false, { 230, 42, 140, 60 } },
        { "no room below: above", { 300, 380 }, true, { 230, 308, 140, 60 } },
        { "in a top corner", { 595, 10 }, false, { 460, 22, 140, 60 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatingTipFrame(c.point, size, c.below, bounds), c.wanted) << c.name;
    // Wider than the bounds: its left edge stays in them.
    EXPECT_EQ(floatingTipFrame({ 100, 200 }, { 700, 60 }, false, bounds).left(), 0);
}

TEST_F(FloatingTipHostTest, TipsLeaveWithTheirPublisher)
{
    driver.setReduceMotion(true);
    publishFloatingTip(left, false, {}, mark(1));
    publishFloatingTip(right, false, {}, mark(2));
    right->hide();
    EXPECT_EQ(marks(), (QList<int> { 1 }));
    right->show();
    EXPECT_EQ(marks(), (QList<int> { 1, 2 }));
    delete left;
    left = nullptr;
    EXPECT_EQ(marks(), (QList<int> { 2 }));
    publishFloatingTip(right, false, {}, nullptr);
    EXPECT_TRUE(marks().isEmpty());
}

TEST_F(FloatingTipHostTest, TheHostStaysOnTopAndLetsThePointerThrough)
{
    auto* late = new QWidget(&root);
    late->setGeometry(0, 0, 600, 400);
    late->show();
    EXPECT_EQ(root.children().last(), host);
    // Also when a sibling is raised afterwards.
    left->raise();
    EXPECT_EQ(root.children().last(), host);
    late->raise();
    EXPECT_EQ(host->geometry(), root.rect());
    root.resize(700, 500);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 700, 500));
    // Hit testing finds the view under the host, never the host.
    EXPECT_EQ(root.childAt(QPoint(100, 250)), late);
    late->hide();
    EXPECT_EQ(root.childAt(QPoint(100, 250)), left);
}

TEST_F(FloatingTipHostTest, ANewTipRisesAndFadesInAWithdrawnOneOnlyFades)
{
    publishFloatingTip(left, false, {}, mark(1));
    auto tips = host->placedTips();
    EXPECT_TRUE(tips.isEmpty()); // nothing of it yet at the first instant

    clock.advance(0.06);
    tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_GT(tips[0].opacity, 0.3);
    EXPECT_LT(tips[0].opacity, 1);
    EXPECT_GT(tips[0].rise, 0);
    EXPECT_LT(tips[0].rise, 4);

    clock.advance(0.1);
    tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips[0].opacity, 1);
    EXPECT_EQ(tips[0].rise, 0);
    const QRectF settled = tips[0].frame;

    // A new view from the same publisher replaces the old in place.
    publishFloatingTip(left, false, {}, mark(7));
    tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(markOf(tips[0]), 7);
    EXPECT_EQ(tips[0].opacity, 1);

    publishFloatingTip(left, false, {}, nullptr);
    clock.advance(0.06);
    tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(markOf(tips[0]), 7); // the last view fades out where it stood
    EXPECT_LT(tips[0].opacity, 1);
    EXPECT_EQ(tips[0].rise, 0);
    EXPECT_EQ(tips[0].frame, settled);
    clock.advance(0.1);
    EXPECT_TRUE(host->placedTips().isEmpty());
}

// The host lies over the whole window: a picture of all of it draws the
// whole window again. Other motion in the window asks it for nothing, and a
// tip's own motion only for the tip's place.
TEST_F(FloatingTipHostTest, TheHostDrawsOnlyWhereATipMoves)
{
    QList<QRegion> drawn;
    struct Log : QObject {
        QList<QRegion>* drawn;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                drawn->append(static_cast<QPaintEvent*>(event)->region());
            return false;
        }
    } log;
    log.drawn = &drawn;
    QCoreApplication::processEvents();
    host->installEventFilter(&log);
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            clock.advance(1.0 / 60);
            driver.tick();
            QCoreApplication::processEvents();
        }
    };

    AnimatedValue elsewhere;
    driver.animate(elsewhere, 1, Animation::easeOut(0.5));
    frames(20);
    EXPECT_TRUE(drawn.isEmpty()) << "no tip: nothing to draw";

    publishFloatingTip(left, false, {}, mark(1, { 140, 60 }));
    frames(20);
    const QRect tip = QRectF(120 - 70, 200 - 12 - 60 - 1, 140, 60 + 4 + 2).toAlignedRect().adjusted(-1, -1, 1, 1);
    ASSERT_FALSE(drawn.isEmpty());
    for (const QRegion& region : drawn)
        EXPECT_TRUE(tip.contains(region.boundingRect())) << region.boundingRect().y();
    // Settled, it asks for nothing more while the rest moves on.
    drawn.clear();
    driver.animate(elsewhere, 0, Animation::easeOut(0.5));
    frames(20);
    EXPECT_TRUE(drawn.isEmpty());
    // Another view of the same size in its place is drawn there.
    publishFloatingTip(left, false, {}, mark(2, { 140, 60 }));
    QCoreApplication::processEvents();
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(tip.contains(drawn[0].boundingRect()));
    drawn.clear();
    // Withdrawn, it fades where it stood.
    publishFloatingTip(left, false, {}, nullptr);
    frames(20);
    ASSERT_FALSE(drawn.isEmpty());
    for (const QRegion& region : drawn)
        EXPECT_TRUE(tip.contains(region.boundingRect()));
    EXPECT_TRUE(host->placedTips().isEmpty());
}

TEST_F(FloatingTipHostTest, HoverTipBuildsItsTipOnlyWhileHovered)
{
    driver.setReduceMotion(true);
    int built = 0;
    auto* hover = new HoverTip(right, true, [&built] {
        ++built;
        return mark(5, { 120, 50 });
    });
    EXPECT_FALSE(hover->hover());
    EXPECT_EQ(built, 0);

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(right, &enter);
    EXPECT_TRUE(hover->hover());
    EXPECT_EQ(built, 1);
    const auto tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    // Under the view: its bottom-edge midpoint is (400, 300).
    EXPECT_EQ(tips[0].frame, QRectF(340, 312, 120, 50));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(right, &leave);
    EXPECT_FALSE(hover->hover());
    EXPECT_TRUE(host->placedTips().isEmpty());
    EXPECT_EQ(built, 1);
}

// Help over the parts of a painted view: shown over the part under the
// pointer, following it from part to part, beside a tip the view publishes
// itself, and gone with the pointer.
TEST_F(FloatingTipHostTest, AreaHelpFollowsThePointerFromPartToPart)
{
    driver.setReduceMotion(true);
    QString help = "Left half";
    auto* tip = new AreaHoverTip(right, [&help](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        if (point.x() < 100)
            return AreaHoverTip::Area { QRectF(0, 20, 100, 60), help };
        if (point.x() < 150)
            return AreaHoverTip::Area { QRectF(100, 20, 50, 60), QString() }; // a part without help
        return std::nullopt;
    });
    // The view's own card stays up beside its help.
    publishFloatingTip(right, true, {}, mark(7));
    ASSERT_EQ(host->placedTips().size(), 1);

    tip->pointAt({ 40, 50 });
    ASSERT_TRUE(tip->shown());
    EXPECT_EQ(tip->shown()->text, "Left half");
    auto tips = host->placedTips();
    ASSERT_EQ(tips.size(), 2);
    // Above the part: its top-edge midpoint is (350, 220) in the window.
    const auto helpTip = std::find_if(tips.begin(), tips.end(), [&](const auto& t) { return t.publisher != right; });
    ASSERT_NE(helpTip, tips.end());
    EXPECT_DOUBLE_EQ(helpTip->frame.center().x(), 350);
    EXPECT_DOUBLE_EQ(helpTip->frame.bottom(), 220 - floatingTipGap);

    // New words for the same part reach the tip when the view rechecks.
    help = "Still the left half";
    tip->recheck();
    EXPECT_EQ(tip->shown()->text, "Still the left half");

    tip->pointAt({ 120, 50 });
    EXPECT_FALSE(tip->shown());
    EXPECT_EQ(host->placedTips().size(), 1);
    tip->pointAt({ 40, 50 });
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(right, &leave);
    EXPECT_FALSE(tip->shown());
    ASSERT_EQ(host->placedTips().size(), 1);
    EXPECT_EQ(markOf(host->placedTips().first()), 7);
}

// A control's tooltip is the kit's help tip, never the toolkit's, in every
// program with the app's style; the text stays on the control for a screen
// reader.
TEST_F(FloatingTipHostTest, ControlTooltipsShowAsTheKitsTip)
{
    driver.setReduceMotion(true);
    // As QApplication::setStyle does with the app's style.
    QuorlaneStyle().polish(qApp);
    left->setToolTip("Pause recording");
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(left, &enter);
    ASSERT_EQ(host->placedTips().size(), 1);
    EXPECT_EQ(host->placedTips().first().publisher, left);
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), left->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(left, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(left->toolTip(), "Pause recording");

    // A new text while shown replaces it; leaving withdraws it.
    left->setToolTip("Resume recording");
    ASSERT_EQ(host->placedTips().size(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(left, &leave);
    EXPECT_TRUE(host->placedTips().isEmpty());
}

// Long help wraps instead of running across the window.
TEST(HelpTip, LongHelpWrapsAtItsWidth)
{
    const TipViewPtr one = makeHelpTip("Older");
    const TipViewPtr long_
        = makeHelpTip(QString("Agents working: every session's active stretches added up. ").repeated(3));
    EXPECT_LE(long_->size().width(), 300 + 16);
    EXPECT_GT(long_->size().height(), 2 * one->size().height());
}

TEST(FloatingTipHost, AWindowWithoutAHostTakesNoTipsAndEachWindowHasItsOwn)
{
    QWidget plain;
    auto* child = new QWidget(&plain);
    EXPECT_EQ(FloatingTipHost::hostFor(child), nullptr);
    publishFloatingTip(child, false, {}, mark(1)); // no host: nothing happens

    QWidget window;
    QWidget panel;
    auto* windowHost = new FloatingTipHost(&window);
    auto* panelHost = new FloatingTipHost(&panel);
    auto* deep = new QWidget(new QWidget(&window));
    EXPECT_EQ(FloatingTipHost::hostFor(deep), windowHost);
    EXPECT_EQ(FloatingTipHost::hostFor(new QWidget(&panel)), panelHost);
}

// Every tip stays whole inside its window wherever its anchor lies, on the
// windows people have: the main window at its least and its first size, a
// small logical screen (960 x 540 points), the tray panel. A card that
// points at its anchor flips or moves like any tip, and its caret is
// turned back onto the point from the side it faces.
TEST(FloatingTipHost, EveryTipStaysWholeInsideItsWindowWhereverItsAnchorLies)
{
    FakeClock clock { 1000 };
    AnimationDriver driver(clock);
    driver.setReduceMotion(true);
    ChartTooltip card;
    card.title = QStringLiteral("Wed 16 Dec");
    card.value = QStringLiteral("6h 52m");
    card.caption = QStringLiteral("Mostly AppStore \u00b7 click for the card");
    card.accent = Qt::blue;
    const TipViewPtr chartCard = makeTipView(card);
    const struct {
        const char* name;
        TipViewPtr view;
    } kinds[] = {
        { "help (not pointing)", makeHelpTip(QStringLiteral("Agents working: every session's active stretches")) },
        { "chart card (pointing)", chartCard },
        { "caret card (pointing)", std::make_shared<AimTip>(chartCard->size(), false) },
    };
    const struct {
        const char* name;
        QSize size;
    } windows[] = {
        { "least main window", { 1100, 720 } },
        { "first main window", { 1220, 800 } },
        { "small logical screen", { 960, 540 } },
        { "tray panel", { 340, 637 } },
    };
    // Anchors as fractions of the window, and the side they were published on.
    const struct {
        const char* name;
        QPointF at;
    } anchors[] = {
        { "top edge", { 0.5, 0 } },
        { "bottom edge", { 0.5, 1 } },
        { "left edge", { 0, 0.5 } },
        { "right edge", { 1, 0.5 } },
        { "top left", { 0, 0 } },
        { "top right", { 1, 0 } },
        { "bottom left", { 0, 1 } },
        { "bottom right", { 1, 1 } },
        { "middle", { 0.5, 0.5 } },
    };
    for (const auto& window : windows) {
        QWidget root;
        root.resize(window.size);
        auto* host = new FloatingTipHost(&root, &driver);
        auto* publisher = new QWidget(&root);
        publisher->setGeometry(root.rect());
        publisher->lower();
        root.show();
        for (const auto& kind : kinds) {
            for (const auto& anchor : anchors) {
                for (const bool below : { false, true }) {
                    SCOPED_TRACE(testing::Message()
                        << window.name << ", " << kind.name << ", " << anchor.name << (below ? ", below" : ", above"));
                    const QPointF point(anchor.at.x() * window.size.width(), anchor.at.y() * window.size.height());
                    TipViewPtr view = kind.view;
                    if (const auto* aim = dynamic_cast<const AimTip*>(view.get()))
                        view = std::make_shared<AimTip>(aim->size(), below);
                    host->publish(publisher, { point, {}, below, view });
                    const QList<FloatingTipHost::Placed> tips = host->placedTips();
                    ASSERT_EQ(tips.size(), 1);
                    const QRectF frame = tips[0].frame;
                    EXPECT_TRUE(QRectF(root.rect()).contains(frame))
                        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
                    if (const auto* aimed = dynamic_cast<const AimTip*>(tips[0].view.get())) {
                        EXPECT_DOUBLE_EQ(frame.center().x() + aimed->shift(), point.x()) << "the caret meets the point";
                        if (aimed->caretUp())
                            EXPECT_GE(frame.top(), point.y()) << "hangs below the point it points up at";
                        else
                            EXPECT_LE(frame.bottom(), point.y()) << "stands above the point it points down at";
                    }
                    host->publish(publisher, { point, {}, below, nullptr });
                }
            }
        }
    }
}

// Where its publisher's place has room, a pointing card is drawn as
// published, caret and all.
TEST_F(FloatingTipHostTest, APointingCardWithRoomStaysAsPublished)
{
    driver.setReduceMotion(true);
    const TipViewPtr card = std::make_shared<AimTip>(QSizeF(140, 60), false);
    publishFloatingTip(right, false, {}, card);
    const auto tips = host->placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_EQ(tips[0].view, card);
    EXPECT_EQ(tips[0].frame, QRectF(400 - 70, 200 - 12 - 60, 140, 60));
}
