#include "ui/kit/DateFilterBar.h"
#include "ui/kit/DateFilterBarLayout.h"
#include "ui/kit/RangePicker.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/daymodel/LogicalDay.h"

#include <gtest/gtest.h>

#include "ui/kit/FocusRing.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

double dayOf(const QDate& date, int hour = 0)
{
    return LogicalDay::startOfDate(date, hour);
}

// Seven points per character, a little more when semibold.
double fakeWidth(const QString& text, bool selected)
{
    return text.size() * (selected ? 7.5 : 7.0);
}

RangePickerSource quietSource(double now)
{
    return { [now] { return now; }, [] { return 0; }, [](double, int) { return QList<QPair<double, double>>(); },
        [] { return std::optional<double>(); } };
}

class DateFilterBarTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    QLocale saved;
    DateFilterBarTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~DateFilterBarTest() override { QLocale::setDefault(saved); }
};

// A bar under a button in a window, on the screen's choice, with nothing
// later to go forward to; show() brings the window up.
struct BarWindow {
    BarWindow(double now, AnimationDriver& driver, DatePreset preset)
        : before(new QPushButton(QStringLiteral("Before"), &window))
        , bar(new DateFilterBar(quietSource(now), &window, &driver))
    {
        bar->move(0, 40);
        bar->resize(bar->sizeHint());
        window.resize(bar->width(), 120);
        bar->setChoice({ preset, 0, std::nullopt });
        bar->setCanGoForward(false);
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QPushButton* before;
    DateFilterBar* bar;
};

} // namespace

