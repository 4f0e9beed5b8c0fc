#include "Screens/CardsScreen.h"

#include "App/AppModelTestSupport.h"
#include "Interface/Theme/Animation.h"
#include "Interface/Widgets/AdaptiveButton.h"
#include "Interface/Widgets/Theme.h"

#include <QImage>
#include <QTest>

namespace {

class CardsScreenTest : public AppModelFixture {
protected:
    CardsScreenTest()
        : animation(desk.clock)
    {
        at(2026, 3, 20, 12);
    }

    void card(int day, double seconds)
    {
        record("org.example.Editor", localTime(2026, 3, day, 9), seconds);
        db->saveCard(model->summary(localTime(2026, 3, day), now()), localTime(2026, 3, day, 18));
        model->refresh();
    }

    std::unique_ptr<CardsScreen> open()
    {
        auto screen = std::make_unique<CardsScreen>(services);
        screen->resize(1100, 900);
        return screen;
    }

    AnimationDriver animation;
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(CardsScreenTest, ThePrintButtonFitsTheDayInView)
{
    auto screen = open();
    AdaptiveButton* button = screen->printButton();
    EXPECT_TRUE(button->isHidden()); // nothing in view

    record("org.example.Editor", localTime(2026, 3, 11, 9), 59);
    record("org.example.Editor", localTime(2026, 3, 12, 9), 60);
    screen->archive().show(localTime(2026, 3, 11));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "Print this day");
    EXPECT_FALSE(button->isEnabled());
    screen->archive().show(localTime(2026, 3, 12));
    EXPECT_TRUE(button->isEnabled());

    card(2, 3600);
    screen->archive().show(localTime(2026, 3, 2));
    EXPECT_EQ(button->text(), "Reprint");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(printer.days(), QStringList { "2026-03-02" });
}

TEST_F(CardsScreenTest, TheStackAndThePagerFollowTheCards)
{
    auto screen = open();
    CardsLayout l = screen->currentLayout();
    EXPECT_TRUE(l.empty);
    EXPECT_FALSE(l.pager);

    card(2, 3600);
    l = screen->currentLayout();
    EXPECT_FALSE(l.empty);
    EXPECT_FALSE(l.pager); // one card: no pager row
    EXPECT_TRUE(l.tonight);
    EXPECT_TRUE(l.olderPeek.isEmpty());

    card(3, 1800);
    card(4, 600);
    l = screen->currentLayout();
    EXPECT_TRUE(l.pager);
    ASSERT_EQ(l.thumbnails.size(), 3);
    // The oldest on the left, the newest on the right.
    EXPECT_LT(l.thumbnails[2].left(), l.thumbnails[0].left());
    EXPECT_FALSE(l.olderPeek.isEmpty());

    // Left Arrow starts the turn towards the older card.
    QTest::keyClick(screen.get(), Qt::Key_Left);
    desk.clock.advance(1);
    EXPECT_DOUBLE_EQ(screen->archive().dragX(), -700);
}

TEST_F(CardsScreenTest, TheFrontCardAndTheCalendarArePainted)
{
    const ScopedAppearance light(Appearance::light);
    card(2, 3600);
    card(3, 1800);
    auto screen = open();
    QImage picture(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&picture);
    const CardsLayout l = screen->currentLayout();
    // The card's paper, not the screen's ground, in the middle of the front card.
    const QColor ground = picture.pixelColor(int(l.main.left() + 10), int(l.main.bottom() - 10));
    const QColor paper = picture.pixelColor(l.front.center().toPoint());
    EXPECT_NE(paper, ground);
    // 2 March had an hour, the busiest day: its tile is the full accent.
    const QColor busiest = picture.pixelColor(l.dayCells[1].topLeft().toPoint() + QPoint(4, 4));
    EXPECT_EQ(busiest.rgb(), Theme::color(ThemeColor::accent).rgb());
}

} // namespace
