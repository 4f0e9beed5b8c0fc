#include "ui/kit/DailyBarsChart.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/DailyBarsLayout.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double plot = 190; // bars reach 180 pt at the full scale

DaySummary day(std::initializer_list<std::pair<ItemCategory, double>> categories, double extra = 0)
{
    DaySummary s;
    for (const auto& [category, seconds] : categories) {
        s.categories.insert(category, seconds);
        s.total += seconds;
    }
    s.total += extra;
    return s;
}

// `count` days from 3 March 2025, each as given by `make`.
QList<DailyBarsDay> run(int count, const std::function<DaySummary(int)>& make)
{
    QList<DailyBarsDay> days;
    for (int i = 0; i < count; ++i) {
        const double start = LogicalDay::startOfDate(QDate(2025, 3, 3).addDays(i), 0);
        DaySummary s = make(i);
        s.dayStart = start;
        days.append({ start, s });
    }
    return days;
}

QList<DailyBarsDay> busy(int count)
{
    return run(count, [](int i) { return day({ { ItemCategory::make, 3600.0 + 60 * (i % 50) } }); });
}

class DailyBarsTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    QLocale saved;
    DailyBarsTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~DailyBarsTest() override { QLocale::setDefault(saved); }
};

} // namespace

// Columns share the width after the gaps. With many days in a narrow chart
// the gaps alone would take the width, so they are dropped once they reach
// half of it; no column ever has a negative width.
TEST_F(DailyBarsTest, ColumnsShareTheWidthForAnyNumberOfDays)
{
    const struct {
        int days;
        double width;
        double gap;
        double column;
        double side;
        int stride;
    } cases[] = {
        { 1, 200, 8, 200, 2, 1 },
        { 1, 900, 8, 900, 2, 1 },
        { 7, 200, 8, (200 - 48) / 7.0, 2, 2 },
        { 7, 900, 8, (900 - 48) / 7.0, 2, 1 },
        { 31, 200, 3, (200 - 90) / 31.0, (200 - 90) / 31.0 / 4, 8 },
        { 31, 900, 3, (900 - 90) / 31.0, 2, 2 },
        { 365, 200, 0, 200 / 365.0, 0, 84 },
        { 365, 900, 1, (900 - 364) / 365.0, 0, 19 },
        { 800, 200, 0, 200 / 800.0, 0, 184 },
        { 800, 900, 0, 900 / 800.0, 0, 41 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days in " << c.width << " pt");
        const QList<DailyBarsDay> days = busy(c.days);
        const DailyBarsLayout layout = layoutDailyBars(days, 0, 0, c.width, plot, 1);
        EXPECT_DOUBLE_EQ(layout.gap, c.gap);
        EXPECT_NEAR(layout.columnWidth, c.column, 1e-9);
        EXPECT_NEAR(layout.sidePadding, c.side, 1e-9);
        ASSERT_EQ(layout.columns.size(), c.days);
        EXPECT_GT(layout.columnWidth, 0);
        EXPECT_NEAR(layout.columns.last().frame.right(), c.width, 1e-6);
        for (const DailyBarsColumn& column : layout.columns) {
            ASSERT_EQ(column.pieces.size(), 1);
            EXPECT_GT(column.pieces[0].rect.width(), 0);
            EXPECT_GE(column.pieces[0].rect.left(), column.frame.left() - 1e-9);
            EXPECT_LE(column.pieces[0].rect.right(), column.frame.right() + 1e-9);
        }
        // Labels every `stride` days, centred in equal slots of the width.
        ASSERT_FALSE(layout.labels.isEmpty());
        if (layout.labels.size() > 1) {
            EXPECT_EQ(layout.labels[1].index, c.stride);
        }
        EXPECT_DOUBLE_EQ(layout.labels[0].centre.x(), c.width / c.days / 2);
        EXPECT_DOUBLE_EQ(layout.labels[0].centre.y(), plot + 8 + 6);
    }
}

TEST_F(DailyBarsTest, GapsAndPaddingStepWithTheNumberOfDays)
{
    const struct {
        int days;
        double gap;
        double side;
    } cases[] = { { 14, 8, 2 }, { 15, 3, 2 }, { 45, 3, 2 }, { 46, 1, 0 } };
    for (const auto& c : cases) {
        const DailyBarsLayout layout = layoutDailyBars(busy(c.days), 0, 0, 2000, plot, 1);
        EXPECT_EQ(layout.gap, c.gap) << c.days;
        EXPECT_EQ(layout.sidePadding, c.side) << c.days;
    }
    // The gaps go once they reach half the width, not before.
    EXPECT_EQ(dailyBarsGap(51, 100), 0);
    EXPECT_EQ(dailyBarsGap(50, 100), 1);
    for (const double bad : { -5.0, std::nan(""), 0.0 }) {
        const DailyBarsLayout layout = layoutDailyBars(busy(20), 0, 0, bad, plot, 1);
        for (const DailyBarsColumn& column : layout.columns)
            EXPECT_TRUE(column.frame.width() >= 0 && std::isfinite(column.frame.left()));
    }
}

TEST_F(DailyBarsTest, BarsStackTheirCategoriesOnOneScale)
{
    const QList<DailyBarsDay> days = run(3, [](int i) {
        switch (i) {
        case 0: // 7199 s: the biggest day, so the scale
            return day({ { ItemCategory::make, 5400 }, { ItemCategory::talk, 1740 }, { ItemCategory::other, 59 } });
        case 1: // 45 s in each of three categories: neither bar nor dot
            return day({ { ItemCategory::make, 45 }, { ItemCategory::talk, 45 }, { ItemCategory::scroll, 45 } });
        default: // under a minute: the dot
            return day({ { ItemCategory::scroll, 30 } });
        }
    });
    const DailyBarsLayout layout = layoutDailyBars(days, 0, 0, 300, plot, 1);
    EXPECT_EQ(layout.scale, 7199);

    const DailyBarsColumn& full = layout.columns[0];
    ASSERT_EQ(full.pieces.size(), 2);
    EXPECT_EQ(full.pieces[0].category, ItemCategory::make);
    EXPECT_EQ(full.pieces[1].category, ItemCategory::talk);
    EXPECT_NEAR(full.pieces[0].rect.height(), 180 * 5400 / 7199.0 - 1.5, 1e-9);
    EXPECT_DOUBLE_EQ(full.pieces[0].rect.bottom(), plot);
    EXPECT_NEAR(full.pieces[1].rect.bottom(), full.pieces[0].rect.top() - 1.5, 1e-9);
    EXPECT_NEAR(full.pieces[0].rect.width(), full.frame.width() - 4, 1e-9);
    // The hover card points at the top of a bar of the whole total.
    EXPECT_NEAR(full.tipPoint.y(), plot - 180, 1e-9);
    EXPECT_DOUBLE_EQ(full.tipPoint.x(), full.frame.center().x());

    EXPECT_FALSE(layout.columns[1].showsDot);
    EXPECT_TRUE(layout.columns[1].pieces.isEmpty());
    EXPECT_TRUE(layout.columns[2].showsDot);
    EXPECT_EQ(layout.columns[2].dot, QRectF(layout.columns[2].frame.center().x() - 2, plot - 6, 4, 4));

    // A biggest day of half an hour is drawn against an hour; before the
    // grow-in a bar is 2 % of its height, but never under 1.5 pt.
    const QList<DailyBarsDay> small = run(1, [](int) { return day({ { ItemCategory::talk, 1800 } }); });
    EXPECT_DOUBLE_EQ(layoutDailyBars(small, 0, 0, 300, plot, 1).columns[0].pieces[0].rect.height(), 90 - 1.5);
    EXPECT_DOUBLE_EQ(layoutDailyBars(small, 0, 0, 300, plot, 0).columns[0].pieces[0].rect.height(), 1.5);
    EXPECT_DOUBLE_EQ(layoutDailyBars(small, 0, 0, 300, plot, 0).columns[0].tipPoint.y(), plot - 90 * 0.02);
}

TEST_F(DailyBarsTest, TheAverageLineStandsStillFromAMinuteOn)
{
    DailyBarsMetrics metrics;
    metrics.badgeTextWidth = 50;
    metrics.badgeTextHeight = 12;
    const QList<DailyBarsDay> days = run(2, [](int i) { return day({ { ItemCategory::make, i == 0 ? 7200.0 : 0 } }); });
    const struct {
        const char* name;
        QList<DailyBarsDay> days;
        double average;
        double growth;
        std::optional<double> bottom;
    } cases[] = {
        { "no days", {}, 1800, 1, plot - 180 * 1800 / 3600.0 },
        { "59 s", days, 59, 1, std::nullopt },
        { "a minute", days, 60, 1, plot - 180 * 60 / 7200.0 },
        { "before the bars grow", days, 3600, 0, plot - 90 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DailyBarsLayout layout = layoutDailyBars(c.days, 0, c.average, 400, plot, c.growth, metrics);
        EXPECT_EQ(layout.baseline, QRectF(0, plot - 1, 400, 1));
        ASSERT_EQ(layout.average.has_value(), c.bottom.has_value());
        if (!c.bottom)
            continue;
        EXPECT_DOUBLE_EQ(layout.average->badge.bottom(), *c.bottom);
        EXPECT_EQ(layout.average->badge.size(), QSizeF(62, 16));
        EXPECT_DOUBLE_EQ(layout.average->badge.right(), 400);
        EXPECT_DOUBLE_EQ(layout.average->ruleY, layout.average->badge.center().y());
        EXPECT_DOUBLE_EQ(layout.average->ruleRight, 400 - 62 - 6);
    }
    EXPECT_EQ(dailyBarsAverageText(7500), "avg 2h 05m");
    // The total over the active days.
    EXPECT_DOUBLE_EQ(dailyBarsAverage(run(3,
                         [](int i) {
                             return day({ { ItemCategory::make, i * 30.0 + 30 } });
                         })),
        (30 + 60 + 90) / 2.0);
    EXPECT_EQ(dailyBarsAverage({}), 0);
}

TEST_F(DailyBarsTest, LabelsNameWeekdaysInAWeekAndDatesBeyond)
{
    const auto texts = [](const DailyBarsLayout& layout) {
        QStringList out;
        for (const DailyBarsLabel& label : layout.labels)
            out << label.text;
        return out;
    };
    EXPECT_EQ(texts(layoutDailyBars(busy(7), 0, 0, 600, plot, 1)),
        QStringList({ "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN" }));
    EXPECT_EQ(texts(layoutDailyBars(busy(8), 0, 0, 600, plot, 1)).first(2), QStringList({ "3 Mar", "4 Mar" }));
    // 30 days in 600 pt: every third day.
    const DailyBarsLayout month = layoutDailyBars(busy(30), 0, 0, 600, plot, 1);
    ASSERT_EQ(month.labels.size(), 10);
    EXPECT_EQ(month.labels[1].index, 3);
    EXPECT_EQ(month.labels[1].text, "6 Mar");
    EXPECT_DOUBLE_EQ(month.labels[1].centre.x(), 3.5 * 20);
    EXPECT_TRUE(layoutDailyBars({}, 0, 0, 600, plot, 1).labels.isEmpty());
}

// The chart labels every k-th day from the first, the same k all the way,
// with each label whole inside the strip and clear of its neighbours; where
// the labels pulled in from the edges would touch, the step widens rather
// than a label being dropped.
TEST_F(DailyBarsTest, LabelsKeepOneStepAndFitTheStrip)
{
    StillMotion motion;
    const struct {
        int days;
        int width;
    } cases[] = {
        { 7, 120 },
        { 7, 360 },
        { 8, 200 },
        { 14, 300 },
        { 30, 376 },
        { 30, 431 },
        { 31, 600 },
        { 60, 431 },
        { 90, 700 },
        { 180, 376 },
        { 365, 376 },
        { 365, 431 },
        { 365, 700 },
        { 365, 936 },
        { 366, 1600 },
        { 730, 500 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.days << " days in " << c.width << " pt");
        DailyBarsChart chart(nullptr, &motion.driver);
        chart.setDays(busy(c.days), 0);
        chart.setPlotHeight(plot);
        chart.resize(c.width, chart.sizeHint().height());
        const DailyBarsLayout layout = chart.currentLayout();
        const QList<DailyBarsLabel>& labels = layout.labels;
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_EQ(labels.first().index, 0);
        const int step = labels.size() > 1 ? labels[1].index - labels[0].index : c.days;
        // At least the step that keeps centres about 46 pt apart.
        EXPECT_GE(step, dailyBarsLabelStride(c.days, c.width));
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const DailyBarsLabel& label = labels[i];
            EXPECT_EQ(label.index, i * step);
            EXPECT_GE(label.box.left(), 0) << label.text.toStdString();
            EXPECT_LE(label.box.right(), c.width) << label.text.toStdString();
            EXPECT_GT(label.box.width(), QFontMetricsF(monoDigitFont(9.5)).horizontalAdvance(label.text));
            if (i > 0) {
                EXPECT_GE(label.box.left(), labels[i - 1].box.right() + dailyBarsLabelSpacing)
                    << labels[i - 1].text.toStdString() << " runs into " << label.text.toStdString();
            }
        }
    }
    // A strip narrower than one label shows none rather than a cut one.
    DailyBarsChart narrow(nullptr, &motion.driver);
    narrow.setDays(busy(30), 0);
    narrow.resize(20, narrow.sizeHint().height());
    EXPECT_TRUE(narrow.currentLayout().labels.isEmpty());
}

TEST_F(DailyBarsTest, TooltipsBreakADayDown)
{
    const QDate date(2025, 3, 7);
    const auto withLines = [](DaySummary s, const char* name) {
        if (name)
            s.lines.append({ "key", name, ItemCategory::make, 3, 600 });
        return s;
    };
    const struct {
        const char* name;
        DaySummary summary;
        const char* top;
        bool shown;
        QStringList rows;
        ThemeColor accent;
        const char* caption;
    } cases[] = {
        { "productive day",
            day({ { ItemCategory::make, 5400 }, { ItemCategory::talk, 1740 }, { ItemCategory::other, 59 } }), "Code",
            true, { "Productivity 1h 30m", "Social 29m" }, ThemeColor::makeColor, "Mostly Code · click to open" },
        { "social wins",
            day({ { ItemCategory::make, 600 }, { ItemCategory::talk, 900 }, { ItemCategory::scroll, 9000 } }), nullptr,
            true, { "Productivity 10m", "Social 15m", "Entertainment 2h 30m" }, ThemeColor::talkColor,
            "Click to open" },
        { "a tie goes to productive", day({ { ItemCategory::make, 600 }, { ItemCategory::talk, 600 } }), nullptr, true,
            { "Productivity 10m", "Social 10m" }, ThemeColor::makeColor, "Click to open" },
        { "time but no category",
            day({ { ItemCategory::make, 45 }, { ItemCategory::talk, 45 }, { ItemCategory::scroll, 45 } }), nullptr,
            true, {}, ThemeColor::makeColor, "Click to open" },
        { "no categories at all", day({}, 300), nullptr, true, {}, ThemeColor::makeColor, "Click to open" },
        { "under a minute", day({ { ItemCategory::make, 59 } }), "Code", false, {}, ThemeColor::makeColor, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ChartTooltip> tip = dailyBarsTooltip(date, withLines(c.summary, c.top));
        ASSERT_EQ(tip.has_value(), c.shown);
        if (!tip)
            continue;
        EXPECT_EQ(tip->title, "Friday 7 March");
        EXPECT_EQ(tip->value, formatDuration(c.summary.total));
        EXPECT_EQ(tip->caption, QString::fromUtf8(c.caption));
        QStringList rows;
        for (const TipRow& row : tip->rows) {
            rows << row.label + " " + row.value;
            EXPECT_FALSE(row.icon);
            EXPECT_TRUE(row.color);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(tip->accent, Theme::color(c.accent));
        EXPECT_FALSE(tip->caretUp);
        EXPECT_FALSE(tip->width);
        EXPECT_EQ(tip->caretX, 0);
    }
}

TEST_F(DailyBarsTest, HoverStaysWithTheColumnEnteredLast)
{
    const struct {
        std::optional<int> current;
        int index;
        bool inside;
        std::optional<int> next;
    } cases[] = {
        { std::nullopt, 3, true, 3 },
        { 3, 4, true, 4 }, // straight from column 3 into 4
        { 4, 3, false, 4 }, // then column 3's late exit
        { 4, 4, false, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(dailyBarsHover(c.current, c.index, c.inside), c.next);

    const DailyBarsLayout layout = layoutDailyBars(busy(10), 0, 0, 400, plot, 1);
    EXPECT_EQ(dailyBarsColumnAt(layout, layout.columns[6].frame.center()), 6);
    EXPECT_EQ(dailyBarsColumnAt(layout, QPointF(layout.columns[6].frame.right() + 4, 50)), std::nullopt); // a gap
    EXPECT_EQ(dailyBarsColumnAt(layout, QPointF(50, plot + 5)), std::nullopt); // the labels
    EXPECT_EQ(dailyBarsColumnAt(layout, QPointF(-3, 50)), std::nullopt);
    EXPECT_EQ(dailyBarsColumnAt(layout, QPointF(399.5, 50)), 9);
}

TEST_F(DailyBarsTest, PointingPublishesTheDaysCardAndClickingOpensIt)
{
    StillMotion motion;
    QWidget window;
    window.resize(500, 300);
    auto* chart = new DailyBarsChart(&window, &motion.driver);
    chart->move(20, 60);
    const QList<DailyBarsDay> days = run(7, [](int i) {
        return i == 2 ? day({ { ItemCategory::scroll, 20 } }) : day({ { ItemCategory::make, 3600.0 * (i + 1) } });
    });
    chart->setDays(days, 0);
    chart->setPlotHeight(plot);
    chart->resize(420, chart->sizeHint().height());
    FloatingTipHost host(&window, &motion.driver);
    window.show();
    QSignalSpy opened(chart, &DailyBarsChart::open);

    const DailyBarsColumn column = chart->currentLayout().columns[3];
    movePointer(*chart, column.frame.center());
    ASSERT_EQ(chart->hover(), 3);
    ASSERT_TRUE(chart->tooltip());
    EXPECT_EQ(chart->tooltip()->title, "Thursday 6 March");
    QList<FloatingTipHost::Placed> tips = host.placedTips();
    ASSERT_EQ(tips.size(), 1);
    EXPECT_NEAR(tips[0].frame.center().x(), 20 + column.frame.center().x(), 0.01);
    EXPECT_NEAR(tips[0].frame.bottom(), 60 + column.tipPoint.y() - floatingTipGap, 0.01);

    // An empty day: highlighted, no card, and it still opens.
    const QPointF empty = chart->currentLayout().columns[2].frame.center();
    movePointer(*chart, empty);
    EXPECT_EQ(chart->hover(), 2);
    EXPECT_FALSE(chart->tooltip());
    EXPECT_TRUE(host.placedTips().isEmpty());
    QTest::mouseClick(chart, Qt::LeftButton, {}, empty.toPoint());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toDouble(), days[2].first);

    leavePointer(*chart);
    EXPECT_EQ(chart->hover(), std::nullopt);
}

// The keyboard opens a day as the pointer does: the chart is one stop
// between the controls around it, the arrows go from day to day and stop
// at either end, Return or Space opens the day; a screen reader hears each
// day with its breakdown.
TEST_F(DailyBarsTest, TheKeyboardReachesTheChartOnceAndOpensADay)
{
    StillMotion motion;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new AdaptiveButton(QStringLiteral("Before"), false, &window);
    column->addWidget(before);
    auto* chart = new DailyBarsChart(&window, &motion.driver);
    column->addWidget(chart);
    auto* after = new AdaptiveButton(QStringLiteral("After"), false, &window);
    column->addWidget(after);
    const QList<DailyBarsDay> days = run(5, [](int i) {
        return i == 1 ? day({ { ItemCategory::make, 5400 }, { ItemCategory::talk, 1800 }, { ItemCategory::other, 59 } })
                      : day({ { ItemCategory::scroll, 600.0 * i } });
    });
    chart->setDays(days, 0);
    chart->setPlotHeight(plot);
    window.resize(500, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy opened(chart, &DailyBarsChart::open);

    KeyboardFocus::focusByKey(before);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), chart);
    EXPECT_TRUE(KeyboardFocus::shows(chart));
    EXPECT_EQ(chart->keyDay(), 0) << "the first day first";
    EXPECT_EQ(chart->focusedPart(), 0);

    const QList<PaintedPart> parts = chart->accessibleParts();
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[1].name, "Tuesday 4 March, 2h 00m; Productivity 1h 30m, Social 30m");
    EXPECT_EQ(parts[0].name, "Monday 3 March, 0m") << "a day with nothing: no breakdown";
    EXPECT_EQ(parts[1].role, QAccessible::Button);
    EXPECT_EQ(parts[1].rect, chart->currentLayout().columns[1].frame.toAlignedRect());

    QTest::keyClick(chart, Qt::Key_Left);
    EXPECT_EQ(chart->keyDay(), 0) << "it stops at the first day";
    QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(chart->keyDay(), 1);
    QTest::keyClick(chart, Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toDouble(), days[1].first);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(chart, Qt::Key_Right);
    EXPECT_EQ(chart->keyDay(), 4) << "it stops at the last day";
    QTest::keyClick(chart, Qt::Key_Space);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1][0].toDouble(), days[4].first);
    EXPECT_EQ(QApplication::focusWidget(), chart) << "the arrows stay in the chart";

    QTest::keyClick(chart, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "one stop for all its days";
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(chart->keyDay(), 4) << "back on the day the arrows left";

    // A new range starts again at its first day.
    chart->setDays(run(3, [](int) { return day({}); }), 0);
    EXPECT_EQ(chart->keyDay(), 0);
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->currentLayout().columns[2].frame.center().toPoint());
    EXPECT_EQ(opened.size(), 3) << "the pointer opens days as before";

    // The screen builds its page anew for the day opened: the chart goes
    // while its key is handled.
    QPointer<DailyBarsChart> gone(chart);
    QObject::connect(chart, &DailyBarsChart::open, chart, [chart] { delete chart; });
    KeyboardFocus::focusByKey(chart);
    QTest::keyPress(chart, Qt::Key_Return);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(DailyBarsTest, TheCardRidesOnTheRisingBar)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    QWidget window;
    // Room above the chart for the card over the full-grown bar.
    constexpr int top = 150;
    window.resize(400, 300 + top);
    auto* chart = new DailyBarsChart(&window, &driver);
    chart->move(0, top);
    chart->setDays(run(3, [](int) { return day({ { ItemCategory::make, 7200 } }); }), 0);
    chart->setPlotHeight(plot);
    chart->resize(300, chart->sizeHint().height());
    FloatingTipHost host(&window, &driver);
    window.show();
    movePointer(*chart, chart->currentLayout().columns[1].frame.center());
    clock.advance(0.05); // the card fades in; the bars wait a moment longer
    driver.tick();
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_NEAR(host.placedTips()[0].frame.bottom(), top + plot - 180 * 0.02 - floatingTipGap, 0.01);
    clock.advance(5);
    driver.tick();
    driver.tick();
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_NEAR(host.placedTips()[0].frame.bottom(), top + plot - 180 - floatingTipGap, 0.01);
}

