#include "ui/shell/MenuBarView.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModelTestSupport.h"
#include "core/app/Updater.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/UpdateFeed.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/DayStrip.h"
#include "ui/kit/NoticeBox.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Theme.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <mutex>

namespace {

constexpr double hour = 3600;

AILimit limit(
    double percent, std::optional<double> resetsAt, QString title = "Current session", AITool tool = AITool::claude)
{
    AILimit l;
    l.id = tool.rawValue() + "-" + title;
    l.tool = tool;
    l.title = std::move(title);
    l.percent = percent;
    l.resetsAt = resetsAt;
    return l;
}

// A session of one tool with one bucket in the clock hour of `at`.
AISession session(double at, double active, double cost, AITool tool = AITool::claude)
{
    AIBucket bucket;
    bucket.hour = static_cast<int64_t>(at / 3600);
    bucket.model = "claude-opus-4-1";
    bucket.input = 1000;
    bucket.active = active;
    bucket.cost = cost;
    AISession s;
    s.id = tool.sessionIdPrefix() + QString::number(at);
    s.tool = tool;
    s.project = "quorlane";
    s.start = at;
    s.end = at + active;
    s.active = active;
    s.buckets = { bucket };
    s.spans = { { at, at + active } };
    return s;
}

TEST(MenuBarPanelTest, CurrentLimitIsTheHighestStillCountingAndTheFirstOfEqualOnes)
{
    const double now = 1'000'000;
    struct Case {
        const char* name;
        QList<AILimit> limits;
        std::optional<QString> expected; // the chosen limit's title
    };
    const QList<Case> cases {
        { "none", {}, std::nullopt },
        { "highest wins", { limit(40, now + 1, "a"), limit(85, now + 1, "b"), limit(60, std::nullopt, "c") }, "b" },
        { "no reset time never resets", { limit(10, now + 1, "a"), limit(20, std::nullopt, "b") }, "b" },
        { "a passed reset is ignored", { limit(95, now, "old"), limit(30, now + 60, "new") }, "new" },
        { "only passed ones", { limit(95, now - 1, "old") }, std::nullopt },
        { "equal: the first", { limit(50, now + 1, "first"), limit(50, std::nullopt, "second") }, "first" },
    };
    for (const Case& c : cases) {
        const std::optional<AILimit> found = currentLimit(c.limits, now);
        ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->title, *c.expected) << c.name;
        }
    }
}

TEST(MenuBarPanelTest, AITodayTextWritesTimeAndCostInTheSharedDollarFormat)
{
    struct Case {
        double active;
        double cost;
        QString expected;
    };
    const QList<Case> cases {
        { 0, 12, "No AI coding yet" },
        { -5, 12, "No AI coding yet" },
        { 3900, 99.994, "1h 05m \u00B7 $99.99 API value" },
        { 600, 100, "10m \u00B7 $100 API value" },
        { 30, 1234.4, "<1m \u00B7 $1234 API value" },
        { 60, 0, "1m \u00B7 $0.00 API value" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(aiTodayText(c.active, c.cost), c.expected) << c.active << " s, $" << c.cost;
}

TEST(MenuBarPanelTest, PauseButtonSaysWhatAClickWillDo)
{
    EXPECT_EQ(pauseButtonFace(false).title, "Pause");
    EXPECT_EQ(pauseButtonFace(false).symbol, "pause.fill");
    EXPECT_EQ(pauseButtonFace(true).title, "Resume");
    EXPECT_EQ(pauseButtonFace(true).symbol, "play.fill");
}

TEST(MenuBarPanelTest, PanelSitsAtTheTrayIconInsideTheScreenOrAtTheTopRight)
{
    const QRect screen(0, 0, 1280, 800);
    const QSize panel(340, 500);
    struct Case {
        const char* name;
        QRect icon;
        QPoint expected;
    };
    const QList<Case> cases {
        { "no geometry: top right", QRect(), QPoint(1280 - 4 - 340, 4) },
        { "icon off every screen: top right", QRect(5000, 5000, 22, 22), QPoint(1280 - 4 - 340, 4) },
        { "top middle: centred under it", QRect(629, 0, 22, 22), QPoint(640 - 170, 26) },
        { "top right corner: held inside", QRect(1258, 0, 22, 22), QPoint(1280 - 4 - 340, 26) },
        { "top left corner: held inside", QRect(0, 0, 22, 22), QPoint(4, 26) },
        { "bottom panel: above the icon", QRect(629, 778, 22, 22), QPoint(640 - 170, 778 - 4 - 500) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(menuBarPanelGeometry(c.icon, screen, screen, panel), QRect(c.expected, panel)) << c.name;
}

// A desktop's panel along one edge of a screen, in points.
enum class Edge { top, bottom, left, right };

struct PanelScreen {
    const char* name;
    QSize screen;
    int panel; // the desktop panel's thickness
};

// The desktop panel's strip, and the available area it leaves.
QRect panelStrip(const QRect& screen, Edge edge, int thickness)
{
    switch (edge) {
    case Edge::top:
        return QRect(screen.left(), screen.top(), screen.width(), thickness);
    case Edge::bottom:
        return QRect(screen.left(), screen.bottom() + 1 - thickness, screen.width(), thickness);
    case Edge::left:
        return QRect(screen.left(), screen.top(), thickness, screen.height());
    case Edge::right:
        return QRect(screen.right() + 1 - thickness, screen.top(), thickness, screen.height());
    }
    return {};
}

QRect availableBeside(const QRect& screen, Edge edge, int thickness)
{
    return screen.adjusted(edge == Edge::left ? thickness : 0, edge == Edge::top ? thickness : 0,
        edge == Edge::right ? -thickness : 0, edge == Edge::bottom ? -thickness : 0);
}

// How far apart two spans are along one axis (0 where they overlap).
int spanGap(int lowA, int highA, int lowB, int highB)
{
    return std::max({ 0, lowB - highA, lowA - highB });
}

TEST(MenuBarPanelTest, PanelOpensBesideItsIconOnAPanelAlongAnyEdgeAndStaysInTheAvailableArea)
{
    const PanelScreen screens[] = {
        { "1366 x 768", QSize(1366, 768), 28 },
        { "960 x 540 (1920 x 1080 at a scale of 2)", QSize(960, 540), 24 },
        { "1280 x 720 with a 36-point panel", QSize(1280, 720), 36 },
        { "1920 x 1080", QSize(1920, 1080), 32 },
    };
    // The tray panel at a scale of 2 on 1920 x 1080 holds 340 x 637 points.
    const QSize panel(340, 637);
    const struct {
        const char* name;
        Edge edge;
    } edges[] = { { "top", Edge::top }, { "bottom", Edge::bottom }, { "left", Edge::left }, { "right", Edge::right } };
    // Where along the desktop panel the icon sits: its start, middle, end.
    const double alongs[] = { 0.0, 0.5, 1.0 };
    for (const QPoint origin : { QPoint(0, 0), QPoint(1920, 0) }) {
        for (const PanelScreen& s : screens) {
            const QRect screen(origin, s.screen);
            for (const auto& e : edges) {
                const QRect strip = panelStrip(screen, e.edge, s.panel);
                const QRect available = availableBeside(screen, e.edge, s.panel);
                for (const double along : alongs) {
                    // A 22-point icon in the strip, 2 points in from its ends.
                    const bool across = e.edge == Edge::top || e.edge == Edge::bottom;
                    const int length = across ? strip.width() : strip.height();
                    const int offset = 2 + int(along * (length - 4 - 22));
                    const QPoint iconAt = across ? QPoint(strip.left() + offset, strip.center().y() - 10)
                                                 : QPoint(strip.center().x() - 10, strip.top() + offset);
                    const QRect geometry(iconAt, QSize(22, 22));
                    // A StatusNotifierItem host gives only a point: where it was clicked.
                    const QRect point(geometry.center(), QSize(1, 1));
                    for (const QRect& icon : { geometry, point }) {
                        SCOPED_TRACE(testing::Message()
                            << s.name << " at " << origin.x() << ", panel along the " << e.name << ", icon at " << along
                            << " of it, " << (icon == point ? "a point" : "a geometry"));
                        const QRect at = menuBarPanelGeometry(icon, screen, available, panel);
                        EXPECT_TRUE(available.contains(at))
                            << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
                        EXPECT_EQ(at.width(), panel.width());
                        EXPECT_EQ(at.height(), std::min(panel.height(), available.height() - 8))
                            << "as tall as it is, or as the area less its margins";
                        // Beside the desktop panel, a few points off it...
                        const int off = e.edge == Edge::top ? at.top() - strip.bottom()
                            : e.edge == Edge::bottom        ? strip.top() - at.bottom()
                            : e.edge == Edge::left          ? at.left() - strip.right()
                                                            : strip.left() - at.right();
                        EXPECT_GE(off, 1) << "clear of the panel";
                        EXPECT_LE(off, 8) << "right beside the panel";
                        // ...and along it over the icon, unless the area's
                        // edge holds it back.
                        const int gap = across ? spanGap(at.left(), at.right(), icon.left(), icon.right())
                                               : spanGap(at.top(), at.bottom(), icon.top(), icon.bottom());
                        const bool heldBack = across
                            ? at.left() == available.left() + 4 || at.right() == available.right() - 4
                            : at.top() == available.top() + 4 || at.bottom() == available.bottom() - 4;
                        EXPECT_TRUE(gap == 0 || heldBack) << "along the panel, " << gap << " points from the icon";
                    }
                }
            }
        }
    }
}

TEST(MenuBarPanelTest, PanelNearestTheEdgeWhenTheDesktopPanelReservesNoRoom)
{
    // A panel that hides or floats leaves the whole screen available.
    const QRect screen(0, 0, 1366, 768);
    const QSize panel(340, 500);
    const struct {
        const char* name;
        QRect icon;
        QRect expected;
    } cases[] = {
        { "bottom right corner: above it, held inside", QRect(1340, 746, 22, 22),
            QRect(1366 - 4 - 340, 746 - 4 - 500, 340, 500) },
        { "left middle: to its right", QRect(4, 380, 22, 22), QRect(30, 391 - 250, 340, 500) },
        { "right middle: to its left", QRect(1340, 380, 22, 22), QRect(1340 - 4 - 340, 391 - 250, 340, 500) },
        { "top middle: under it", QRect(672, 2, 22, 22), QRect(683 - 170, 28, 340, 500) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuBarPanelGeometry(c.icon, screen, screen, panel), c.expected) << c.name;
}

// A desktop panel that reserves no strip (trayer --SetPartialStrut false)
// leaves its icon inside the available area: on a short screen the tray
// panel, taller than the screen, would come down over its own icon.
TEST(MenuBarPanelTest, AnIconInsideTheAvailableAreaStaysUncovered)
{
    const PanelScreen screens[] = {
        { "960 x 540 (1920 x 1080 at a scale of 2)", QSize(960, 540), 18 },
        { "1366 x 768", QSize(1366, 768), 28 },
        { "1280 x 720 with a 36-point panel", QSize(1280, 720), 36 },
    };
    const QSize panel(340, 637);
    const struct {
        const char* name;
        Edge edge;
    } edges[] = { { "top", Edge::top }, { "bottom", Edge::bottom }, { "left", Edge::left }, { "right", Edge::right } };
    for (const PanelScreen& s : screens) {
        const QRect screen(QPoint(0, 0), s.screen);
        for (const auto& e : edges) {
            const QRect strip = panelStrip(screen, e.edge, s.panel);
            for (const double along : { 0.0, 0.5, 1.0 }) {
                const bool across = e.edge == Edge::top || e.edge == Edge::bottom;
                const int length = across ? strip.width() : strip.height();
                const int offset = int(along * (length - 16));
                const QRect geometry(across ? QPoint(strip.left() + offset, strip.center().y() - 7)
                                            : QPoint(strip.center().x() - 7, strip.top() + offset),
                    QSize(16, 16));
                const QRect point(geometry.center(), QSize(1, 1));
                for (const QRect& icon : { geometry, point }) {
                    SCOPED_TRACE(testing::Message()
                        << s.name << ", a panel along the " << e.name << " that reserves nothing, icon at " << along
                        << " of it, " << (icon == point ? "a point" : "a geometry"));
                    const QRect at = menuBarPanelGeometry(icon, screen, screen, panel);
                    EXPECT_TRUE(screen.contains(at));
                    EXPECT_FALSE(at.intersects(icon))
                        << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
                    EXPECT_EQ(at.width(), panel.width());
                    // As tall as it is, or as the room on its side of the
                    // icon (an icon in a corner may count as either edge's).
                    const int room = at.top() > icon.bottom() ? screen.bottom() - icon.bottom()
                        : at.bottom() < icon.top()            ? icon.top() - screen.top()
                                                              : screen.height();
                    EXPECT_EQ(at.height(), std::min(panel.height(), room - 8));
                    const int off = std::max(spanGap(at.left(), at.right(), icon.left(), icon.right()),
                        spanGap(at.top(), at.bottom(), icon.top(), icon.bottom()));
                    EXPECT_GE(off, 1) << "clear of the icon";
                    EXPECT_LE(off, 8) << "right beside it";
                }
            }
        }
    }

    // A screen with no room beyond the icon: the panel takes the whole area
    // as before rather than none.
    const QRect tiny(0, 0, 360, 20);
    const QRect icon(340, 4, 16, 16);
    const QRect at = menuBarPanelGeometry(icon, tiny, tiny, QSize(340, 100));
    EXPECT_TRUE(tiny.contains(at));
    EXPECT_EQ(at.height(), 12);
}

TEST(MenuBarPanelTest, WithoutAnIconThePanelTakesTheTopRightOfTheAvailableArea)
{
    const QSize panel(340, 637);
    const struct {
        const char* name;
        QRect icon;
        QRect screen;
        QRect available;
        QRect expected;
    } cases[] = {
        { "no geometry, a top panel", QRect(), QRect(0, 0, 1366, 768), QRect(0, 28, 1366, 740),
            QRect(1366 - 4 - 340, 32, 340, 637) },
        { "no geometry, 960 x 540 with a bottom panel: shorter", QRect(), QRect(0, 0, 960, 540), QRect(0, 0, 960, 516),
            QRect(960 - 4 - 340, 4, 340, 516 - 8) },
        { "an icon on no screen", QRect(5000, 5000, 22, 22), QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 684),
            QRect(1280 - 4 - 340, 4, 340, 637) },
        { "a second screen", QRect(), QRect(1920, 0, 1366, 768), QRect(1920, 0, 1366, 768),
            QRect(1920 + 1366 - 4 - 340, 4, 340, 637) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(menuBarPanelGeometry(c.icon, c.screen, c.available, panel), c.expected) << c.name;
}

TEST(MenuBarPanelTest, AHostsActivationPointIsTakenFromDevicePixelsToPoints)
{
    const QList<ScreenScale> one { { QRect(0, 0, 960, 540), 2 } };
    const QList<ScreenScale> two { { QRect(0, 0, 1280, 720), 1.5 }, { QRect(1920, 0, 1366, 768), 1 } };
    const struct {
        const char* name;
        QPoint pixels;
        const QList<ScreenScale>& screens;
        QPoint points;
    } cases[] = {
        { "scale 2: the bottom right tray", QPoint(1900, 1060), one, QPoint(950, 530) },
        { "scale 1.5, first screen", QPoint(1500, 1050), two, QPoint(1000, 700) },
        { "the second screen keeps its corner", QPoint(1920 + 1350, 750), two, QPoint(1920 + 1350, 750) },
        { "on no screen: as the first", QPoint(-300, 30), two, QPoint(-200, 20) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pointInPoints(c.pixels, c.screens), c.points) << c.name;
    EXPECT_EQ(pointInPoints(QPoint(10, 20), {}), QPoint(10, 20)) << "no screens: as given";
}

TEST(MenuBarPanelTest, AIRowNeedsALoadedStoreAndEitherTimeTodayOrACurrentLimit)
{
    FixedTimeZone zone("Europe/Berlin");
    const double dayStart = localTime(2026, 3, 10, 4);
    const double now = localTime(2026, 3, 10, 15);
    const QList<AISession> today { session(localTime(2026, 3, 10, 9), 3900, 99.994) };
    const QList<AISession> yesterday { session(localTime(2026, 3, 9, 9), 3900, 5) };
    const QList<AILimit> none;

    EXPECT_FALSE(aiTodayRow({ today, none, false }, dayStart, 4, now)) << "not loaded yet";
    EXPECT_FALSE(aiTodayRow({ yesterday, none, true }, dayStart, 4, now)) << "nothing today, no limit";
    EXPECT_FALSE(aiTodayRow({ yesterday, { limit(85, now - 1) }, true }, dayStart, 4, now)) << "limit passed";

    const std::optional<MenuBarAIRow> coding = aiTodayRow({ today, none, true }, dayStart, 4, now);
    ASSERT_TRUE(coding);
    EXPECT_EQ(coding->detail, "1h 05m \u00B7 $99.99 API value");
    EXPECT_FALSE(coding->limit);

    const QList<AILimit> limits { limit(85.9, now + 20 * hour, "5-hour limit") };
    const std::optional<MenuBarAIRow> limited = aiTodayRow({ yesterday, limits, true }, dayStart, 4, now);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->detail, "No AI coding yet");
    EXPECT_TRUE(limited->ringAlert);
    EXPECT_EQ(limited->percentText, "85%");
    EXPECT_DOUBLE_EQ(limited->ringProgress, 0.859);
    EXPECT_EQ(limited->tip, "Claude Code \u00B7 5-hour limit");

    const std::optional<MenuBarAIRow> calm
        = aiTodayRow({ today, { limit(79.99, std::nullopt, "Weekly", AITool::codex) }, true }, dayStart, 4, now);
    ASSERT_TRUE(calm);
    EXPECT_FALSE(calm->ringAlert);
    EXPECT_EQ(calm->percentText, "79%");
    EXPECT_EQ(calm->tip, "Codex \u00B7 Weekly");
}

class MenuBarViewTest : public AppModelFixture {
protected:
    class NoFeed final : public UpdateFeed {
    public:
        void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
    };

    // What the next AI read finds, and a load waited for.
    void findAI(QList<AISession> sessions, QList<AILimit> limits)
    {
        std::lock_guard lock(mutex);
        next.sessions = std::move(sessions);
        next.limits = std::move(limits);
    }
    void loadAI()
    {
        QSignalSpy done(&store, &AIUsageStore::loadingChanged);
        store.refresh();
        ASSERT_TRUE(done.wait(5000));
        if (store.loading()) {
            ASSERT_TRUE(done.wait(5000));
        }
    }

    // Seven items today, from 08:00, each longer than the one before.
    void sevenItems()
    {
        for (int i = 0; i < 7; ++i) {
            const QString key = QStringLiteral("org.example.App%1").arg(i);
            file(key, QStringLiteral("App %1").arg(i), ItemCategory::make);
            record(key, localTime(2026, 3, 10, 8) + i * 1800, 60 * (i + 1));
        }
        model->refresh();
    }

    NoFeed feed;
    Updater updater { feed, settings, "1.0" };
    int shows = 0;
    AppActions actions { *model, updater, [this] { ++shows; }, [] { return nullptr; } };
    std::mutex mutex;
    AIUsageSnapshot next;
    QThreadPool pool;
    AIUsageStore store { { [this] {
                              std::lock_guard lock(mutex);
                              return next;
                          },
        *notifier, settings, desk.clock, pool } };
    MenuBarView panel { *model, &store, actions };
};

TEST_F(MenuBarViewTest, AFreshDayShowsZeroNoStripNoItemsAndCannotPrint)
{
    model->refresh();
    panel.openAt(QRect());
    ASSERT_TRUE(panel.isVisible());
    const MenuBarFigures& f = panel.figures();
    EXPECT_EQ(f.dateText, "TUE 10 MAR");
    EXPECT_EQ(f.totalText, "0m");
    EXPECT_FALSE(f.punchIn);
    EXPECT_FALSE(f.punchOut);
    EXPECT_TRUE(f.topLines.isEmpty());
    EXPECT_FALSE(panel.dayStrip()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.printAction()->isEnabled());
    EXPECT_FALSE(panel.aiRow()->isVisibleTo(&panel));
    EXPECT_EQ(panel.width(), menuBarPanelWidth);
    EXPECT_EQ(panel.cardPreview()->height(), int(menuBarCardHeight));
}

TEST_F(MenuBarViewTest, TheStripAndPrintingComeWithTheFirstMinute)
{
    work(localTime(2026, 3, 10, 9), 59);
    model->refresh();
    panel.openAt(QRect());
    EXPECT_FALSE(panel.dayStrip()->isVisibleTo(&panel));
    EXPECT_FALSE(panel.printAction()->isEnabled());

    work(localTime(2026, 3, 10, 10), 1);
    model->refresh(); // while open: read again
    EXPECT_TRUE(panel.dayStrip()->isVisibleTo(&panel));
    EXPECT_TRUE(panel.printAction()->isEnabled());
    panel.printAction()->trigger();
    EXPECT_EQ(printer.days(), QStringList { "2026-03-10" });
}

TEST_F(MenuBarViewTest, ListsTheFiveLongestItemsOfSeven)
{
    sevenItems();
    panel.openAt(QRect());
    const QList<Line>& lines = panel.figures().topLines;
    ASSERT_EQ(lines.size(), menuBarTopItems);
    EXPECT_EQ(lines.first().name, "App 6");
    EXPECT_EQ(lines.last().name, "App 2");
    EXPECT_EQ(panel.itemRows()->height(), int(menuBarTopItems * menuBarRowHeight));
    EXPECT_TRUE(panel.figures().punchIn);
}

// A screen reader meets every control the panel shows by Tab with a name
// and a role, and reads the painted rows as text.
TEST_F(MenuBarViewTest, EveryControlAndRowHasANameForAScreenReader)
{
    sevenItems();
    findAI({ session(localTime(2026, 3, 10, 9), 600, 2.5) }, {});
    loadAI();
    panel.openAt(QRect());
    int controls = 0;
    for (QWidget* child : panel.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&panel) || !(child->focusPolicy() & Qt::TabFocus))
            continue;
        ++controls;
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(child);
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->text(QAccessible::Name).trimmed().isEmpty()) << child->metaObject()->className();
        EXPECT_NE(control->role(), QAccessible::NoRole) << child->metaObject()->className();
    }
    // The AI row, today's card, Pause, Open Quorlane and More at least.
    EXPECT_GE(controls, 5);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.aiRow())->text(QAccessible::Name), "AI today");

    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(panel.itemRows());
    EXPECT_EQ(rows->text(QAccessible::Name), "Longest today");
    EXPECT_TRUE(rows->text(QAccessible::Description).startsWith("App 6, 7m\nApp 5, 6m"))
        << rows->text(QAccessible::Description).toStdString();
}

// The header's figures are read as they show: the day and its total, the
// punch times, the limit's ring, and the strip with the away time its
// legend shows.
TEST_F(MenuBarViewTest, TheHeadersFiguresAreReadAsTheyShow)
{
    const auto read = [](const QWidget* widget) -> std::pair<QString, QAccessible::Role> {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
        if (!face)
            return {};
        return { face->text(QAccessible::Name), face->role() };
    };
    const auto* total = panel.findChild<QWidget*>(QStringLiteral("dayTotal"));
    ASSERT_TRUE(total);
    const QList<PunchChip*> chips = panel.findChildren<PunchChip*>();
    ASSERT_EQ(chips.size(), 2);

    model->refresh();
    panel.openAt(QRect());
    const QString day = QStringLiteral("Tuesday 10 March, ");
    const struct {
        const QWidget* widget;
        QString name;
    } fresh[] = {
        { total, day + "0m" },
        { chips[0], "In: none yet" },
        { chips[1], "Out: none yet" },
    };
    for (const auto& figure : fresh) {
        EXPECT_EQ(read(figure.widget).first, figure.name);
        EXPECT_EQ(read(figure.widget).second, QAccessible::StaticText) << figure.name.toStdString();
    }

    // Seven items from 08:00 to 11:07, 28 minutes on screen in all.
    sevenItems();
    findAI({ session(localTime(2026, 3, 10, 9), 600, 2.5) }, { limit(12.4, std::nullopt) });
    loadAI();
    model->refresh();
    EXPECT_EQ(read(total).first, day + "28m");
    EXPECT_EQ(read(chips[0]).first, "In 08:00");
    EXPECT_EQ(read(chips[1]).first, "Out 11:07");
    const auto* badge = panel.findChild<QWidget*>(QStringLiteral("limitBadge"));
    ASSERT_TRUE(badge);
    ASSERT_TRUE(badge->isVisibleTo(&panel));
    EXPECT_EQ(read(badge).first, "12%");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(const_cast<QWidget*>(badge))->text(QAccessible::Description),
        "Claude Code \u00B7 Current session");
    const QString strip = read(panel.dayStrip()).first;
    EXPECT_TRUE(strip.contains(QStringLiteral("Away 2h 39m"))) << strip.toStdString();
}

TEST_F(MenuBarViewTest, AIFiguresAreReadOnlyWhileThePanelIsOpen)
{
    const double nine = localTime(2026, 3, 10, 9);
    findAI({ session(nine, 600, 2.5) }, {});
    loadAI();
    EXPECT_EQ(panel.aiComputations(), 0) << "closed: nothing computed";

    panel.openAt(QRect());
    EXPECT_EQ(panel.aiComputations(), 1);
    ASSERT_TRUE(panel.figures().ai);
    EXPECT_EQ(panel.figures().ai->detail, "10m \u00B7 $2.50 API value");
    EXPECT_TRUE(panel.aiRow()->isVisibleTo(&panel));

    findAI({ session(nine, 600, 2.5), session(nine + hour, 1200, 4) }, {});
    loadAI();
    EXPECT_GT(panel.aiComputations(), 1) << "open: a new read is shown";
    EXPECT_EQ(panel.figures().ai->detail, "30m \u00B7 $6.50 API value");

    panel.close();
    const int computed = panel.aiComputations();
    loadAI();
    model->refresh();
    EXPECT_EQ(panel.aiComputations(), computed);
}

TEST_F(MenuBarViewTest, AStoreNotLoadedYetShowsNoAIRowEvenWithSessions)
{
    findAI({ session(localTime(2026, 3, 10, 9), 600, 2.5) }, {});
    panel.openAt(QRect());
    EXPECT_FALSE(panel.figures().ai);
    EXPECT_FALSE(panel.aiRow()->isVisibleTo(&panel));
    EXPECT_EQ(panel.aiComputations(), 0);
}

TEST_F(MenuBarViewTest, PauseButtonTurnsRecordingOffAndOn)
{
    panel.openAt(QRect());
    EXPECT_EQ(panel.pauseButton()->text(), "Pause");
    panel.pauseButton()->click();
    EXPECT_TRUE(model->tracker().paused());
    EXPECT_EQ(panel.pauseButton()->text(), "Resume");
    EXPECT_EQ(panel.pauseButton()->symbol(), "play.fill");
    panel.pauseButton()->click();
    EXPECT_FALSE(model->tracker().paused());
    EXPECT_EQ(panel.pauseButton()->text(), "Pause");
}

// One notice says what the user must know: the store refusing the time
// (first, since held time is lost if the app ends), the desktop hiding the
// front window, or both at once; the panel grows to hold it and shrinks
// back as each ends.
TEST_F(MenuBarViewTest, OneNoticeSaysTheStoresProblemOrTheBlindnessOrBoth)
{
    desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
    model->tracker().start();
    panel.openAt(QRect());
    NoticeBox* notice = panel.notice();
    EXPECT_FALSE(notice->isVisibleTo(&panel));
    const int plain = panel.height();
    const QString why = QStringLiteral("GNOME does not show apps which window is in front. Turn on the Quorlane "
                                       "extension in Settings to start recording.");

    ASSERT_EQ(
        db->exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON session BEGIN SELECT RAISE(ABORT, 'no room'); END"), 0);
    desk.workspace.activate(RunningApplication { "org.example.Chat", QString("Chat"), 4200 });
    EXPECT_TRUE(notice->isVisibleTo(&panel));
    EXPECT_EQ(notice->symbol(), "exclamationmark.triangle");
    EXPECT_EQ(notice->title(), "Quorlane can't save: no room");
    EXPECT_EQ(notice->body(), model->tracker().heldTimeNote());
    const int problem = panel.height();
    EXPECT_GT(problem, plain);

    // Blind as well: the store's problem leads, the blindness follows whole.
    desk.workspace.setBlindness(why);
    EXPECT_EQ(notice->symbol(), "exclamationmark.triangle");
    EXPECT_EQ(notice->title(), "Quorlane can't save: no room");
    EXPECT_EQ(notice->body(), model->tracker().heldTimeNote() + " Can\u2019t see the front window. " + why);
    EXPECT_EQ(panel.findChildren<NoticeBox*>().size(), 1);
    EXPECT_GT(panel.height(), plain);

    // Saved: the blindness alone.
    ASSERT_EQ(db->exec("DROP TRIGGER temp.refuse"), 0);
    desk.clock.advance(ActivityTracker::tickInterval);
    model->tracker().tick();
    EXPECT_TRUE(notice->isVisibleTo(&panel));
    EXPECT_EQ(notice->symbol(), "eye.slash");
    EXPECT_EQ(notice->title(), "Can\u2019t see the front window");
    EXPECT_EQ(notice->body(), why);

    desk.workspace.setBlindness(std::nullopt);
    EXPECT_FALSE(notice->isVisibleTo(&panel));
    EXPECT_EQ(panel.height(), plain);
}

TEST_F(MenuBarViewTest, EachWayToTheWindowPicksItsScreenOrKeepsTheCurrentOne)
{
    findAI({ session(localTime(2026, 3, 10, 9), 600, 2.5) }, {});
    loadAI();
    panel.openAt(QRect());
    QAction* settingsItem = panel.menu()->actions().at(1);
    ASSERT_EQ(settingsItem->text(), "Settings\u2026");
    struct Case {
        const char* name;
        std::function<void()> click;
        Screen expected;
    };
    const QList<Case> cases {
        { "card preview", [&] { panel.cardPreview()->click(); }, Screen::today },
        { "AI row", [&] { panel.aiRow()->click(); }, Screen::ai },
        { "Settings…", [&] { settingsItem->trigger(); }, Screen::settings },
        { "Open Quorlane", [&] { panel.openButton()->click(); }, Screen::week },
    };
    for (const Case& c : cases) {
        model->setScreen(Screen::week);
        QSignalSpy changed(model.get(), &AppModel::screenChanged);
        const int before = shows;
        c.click();
        EXPECT_EQ(model->screen(), c.expected) << c.name;
        EXPECT_EQ(changed.size(), c.expected == Screen::week ? 0 : 1) << c.name;
        EXPECT_EQ(shows, before + 1) << c.name << " brings the window up";
    }
}

// Each way from the panel to a window, and the user making the window
// active while the panel is open: the panel gives way, and the window's
// shortcut answers the very next key.
TEST_F(MenuBarViewTest, AWindowThatTakesTheKeyboardClosesThePanelAndTheKeysReachIt)
{
    sevenItems();
    findAI({ session(localTime(2026, 3, 10, 9), 600, 2.5) }, {});
    loadAI();
    QWidget window;
    window.resize(400, 300);
    auto* aiScreen = new QAction(&window);
    aiScreen->setShortcut(QKeySequence(QStringLiteral("Ctrl+4")));
    window.addAction(aiScreen);
    QSignalSpy pressed(aiScreen, &QAction::triggered);
    const auto bringUp = [&window] {
        window.show();
        window.raise();
        window.activateWindow();
    };
    AppActions opening { *model, updater, bringUp, [] { return nullptr; } };
    MenuBarView tray { *model, &store, opening };
    QAction* settingsItem = tray.menu()->actions().at(1);
    ASSERT_EQ(settingsItem->text(), "Settings\u2026");

    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const Way ways[] = {
        { "Open Quorlane",
            [&] { QTest::mouseClick(tray.openButton(), Qt::LeftButton, {}, tray.openButton()->rect().center()); } },
        { "the card preview",
            [&] { QTest::mouseClick(tray.cardPreview(), Qt::LeftButton, {}, tray.cardPreview()->rect().center()); } },
        { "the AI row", [&] { QTest::mouseClick(tray.aiRow(), Qt::LeftButton, {}, tray.aiRow()->rect().center()); } },
        { "Settings\u2026 in its menu", [&] { settingsItem->trigger(); } },
        { "Print today\u2019s card in its menu", [&] { tray.printAction()->trigger(); } },
        { "the window made active by the user", [&] { window.activateWindow(); } },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        bringUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        tray.openAt(QRect());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tray));
        ASSERT_TRUE(tray.isVisible());
        way.act();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tray.isVisible(); }, 2000)) << "the panel gives way";
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }, 2000));
        const qsizetype before = pressed.size();
        QTest::keyClick(window.windowHandle(), Qt::Key_4, Qt::ControlModifier);
        EXPECT_EQ(pressed.size(), before + 1) << "Ctrl+4 right after";
        tray.hide();
    }
}

