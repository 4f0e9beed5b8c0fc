#include "ui/screens/WeekScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/base/Formatters.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/BriefCard.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Theme.h"
#include "ui/screens/SettingsParts.h"
#include "ui/screens/TodayParts.h"
#include "ui/screens/WeekChartView.h"
#include "ui/screens/WeekParts.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wednesday 16 December 2026, 15:00, with work on Monday and today and a
// quieter week before.
class WeekScreenTest : public AppModelFixture {
protected:
    WeekScreenTest()
    {
        at(2026, 12, 16, 15);
        work(localTime(2026, 12, 14, 9), 7200);
        work(localTime(2026, 12, 16, 9), 1800);
        work(localTime(2026, 12, 7, 9), 3600);
        model->refresh();
    }
    ~WeekScreenTest() override { Theme::setAppearance(Appearance::light); }

    std::unique_ptr<WeekScreen> open(const ScreenServices& with)
    {
        auto screen = std::make_unique<WeekScreen>(with, nullptr, Qt::Monday);
        screen->resize(1200, 1400);
        screen->show();
        return screen;
    }
    std::unique_ptr<WeekScreen> open() { return open(services); }

    static QStringList texts(QWidget* section)
    {
        QStringList out;
        for (ThemedText* text : section->findChildren<ThemedText*>())
            out << text->text();
        return out;
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(WeekScreenTest, OpensOnThisWeekAndPagesBackAndForth)
{
    auto screen = open();
    EXPECT_EQ(screen->offset(), 0);
    EXPECT_EQ(screen->datesText(), "Mon 14 Dec \u2013 Sun 20 Dec");
    ASSERT_TRUE(screen->data());
    EXPECT_EQ(screen->data()->total, 9000);
    EXPECT_TRUE(screen->grown());
    EXPECT_TRUE(texts(screen->totalsRow()).contains("THIS WEEK"));
    // The first week's total stands at once; a later week's rolls in from
    // the figure shown before it.
    const auto figure = [&] { return screen->totalFigure(); };
    ASSERT_NE(figure(), nullptr);
    EXPECT_TRUE(screen->totalsRow()->isAncestorOf(figure()));
    EXPECT_EQ(figure()->text(), "2h 30m");
    EXPECT_FALSE(figure()->isRolling());
    const auto chip = screen->totalsRow()->findChild<ComparisonChipView*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), "1h 30m more than the week before");
    EXPECT_FALSE(screen->pager()->currentLayout().thisWeek);

    // The dimmed forward chevron does nothing.
    QTest::mouseClick(screen->pager(), Qt::LeftButton, {}, screen->pager()->currentLayout().forward.center().toPoint());
    EXPECT_EQ(screen->offset(), 0);

    QTest::mouseClick(screen->pager(), Qt::LeftButton, {}, screen->pager()->currentLayout().back.center().toPoint());
    EXPECT_EQ(screen->offset(), -1);
    EXPECT_EQ(screen->datesText(), "Mon 7 Dec \u2013 Sun 13 Dec");
    EXPECT_EQ(screen->header()->findChild<WeekPagerView*>(), screen->pager());
    EXPECT_EQ(screen->data()->days.first().calendarDate, QDate(2026, 12, 7));
    EXPECT_EQ(screen->data()->total, 3600);
    EXPECT_TRUE(texts(screen->totalsRow()).contains("WEEK TOTAL"));
    EXPECT_EQ(figure()->text(), "1h 00m");
    EXPECT_TRUE(figure()->isRolling());
    desk.clock.advance(3);
    EXPECT_FALSE(figure()->isRolling());
    EXPECT_DOUBLE_EQ(figure()->progress(), 1);
    EXPECT_EQ(screen->totalsRow()->findChild<ComparisonChipView*>(), nullptr) << "nothing the week before";
    ASSERT_TRUE(screen->pager()->currentLayout().thisWeek);
    // "This week" shows in the pager's room; it still ends at the header's edge.
    EXPECT_EQ(screen->pager()->geometry().right(), screen->header()->rect().right());

    screen->back();
    EXPECT_EQ(screen->offset(), -2);
    screen->forward();
    EXPECT_EQ(screen->offset(), -1);
    QTest::mouseClick(
        screen->pager(), Qt::LeftButton, {}, screen->pager()->currentLayout().thisWeek->center().toPoint());
    EXPECT_EQ(screen->offset(), 0);
    EXPECT_TRUE(screen->grown());
}

TEST_F(WeekScreenTest, EveryRefreshReloadsTheShownWeek)
{
    auto screen = open();
    screen->back();
    work(localTime(2026, 12, 10, 9), 1200);
    model->refresh();
    EXPECT_EQ(screen->offset(), -1);
    EXPECT_EQ(screen->data()->total, 4800);
    EXPECT_EQ(screen->chart()->days().size(), 7);
    EXPECT_EQ(screen->chart()->days()[3].summary.total, 1200);
}

