#include "ui/card/PrinterLayout.h"
#include "ui/kit/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>

#include <limits>

namespace {

using namespace PrinterLayout;

TEST(PrinterLayout, ThePanelHangsFromTheTopCentreOfTheScreen)
{
    Notch notch;
    notch.screen = QRectF(1920, 0, 1512, 1200);
    notch.menuBarH = 32;
    const QRectF frame = panelFrame(notch, QSizeF(360, 700));
    EXPECT_EQ(frame.width(), 560);
    EXPECT_DOUBLE_EQ(frame.height(), 1.4 * 700 + 32 + 80);
    EXPECT_EQ(frame.top(), 0);
    EXPECT_DOUBLE_EQ(frame.center().x(), 1920 + 756);
    // On a shorter screen it ends at the screen's foot.
    notch.screen = QRectF(1920, 0, 1512, 982);
    EXPECT_EQ(panelFrame(notch, QSizeF(360, 700)).height(), 982);
}

// The bar of controls stands 14 under the fed card where the screen has
// room; else it rides over the card's foot, 14 above the foot of the part of
// the screen windows may use, where the pointer and the keyboard reach it.
TEST(PrinterLayout, TheControlsStandOnTheScreenWhateverTheCardsLength)
{
    const double bar = 40;
    const struct {
        const char* name;
        QRectF screen;
        QRectF available;
        double card;
        double top;
    } cases[] = {
        { "a short card on a tall screen", QRectF(0, 0, 1600, 1200), QRectF(0, 0, 1600, 1200), 500, 24 + 6 + 500 + 14 },
        { "a card that just fits", QRectF(0, 0, 1600, 1200), QRectF(0, 0, 1600, 1200), 1200 - 24 - 6 - 14 - 40 - 14,
            1200 - 14 - 40 },
        { "1366 x 768: over the card's foot", QRectF(0, 0, 1366, 768), QRectF(0, 0, 1366, 768), 1000, 768 - 54 },
        { "above a bottom panel of 40", QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040), 1200, 1040 - 54 },
        { "a second screen below the first", QRectF(0, 1080, 1280, 720), QRectF(0, 1080, 1280, 720), 900, 720 - 54 },
        { "a screen too short for anything", QRectF(0, 0, 400, 60), QRectF(0, 0, 400, 60), 900, 24 + 6 + 14 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Notch notch = notchOf(c.screen, c.available);
        EXPECT_EQ(notch.menuBarH, plainMenuBarHeight);
        EXPECT_DOUBLE_EQ(controlsTop(notch.menuBarH, c.card, bar, panelFloor(notch)), c.top);
    }
    // A screen not known leaves the bar under the card.
    EXPECT_EQ(panelFloor(Notch()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(controlsTop(24, 2000, bar, panelFloor(Notch())), 24 + 6 + 2000 + 14);
}

TEST(PrinterLayout, TheMenuBarHeightComesFromATopPanelAndThereIsNoNotch)
{
    const struct {
        const char* name;
        QRectF available;
        double menuBarH;
    } cases[] = {
        { "a top panel of 32", QRectF(0, 32, 1600, 968), 32 },
        { "no top panel", QRectF(0, 0, 1600, 960), plainMenuBarHeight },
        { "a panel at the left only", QRectF(48, 0, 1552, 1000), plainMenuBarHeight },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Notch notch = notchOf(QRectF(0, 0, 1600, 1000), c.available);
        EXPECT_EQ(notch.menuBarH, c.menuBarH);
        EXPECT_EQ(notch.notchW, 120);
    }
}

TEST(PrinterLayout, TheSlotWidensFromTheNotchToTheCard)
{
    // A notch of 185 and a card of 360: closed, a frame of 201 round a
    // body of 185; open, a body of 396 in a frame of 412 with a lip of 356.
    const double closed = slotWidth(360, 185, 0);
    EXPECT_EQ(closed, 185);
    const Slot shut = slotIn(600, 32, closed);
    EXPECT_EQ(shut.frame.width(), 201);
    EXPECT_EQ(shut.frame.height(), 38) << "it reaches 6 below the notch";
    EXPECT_EQ(shut.frame.center().x(), 300);

    const double open = slotWidth(360, 185, 1);
    EXPECT_EQ(open, 396);
    const Slot wide = slotIn(600, 32, open);
    EXPECT_EQ(wide.frame.width(), 412);
    EXPECT_EQ(wide.lip.width(), 356);
    EXPECT_EQ(wide.lip.height(), 3);
    EXPECT_EQ(wide.lip.bottom(), wide.frame.bottom() - 4);
    EXPECT_EQ(wide.lip.center().x(), 300);

    EXPECT_EQ(slotIn(600, 32, 30).lip.width(), 0) << "a body narrower than 40 has no lip";
    EXPECT_GT(slotWidth(360, 185, 1.05), open) << "a spring's overshoot widens it further";
}

TEST(PrinterLayout, TheSlotsOutlineFlaresAtTheTopAndRoundsAtTheBottom)
{
    const QRectF r(0, 0, 201, 38);
    const QPainterPath path = slotPath(r);
    EXPECT_EQ(path.boundingRect(), r);
    // The body between the flares, full height.
    EXPECT_TRUE(path.contains(QPointF(100, 37)));
    EXPECT_TRUE(path.contains(QPointF(9, 20)));
    EXPECT_FALSE(path.contains(QPointF(7, 20))) << "beside the body, below the flare";
    // The flare fills the top corner and curves away below it.
    EXPECT_TRUE(path.contains(QPointF(6, 1)));
    EXPECT_FALSE(path.contains(QPointF(6, 3)));
    EXPECT_TRUE(path.contains(QPointF(195, 1)));
    EXPECT_FALSE(path.contains(QPointF(195, 3)));
    // The bottom corners are rounded by 14.
    EXPECT_FALSE(path.contains(QPointF(9.5, 37.5)));
    EXPECT_TRUE(path.contains(QPointF(22, 37.5)));
}

TEST(PrinterLayout, TheCardComesOutOfTheMouth)
{
    const QSizeF card(360, 700);
    const QRectF hidden = cardRect(560, card, 32, 0, 0);
    EXPECT_EQ(hidden.bottom(), 38) << "wholly above the mouth";
    EXPECT_EQ(hidden.left(), 100);
    EXPECT_EQ(cardRect(560, card, 32, 700, 0).top(), 38) << "fully fed, its top edge at the mouth";
    EXPECT_EQ(cardRect(560, card, 32, 700, 20).top(), 58);
    EXPECT_EQ(controlsTop(32, 700), 32 + 6 + 700 + 14);
}

TEST(PrinterLayout, APullMovesTheCardWithResistanceBeyondThirtyPoints)
{
    const struct {
        double pull;
        double drag;
    } cases[] = { { -40, 0 }, { 0, 0 }, { 20, 20 }, { 30, 30 }, { 100, 89.5 }, { 30 + 250 / 0.85, 280 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pull);
        EXPECT_NEAR(dragForPull(c.pull), c.drag, 1e-9);
    }
    // A card 700 high tears past a drag of 280: a pull of about 324.1.
    EXPECT_FALSE(tearsAt(280, 700));
    EXPECT_TRUE(tearsAt(dragForPull(324.2), 700));
    EXPECT_FALSE(tearsAt(dragForPull(324.1), 700));
}

TEST(PrinterLayout, ATearingCardTurnsWithItsDrag)
{
    EXPECT_EQ(cardTurn(false, 300), 0) << "no turn before the tear";
    EXPECT_NEAR(cardTurn(true, 288), 2.06, 0.005);
    // Falling away: the pull of 288, the jerk of 8 and 0.6 × 700.
    EXPECT_NEAR(cardTurn(true, 288 + 8 + 420), 5.11, 0.005);
}

TEST(PrinterLayout, TheControlsBarHoldsShareTheHintAndClose)
{
    const QFont font = controlsFont();
    ASSERT_TRUE(familyResolved(font)) << QFontInfo(font).family().toStdString();
    const Controls c = controls(font);
    EXPECT_EQ(c.hint, QStringLiteral("Pull down to tear off"));
    EXPECT_EQ(c.closeTitle, QStringLiteral("Close"));
    EXPECT_EQ(c.closeHelp, QStringLiteral("File it to Quorlanes without tearing"));
    EXPECT_EQ(c.close.height(), 32);
    EXPECT_EQ(c.bar.height(), 40) << "Close and 4 of padding above and below";
    EXPECT_NEAR(c.bar.right() - c.close.right(), 4, 1e-9);
    EXPECT_NEAR(c.close.left() - c.hintText.right(), 10 + 4, 1e-9) << "the hint's padding, then the spacing";
    EXPECT_NEAR(c.share.left(), 4, 1e-9) << "Share comes first";
    EXPECT_EQ(c.shareTitle, QStringLiteral("Share"));
    EXPECT_EQ(c.shareHelp, QStringLiteral("Share this card as an image"));
    EXPECT_EQ(c.share.height(), 32);
    EXPECT_NEAR(c.shareSymbol.left() - c.share.left(), 14, 1e-9);
    EXPECT_NEAR(c.share.right() - c.shareText.right(), 14, 1e-9);
    EXPECT_NEAR(c.hintSymbol.left(), c.share.right() + 4 + 10, 1e-9) << "the spacing, then the hint's padding";
    EXPECT_NEAR(c.closeSymbol.left() - c.close.left(), 14, 1e-9);
    EXPECT_NEAR(c.close.right() - c.closeText.right(), 14, 1e-9);
    EXPECT_DOUBLE_EQ(c.hintText.center().y(), c.close.center().y());
    EXPECT_GT(c.hintText.width(), c.closeText.width());
}

} // namespace