TEST_F(DateFilterBarTest, ButtonsEditTheScreensChoice)
{
    const Period range { dayOf({ 2025, 3, 3 }), 3 };
    enum Action { week, today, back, forward, apply };
    const struct {
        const char* name;
        PeriodChoice from;
        std::vector<Action> actions;
        PeriodChoice to;
    } cases[] = {
        { "a segment starts its current period", { DatePreset::today, -3, std::nullopt }, { week },
            { DatePreset::week, 0, std::nullopt } },
        { "back twice", { DatePreset::week, 0, std::nullopt }, { back, back }, { DatePreset::week, -2, std::nullopt } },
        { "back has no bound", { DatePreset::today, -400, std::nullopt }, { back }, { DatePreset::today, -401, {} } },
        { "forward", { DatePreset::yesterday, 0, std::nullopt }, { forward }, { DatePreset::yesterday, 1, {} } },
        { "a picked range", { DatePreset::week, -2, std::nullopt }, { apply }, { DatePreset::custom, 0, range } },
        { "the same range again still resets the steps", { DatePreset::custom, -5, range }, { apply },
            { DatePreset::custom, 0, range } },
        { "a segment forgets the range", { DatePreset::custom, -1, range }, { today },
            { DatePreset::today, 0, std::nullopt } },
        { "the selected segment again", { DatePreset::week, -4, std::nullopt }, { week },
            { DatePreset::week, 0, std::nullopt } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodChoice choice = c.from;
        for (const Action action : c.actions) {
            switch (action) {
            case week:
                choice.choose(DatePreset::week);
                break;
            case today:
                choice.choose(DatePreset::today);
                break;
            case back:
                choice.stepBack();
                break;
            case forward:
                choice.stepForward();
                break;
            case apply:
                choice.applyCustom(range);
                break;
            }
        }
        EXPECT_EQ(choice.preset, c.to.preset);
        EXPECT_EQ(choice.offset, c.to.offset);
        EXPECT_EQ(choice.custom, c.to.custom);
    }
}

// Forward is possible only while the shown period lies wholly in the past.
TEST_F(DateFilterBarTest, ForwardStopsAtToday)
{
    const struct {
        const char* name;
        PeriodChoice choice;
        double now;
        int hour;
        bool forward;
    } cases[] = {
        { "today", { DatePreset::today, 0, {} }, localTime(2025, 3, 12, 10), 0, false },
        { "yesterday", { DatePreset::yesterday, 0, {} }, localTime(2025, 3, 12, 10), 0, true },
        { "yesterday one step on is today", { DatePreset::yesterday, 1, {} }, localTime(2025, 3, 12, 10), 0, false },
        { "last week", { DatePreset::week, -1, {} }, localTime(2025, 3, 12, 10), 0, true },
        { "this month", { DatePreset::thisMonth, 0, {} }, localTime(2025, 3, 12, 10), 0, false },
        { "last month", { DatePreset::thisMonth, -1, {} }, localTime(2025, 3, 12, 10), 0, true },
        // 02:00 with the day ending at 04:00: today is still the 29th,
        // the day before the clocks change.
        { "yesterday before the day ends", { DatePreset::yesterday, 0, {} }, localTime(2025, 3, 30, 2), 4, true },
        { "today before the day ends", { DatePreset::today, 0, {} }, localTime(2025, 3, 30, 2), 4, false },
        { "a range that reaches today", { DatePreset::custom, 0, Period { dayOf({ 2025, 3, 28 }, 4), 2 } },
            localTime(2025, 3, 30, 2), 4, false },
        { "a range before it", { DatePreset::custom, -1, Period { dayOf({ 2025, 3, 28 }, 4), 2 } },
            localTime(2025, 3, 30, 2), 4, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canStepForward(c.choice.resolve(c.now, c.hour), c.now, c.hour), c.forward) << c.name;
    }
}

TEST_F(DateFilterBarTest, LayoutShowsFivePresetsAndTheRangeButton)
{
    const Period range { dayOf({ 2025, 3, 3 }), 7 };
    const struct {
        const char* name;
        PeriodChoice choice;
        bool forward;
        int selected; // index in parts
        const char* rangeText;
    } cases[] = {
        { "today", { DatePreset::today, 0, {} }, false, 2, "" },
        { "month", { DatePreset::thisMonth, -2, {} }, true, 6, "" },
        { "a picked range", { DatePreset::custom, -1, range }, true, 7, "Mon 3 Mar – Sun 9 Mar" },
        { "custom without a range", { DatePreset::custom, 0, {} }, false, 7, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DateFilterBarLayout layout = layoutDateFilterBar(c.choice, 0, c.forward, fakeWidth, 12);
        ASSERT_EQ(layout.parts.size(), 8);
        EXPECT_EQ(layout.parts[0].kind, FilterBarPart::Kind::back);
        EXPECT_TRUE(layout.parts[0].enabled);
        EXPECT_EQ(layout.parts[1].kind, FilterBarPart::Kind::forward);
        EXPECT_EQ(layout.parts[1].enabled, c.forward);
        QStringList texts;
        for (int i = 2; i < 7; ++i)
            texts << layout.parts[i].text;
        EXPECT_EQ(texts, QStringList({ "Today", "Yesterday", "7 days", "30 days", "Month" }));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(layout.parts[i].selected, i == c.selected) << i;
        EXPECT_EQ(layout.selection, layout.parts[c.selected].frame);
        const FilterBarPart& rangeButton = layout.parts[7];
        EXPECT_EQ(rangeButton.kind, FilterBarPart::Kind::range);
        EXPECT_EQ(rangeButton.text, QString::fromUtf8(c.rangeText));
        // 10 pt either side of the symbol, and of the text after 6 pt.
        const double text = rangeButton.text.isEmpty() ? 0 : 6 + fakeWidth(rangeButton.text, true);
        EXPECT_DOUBLE_EQ(rangeButton.frame.width(), 10 + 12 + text + 10);
        // Segments: 11 pt either side of the text at its weight, 2 pt apart.
        for (int i = 2; i < 7; ++i) {
            const FilterBarPart& part = layout.parts[i];
            EXPECT_DOUBLE_EQ(part.frame.width(), 22 + fakeWidth(part.text, part.selected));
            EXPECT_DOUBLE_EQ(layout.parts[i + 1].frame.left(), part.frame.right() + 2);
        }
        // Two capsule groups 8 pt apart, 3 pt around their content.
        EXPECT_EQ(layout.chevronGroup, QRectF(0, 0, 3 + 28 + 2 + 28 + 3, 34));
        EXPECT_DOUBLE_EQ(layout.presetGroup.left(), layout.chevronGroup.right() + 8);
        EXPECT_DOUBLE_EQ(layout.presetGroup.right(), rangeButton.frame.right() + 3);
        EXPECT_EQ(layout.size, QSizeF(layout.presetGroup.right(), 34));
    }
    const DateFilterBarLayout layout = layoutDateFilterBar({}, 0, true, fakeWidth, 12);
    // Chevrons hit as circles, segments as capsules.
    EXPECT_EQ(dateFilterBarPartAt(layout, layout.parts[1].frame.center()), 1);
    EXPECT_EQ(dateFilterBarPartAt(layout, layout.parts[1].frame.topLeft() + QPointF(1, 1)), std::nullopt);
    EXPECT_EQ(dateFilterBarPartAt(layout, layout.parts[4].frame.center()), 4);
}

// A column narrower than the bar's one row: the range button goes up beside
// the chevrons in a capsule of its own, the five segments down to a second
// row; every part stays inside the width and is hit where it is drawn.
TEST_F(DateFilterBarTest, ANarrowColumnTakesTheBarInTwoRows)
{
    const Period range { dayOf({ 2025, 3, 3 }), 7 };
    for (const PeriodChoice& choice : { PeriodChoice {}, PeriodChoice { DatePreset::custom, 0, range } }) {
        SCOPED_TRACE(choice.custom ? "a picked range" : "today");
        const DateFilterBarLayout wide = layoutDateFilterBar(choice, 0, true, fakeWidth, 12);
        EXPECT_EQ(layoutDateFilterBar(choice, 0, true, fakeWidth, 12, wide.size.width()).size, wide.size);

        const double width = wide.size.width() - 1;
        const DateFilterBarLayout narrow = layoutDateFilterBar(choice, 0, true, fakeWidth, 12, width);
        ASSERT_EQ(narrow.parts.size(), 8);
        EXPECT_TRUE(wide.rangeGroup.isEmpty());
        EXPECT_EQ(narrow.chevronGroup, wide.chevronGroup);
        const FilterBarPart& rangeButton = narrow.parts[7];
        EXPECT_EQ(narrow.rangeGroup, QRectF(narrow.chevronGroup.right() + 8, 0, rangeButton.frame.width() + 6, 34));
        EXPECT_EQ(rangeButton.frame.size(), wide.parts[7].frame.size());
        EXPECT_EQ(narrow.presetGroup, QRectF(0, 42, narrow.parts[6].frame.right() + 3, 34));
        for (int i = 2; i < 7; ++i) {
            EXPECT_EQ(narrow.parts[i].frame.size(), wide.parts[i].frame.size());
            EXPECT_DOUBLE_EQ(narrow.parts[i].frame.top(), 45);
            EXPECT_TRUE(narrow.parts[i].frame.contains(narrow.parts[i].textRect));
        }
        EXPECT_EQ(narrow.size.height(), 76);
        EXPECT_DOUBLE_EQ(narrow.size.width(), std::max(narrow.rangeGroup.right(), narrow.presetGroup.right()));
        EXPECT_LE(narrow.size.width(), width);
        const int selected = choice.custom ? 7 : 2;
        EXPECT_EQ(narrow.selection, narrow.parts[selected].frame);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dateFilterBarPartAt(narrow, narrow.parts[i].frame.center()), i) << i;
    }

    // The widget: one row at its ideal width, two in less, never narrower
    // than its two rows.
    StillMotion motion;
    DateFilterBar bar(quietSource(0), nullptr, &motion.driver);
    const QSize one = bar.sizeHint();
    EXPECT_EQ(bar.heightForWidth(one.width()), 34);
    EXPECT_EQ(bar.heightForWidth(one.width() - 40), 76);
    EXPECT_LT(bar.minimumSizeHint().width(), one.width() - 40);
    bar.resize(one.width() - 40, 76);
    EXPECT_FALSE(bar.currentLayout().rangeGroup.isEmpty());
    EXPECT_LE(bar.currentLayout().size.width(), bar.width());
}

TEST_F(DateFilterBarTest, ClicksReachTheScreenAndThePickerOpensOnTheShownPeriod)
{
    const double now = localTime(2025, 3, 12, 10);
    StillMotion motion(now);
    DateFilterBar bar(quietSource(now), nullptr, &motion.driver);
    PeriodChoice choice;
    choice.choose(DatePreset::week);
    choice.stepBack();
    bar.setChoice(choice);
    const Period shown = choice.resolve(now, 0);
    bar.setPeriod(shown);
    bar.setCanGoForward(false);
    bar.resize(bar.sizeHint());
    bar.show();
    QSignalSpy changed(&bar, &DateFilterBar::choiceChanged);
    const auto clickPart = [&](int i) {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.currentLayout().parts[i].frame.center().toPoint());
    };

    clickPart(1); // forward, disabled
    EXPECT_EQ(changed.size(), 0);
    clickPart(0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<PeriodChoice>().offset, -2);
    clickPart(3); // Yesterday
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(bar.choice(), (PeriodChoice { DatePreset::yesterday, 0, std::nullopt }));

    // The range button opens the picker on the period shown, whatever was
    // picked before.
    clickPart(7);
    ASSERT_TRUE(bar.picking());
    ASSERT_TRUE(bar.picker());
    EXPECT_EQ(bar.picker()->selection().applied(), shown);
    const Period picked { dayOf({ 2025, 2, 3 }), 4 };
    Q_EMIT bar.picker()->apply(picked);
    EXPECT_FALSE(bar.picking());
    EXPECT_EQ(bar.choice(), (PeriodChoice { DatePreset::custom, 0, picked }));
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(bar.currentLayout().parts[7].text, QString::fromUtf8("Mon 3 Feb – Thu 6 Feb"));

    // Toggling twice closes it without a change.
    bar.togglePicking();
    EXPECT_TRUE(bar.picking());
    bar.togglePicking();
    EXPECT_FALSE(bar.picking());
    EXPECT_FALSE(bar.picker());
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(DateFilterBarTest, TheKeyboardStartsOnTheChosenPeriodAndTheBarIsReadAsItShows)
{
    const double now = localTime(2025, 3, 12, 10);
    StillMotion motion(now);
    // The screen hands its choice in: the bar is read as what it shows.
    BarWindow shown(now, motion.driver, DatePreset::week);
    QPushButton* before = shown.before;
    DateFilterBar* bar = shown.bar;
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bar);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Period: 7 days"));
    shown.show();

    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(bar->hasFocus());
    const int week = 4; // back, forward, Today, Yesterday, 7 days…
    EXPECT_EQ(bar->keyPart(), week) << "the ring stands on the chosen period at once";
    EXPECT_TRUE(KeyboardFocus::shows(bar));
    ASSERT_GE(read->childCount(), 8) << "the eight parts come first";
    EXPECT_EQ(read->focusChild(), read->child(week));
    EXPECT_EQ(read->child(week)->text(QAccessible::Name), QStringLiteral("7 days"));
    EXPECT_TRUE(read->child(week)->state().checked);
    EXPECT_TRUE(read->child(1)->state().disabled) << "the forward chevron on the newest week";

    // Left from Today passes over the disabled forward chevron to back.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->keyPart(), 2);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(bar->keyPart(), 0);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->keyPart(), 2);
    QTest::keyClick(bar, Qt::Key_Space);
    EXPECT_EQ(bar->choice().preset, DatePreset::today);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Period: Today"));
    EXPECT_TRUE(read->child(2)->state().checked);
    EXPECT_FALSE(read->child(week)->state().checked);

    // A chevron the keyboard stands on that turns disabled hands the
    // keyboard to the chosen period.
    bar->setCanGoForward(true);
    QTest::keyClick(bar, Qt::Key_Left);
    ASSERT_EQ(bar->keyPart(), 1);
    bar->setCanGoForward(false);
    EXPECT_EQ(bar->keyPart(), 2);
}

// A click on a part while the keyboard is in the bar takes the keyboard
// along: the ring goes with the choice, never staying on the part it left.
TEST_F(DateFilterBarTest, AClickTakesTheKeyboardRingToThePartItChose)
{
    const double now = localTime(2025, 3, 12, 10);
    StillMotion motion(now);
    BarWindow shown(now, motion.driver, DatePreset::today);
    DateFilterBar* bar = shown.bar;
    shown.show();
    shown.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(shown.before, Qt::Key_Tab);
    ASSERT_TRUE(KeyboardFocus::shows(bar));
    ASSERT_EQ(bar->keyPart(), 2) << "on Today";
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bar);

    const struct {
        const char* name;
        int part;
        DatePreset chosen;
    } clicks[] = {
        { "7 days", 4, DatePreset::week },
        { "Today", 2, DatePreset::today },
        { "the back chevron", 0, DatePreset::today },
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->currentLayout().parts[click.part].frame.center().toPoint());
        EXPECT_EQ(bar->choice().preset, click.chosen);
        EXPECT_EQ(bar->keyPart(), click.part);
        EXPECT_TRUE(KeyboardFocus::shows(bar));
        EXPECT_EQ(read->focusChild(), read->child(click.part));
    }
    // The disabled forward chevron takes nothing, the keyboard included.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->currentLayout().parts[1].frame.center().toPoint());
    EXPECT_EQ(bar->keyPart(), 0);
}