namespace {

class DailyBarsPixels : public ::testing::TestWithParam<Appearance> {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    ScopedAppearance appearance { GetParam() };
};

} // namespace

TEST_P(DailyBarsPixels, HoverShadesItsColumnAndDimsTheOthers)
{
    StillMotion motion;
    DailyBarsChart chart(nullptr, &motion.driver);
    // The first bar stays under the average line, so the rule crosses the
    // ground there.
    chart.setDays(run(4,
                      [](int i) {
                          return day({ { i % 2 ? ItemCategory::talk : ItemCategory::make, i == 0 ? 1800.0 : 7200.0 } });
                      }),
        0);
    chart.setAverage(3600);
    chart.setPlotHeight(plot);
    chart.resize(400, chart.sizeHint().height());
    chart.show();
    const QColor ground = Theme::color(ThemeColor::surface);
    const DailyBarsLayout layout = chart.currentLayout();
    const QImage before = renderOnto(chart, ground);
    const QRectF make = layout.columns[0].pieces[0].rect;
    const QPointF low(make.center().x(), make.bottom() - 2);
    EXPECT_COLOUR_NEAR(pixelUnder(before, low), Theme::color(ThemeColor::makeColor), 6);
    const QRectF talk = layout.columns[1].pieces[0].rect;
    EXPECT_COLOUR_NEAR(
        pixelUnder(before, QPointF(talk.center().x(), talk.bottom() - 2)), Theme::color(ThemeColor::talkColor), 6);
    // The dashed average: accent dashes and gaps along the rule.
    int dashes = 0;
    for (int x = 0; x < 40; ++x)
        dashes += colourDistance(pixelUnder(before, QPointF(x + 0.5, layout.average->ruleY)), ground) > 20 ? 1 : 0;
    EXPECT_GT(dashes, 10);
    EXPECT_LT(dashes, 30);

    movePointer(chart, layout.columns[1].frame.center());
    const QImage after = renderOnto(chart, ground);
    // The pointed column is shaded above its bar; the others are dimmed.
    const QPointF shade(layout.columns[1].frame.center().x(), 4);
    EXPECT_COLOUR_NEAR(pixelUnder(after, shade), Theme::color(ThemeColor::track), 2);
    EXPECT_COLOUR_NEAR(pixelUnder(after, low), blended(Theme::color(ThemeColor::makeColor), 0.55, ground), 6);
}

