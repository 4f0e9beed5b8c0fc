#include "ui/screens/CardsArchive.h"

#include "core/app/AppModelTestSupport.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/SettingKeys.h"
#include "core/theme/Animation.h"

#include <functional>

namespace {

// An archive of cards from 2 March 2026 on (one hour a day, a card for
// each of the days listed), on the fixture's virtual clock, whose delayed
// page-turn finishes wait in a list until the test runs them.
class CardsArchiveTest : public AppModelFixture {
protected:
    CardsArchiveTest()
        : driver(desk.clock)
    {
        at(2026, 3, 20, 12);
    }

    void cards(const QList<int>& days, bool printed = true)
    {
        for (int day : days) {
            record("org.example.Editor", localTime(2026, 3, day, 9), 3600);
            db->saveCard(model->summary(model->dayStart(localTime(2026, 3, day, 12)), now()),
                printed ? std::optional<double>(localTime(2026, 3, day, 18)) : std::nullopt);
        }
        model->refresh();
    }

    std::unique_ptr<CardsArchive> open()
    {
        auto archive
            = std::make_unique<CardsArchive>(*model, driver, [this](double seconds, std::function<void()> job) {
                  EXPECT_DOUBLE_EQ(seconds, CardsArchive::slideOutSeconds);
                  pending.append(std::move(job));
              });
        archive->loadMonthTotals();
        return archive;
    }

    void finishTurns()
    {
        const auto jobs = std::exchange(pending, {});
        for (const auto& job : jobs)
            job();
    }

