#include "ui/screens/TodayScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/base/Formatters.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/BriefCard.h"
#include "ui/card/CardView.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/DailyBarsChart.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/DayDial.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/HourlyChart.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Theme.h"
#include "ui/screens/RootView.h"
#include "ui/screens/TodayParts.h"

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// A week of work up to Monday 14 December 2026, 10:00.
class TodayScreenTest : public AppModelFixture {
protected:
    TodayScreenTest()
    {
        at(2026, 12, 14, 10, 0);
        for (int day = 6; day <= 13; ++day)
            work(localTime(2026, 12, day, 9), 3600);
        work(localTime(2026, 12, 14, 8), 1800);
        model->refresh();
    }

    std::unique_ptr<TodayScreen> open(int width = 1400)
    {
        auto screen = std::make_unique<TodayScreen>(services);
        screen->resize(width, 1200);
        screen->show();
        settle();
        return screen;
    }

    // Lets the layouts run, as the event loop would.
    static void settle()
    {
        for (int i = 0; i < 12; ++i)
            QApplication::processEvents();
    }

    // Moves the virtual clock and draws a frame.
    void later(double seconds)
    {
        desk.clock.advance(seconds);
        animation.tick();
    }

    AnimationDriver animation { desk.clock };
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(TodayScreenTest, OpensOnTodayWithTheLiveCardAndLoadsNothing)
{
    auto screen = open();
    EXPECT_EQ(screen->title(), "Today");
    EXPECT_FALSE(screen->pastDay());
    EXPECT_FALSE(screen->range());
    EXPECT_TRUE(screen->showsLiveCard());
    EXPECT_TRUE(screen->liveColumn()->isVisible());
    EXPECT_EQ(screen->summary(), model->today());
    EXPECT_EQ(screen->liveColumn()->schedule(), "Prints at 18:00");
    EXPECT_TRUE(screen->liveColumn()->printButton()->isEnabled());
    EXPECT_FALSE(screen->filterBar()->canGoForward());
}

TEST_F(TodayScreenTest, TheLiveCardButtonHidesTheColumnAndRemembers)
{
    auto screen = open();
    screen->liveCardButton()->click();
    later(2); // it slides out
    EXPECT_FALSE(screen->liveColumn()->isVisible());
    EXPECT_EQ(screen->liveCardButton()->symbol(), "doc.plaintext");
    EXPECT_EQ(screen->liveCardButton()->toolTip(), "Show today's card");
    EXPECT_EQ(settings.boolValue("showLiveCard"), false);
    // A new screen starts with the stored choice.
    EXPECT_FALSE(open()->liveColumn()->isVisible());
}

TEST_F(TodayScreenTest, APastDayLoadsAndReloadsOnEveryRefresh)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::today, -1, std::nullopt });
    EXPECT_EQ(screen->title(), "Yesterday");
    later(2); // the live card slides out
    EXPECT_FALSE(screen->liveColumn()->isVisible());
    ASSERT_TRUE(screen->pastDay());
    EXPECT_EQ(screen->pastDay()->total, 3600);
    EXPECT_TRUE(screen->filterBar()->canGoForward());
    // Last Sunday had the same hour: the chip says so.
    ASSERT_TRUE(screen->comparison());
    EXPECT_TRUE(screen->comparison()->text.startsWith("Same as last "));

    record("org.example.Editor", localTime(2026, 12, 13, 20), 600);
    model->refresh();
    EXPECT_EQ(screen->pastDay()->total, 4200);
}

TEST_F(TodayScreenTest, ARangeOpensOneOfItsDays)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_EQ(screen->title(), "Last 7 days");
    ASSERT_TRUE(screen->range());
    EXPECT_EQ(screen->range()->days.size(), 7);
    EXPECT_FALSE(screen->pastDay());

    screen->openDay(localTime(2026, 12, 10));
    EXPECT_EQ(screen->choice().preset, DatePreset::custom);
    EXPECT_EQ(screen->choice().offset, 0);
    EXPECT_EQ(screen->choice().custom, (Period { localTime(2026, 12, 10), 1 }));
    EXPECT_FALSE(screen->range());
    ASSERT_TRUE(screen->pastDay());
    EXPECT_EQ(screen->pastDay()->total, 3600);
}