TEST_F(WeekScreenTest, AClickOnAnyDayOpensItInThePrintedCards)
{
    auto screen = open();
    const WeekChart::Layout layout = screen->chart()->currentLayout();
    for (const int i : { 0, 5 }) { // a day that was, a day to come
        SCOPED_TRACE(i);
        model->setScreen(Screen::week);
        // Low in the column, below the room the widget leaves over the plot.
        const QRectF frame = layout.columns[i].frame;
        const QPointF point(frame.center().x(), frame.bottom() - 2 + WeekChart::topRoom);
        QTest::mouseClick(screen->chart(), Qt::LeftButton, {}, point.toPoint());
        EXPECT_EQ(model->focusDay(), localTime(2026, 12, 14 + i));
        EXPECT_EQ(model->screen(), Screen::cards);
    }
}

TEST_F(WeekScreenTest, ReturnOnADayOpensItAndTheWeekIsNoStopOfItsOwn)
{
    auto screen = open();
    EXPECT_FALSE(screen->focusPolicy() & Qt::TabFocus);
    const QList<PaintedButton*> days = screen->chart()->dayButtons();
    ASSERT_EQ(shownButtons(days).size(), 7);
    int stops = 0;
    for (PaintedButton* day : days)
        stops += day->focusPolicy() & Qt::TabFocus ? 1 : 0;
    EXPECT_EQ(stops, 1) << "the week's days are one stop";
    EXPECT_TRUE(days[2]->accessibleName().startsWith(formatLongDay(QDate(2026, 12, 16)) + QStringLiteral(", ")));
    const WeekChart::Layout layout = screen->chart()->currentLayout();
    EXPECT_TRUE(days[2]->geometry().contains(
        (layout.columns[2].highlight.center() + QPointF(0, WeekChart::topRoom)).toPoint()));

    model->setScreen(Screen::week);
    QTest::keyClick(days[2], Qt::Key_Return);
    EXPECT_EQ(model->focusDay(), localTime(2026, 12, 16));
    EXPECT_EQ(model->screen(), Screen::cards);
}

// Days still to come show a dash, not a time: a screen reader hears them
// as still to come, in the chart's summary and on each day, while a past
// day without time reads 0m.
TEST_F(WeekScreenTest, DaysStillToComeAreReadAsTheyShow)
{
    auto screen = open();
    const QString chart = QAccessible::queryAccessibleInterface(screen->chart())->text(QAccessible::Name);
    EXPECT_EQ(chart,
        "Week: Mon 2h 00m, Tue 0m, Wed 30m, Thu still to come, Fri still to come, Sat still to come, "
        "Sun still to come; busiest Mon");
    const QList<PaintedButton*> days = screen->chart()->dayButtons();
    ASSERT_GE(days.size(), 7);
    const struct {
        int index;
        QString total;
    } cases[] = {
        { 0, "2h 00m" },
        { 1, "0m" },
        { 2, "30m" },
        { 3, "still to come" },
        { 6, "still to come" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(days[c.index]->accessibleName(),
            formatLongDay(QDate(2026, 12, 14 + c.index)) + QStringLiteral(", ") + c.total);
    }
}

TEST_F(WeekScreenTest, HoverKeepsTheNewColumnAndShowsTipsOnlyForDaysWithTime)
{
    auto screen = open();
    WeekChartView* chart = screen->chart();
    chart->setHover(0, true);
    ASSERT_TRUE(chart->tooltip());
    EXPECT_EQ(chart->tooltip()->value, "2h 00m");
    chart->setHover(1, true);
    chart->setHover(0, false); // the leave of the old column arrives late
    EXPECT_EQ(chart->hovered(), 1);
    EXPECT_FALSE(chart->tooltip()) << "Tuesday has nothing";
    chart->setHover(5, true);
    EXPECT_FALSE(chart->tooltip()) << "a day to come";

    // The shade eases in over 0.12 s and fades out in place.
    EXPECT_EQ(chart->shade(5), 0);
    desk.clock.advance(0.12);
    EXPECT_EQ(chart->shade(5), 1);
    chart->setHover(5, false);
    desk.clock.advance(0.06);
    EXPECT_GT(chart->shade(5), 0);
    EXPECT_LT(chart->shade(5), 1);
    desk.clock.advance(0.06);
    EXPECT_EQ(chart->shade(5), 0);
}

TEST_F(WeekScreenTest, SectionsFollowTheLoadedWeek)
{
    file("example.com", "Example", ItemCategory::scroll);
    record("example.com", localTime(2026, 12, 15, 12), 600);
    model->refresh();
    auto screen = open();
    const auto cards = screen->mostUsed()->findChildren<WeekItemCard*>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0]->item().name, "Editor");
    EXPECT_EQ(cards[0]->rankText(), "1");
    EXPECT_EQ(cards[1]->item().key, "example.com");
    const WeekItemCard::Parts first = cards[0]->parts();
    EXPECT_DOUBLE_EQ(first.bar.width(), first.track.width());
    EXPECT_LT(cards[1]->parts().bar.width(), cards[1]->parts().track.width());
    EXPECT_NEAR(cards[0]->width(), cards[1]->width(), 1) << "the row is shared equally";

    const auto figures = screen->totalsRow()->findChildren<WeekFigureCard*>();
    ASSERT_EQ(figures.size(), 2);
    EXPECT_EQ(figures[0]->width(), 202);
    EXPECT_EQ(figures[0]->text(), (Week::FigureText { "Daily average", "53m", "3 days on the clock" }));

    const auto awards = screen->awards()->findChildren<WeekFigureCard*>();
    ASSERT_EQ(awards.size(), 3);
    EXPECT_EQ(awards[1]->text().caption, "Most screen time \u00b7 Mon");
    EXPECT_EQ(awards[2]->text().caption, "Least screen time \u00b7 Tue");

    screen->back();
    screen->back();
    EXPECT_TRUE(screen->mostUsed()->findChildren<WeekItemCard*>().isEmpty()) << "the title alone";
    EXPECT_EQ(screen->awards()->findChildren<WeekFigureCard*>()[0]->text().figure, "\u2013");
}

