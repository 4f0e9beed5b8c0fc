#include "ui/screens/AIScreen.h"
#include "AIStoreFixture.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModelTestSupport.h"
#include "core/ask/AskChat.h"
#include "core/base/Formatters.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "core/theme/SpokenTexts.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/ask/AskPanel.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"
#include "ui/screens/AITiles.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <mutex>

namespace {

AISession toolSession(AITool tool, const QString& project, double start, double seconds, int64_t tokens)
{
    AISession s;
    s.id = tool.sessionIdPrefix() + QString::number(start);
    s.tool = tool;
    s.project = project;
    s.start = start;
    s.end = start + seconds;
    s.active = seconds;
    AIBucket b;
    b.hour = static_cast<int64_t>(start / 3600);
    b.model = "claude-sonnet-4-5";
    b.input = tokens;
    b.active = seconds;
    s.buckets = { b };
    s.spans = { { s.start, s.end } };
    return s;
}

// Monday 14 December 2026, 10:00: two sessions of the week and a limit,
// read by a store on a worker thread; the user on screen since the 8th.
class AIScreenTest : public AIStoreFixture {
protected:
    AIScreenTest()
    {
        at(2026, 12, 14, 10, 0);
        record("org.example.Editor", localTime(2026, 12, 8, 9), 3600);
        record("org.example.Editor", localTime(2026, 12, 14, 8), 1800);
        model->refresh();
        found.sessions = { toolSession(AITool::claude, "quorlane", localTime(2026, 12, 14, 8), 3600, 400'000),
            toolSession(AITool::codex, "notes", localTime(2026, 12, 12, 9), 1800, 100'000) };
        found.limits = { { "claude-5h", AITool::claude, "5-hour", 64, now() + 7200, now() - 60 } };
        found.installed = { AITool::claude, AITool::codex };
    }

    std::unique_ptr<AIScreen> open()
    {
        auto screen = std::make_unique<AIScreen>(services);
        screen->resize(1500, 1400);
        screen->show();
        return screen;
    }

    void waitForRead()
    {
        ASSERT_TRUE(storeLoaded(5000));
        // The screen computes once the publish's burst of signals is over;
        // the new body shows and lays out on the turn after.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    template <typename T> T* part(const AIScreen& screen) const { return screen.bodyWidget()->findChild<T*>(); }

    ScreenServices services { *model, desk.clock, animation, &store, nullptr, &desk.workspace, nullptr, &chat };
};

TEST_F(AIScreenTest, ReadsOnAppearingAndComputesOncePerPublish)
{
    auto screen = open();
    EXPECT_TRUE(store.loading());
    EXPECT_TRUE(screen->rereads());
    EXPECT_EQ(screen->body(), AIBody::loading);
    EXPECT_TRUE(screen->showsSpinner());
    waitForRead();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(screen->body(), AIBody::report);
    EXPECT_FALSE(screen->showsSpinner());
    EXPECT_EQ(screen->computations(), 1);
    ASSERT_TRUE(screen->report());
    EXPECT_EQ(screen->report()->stats.tokens, 500'000);
    EXPECT_EQ(screen->subtitle(), screen->period().label(0) + " \u00B7 2 tools found on this computer");
    EXPECT_FALSE(screen->filterBar()->canGoForward());

    // Pointing, the limits' clock and the metric toggle only repaint.
    auto* chart = part<AITokensChart>(*screen);
    ASSERT_TRUE(chart);
    chart->setHover(13, true);
    ASSERT_TRUE(chart->tooltip());
    EXPECT_EQ(chart->tooltip()->value, "400.0K");
    chart->setMetric(AIMetric::time);
    EXPECT_EQ(chart->tooltip()->value, "1h 00m");
    EXPECT_EQ(settings.stringValue("aiChartMetric"), "Time");
    desk.clock.advance(30);
    part<AILimitsRow>(*screen)->cards().first()->repaint();
    EXPECT_EQ(screen->computations(), 1);

    // A new period computes again, once.
    screen->setChoice({ DatePreset::today, 0, std::nullopt });
    EXPECT_EQ(screen->computations(), 2);
    EXPECT_EQ(screen->report()->period.days, 1);
    ASSERT_TRUE(part<AIAgentsCard>(*screen));
    EXPECT_TRUE(qobject_cast<AIDayLanes*>(part<AIAgentsCard>(*screen)->chart()));

    // A publish computes once for its whole burst of signals.
    store.refresh();
    QSignalSpy loading(&store, &AIUsageStore::loadingChanged);
    ASSERT_TRUE(loading.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->computations(), 3);

    // Gone from view: no more re-reads.
    screen->hide();
    EXPECT_FALSE(screen->rereads());
}

// Every visit and every minute on the screen reads again. A read that finds
// the same leaves everything as it is; one that finds more updates the
// figures in the tiles on screen, which keep the user's place: the scroll
// position, the pointed day with its tip, the limit's ring.
TEST_F(AIScreenTest, ANewReadUpdatesTheTilesInPlace)
{
    animation.setReduceMotion(true);
    auto screen = open();
    FloatingTipHost host(screen.get(), &animation);
    waitForRead();
    const auto read = [this] {
        store.refresh();
        QSignalSpy loading(&store, &AIUsageStore::loadingChanged);
        ASSERT_TRUE(loading.wait(5000));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const QPointer<QWidget> body = screen->bodyWidget();
    const QPointer<AITokensChart> chart = part<AITokensChart>(*screen);
    const QPointer<AILimitCard> limit = part<AILimitsRow>(*screen)->cards().first();
    ASSERT_TRUE(chart && limit);
    read();
    EXPECT_EQ(screen->computations(), 2);
    EXPECT_EQ(screen->bodyWidget(), body.data());

    // Scrolled down to the chart, pointing at today.
    screen->resize(1500, 700);
    QCoreApplication::processEvents();
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    chart->setHover(13, true);
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_EQ(chart->tooltip()->value, "400.0K");

    {
        std::lock_guard lock(mutex);
        found.limits.first().percent = 91;
        found.sessions.append(toolSession(AITool::codex, "notes", localTime(2026, 12, 14, 9), 600, 5000));
    }
    read();
    EXPECT_EQ(screen->report()->stats.tokens, 505'000);
    EXPECT_EQ(screen->bodyWidget(), body.data());
    EXPECT_EQ(part<AITokensChart>(*screen), chart.data());
    EXPECT_EQ(bar->value(), 200);
    EXPECT_EQ(chart->hover(), 13);
    EXPECT_EQ(chart->growth(), 1.0) << "the grow-in is not played again";
    EXPECT_EQ(chart->tooltip()->value, "405.0K");
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_EQ(host.placedTips().first().publisher, chart.data());
    ASSERT_EQ(part<AILimitsRow>(*screen)->cards().first(), limit.data());
    EXPECT_EQ(limit->face().percent, "91%");
    EXPECT_DOUBLE_EQ(limit->face().progress, 0.91);
    const AIStatTile* tokens = part<AIStatTile>(*screen);
    EXPECT_EQ(tokens->tile().value, "505.0K");
}

// The agents' card comes and goes with the period, in its place between the
// tiles and the chart; the pairs keep their pointed day through a refresh.
TEST_F(AIScreenTest, TheAgentsCardComesAndGoesInPlace)
{
    auto screen = open();
    waitForRead();
    const QPointer<QWidget> body = screen->bodyWidget();
    AIAgentsCard* agents = part<AIAgentsCard>(*screen);
    ASSERT_TRUE(agents);
    auto* pairs = qobject_cast<AIDayPairs*>(agents->chart());
    ASSERT_TRUE(pairs);
    pairs->setHover(6, true);
    record("org.example.Editor", localTime(2026, 12, 14, 8, 30), 900);
    model->refresh();
    EXPECT_EQ(part<AIAgentsCard>(*screen), agents);
    EXPECT_EQ(agents->chart(), pairs);
    EXPECT_EQ(pairs->hover(), 6);

    // Two weeks back the agents did nothing: no card, and back again.
    screen->setChoice({ DatePreset::week, -2, std::nullopt });
    EXPECT_FALSE(part<AIAgentsCard>(*screen));
    screen->setChoice({ DatePreset::week, 0, std::nullopt });
    ASSERT_TRUE(part<AIAgentsCard>(*screen));
    EXPECT_EQ(screen->bodyWidget(), body.data());
    // Under the headline tiles, over the chart's panel.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QRect card = part<AIAgentsCard>(*screen)->geometry();
    EXPECT_GT(card.top(), part<AIStatTile>(*screen)->geometry().bottom());
    EXPECT_GT(part<AITokensChart>(*screen)->parentWidget()->geometry().top(), card.bottom());
}

TEST_F(AIScreenTest, AModelRevisionRecomputesOnlyAChangedAgentsCard)
{
    auto screen = open();
    waitForRead();
    ASSERT_EQ(screen->computations(), 1);
    model->refresh();
    EXPECT_EQ(screen->computations(), 1);
    // The user was away less while Claude Code worked.
    record("org.example.Editor", localTime(2026, 12, 14, 8, 30), 900);
    model->refresh();
    EXPECT_EQ(screen->computations(), 2);
    EXPECT_EQ(screen->report()->agents->days.last().you, 2700);
}

TEST_F(AIScreenTest, AskIsDockedWithTheGeneralSuggestions)
{
    auto screen = open();
    ASSERT_TRUE(screen->askPanel());
    EXPECT_EQ(screen->askPanel()->width(), AIScreen::askWidth);
    EXPECT_EQ(screen->askPanel()->geometry().right(), screen->width() - 1);
}

TEST_F(AIScreenTest, NothingFoundShowsTheEmptyNote)
{
    found = {};
    auto screen = open();
    waitForRead();
    EXPECT_EQ(screen->body(), AIBody::empty);
    EXPECT_FALSE(screen->report());
    EXPECT_TRUE(qobject_cast<EmptyNote*>(screen->bodyWidget()));
    EXPECT_TRUE(screen->subtitle().endsWith(" \u00B7 your AI coding tools, from this computer"));
}

TEST_F(AIScreenTest, ALimitWithoutANumberDrawsAnEmptyRing)
{
    found.limits.first().percent = std::numeric_limits<double>::quiet_NaN();
    auto screen = open();
    waitForRead();
    AILimitCard* card = part<AILimitsRow>(*screen)->cards().first();
    EXPECT_EQ(card->face().percent, "\u2013%");
    // Past the ring's delayed sweep: still nothing drawn.
    desk.clock.advance(2);
    animation.tick();
    EXPECT_EQ(card->ring()->progress(), 0);
    EXPECT_EQ(card->ring()->shownProgress(), 0);
}

// The sweep runs on the animation clock alone, so a card drawn at rest is
// not set moving by a timer the event loop reaches late.
TEST_F(AIScreenTest, ALimitsRingSweepsUpAMomentAfterItAppearsOnTheAnimationClock)
{
    auto screen = open();
    waitForRead();
    AILimitCard* card = part<AILimitsRow>(*screen)->cards().first();
    EXPECT_EQ(card->ring()->shownProgress(), 0);
    desk.clock.advance(0.05);
    animation.tick();
    EXPECT_EQ(card->ring()->shownProgress(), 0) << "it waits a moment";
    desk.clock.advance(3);
    animation.tick();
    EXPECT_NEAR(card->ring()->shownProgress(), progressFraction(card->face().progress), 1e-3);
}

TEST_F(AIScreenTest, TheChartDrawsItsToolsColumns)
{
    animation.setReduceMotion(true);
    auto screen = open();
    waitForRead();
    auto* chart = part<AITokensChart>(*screen);
    ASSERT_TRUE(chart);
    QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    chart->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Today's column is Claude Code's, filled nearly to the top.
    const AIChartColumnGeometry today = chart->columns().last();
    const QPoint probe = today.segments.first().center().toPoint();
    const QColor drawn = image.pixelColor(probe);
    const QColor claude = Theme::color(toolThemeColor(AITool::claude));
    EXPECT_NEAR(drawn.hueF(), claude.hueF(), 0.05);
    EXPECT_GT(today.segments.first().height(), 140);
    // Above the bars of a quiet day: nothing.
    EXPECT_EQ(image.pixelColor(chart->columns()[3].column.center().toPoint()).alpha(), 0);
}

// The toggle's options are the keyboard's, while the chart takes the
// pointer: a click on the other option takes the keyboard and its ring
// along from the option it left.
TEST_F(AIScreenTest, AClickOnTheMetricToggleTakesTheKeyboardAlong)
{
    animation.setReduceMotion(true);
    auto screen = open();
    waitForRead();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    auto* chart = part<AITokensChart>(*screen);
    ASSERT_TRUE(chart);
    const AIMetric from = chart->metric();
    const AIMetric to = from == AIMetric::tokens ? AIMetric::time : AIMetric::tokens;
    KeyboardFocus::focusByKey(chart->toggleButton(from));
    ASSERT_TRUE(KeyboardFocus::shows(chart->toggleButton(from)));
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->toggleRect(to).center().toPoint());
    EXPECT_EQ(chart->metric(), to);
    EXPECT_EQ(QApplication::focusWidget(), chart->toggleButton(to));
    EXPECT_TRUE(KeyboardFocus::shows(chart->toggleButton(to)));
    EXPECT_FALSE(KeyboardFocus::shows(chart->toggleButton(from)));
}

} // namespace

namespace {

TEST_F(AIScreenTest, PlanNamesInTheHelpAreShownAsTheyAre)
{
    found.plans = { { AITool::claude, "<b>Max</b>", 100.0 } };
    animation.setReduceMotion(true);
    auto screen = open();
    waitForRead();
    const AIStatTile* value = nullptr;
    for (const AIStatTile* tile : screen->bodyWidget()->findChildren<AIStatTile*>())
        if (tile->tile().label == "API value")
            value = tile;
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->tile().help.contains("Your <b>Max</b> costs"));
    // The help is the kit's tip, drawn as plain text; no Qt tooltip reads
    // it as markup.
    EXPECT_TRUE(value->toolTip().isEmpty());
    FloatingTipHost host(screen.get(), &animation);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(const_cast<AIStatTile*>(value), &enter);
    EXPECT_EQ(host.placedTips().size(), 1);
}

TEST_F(AIScreenTest, TheControlsGoUnderTheTitleWhenTheyDoNotFit)
{
    auto screen = open();
    QCoreApplication::processEvents();
    const auto barTop = [&] { return screen->filterBar()->mapTo(screen.get(), QPoint()).y(); };
    const int wide = barTop();
    // A turn of the event loop for the new direction, one for the column
    // around it.
    screen->resize(1000, 1400);
    QTest::qWait(20);
    EXPECT_GT(barTop(), wide + 30);
    screen->resize(1500, 1400);
    QTest::qWait(20);
    EXPECT_EQ(barTop(), wide);
}

} // namespace

namespace {

// At the window's default size the chart's title keeps its words (the
// legend takes a line of its own when the three do not fit), and a
// vertical wheel over the sources strip moves chips that do not fit.
TEST_F(AIScreenTest, TheReportFitsTheColumnItGets)
{
    auto screen = std::make_unique<AIScreen>(services);
    screen->resize(1000, 800);
    screen->show();
    waitForRead();
    ASSERT_EQ(screen->body(), AIBody::report);

    auto* chart = part<AITokensChart>(*screen);
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->legendOnItsOwnRow(900));
    EXPECT_TRUE(chart->legendOnItsOwnRow(200));
    EXPECT_GT(chart->heightForWidth(200), chart->heightForWidth(900)) << "the legend's line adds to the height";

    auto* strip = screen->findChild<QScrollArea*>(QStringLiteral("sourcesStrip"));
    ASSERT_NE(strip, nullptr);
    strip->resize(300, strip->height());
    QCoreApplication::processEvents();
    ASSERT_GT(strip->horizontalScrollBar()->maximum(), 0);
    const QPointF at(20, 10);
    QWheelEvent down(at, strip->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(strip->viewport(), &down);
    EXPECT_GT(strip->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(down.isAccepted());
}

// A screen reader hears the chart's and the sparkline's figures, and hears
// them change with the measure.
TEST_F(AIScreenTest, TheChartAndTheSparklineSpeakTheirFigures)
{
    auto screen = open();
    waitForRead();
    auto* chart = part<AITokensChart>(*screen);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(chart);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->role(), QAccessible::Chart);
    const QString busiest = formatShortDay(QDate(2026, 12, 14));
    EXPECT_EQ(spoken->text(QAccessible::Name),
        "Tokens by day: 500.0K over 7 days; Claude Code 400.0K, Codex 100.0K; busiest " + busiest + " 400.0K");
    chart->setMetric(AIMetric::time);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(chart)->text(QAccessible::Name),
        "Time with AI by day: 1h 30m over 7 days; Claude Code 1h 00m, Codex 30m; busiest " + busiest + " 1h 00m");

    auto* spark = part<Sparkline>(*screen);
    ASSERT_TRUE(spark);
    QAccessibleInterface* line = QAccessible::queryAccessibleInterface(spark);
    EXPECT_EQ(line->role(), QAccessible::Chart);
    EXPECT_EQ(line->text(QAccessible::Name), "Tokens by day, 14 days: latest 400.0K, highest 400.0K");
}

TEST(AIChartSpoken, CountsOnlyThePeriodsDaysAndSaysWhenThereIsNothing)
{
    AIDay before { 0, { { AITool::codex, 9000 } }, {} };
    AIDay quiet { 86400, {}, {} };
    const AIChart chart = aiChart({ before, quiet }, 1, true, AIMetric::tokens, 86400, 0);
    EXPECT_EQ(aiChartSpoken(chart), "Tokens by day: 0 over 1 day");
}

TEST(SpokenTrend, NamesTheLatestAndTheHighestPoint)
{
    const auto text = [](double v) { return QString::number(v); };
    EXPECT_EQ(spokenTrend({}, std::nullopt, text), "No figures");
    EXPECT_EQ(spokenTrend({ 3, 9, 4 }, std::nullopt, text), "3 days: latest 4, highest 9");
    EXPECT_EQ(
        spokenTrend({ 3, 9, 4 }, QStringList { "Mon", "Tue", "Wed" }, text), "Mon to Wed: latest 4, highest 9 on Tue");
    EXPECT_EQ(spokenTrend({ 5 }, QStringList { "Mon" }, text), "1 day: latest 5, highest 5 on Mon");
}

} // namespace