TEST_F(TodayScreenTest, EmptyDaysAndRangesSayWhy)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::today, -30, std::nullopt });
    auto notes = screen->sections()->findChildren<EmptyNote*>();
    EXPECT_EQ(notes.size(), 1);
    EXPECT_TRUE(screen->sections()->findChildren<BreakdownRow*>().isEmpty());

    screen->setChoice(PeriodChoice { DatePreset::week, -3, std::nullopt });
    EXPECT_EQ(screen->sections()->findChildren<EmptyNote*>().size(), 1);
    EXPECT_TRUE(screen->sections()->findChildren<StatTile*>().isEmpty());

    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_TRUE(screen->sections()->findChildren<EmptyNote*>().isEmpty());
    EXPECT_EQ(screen->sections()->findChildren<StatTile*>().size(), 4);
}

// A day with nothing yet says the clock is running, unless the desktop
// hides the front window: then nothing runs, and the day says why and what
// to do, until the desktop shows it again.
TEST_F(TodayScreenTest, AnEmptyTodaySaysWhyNothingIsRecordedWhileBlind)
{
    at(2026, 12, 15, 10, 0);
    model->refresh();
    auto screen = open();
    const auto note = [&] {
        const QList<EmptyNote*> notes = screen->sections()->findChildren<EmptyNote*>();
        return notes.size() == 1 ? notes.first()->title() : QStringLiteral("(%1 notes)").arg(notes.size());
    };
    EXPECT_EQ(note(), "The clock is running");

    const QString why = QStringLiteral("GNOME does not show apps which window is in front. Turn on the Quorlane "
                                       "extension in Settings to start recording.");
    desk.workspace.setBlindness(why);
    settle();
    EXPECT_EQ(note(), "Can\u2019t see the front window");
    EXPECT_EQ(screen->sections()->findChild<EmptyNote*>()->message(), why);

    desk.workspace.setBlindness(std::nullopt);
    settle();
    EXPECT_EQ(note(), "The clock is running");
}

// A store whose session table lacks a column reads as nothing at all; that
// is not an empty day, and the store's own reason stands where the figures
// would, until it can be read again.
TEST_F(TodayScreenTest, AStoreThatCannotBeReadIsSaidNotShownAsAnEmptyDay)
{
    auto screen = open();
    ASSERT_EQ(db->exec("ALTER TABLE session RENAME COLUMN device TO origin"), 0);
    model->refresh();
    settle();
    const QList<EmptyNote*> notes = screen->sections()->findChildren<EmptyNote*>();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.first()->title(), "Quorlane cannot read its database");
    EXPECT_EQ(notes.first()->message(), "No such column: device.");
    EXPECT_EQ(model->readProblem(), "Quorlane cannot read its database: no such column: device.");
    // Nor does the live card print a day of zeros beside it.
    LiveCardColumn* live = screen->liveColumn();
    const QList<EmptyNote*> liveNotes = live->findChildren<EmptyNote*>();
    ASSERT_EQ(liveNotes.size(), 1);
    EXPECT_EQ(liveNotes.first()->message(), "No such column: device.");
    EXPECT_TRUE(live->preview()->isHidden());
    EXPECT_FALSE(live->printButton()->isEnabled());

    ASSERT_EQ(db->exec("ALTER TABLE session RENAME COLUMN origin TO device"), 0);
    model->refresh();
    settle();
    EXPECT_EQ(model->readProblem(), std::nullopt);
    EXPECT_TRUE(screen->sections()->findChildren<EmptyNote*>().isEmpty());
    EXPECT_TRUE(live->findChildren<EmptyNote*>().isEmpty());
    EXPECT_FALSE(live->preview()->isHidden());
}

TEST_F(TodayScreenTest, TheLiveColumnSlidesOnTheDriver)
{
    auto screen = open();
    EXPECT_DOUBLE_EQ(screen->liveShown(), 1);
    EXPECT_EQ(screen->liveSlot()->width(), 385);
    EXPECT_EQ(screen->liveColumn()->x(), 1);

    // Out towards the trailing edge: the slot narrows as the column goes.
    screen->liveCardButton()->click();
    later(0.12);
    const double partway = screen->liveShown();
    EXPECT_GT(partway, 0.05);
    EXPECT_LT(partway, 0.95);
    EXPECT_GT(screen->liveColumn()->x(), 1);
    EXPECT_LT(screen->liveSlot()->width(), 385);
    EXPECT_NE(screen->liveColumn()->graphicsEffect(), nullptr); // fading
    later(2);
    EXPECT_DOUBLE_EQ(screen->liveShown(), 0);
    EXPECT_TRUE(screen->liveSlot()->isHidden());

    // And back in.
    screen->liveCardButton()->click();
    later(0.12);
    EXPECT_GT(screen->liveShown(), 0.05);
    EXPECT_FALSE(screen->liveSlot()->isHidden());
    later(2);
    EXPECT_DOUBLE_EQ(screen->liveShown(), 1);
    EXPECT_EQ(screen->liveSlot()->width(), 385);
    EXPECT_EQ(screen->liveColumn()->graphicsEffect(), nullptr);

    // Leaving today slides it out too; reduced motion goes straight there.
    animation.setReduceMotion(true);
    screen->setChoice(PeriodChoice { DatePreset::today, -1, std::nullopt });
    EXPECT_DOUBLE_EQ(screen->liveShown(), 0);
    EXPECT_TRUE(screen->liveSlot()->isHidden());
}

TEST_F(TodayScreenTest, ADayOpenedFromARangeFadesInWithASpring)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_DOUBLE_EQ(screen->dayOpening(), 1);
    EXPECT_EQ(screen->sections()->graphicsEffect(), nullptr);

    screen->openDay(localTime(2026, 12, 10));
    EXPECT_DOUBLE_EQ(screen->dayOpening(), 0);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(screen->sections()->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    later(0.1);
    EXPECT_GT(fade->opacity(), 0.05);
    EXPECT_LT(fade->opacity(), 1);
    later(2);
    EXPECT_DOUBLE_EQ(screen->dayOpening(), 1);
    EXPECT_EQ(screen->sections()->graphicsEffect(), nullptr);

    animation.setReduceMotion(true);
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    screen->openDay(localTime(2026, 12, 11));
    EXPECT_DOUBLE_EQ(screen->dayOpening(), 1);
    EXPECT_EQ(screen->sections()->graphicsEffect(), nullptr);
}

TEST_F(TodayScreenTest, BreakdownBarsGrowInOnceAfterAWait)
{
    auto screen = open();
    const auto rows = screen->sections()->findChildren<BreakdownRow*>();
    ASSERT_FALSE(rows.isEmpty());
    BreakdownRow* row = rows.first();
    const double full = row->share() * 300;
    ASSERT_GT(full, 4);
    EXPECT_DOUBLE_EQ(row->barWidth(300), 4); // the stub
    later(0.15);
    EXPECT_DOUBLE_EQ(row->barWidth(300), 4); // still waiting
    later(0.25);
    EXPECT_GT(row->barWidth(300), 4);
    EXPECT_LT(row->barWidth(300), full);
    later(3);
    EXPECT_NEAR(row->barWidth(300), full, 1e-6);

    // A refresh with fresh figures of today brings the sections back as
    // they stood: no second entrance every half minute.
    work(localTime(2026, 12, 14, 9), 600);
    model->refresh();
    BreakdownRow* fresh = screen->sections()->findChildren<BreakdownRow*>().first();
    EXPECT_NEAR(fresh->barWidth(300), fresh->share() * 300, 1e-6);
    EXPECT_DOUBLE_EQ(screen->sections()->findChild<DayDial*>()->revealed(), 1);

    animation.setReduceMotion(true);
    screen->setChoice(PeriodChoice { DatePreset::today, -1, std::nullopt });
    settle(); // shown
    const auto grown = screen->sections()->findChildren<BreakdownRow*>();
    ASSERT_FALSE(grown.isEmpty());
    EXPECT_NEAR(grown.first()->barWidth(300), grown.first()->share() * 300, 1e-6);
}

TEST_F(TodayScreenTest, TheDialStandsAboveItsDetailsAndGrowsInANarrowWindow)
{
    auto screen = open(1600);
    auto dial = [&] { return screen->sections()->findChild<DayDial*>(); };
    ASSERT_NE(dial(), nullptr);
    EXPECT_DOUBLE_EQ(dial()->dialSize(), 260);
    const auto chip = screen->sections()->findChild<ComparisonChipView*>();
    ASSERT_NE(chip, nullptr);
    // Side by side: the details start right of the dial.
    EXPECT_GT(chip->mapTo(screen.get(), QPoint()).x(), dial()->mapTo(screen.get(), QPoint()).x() + 260);

    screen->resize(1000, 1200);
    settle();
    EXPECT_DOUBLE_EQ(dial()->dialSize(), 280);
    EXPECT_GT(chip->mapTo(screen.get(), QPoint()).y(), dial()->mapTo(screen.get(), QPoint()).y() + 280);

    screen->resize(1600, 1200);
    settle();
    EXPECT_DOUBLE_EQ(dial()->dialSize(), 260);
}

TEST_F(TodayScreenTest, TheDeepWorkRingExplainsTheStampOnHover)
{
    auto screen = open();
    FloatingTipHost host(screen.get(), &animation);
    const auto tips = screen->sections()->findChildren<HoverTip*>();
    ASSERT_EQ(tips.size(), 1);
    auto* ring = qobject_cast<QWidget*>(tips.first()->parent());
    ASSERT_NE(ring, nullptr);
    QEnterEvent enter(QPointF(18, 18), ring->mapToGlobal(QPointF(18, 18)), ring->mapToGlobal(QPointF(18, 18)));
    QApplication::sendEvent(ring, &enter);
    EXPECT_TRUE(tips.first()->hover());
    EXPECT_FALSE(tips.first()->below());
    later(1); // faded in
    EXPECT_EQ(host.placedTips().size(), 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ring, &leave);
    EXPECT_FALSE(tips.first()->hover());

    // Today's half hour of deep work, and the words of a day past the stamp.
    const ChartTooltip tip = stampProgressTip(dayTiles(model->today(), true, now()));
    EXPECT_EQ(tip.title, "Toward the 3h stamp");
    EXPECT_EQ(tip.value, "30m of 3h");
    EXPECT_EQ(tip.caption, "2h 30m to go \u00b7 runs of 25m+ in Productivity apps");
    EXPECT_EQ(tip.accent, Theme::color(ThemeColor::accentText));
    EXPECT_FALSE(tip.caretUp);
    DaySummary long_ = model->today();
    long_.deepWork = 4 * 3600;
    EXPECT_EQ(stampProgressTip(dayTiles(long_, false, now())).caption, "DEEP WORK 3H+ earned");
}

TEST_F(TodayScreenTest, AHeroTileLightsUpUnderThePointerWithASpring)
{
    auto screen = open();
    AppHeroTile* tile = screen->sections()->findChild<AppHeroTile*>();
    ASSERT_NE(tile, nullptr);
    QEnterEvent enter(QPointF(20, 20), tile->mapToGlobal(QPointF(20, 20)), tile->mapToGlobal(QPointF(20, 20)));
    QApplication::sendEvent(tile, &enter);
    EXPECT_DOUBLE_EQ(tile->hover(), 0);
    later(0.08);
    EXPECT_GT(tile->hover(), 0.05);
    EXPECT_LT(tile->hover(), 1);
    later(2);
    EXPECT_DOUBLE_EQ(tile->hover(), 1);
    // Lit, its shadow in its tint falls below the tile; at rest none does.
    const auto shadeBelow = [&] {
        QImage image(tile->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        tile->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRectF box = tile->tileRect();
        return qAlpha(image.pixel(int(box.center().x()), int(box.bottom()) + 6));
    };
    EXPECT_GT(shadeBelow(), 0);
    // The first tile's shadow also reaches past the row's outer end, into
    // the column's side, where the row itself cannot paint.
    const auto shadeBeside = [&] {
        QWidget* page = screen->scrollArea()->widget();
        QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
        page->render(&image);
        const QRectF box = tile->tileRect();
        const QPoint beside = tile->mapTo(page, QPoint(int(box.left()) - 6, int(box.center().y())));
        return image.pixelColor(beside);
    };
    const QColor lit = shadeBeside();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    later(2);
    EXPECT_DOUBLE_EQ(tile->hover(), 0);
    EXPECT_EQ(shadeBelow(), 0);
    EXPECT_NE(shadeBeside(), lit);
}

TEST_F(TodayScreenTest, PixelsOfTheLiveColumnAndAGrownBar)
{
    const ScopedAppearance light(Appearance::light);
    auto screen = open();
    later(3); // every bar grown
    QImage picture(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&picture);
    // The live column's header stands on the surface.
    const QPoint header = screen->liveSlot()->geometry().topLeft() + QPoint(12, 8);
    EXPECT_EQ(picture.pixelColor(header).rgb(), Theme::color(ThemeColor::surface).rgb());
    // The first breakdown bar is filled in its category's colour near its
    // start, and its track shows past its share.
    BreakdownRow* row = screen->sections()->findChildren<BreakdownRow*>().first();
    const QPoint bar = row->mapTo(screen.get(), QPoint(int(row->barWidth(row->width()) / 2), row->height() - 3));
    EXPECT_EQ(picture.pixelColor(bar).rgb(), Theme::color(ThemeColor::makeColor).rgb());

    // Hidden, the scroll column's ground takes its place.
    animation.setReduceMotion(true);
    screen->liveCardButton()->click();
    settle();
    screen->render(&picture);
    EXPECT_NE(picture.pixelColor(header).rgb(), Theme::color(ThemeColor::surface).rgb());
}

TEST_F(TodayScreenTest, ARefreshOfTheSameDayKeepsThePlaceTheTipAndTheHover)
{
    auto screen = open();
    screen->resize(1400, 600);
    settle();
    FloatingTipHost host(screen.get(), &animation);
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);

    // The pointer on 08:00 of the hourly chart, and on the first hero tile.
    QWidget* sections = screen->sections();
    auto* chart = sections->findChild<HourlyChart*>();
    ASSERT_NE(chart, nullptr);
    const QPointF column = chart->currentLayout().columns[8].frame.center();
    QMouseEvent move(QEvent::MouseMove, column, chart->mapToGlobal(column), Qt::NoButton, {}, {});
    QApplication::sendEvent(chart, &move);
    ASSERT_EQ(chart->hover(), 8);
    auto* hero = sections->findChild<AppHeroTile*>();
    ASSERT_NE(hero, nullptr);
    QEnterEvent enter(QPointF(30, 30), hero->mapToGlobal(QPointF(30, 30)), hero->mapToGlobal(QPointF(30, 30)));
    QApplication::sendEvent(hero, &enter);
    later(2);
    ASSERT_EQ(host.placedTips().size(), 1);
    const auto tiles = sections->findChildren<StatTile*>();
    ASSERT_EQ(tiles.size(), 4);
    // The clock tile: the work goes on, so the day is longer on the clock.
    StatTile* clock = tiles.first();
    const QString before = clock->value();
    const auto clockNow = [&] { return formatDuration(model->today().onClock); };

    // Half a minute later the model brings the same day with more time.
    work(localTime(2026, 12, 14, 8, 30), 600);
    model->refresh();
    settle();
    EXPECT_EQ(screen->sections(), sections) << "updated in place, not built anew";
    EXPECT_EQ(bar->value(), 300);
    EXPECT_EQ(chart->hover(), 8);
    EXPECT_EQ(host.placedTips().size(), 1);
    EXPECT_DOUBLE_EQ(hero->hover(), 1);
    EXPECT_EQ(hero->line().seconds, model->today().lines.first().seconds);
    // The changed figure rolls to its new value and ends on it.
    EXPECT_NE(clock->value(), before);
    EXPECT_EQ(clock->value(), clockNow());
    EXPECT_TRUE(clock->valueFigure()->isRolling());
    later(2);
    EXPECT_FALSE(clock->valueFigure()->isRolling());
    EXPECT_DOUBLE_EQ(clock->valueFigure()->progress(), 1);

    // With motion reduced a new figure stands at once.
    animation.setReduceMotion(true);
    work(localTime(2026, 12, 14, 8, 40), 300);
    model->refresh();
    EXPECT_EQ(screen->sections(), sections);
    EXPECT_FALSE(clock->valueFigure()->isRolling());
    EXPECT_DOUBLE_EQ(clock->valueFigure()->progress(), 1);
    EXPECT_EQ(clock->value(), clockNow());
}

TEST_F(TodayScreenTest, ARefreshOfTheSameRangeUpdatesItsFiguresInPlace)
{
    auto screen = open();
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    settle();
    QWidget* sections = screen->sections();
    auto* total = sections->findChild<RollingFigure*>();
    ASSERT_NE(total, nullptr);
    const QString before = total->text();
    work(localTime(2026, 12, 14, 9), 600);
    model->refresh();
    EXPECT_EQ(screen->sections(), sections);
    EXPECT_NE(total->text(), before);
    EXPECT_EQ(total->text(), formatDuration(screen->range()->summary.total));
    later(2);
    EXPECT_FALSE(total->isRolling());
}

TEST_F(TodayScreenTest, ChartsAndTilesSayWhatTheyShowToAScreenReader)
{
    auto screen = open();
    auto* chart = screen->sections()->findChild<HourlyChart*>();
    ASSERT_NE(chart, nullptr);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(chart);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Chart);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Hour by hour: 08:00 30m; busiest 08:00");
    StatTile* deep = screen->sections()->findChildren<StatTile*>()[1];
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(deep);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->text(QAccessible::Name), "Deep work " + deep->value());
    EXPECT_EQ(tile->text(QAccessible::Description), deep->note());
}

TEST_F(TodayScreenTest, ShowAllTurnsToAppsAndSites)
{
    auto screen = open();
    screen->showAll();
    EXPECT_EQ(model->screen(), Screen::apps);
}

} // namespace

namespace {

// The same week with a scripted model writing the briefs.
class TodayBriefTest : public TodayScreenTest {
protected:
    TodayBriefTest()
    {
        services.ask = &chat;
        services.briefs = &briefs;
    }

    // The brief written so far: answers the running request and ends it.
    void answer(const QString& headline)
    {
        languageModel.last()->sayObject({ { "headline", headline } });
        languageModel.last()->finish();
    }

    FakeTimers timers { desk.clock };
    FakeLanguageModel languageModel;
    AskChat chat { { languageModel,
        { [this] {
             return AskContext { *db, settings, model->items(), model->dayEndsAt(), now(), {}, {}, {} };
         },
            nullptr, timers },
        desk.clock, [](const QString&) {} } };
    Briefs briefs { languageModel, [](const QString&) {} };
};

TEST_F(TodayBriefTest, TheBriefLeadsEachViewAndIsWrittenOncePerHalfHour)
{
    auto screen = open();
    BriefCard* brief = screen->brief();
    ASSERT_NE(brief, nullptr);
    EXPECT_TRUE(screen->sections()->isAncestorOf(brief));
    ASSERT_EQ(languageModel.sessions().size(), 1);
    EXPECT_TRUE(languageModel.last()->prompts().first().contains("today"));
    answer("Half an hour of work so far");
    EXPECT_EQ(brief->shownText(), "Half an hour of work so far.");
    EXPECT_TRUE(brief->isVisible());

    // A refresh within the same half hour writes nothing new; the next one
    // does.
    work(localTime(2026, 12, 14, 8, 40), 60);
    model->refresh();
    EXPECT_EQ(languageModel.sessions().size(), 1);
    EXPECT_EQ(screen->brief(), brief);
    work(localTime(2026, 12, 14, 9), 1800);
    model->refresh();
    ASSERT_EQ(languageModel.sessions().size(), 2);
    answer("An hour in");

    // A range has a brief of its own, named by its title.
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    ASSERT_EQ(languageModel.sessions().size(), 3);
    EXPECT_TRUE(languageModel.last()->prompts().first().contains("last 7 days"));
    EXPECT_TRUE(screen->sections()->isAncestorOf(brief));
    answer("A steady week");
    EXPECT_EQ(brief->shownText(), "A steady week.");

    // An empty day has none, and coming back shows the day's at once.
    screen->setChoice(PeriodChoice { DatePreset::today, -30, std::nullopt });
    EXPECT_FALSE(brief->isVisible());
    EXPECT_EQ(languageModel.sessions().size(), 3);
    screen->setChoice(PeriodChoice { DatePreset::today, 0, std::nullopt });
    settle();
    EXPECT_EQ(languageModel.sessions().size(), 3);
    EXPECT_EQ(brief->shownText(), "An hour in.");
    EXPECT_TRUE(brief->isVisible());
}

// A brief whose writing fails leaves: the keyboard on one of its buttons
// goes on to the next control of the screen, ring and all, not out of it to
// the sidebar beside it.
TEST_F(TodayBriefTest, ABriefThatFailsAndLeavesHandsTheKeyboardOnWithinTheScreen)
{
    model->setOnboarded(true);
    RootView window(services);
    window.resize(1400, 1000);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* screen = qobject_cast<TodayScreen*>(window.detailView());
    ASSERT_NE(screen, nullptr);
    BriefCard* brief = screen->brief();
    ASSERT_NE(brief, nullptr);
    ASSERT_EQ(languageModel.sessions().size(), 1);
    later(1);
    ASSERT_TRUE(brief->isVisible()) << "reading the day";
    QAbstractButton* followUp = nullptr;
    for (QAbstractButton* button : brief->findChildren<QAbstractButton*>())
        if (button->toolTip() == QStringLiteral("Ask a follow-up"))
            followUp = button;
    ASSERT_NE(followUp, nullptr);
    KeyboardFocus::focusByKey(followUp);

    languageModel.last()->finish(ModelError { ModelError::Kind::other, QStringLiteral("refused") });
    later(1);
    EXPECT_FALSE(brief->isVisible());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(screen->isAncestorOf(focus));
    EXPECT_FALSE(brief->isAncestorOf(focus));
    EXPECT_TRUE(KeyboardFocus::shows(focus));
}

// Return on a day of the daily bars builds the screen's page anew for that
// day: the keyboard goes on to its first control, not nowhere.
TEST_F(TodayScreenTest, ADayOpenedByKeyboardKeepsTheKeyboardOnTheScreen)
{
    auto screen = open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    settle();
    auto* bars = screen->findChild<DailyBarsChart*>();
    ASSERT_NE(bars, nullptr);
    KeyboardFocus::focusByKey(bars);
    QTest::keyClick(bars, Qt::Key_Right);
    QTest::keyPress(bars, Qt::Key_Return);
    ASSERT_TRUE(screen->pastDay());
    EXPECT_TRUE(screen->findChild<DailyBarsChart*>() == nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(screen->sections()->isAncestorOf(focus));
    EXPECT_TRUE(KeyboardFocus::shows(focus));
}

TEST_F(TodayBriefTest, WithoutAModelNothingIsWrittenAndNothingShows)
{
    languageModel.setAvailability(ModelAvailability::notSet);
    auto screen = open();
    ASSERT_NE(screen->brief(), nullptr);
    EXPECT_FALSE(screen->brief()->isVisible());
    screen->setChoice(PeriodChoice { DatePreset::week, 0, std::nullopt });
    EXPECT_FALSE(screen->brief()->isVisible());
    EXPECT_TRUE(languageModel.sessions().isEmpty());
}

} // namespace