TEST_F(WeekScreenTest, ARefreshOfTheSameWeekUpdatesItsSectionsInPlace)
{
    auto screen = open();
    screen->resize(1200, 600);
    for (int i = 0; i < 12; ++i)
        QApplication::processEvents();
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    QWidget* totals = screen->totalsRow();
    QWidget* mostUsed = screen->mostUsed();
    screen->chart()->setHover(0, true);
    ASSERT_TRUE(screen->chart()->tooltip());

    work(localTime(2026, 12, 16, 11), 600);
    model->refresh();
    EXPECT_EQ(screen->totalsRow(), totals) << "the same parts take the new figures";
    EXPECT_EQ(screen->mostUsed(), mostUsed);
    EXPECT_EQ(bar->value(), 200);
    EXPECT_TRUE(screen->chart()->tooltip());
    EXPECT_EQ(screen->totalFigure()->text(), "2h 40m");
    EXPECT_TRUE(screen->totalFigure()->isRolling());
    desk.clock.advance(2);
    EXPECT_FALSE(screen->totalFigure()->isRolling());
    EXPECT_EQ(screen->mostUsed()->findChild<WeekItemCard*>()->item().seconds, 9600);
}

TEST_F(WeekScreenTest, TheBriefStandsOnlyOverAWeekWithAMinute)
{
    FakeLanguageModel language;
    FakeTimers timers { desk.clock };
    AskChat chat { { language,
        { [this] {
             return AskContext { *db, settings, db->items(), 0, now(), {}, {}, {} };
         },
            nullptr, timers },
        desk.clock, [](const QString&) {} } };
    Briefs briefs(language, [](const QString&) {});
    ScreenServices withBriefs = services;
    withBriefs.ask = &chat;
    withBriefs.briefs = &briefs;
    auto screen = open(withBriefs);
    ASSERT_NE(screen->brief(), nullptr);
    EXPECT_TRUE(screen->briefHost()->isVisible());
    screen->back();
    screen->back();
    EXPECT_FALSE(screen->briefHost()->isVisible());
    // Without a writer there is no card at all, and no gap for one: the
    // totals stand one section's spacing under the header.
    auto plain = open();
    for (int i = 0; i < 12; ++i)
        QApplication::processEvents();
    EXPECT_EQ(plain->brief(), nullptr);
    EXPECT_FALSE(plain->briefHost()->isVisibleTo(plain.get()));
    const QWidget* column = plain->header()->parentWidget();
    EXPECT_EQ(plain->totalsRow()->mapTo(column, QPoint()).y(),
        plain->header()->mapTo(column, QPoint(0, plain->header()->height())).y() + 20);
}

TEST_F(WeekScreenTest, TodaysBarGlowsAndTheBarsAreDrawnInTheirColours)
{
    auto screen = open();
    animation.setReduceMotion(true);
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
        Theme::setAppearance(appearance);
        WeekChartView* chart = screen->chart();
        const QImage image = chart->grab().toImage();
        const WeekChart::Layout l = chart->currentLayout();
        // Layout points sit below the room the widget leaves above the plot.
        const auto pixel = [&](QPointF p) {
            p += QPointF(0, WeekChart::topRoom);
            return image.pixelColor(int(p.x() * image.devicePixelRatio()), int(p.y() * image.devicePixelRatio()));
        };
        ASSERT_FALSE(l.columns[0].pieces.isEmpty());
        const QRectF monday = l.columns[0].pieces[0].rect;
        // The lower end of a piece's gradient is the category's own colour.
        const QColor bottom = pixel(QPointF(monday.center().x(), monday.bottom() - 1.5));
        const QColor make = Theme::color(ThemeColor::makeColor, appearance);
        EXPECT_NEAR(bottom.red(), make.red(), 6);
        EXPECT_NEAR(bottom.green(), make.green(), 6);
        EXPECT_NEAR(bottom.blue(), make.blue(), 6);
        EXPECT_TRUE(l.columns[2].glows);
        // Beside today's bar the glow tints the ground; beside Monday's it does not.
        const QPointF besideToday(l.columns[2].bar.right() + 4, l.columns[2].bar.center().y());
        const QPointF besideMonday(l.columns[0].bar.right() + 4, besideToday.y());
        EXPECT_NE(pixel(besideToday), pixel(besideMonday));
    }
}

} // namespace