    AnimationDriver driver;
    QList<std::function<void()>> pending;
};

TEST_F(CardsArchiveTest, ArrowsPageOneCardAndSpringBackAtTheEnds)
{
    cards({ 2, 3, 4 });
    auto archive = open();
    ASSERT_EQ(model->cards().size(), 3);
    EXPECT_EQ(archive->current()->day, "2026-03-04"); // newest first

    // At the newest card, Right only springs back.
    archive->arrowKey(+1);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(archive->index(), 0);

    // Left: the card flies 700 pt left, and the index changes when it has.
    archive->arrowKey(-1);
    EXPECT_EQ(archive->index(), 0);
    desk.clock.advance(CardsArchive::slideOutSeconds);
    EXPECT_DOUBLE_EQ(archive->dragX(), -700);
    finishTurns();
    EXPECT_EQ(archive->index(), 1);
    EXPECT_DOUBLE_EQ(archive->dragX(), 40); // enters from the other side…
    desk.clock.advance(3);
    EXPECT_NEAR(archive->dragX(), 0, 0.1); // …and springs to the centre

    // Two presses inside one turn move one card.
    archive->arrowKey(-1);
    archive->arrowKey(-1);
    finishTurns();
    EXPECT_EQ(archive->index(), 2);

    // At the oldest card, Left springs back.
    archive->arrowKey(-1);
    EXPECT_TRUE(pending.isEmpty());
    EXPECT_EQ(archive->index(), 2);
}

TEST_F(CardsArchiveTest, ADragPagesOnlyBeyondItsThreshold)
{
    cards({ 2, 3, 4 });
    const struct {
        const char* name;
        double translation;
        double predicted;
        int index;
    } cases[] = {
        { "exactly -120", -100, -100, 1 },
        { "just past -120", -100.01, -100, 2 },
        { "exactly 120", 100, 100, 1 },
        { "just past 120", 100.01, 100, 0 },
        { "a flick: short drag, long throw", -20, -600, 2 },
        { "a flick to the right", 20, 600, 0 },
        { "a throw back against the drag", -150, 200, 1 },
    };
    for (const auto& c : cases) {
        auto archive = open();
        archive->arrowKey(-1);
        finishTurns();
        ASSERT_EQ(archive->index(), 1);
        archive->dragChanged(c.translation);
        EXPECT_DOUBLE_EQ(archive->dragX(), c.translation) << c.name;
        archive->dragEnded(c.translation, c.predicted);
        finishTurns();
        EXPECT_EQ(archive->index(), c.index) << c.name;
    }
}

TEST(CardsArchiveThrow, AThrowCarriesAboutHalfASecondOfItsSpeed)
{
    EXPECT_DOUBLE_EQ(CardsArchive::predictedEnd(-80, 0), -80);
    EXPECT_NEAR(CardsArchive::predictedEnd(0, 1000), 499, 0.01);
    EXPECT_NEAR(CardsArchive::predictedEnd(30, -2000), 30 - 998, 0.01);
}

TEST_F(CardsArchiveTest, ThumbnailsTurnTowardsTheirCard)
{
    cards({ 2, 3, 4, 5 });
    auto archive = open();
    archive->selectThumbnail(0); // the one in front: nothing
    EXPECT_TRUE(pending.isEmpty());
    archive->selectThumbnail(3); // older: flies left
    desk.clock.advance(1);
    EXPECT_DOUBLE_EQ(archive->dragX(), -700);
    finishTurns();
    EXPECT_EQ(archive->index(), 3);
    archive->selectThumbnail(1); // newer: flies right
    desk.clock.advance(1);
    EXPECT_DOUBLE_EQ(archive->dragX(), 700);
    finishTurns();
    EXPECT_EQ(archive->index(), 1);

    // The card in front while a preview shows: the preview goes, and the
    // card comes back with a turn.
    archive->show(localTime(2026, 3, 12));
    ASSERT_TRUE(archive->preview());
    archive->selectThumbnail(1);
    EXPECT_FALSE(archive->preview());
    EXPECT_EQ(pending.size(), 1);
}

TEST_F(CardsArchiveTest, ShowingADayBringsItsCardOrAPreview)
{
    cards({ 2, 3, 4 });
    model->setFocusDay(localTime(2026, 3, 3));
    auto archive = open();
    archive->appear();
    EXPECT_EQ(archive->index(), 1);
    EXPECT_FALSE(archive->preview());
    EXPECT_FALSE(model->focusDay()); // consumed once

    // A day without a card, in another month: a preview, and the calendar
    // turns to its month; the index stays.
    record("org.example.Editor", localTime(2026, 2, 11, 9), 600);
    model->setFocusDay(localTime(2026, 2, 11));
    archive->appear();
    ASSERT_TRUE(archive->preview());
    EXPECT_EQ(archive->preview()->day, "2026-02-11");
    EXPECT_DOUBLE_EQ(archive->preview()->total, 600);
    EXPECT_EQ(archive->month().month(), 2);
    EXPECT_EQ(archive->index(), 1);
    EXPECT_EQ(archive->selectedDay(), localTime(2026, 2, 11));
    EXPECT_DOUBLE_EQ(archive->totals().value(QDate(2026, 2, 11)), 600);

    // Nothing to consume: nothing changes.
    archive->appear();
    EXPECT_TRUE(archive->preview());
}

TEST_F(CardsArchiveTest, ADayBroughtIntoViewFadesItsCardInUnderASpring)
{
    cards({ 2, 3, 4 });
    model->setFocusDay(localTime(2026, 3, 2));
    auto archive = open();
    // Opening on a day: the newest card gives way to the day's.
    archive->appear();
    EXPECT_EQ(archive->index(), 2);
    EXPECT_DOUBLE_EQ(archive->faceIn(), 0);
    ASSERT_TRUE(archive->leavingFace());
    EXPECT_EQ(archive->leavingFace()->day, "2026-03-04");
    EXPECT_TRUE(archive->moving());
    desk.clock.advance(0.12);
    EXPECT_GT(archive->faceIn(), 0.1);
    EXPECT_LT(archive->faceIn(), 1);
    desk.clock.advance(2);
    EXPECT_DOUBLE_EQ(archive->faceIn(), 1);
    EXPECT_FALSE(archive->moving());

    // The card already in front: nothing moves. From a preview (a day of
    // another month) back to a card, the preview gives way.
    archive->show(localTime(2026, 3, 2));
    EXPECT_DOUBLE_EQ(archive->faceIn(), 1);
    archive->show(localTime(2026, 2, 20));
    ASSERT_TRUE(archive->preview());
    EXPECT_DOUBLE_EQ(archive->faceIn(), 1); // a preview comes at once
    archive->show(localTime(2026, 3, 3));
    EXPECT_EQ(archive->month().month(), 3);
    EXPECT_EQ(archive->leavingFace()->day, "2026-02-20");
    EXPECT_DOUBLE_EQ(archive->faceIn(), 0);

    // A page turn ends the fade; with reduced motion there is none.
    archive->arrowKey(-1);
    EXPECT_DOUBLE_EQ(archive->faceIn(), 1);
    EXPECT_FALSE(archive->leavingFace());
    finishTurns();
    driver.setReduceMotion(true);
    archive->show(localTime(2026, 3, 4));
    EXPECT_DOUBLE_EQ(archive->faceIn(), 1);
}

TEST_F(CardsArchiveTest, AnArrowInAnEmptyArchiveClearsThePreview)
{
    auto archive = open();
    archive->show(localTime(2026, 3, 12));
    ASSERT_TRUE(archive->preview());
    archive->arrowKey(-1);
    EXPECT_FALSE(archive->preview());
    EXPECT_EQ(archive->index(), 0);
    EXPECT_FALSE(archive->current());
    EXPECT_TRUE(pending.isEmpty());
}

TEST_F(CardsArchiveTest, TheSelectedDayIsTheLogicalDayTheKeyNames)
{
    model->setDayEndsAt(4);
    cards({ 4 });
    model->printOpeningCard();
    auto archive = open();
    ASSERT_EQ(model->cards().size(), 2);
    EXPECT_EQ(archive->current()->day, "2026-03-04");
    EXPECT_EQ(archive->selectedDay(), localTime(2026, 3, 4, 4));
    // The opening card, number 0, is the oldest.
    archive->arrowKey(-1);
    finishTurns();
    EXPECT_EQ(archive->current()->day, "opening");
    EXPECT_FALSE(archive->selectedDay());
    EXPECT_FALSE(cardsMonthGrid(*archive, now(), Qt::Monday).cells[3].selected);
}

TEST_F(CardsArchiveTest, ATotalsLoadPullsALostIndexBack)
{
    cards({ 2, 3, 4 });
    auto archive = open();
    for (int i = 0; i < 2; ++i) {
        archive->arrowKey(-1);
        finishTurns();
    }
    ASSERT_EQ(archive->index(), 2);
    model->deleteAll();
    EXPECT_FALSE(archive->current());
    archive->loadMonthTotals();
    EXPECT_EQ(archive->index(), 0);
}

// Berlin: 29 March 2026 has 23 hours, 25 October 2026 has 25.
TEST_F(CardsArchiveTest, DaylightSavingDaysKeepTheirTotals)
{
    for (int dayEndsAt : { 0, 4 }) {
        model->setDayEndsAt(dayEndsAt);
        at(2026, 10, 30, 12);
        record("org.example.Editor", localTime(2026, 3, 29, 10), 1800);
        record("org.example.Editor", localTime(2026, 3, 30, 10), 900);
        record("org.example.Editor", localTime(2026, 10, 25, 10), 1200);
        record("org.example.Editor", localTime(2026, 10, 26, 10), 300);
        auto archive = open();
        archive->show(LogicalDay::startOfDate(QDate(2026, 3, 29), dayEndsAt));
        const CardsMonthGrid march = cardsMonthGrid(*archive, now(), Qt::Monday);
        EXPECT_DOUBLE_EQ(march.cells[28].seconds, 1800) << dayEndsAt;
        EXPECT_DOUBLE_EQ(march.cells[29].seconds, 900) << dayEndsAt;
        EXPECT_TRUE(march.cells[28].selected) << dayEndsAt;
        archive->show(LogicalDay::startOfDate(QDate(2026, 10, 25), dayEndsAt));
        const CardsMonthGrid october = cardsMonthGrid(*archive, now(), Qt::Monday);
        EXPECT_DOUBLE_EQ(october.cells[24].seconds, 1200) << dayEndsAt;
        EXPECT_DOUBLE_EQ(october.cells[25].seconds, 300) << dayEndsAt;
        EXPECT_TRUE(october.cells[24].selected) << dayEndsAt;
        model->deleteAll();
    }
}

TEST_F(CardsArchiveTest, TheCalendarOpensMonthsBackOnlyForASensibleSetting)
{
    const struct {
        const char* name;
        QVariant stored;
        int month; // of 2026
        int year;
    } cases[] = {
        { "absent", QVariant(), 3, 2026 },
        { "two back", 2, 1, 2026 },
        { "across the year", 5, 10, 2025 },
        { "negative", -3, 3, 2026 },
        { "absurdly far", 100000000, 3, 2026 },
        { "not a number", QStringLiteral("many"), 3, 2026 },
    };
    for (const auto& c : cases) {
        if (c.stored.isValid())
            settings.setValue(SettingKeys::debugMonthsBack.name, c.stored);
        else
            settings.remove(SettingKeys::debugMonthsBack.name);
        const QDate month = CardsArchive::defaultMonth(settings, now(), 0);
        EXPECT_EQ(month.month(), c.month) << c.name;
        EXPECT_EQ(month.year(), c.year) << c.name;
    }
}

TEST_F(CardsArchiveTest, TheMonthGridShadesByTheBusiestDayOrAnHour)
{
    at(2026, 3, 20, 12);
    record("org.example.Editor", localTime(2026, 3, 2, 9), 1800);
    record("org.example.Editor", localTime(2026, 3, 3, 9), 60);
    record("org.example.Editor", localTime(2026, 3, 4, 9), 59);
    cards({ 10 });
    auto archive = open();
    CardsMonthGrid grid = cardsMonthGrid(*archive, now(), Qt::Monday);
    // March 2026 starts on a Sunday: six blanks under Monday first.
    EXPECT_EQ(grid.leadingBlanks, 6);
    ASSERT_EQ(grid.cells.size(), 31);
    EXPECT_EQ(grid.weekdays.size(), 7);
    EXPECT_EQ(cardsMonthGrid(*archive, now(), Qt::Sunday).leadingBlanks, 0);

    const auto cell = [&](int n) { return grid.cells[n - 1]; };
    EXPECT_DOUBLE_EQ(cell(10).heat, 1); // the busiest day, an hour
    EXPECT_NEAR(cell(2).heat, 0.56, 1e-9);
    EXPECT_NEAR(cell(3).heat, 60.0 / 3600 * 0.88 + 0.12, 1e-9);
    EXPECT_EQ(cell(4).heat, 0);
    EXPECT_EQ(cell(4).helpValue, "Nothing recorded");
    EXPECT_TRUE(cell(4).helpCaption.isEmpty());
    EXPECT_EQ(cell(2).helpValue, "30m");
    EXPECT_EQ(cell(2).helpCaption, "No card yet \u00b7 click to preview");
    EXPECT_EQ(cell(10).helpCaption, "Card #0001 \u00b7 printed");
    EXPECT_TRUE(cell(10).card);
    EXPECT_TRUE(cell(10).selected); // the card in front
    EXPECT_TRUE(cell(20).today);
    EXPECT_FALSE(cell(20).future);
    EXPECT_TRUE(cell(21).future);
    EXPECT_FALSE(archive->canGoForward());
    archive->changeMonth(-1);
    EXPECT_TRUE(archive->canGoForward());

    // Over an hour on the busiest day: the scale follows it.
    record("org.example.Editor", localTime(2026, 3, 11, 8), 7200);
    model->refresh();
    archive->changeMonth(+1);
    grid = cardsMonthGrid(*archive, now(), Qt::Monday);
    EXPECT_DOUBLE_EQ(cell(11).heat, 1);
    EXPECT_NEAR(cell(10).heat, 0.5 * 0.88 + 0.12, 1e-9);
}

TEST_F(CardsArchiveTest, PrintingAPreviewSelectsTheNewCard)
{
    cards({ 2, 3 });
    record("org.example.Editor", localTime(2026, 3, 12, 9), 600);
    auto archive = open();
    archive->show(localTime(2026, 3, 12));
    ASSERT_TRUE(archive->preview());
    archive->printDay();
    EXPECT_FALSE(archive->preview());
    EXPECT_EQ(archive->index(), 0);
    ASSERT_TRUE(archive->current());
    EXPECT_EQ(archive->current()->day, "2026-03-12");
    EXPECT_EQ(printer.days(), QStringList { "2026-03-12" });

    archive->reprintCard();
    EXPECT_EQ(printer.days(), (QStringList { "2026-03-12", "2026-03-12" }));
    EXPECT_EQ(archive->index(), 0);
}

TEST(CardsTexts, CaptionsAndSubtitles)
{
    const FixedTimeZone zone("Europe/Berlin");
    CardEntry card;
    card.day = "2026-03-03";
    card.number = 42;
    card.printedAt = localTime(2026, 3, 3, 18);
    EXPECT_EQ(CardsTexts::cardCaption(card), "Card #0042 \u00b7 printed");
    EXPECT_EQ(CardsTexts::detailSubtitle(std::nullopt, card), "Card #0042 \u00b7 printed Tue 3 Mar 18:00");
    card.number = 123456;
    EXPECT_EQ(CardsTexts::cardCaption(card), "Card #123456 \u00b7 printed");

    // Stored but never printed: the number alone.
    CardEntry unprinted = card;
    unprinted.number = 7;
    unprinted.printedAt.reset();
    EXPECT_EQ(CardsTexts::cardCaption(unprinted), "Card #0007");
    EXPECT_EQ(CardsTexts::detailSubtitle(std::nullopt, unprinted), "Card #0007");
    EXPECT_EQ(CardsTexts::printedCount({ card, unprinted }), "1 printed");
    EXPECT_EQ(CardsTexts::printedCount({}), "0 printed");

    DaySummary preview;
    preview.total = 59;
    EXPECT_EQ(CardsTexts::detailSubtitle(preview, card), "Nothing recorded this day");
    preview.total = 60;
    EXPECT_EQ(CardsTexts::detailSubtitle(preview, card), "No card printed for this day");
    EXPECT_EQ(CardsTexts::detailSubtitle(std::nullopt, std::nullopt), "");

    DaySummary opening;
    opening.number = 0;
    EXPECT_EQ(CardsTexts::detailTitle(opening, 0), "Opening Day");
    DaySummary day;
    day.number = 3;
    day.dayStart = localTime(2026, 3, 3);
    EXPECT_EQ(CardsTexts::detailTitle(day, 0), "Tuesday 3 March");

    CardEntry first;
    first.day = "opening";
    EXPECT_EQ(CardsTexts::neighbourLabel(first, 0), "FIRST CARD");
    card.dayStart = localTime(2026, 3, 3);
    EXPECT_EQ(CardsTexts::neighbourLabel(card, 0), "TUE 3 MAR");

    for (const auto& [minutes, text] : { std::pair { 1080, "18:00" }, { 7, "00:07" }, { 1439, "23:59" } })
        EXPECT_EQ(CardsTexts::printTime(minutes), text) << minutes;
}

} // namespace