TEST_F(MenuBarViewTest, MenuHoldsItsCommandsInOrder)
{
    QStringList texts;
    for (QAction* action : panel.menu()->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts,
        (QStringList { "Print today\u2019s card", "Settings\u2026", "Check for Updates\u2026", "-", "Quit Quorlane" }));
}

TEST_F(MenuBarViewTest, EscapeClosesThePanel)
{
    panel.openAt(QRect());
    ASSERT_TRUE(panel.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&panel, &escape);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(MenuBarViewTest, TheCardPreviewFadesIntoThePanelAtItsFoot)
{
    sevenItems();
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        panel.openAt(QRect());
        const QImage picture = panel.grab().toImage();
        const QRect preview = panel.cardPreview()->geometry();
        const QColor top = picture.pixelColor(preview.center().x(), preview.top() + 40);
        const QColor foot = picture.pixelColor(preview.center().x(), preview.bottom());
        const QColor ground = Theme::color(ThemeColor::bloomBase);
        EXPECT_NE(top, ground) << "the card shows near the top";
        EXPECT_LE(std::abs(foot.red() - ground.red()) + std::abs(foot.green() - ground.green())
                + std::abs(foot.blue() - ground.blue()),
            12)
            << "the foot has faded to the panel's ground";
        panel.close();
    }
    Theme::setAppearance(Appearance::light);
}

} // namespace