// The keyboard's day is ringed in the accent, its whole column, and only
// while the keyboard brought the focus.
TEST_P(DailyBarsPixels, TheKeyboardsDayIsRinged)
{
    StillMotion motion;
    QWidget window;
    auto* chart = new DailyBarsChart(&window, &motion.driver);
    chart->setDays(run(4, [](int) { return day({ { ItemCategory::make, 3600 } }); }), 0);
    chart->setPlotHeight(plot);
    chart->resize(400, chart->sizeHint().height());
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QColor ground = Theme::color(ThemeColor::surface);
    const QColor accent = Theme::color(ThemeColor::accent);
    const DailyBarsLayout layout = chart->currentLayout();
    // Halfway up the column's left edge, above its bar.
    const auto edge = [&](int i) { return QPointF(layout.columns[i].frame.left() + 1, 20); };

    chart->setFocus(Qt::OtherFocusReason);
    EXPECT_COLOUR_NEAR(pixelUnder(renderOnto(*chart, ground), edge(0)), ground, 2) << "no ring for a click's focus";
    KeyboardFocus::focusByKey(chart);
    QTest::keyClick(chart, Qt::Key_Right);
    const QImage ringed = renderOnto(*chart, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(ringed, edge(1)), accent, 40);
    EXPECT_COLOUR_NEAR(pixelUnder(ringed, edge(0)), ground, 2);
}

INSTANTIATE_TEST_SUITE_P(Appearances, DailyBarsPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });
