#include "ui/card/PrinterView.h"
#include "PrinterTestSupport.h"
#include "ui/card/PrintJob.h"
#include "ui/kit/PixelProbe.h"
#include "ui/kit/Theme.h"

#include <QImage>
#include <QPainter>
#include <QTest>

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
    job.setSlotOpen(true);
    feedOut();
    world.advance(1);
    const QRegion shape = view.shape();
    EXPECT_TRUE(shape.contains(QPoint(280, 10)));
    EXPECT_TRUE(shape.contains(QPoint(280, 400)));
    EXPECT_TRUE(shape.contains(view.closeRect().center().toPoint()));
    EXPECT_FALSE(shape.contains(QPoint(40, 400)));
    EXPECT_FALSE(shape.contains(QPoint(280, 1050)));
}

} // namespace