namespace {

class DateFilterBarPixels : public ::testing::TestWithParam<Appearance> {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
    ScopedAppearance appearance { GetParam() };
};

} // namespace

TEST_P(DateFilterBarPixels, TheSelectedSegmentSitsOnTheAccentAndADisabledChevronFades)
{
    const double now = localTime(2025, 3, 12, 10);
    StillMotion motion(now);
    DateFilterBar bar(quietSource(now), nullptr, &motion.driver);
    bar.setChoice({ DatePreset::week, 0, std::nullopt });
    bar.resize(bar.sizeHint());
    bar.show();
    const QColor ground = Theme::color(ThemeColor::bloomBase);
    const DateFilterBarLayout layout = bar.currentLayout();
    const QRectF week = layout.parts[4].frame;
    const QRectF today = layout.parts[2].frame;
    QImage image = renderOnto(bar, ground);
    // Below the text, inside the capsule: the accent (a gradient of it).
    const QColor accent = pixelUnder(image, QPointF(week.center().x(), week.bottom() - 3));
    EXPECT_LT(colourDistance(accent, Theme::color(ThemeColor::accent)), 40);
    EXPECT_GT(colourDistance(pixelUnder(image, QPointF(today.center().x(), today.bottom() - 3)), accent), 60);

    // The forward chevron's ink: strong while enabled, faint when not.
    const auto inkIn = [&](const QImage& picture, const QRectF& box) {
        int strongest = 0;
        const QColor back = pixelUnder(picture, box.topLeft() + QPointF(3, box.height() / 2));
        for (int y = static_cast<int>(box.top()) + 6; y < box.bottom() - 6; ++y)
            for (int x = static_cast<int>(box.left()) + 6; x < box.right() - 6; ++x)
                strongest = std::max(strongest, colourDistance(pixelUnder(picture, QPointF(x + 0.5, y + 0.5)), back));
        return strongest;
    };
    bar.setCanGoForward(true);
    const int enabled = inkIn(renderOnto(bar, ground), layout.parts[1].frame);
    bar.setCanGoForward(false);
    const int disabled = inkIn(renderOnto(bar, ground), layout.parts[1].frame);
    EXPECT_GT(enabled, 100);
    EXPECT_LT(disabled, enabled * 0.45);
}

INSTANTIATE_TEST_SUITE_P(Appearances, DateFilterBarPixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });
