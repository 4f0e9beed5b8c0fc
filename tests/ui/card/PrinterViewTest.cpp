#include "ui/card/PrinterView.h"
#include "PrinterTestSupport.h"
#include "ui/card/PrintJob.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/PixelProbe.h"
#include "ui/kit/ScopedCompositing.h"
#include "ui/kit/Theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QTransform>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor paper(0xf4, 0xef, 0xe3);

class PrinterViewTest : public ::testing::Test {
protected:
    PrinterViewTest()
        : job(summaryOf(QStringLiteral("2026-03-10")), Paper::classic, QSizeF(360, 700), 32, 120,
            PrintJob::Services { &world.driver, &world.timers, &world.settings, &world.sounds })
        , view(job, plainCard(QSizeF(360, 700)), world.driver)
    {
        view.resize(560, 1092);
    }

    void feedOut()
    {
        while (!job.feedTick(false)) { }
    }

    QImage render()
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    PrinterWorld world;
    PrintJob job;
    PrinterView view;
};

TEST_F(PrinterViewTest, DuringTheFeedTheCardCannotBePulled)
{
    job.feedTick(false);
    view.dragChanged(100);
    EXPECT_EQ(job.drag(), 0);
    EXPECT_FALSE(job.touched()) << "not even touched";
    EXPECT_FALSE(view.controlsShown());
}

TEST_F(PrinterViewTest, APullMovesTheCardAndSpringsBackBelowTheThreshold)
{
    feedOut();
    world.advance(0.3);
    view.dragChanged(20);
    EXPECT_EQ(job.drag(), 20);
    EXPECT_TRUE(job.touched());
    EXPECT_FALSE(view.controlsShown()) << "the bar leaves while the card is pulled";
    view.dragChanged(100);
    EXPECT_DOUBLE_EQ(job.drag(), 89.5);
    view.dragChanged(-50);
    EXPECT_EQ(job.drag(), 0) << "an upward pull counts as none";
    view.dragChanged(100);
    view.dragEnded();
    EXPECT_EQ(job.drag(), 0);
    EXPECT_FALSE(job.tearing());
    world.advance(2);
    EXPECT_EQ(job.shownDrag(), 0);
    EXPECT_TRUE(view.controlsShown()) << "the bar comes back";
}

TEST_F(PrinterViewTest, APullPastFortyPercentTearsOnce)
{
    feedOut();
    view.dragChanged(324.1);
    EXPECT_FALSE(job.tearing());
    view.dragChanged(324.2);
    EXPECT_TRUE(job.tearing());
    const double torn = job.drag();
    view.dragChanged(500);
    EXPECT_EQ(job.drag(), torn) << "the pull of a tearing card changes nothing";
    view.dragEnded();
    EXPECT_EQ(job.drag(), torn) << "a torn card does not spring back";
}

TEST_F(PrinterViewTest, APullOnACardBeingFiledDoesNotTearIt)
{
    int tears = 0;
    job.setOnTear([&] { ++tears; });
    feedOut();
    view.closeCard();
    view.dragChanged(600);
    world.advance(1);
    EXPECT_FALSE(job.tearing());
    EXPECT_EQ(tears, 0);
    EXPECT_EQ(job.drag(), 0);
}

TEST_F(PrinterViewTest, HoveringMarksTheCardTouched)
{
    view.hover();
    EXPECT_TRUE(job.touched());
}

TEST_F(PrinterViewTest, TheSlotCoversTheCardsTopAndTheCardShowsBelowIt)
{
    job.setSlotOpen(true);
    for (int i = 0; i < 10; ++i)
        job.feedTick(false);
    const QImage image = render();
    // 190 of the card are out: from the mouth at 38 down to 228.
    EXPECT_EQ(pixelAt(image, 280, 10), QColor(Qt::black)) << "the slot";
    EXPECT_EQ(pixelAt(image, 280, 33).red(), pixelAt(image, 280, 33).green()) << "the lip, grey";
    EXPECT_EQ(pixelAt(image, 280, 120), paper);
    EXPECT_EQ(pixelAt(image, 280, 240).alpha(), 0) << "below the card's edge";
    EXPECT_EQ(pixelAt(image, 90, 120).alpha(), 0) << "beside the card";
    // The open slot's body is 396 wide, centred: 82 to 478.
    EXPECT_EQ(pixelAt(image, 84, 20), QColor(Qt::black));
    EXPECT_EQ(pixelAt(image, 476, 20), QColor(Qt::black));
}

TEST_F(PrinterViewTest, TheControlsSitUnderTheFedCard)
{
    job.setSlotOpen(true);
    feedOut();
    world.advance(1);
    ASSERT_TRUE(view.controlsShown());
    const QRectF bar = view.controlsRect();
    EXPECT_EQ(bar.top(), 32 + 6 + 700 + 14);
    EXPECT_DOUBLE_EQ(bar.center().x(), 280);
    EXPECT_TRUE(bar.contains(view.closeRect()));
    EXPECT_TRUE(bar.contains(view.shareRect()));
    EXPECT_LT(view.shareRect().right(), view.closeRect().left()) << "Share comes first";
    const QImage image = render();
    const QColor fill = pixelAt(image, view.closeRect().left() - 4, bar.center().y());
    EXPECT_LT(fill.lightness(), 40) << "the dark capsule";
    EXPECT_GT(fill.alpha(), 230);
    const QColor share = pixelAt(image, view.shareRect().left() + 4, view.shareRect().center().y());
    EXPECT_EQ(share, Theme::color(ThemeColor::accent)) << "Share's accent capsule";
    // Under the bar, a soft dark shadow that fades out on the clear panel.
    const QColor near = pixelAt(image, int(bar.center().x()), int(bar.bottom() + 6));
    const QColor far = pixelAt(image, int(bar.center().x()), int(bar.bottom() + 22));
    const QColor beyond = pixelAt(image, int(bar.center().x()), int(bar.bottom() + 60));
    EXPECT_LT(near.lightness(), 10);
    EXPECT_GT(near.alpha(), 25);
    EXPECT_LT(near.alpha(), 0.35 * 255);
    EXPECT_GT(near.alpha(), far.alpha()) << "it fades";
    EXPECT_GT(far.alpha(), 0);
    EXPECT_EQ(beyond.alpha(), 0);
}

TEST_F(PrinterViewTest, ShareFilesTheCardAndHandsOnItsDay)
{
    QStringList shared;
    int closes = 0;
    job.setOnClose([&] { ++closes; });
    view.setOnShare([&](const DaySummary& s) { shared.append(s.day); });
    job.setSlotOpen(true);
    feedOut();
    world.advance(1);
    ASSERT_TRUE(view.controlsShown());
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.shareRect().center().toPoint());
    EXPECT_EQ(shared, QStringList { QStringLiteral("2026-03-10") });
    EXPECT_TRUE(job.gone()) << "filed like Close: the card goes back in";
    world.advance(PrintJob::fileEndsAt);
    EXPECT_EQ(closes, 1);
}

TEST_F(PrinterViewTest, TheKeyboardTearsSharesClosesAndEscapeFiles)
{
    const QList<PaintedButton*> keys = view.keyboardControls();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_TRUE(shownButtons(keys).isEmpty()) << "no controls while the card feeds";
    job.setSlotOpen(true);
    feedOut();
    world.advance(1);
    ASSERT_TRUE(view.controlsShown());
    ASSERT_EQ(shownButtons(keys).size(), 3);
    // In the bar's order, each over its capsule.
    EXPECT_EQ(keys[0]->accessibleName(), QStringLiteral("Share"));
    EXPECT_EQ(keys[1]->accessibleName(), QStringLiteral("Pull down to tear off"));
    EXPECT_EQ(keys[2]->accessibleName(), QStringLiteral("Close"));
    EXPECT_EQ(QRectF(keys[0]->geometry()), view.shareRect().toAlignedRect());
    EXPECT_EQ(QRectF(keys[2]->geometry()), view.closeRect().toAlignedRect());
    EXPECT_TRUE(view.controlsRect().contains(QRectF(keys[1]->geometry())));
    EXPECT_LT(keys[0]->geometry().right(), keys[1]->geometry().left());
    EXPECT_LT(keys[1]->geometry().right(), keys[2]->geometry().left());

    // Space on the tear tears the card off; the controls go with it.
    int tears = 0;
    job.setOnTear([&] { ++tears; });
    QTest::keyClick(keys[1], Qt::Key_Space);
    EXPECT_TRUE(job.tearing());
    EXPECT_TRUE(shownButtons(keys).isEmpty());
    world.advance(PrintJob::tearEndsAt);
    EXPECT_EQ(tears, 1);
}

TEST_F(PrinterViewTest, EscapeFilesTheCardWhetherOrNotItIsOut)
{
    for (bool out : { false, true }) {
        SCOPED_TRACE(out ? "out" : "feeding");
        PrintJob printing(summaryOf(QStringLiteral("2026-03-11")), Paper::classic, QSizeF(360, 700), 32, 120,
            PrintJob::Services { &world.driver, &world.timers, &world.settings, &world.sounds });
        PrinterView panel(printing, plainCard(QSizeF(360, 700)), world.driver);
        panel.resize(560, 1092);
        int closes = 0;
        printing.setOnClose([&] { ++closes; });
        printing.setSlotOpen(true);
        printing.feedTick(false);
        if (out) {
            while (!printing.feedTick(false)) { }
            world.advance(1);
        }
        QTest::keyClick(&panel, Qt::Key_Escape);
        EXPECT_TRUE(printing.gone());
        world.advance(PrintJob::fileEndsAt);
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(PrinterViewTest, FramesOfTheFeedRedrawNoPicture)
{
    job.setSlotOpen(true);
    render();
    const int drawn = view.picturesDrawn();
    for (int i = 0; i < 20; ++i) {
        job.feedTick(false);
        world.advance(0.06);
        render();
    }
    EXPECT_EQ(view.picturesDrawn(), drawn);
}

TEST_F(PrinterViewTest, CutToShapeItShowsOnlyTheCardTheSlotAndTheBar)
{
    ScopedCompositing compositing(false);
    EXPECT_TRUE(view.shaped());
    job.setSlotOpen(true);
    feedOut();
    world.advance(1);
    const QRegion shape = view.shape();
    EXPECT_EQ(view.mask(), shape) << "the window follows its shape";
    EXPECT_TRUE(shape.contains(QPoint(280, 10)));
    EXPECT_TRUE(shape.contains(QPoint(280, 400)));
    EXPECT_TRUE(shape.contains(view.closeRect().center().toPoint()));
    EXPECT_FALSE(shape.contains(QPoint(40, 400)));
    EXPECT_FALSE(shape.contains(QPoint(280, 1050)));
    const QRectF bar = view.controlsRect();
    EXPECT_FALSE(shape.contains(bar.topLeft().toPoint())) << "the capsule's round end, not a box";
    EXPECT_TRUE(shape.contains(bar.center().toPoint()));

    compositing.fake.setRunning(true);
    EXPECT_FALSE(view.shaped());
    EXPECT_TRUE(view.mask().isEmpty()) << "a compositing manager that starts makes it see-through";
}

// A card whose picture has a punched slot and a torn bottom edge: neither
// may show as a black patch where the window is cut to shape.
TEST(PrinterViewShapeTest, TheCardsHolesAndTornEdgeAreCutOut)
{
    ScopedCompositing compositing(false);
    PrinterWorld world;
    PrintJob job(summaryOf(QStringLiteral("2026-03-10")), Paper::classic, QSizeF(360, 700), 32, 120,
        PrintJob::Services { &world.driver, &world.timers, &world.settings, &world.sounds });
    QImage card = plainCard(QSizeF(360, 700));
    {
        QPainter painter(&card);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(100, 300, 40, 12), Qt::transparent); // a punch slot
        for (int x = 0; x < 360; x += 14) // torn teeth along the bottom
            painter.fillRect(QRect(x, 694, 7, 6), Qt::transparent);
    }
    PrinterView view(job, card, world.driver);
    view.resize(560, 1092);
    job.setSlotOpen(true);
    while (!job.feedTick(false)) { }
    world.advance(1);
    const QRectF at = view.cardRect();
    const QRegion shape = view.shape();
    EXPECT_TRUE(shape.contains((at.topLeft() + QPointF(60, 300)).toPoint()));
    EXPECT_FALSE(shape.contains((at.topLeft() + QPointF(120, 306)).toPoint())) << "the punch slot";
    EXPECT_FALSE(shape.contains((at.topLeft() + QPointF(3, 697)).toPoint())) << "between two teeth";
    EXPECT_TRUE(shape.contains((at.topLeft() + QPointF(10, 697)).toPoint())) << "a tooth";

    // Torn off, the card turns about its top: still cut along its paper.
    view.dragChanged(400);
    ASSERT_TRUE(job.tearing());
    world.advance(0.1);
    const QRectF turning = view.cardRect();
    QTransform turn;
    turn.translate(turning.center().x(), turning.top());
    turn.rotate(PrinterLayout::cardTurn(true, job.shownDrag()));
    turn.translate(-turning.center().x(), -turning.top());
    ASSERT_NE(PrinterLayout::cardTurn(true, job.shownDrag()), 0);
    const QRegion turned = view.shape();
    EXPECT_FALSE(turned.contains(turn.map(turning.topLeft() + QPointF(120, 306)).toPoint())) << "the turned slot";
    EXPECT_TRUE(turned.contains(turn.map(turning.topLeft() + QPointF(60, 300)).toPoint())) << "the turned paper";
}

TEST_F(PrinterViewTest, TheControlsHelpShowsThroughThePanelsOwnTip)
{
    ScopedCompositing compositing(false);
    view.show();
    feedOut();
    world.advance(1);
    ASSERT_TRUE(view.controlsShown());
    QMouseEvent onClose(QEvent::MouseMove, view.closeRect().center(), view.mapToGlobal(view.closeRect().center()),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &onClose);
    EXPECT_EQ(view.helpShown(), QStringLiteral("File it to Quorlanes without tearing"));
    world.advance(0.3);
    const QList<FloatingTipHost::Placed> tips = view.tips().placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_GT(tips[0].frame.top(), view.controlsRect().bottom()) << "under the bar, clear of the card";
    EXPECT_TRUE(view.mask().contains(tips[0].frame.center().toPoint())) << "the cut window keeps the tip";

    QMouseEvent onShare(QEvent::MouseMove, view.shareRect().center(), view.mapToGlobal(view.shareRect().center()),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &onShare);
    EXPECT_EQ(view.helpShown(), QStringLiteral("Share this card as an image"));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_TRUE(view.helpShown().isEmpty());
    EXPECT_FALSE(view.mask().contains(tips[0].frame.center().toPoint()));
}

} // namespace
