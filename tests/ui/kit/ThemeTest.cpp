#include "ui/kit/Theme.h"
#include "ui/kit/AppearanceFollower.h"

#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeDesktopAppearance.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QWidget>

#include <future>
#include <thread>

namespace {

// Puts the app back in the light appearance with the stock palette after
// each test, whatever the test switched to.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { savedPalette_ = QGuiApplication::palette(); }
    void TearDown() override
    {
        Theme::setAppearance(Appearance::light);
        QApplication::setPalette(savedPalette_);
    }

private:
    QPalette savedPalette_;
};

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

QPalette paletteWithWindow(const QColor& window)
{
    QPalette p = QGuiApplication::palette();
    p.setColor(QPalette::Window, window);
    return p;
}

} // namespace

TEST_F(AppearanceTest, ColoursResolveForTheAppearanceTheyAreDrawnIn)
{
    const struct {
        ThemeColor color;
        Appearance appearance;
        QRgb rgb;
    } cases[] = {
        { ThemeColor::ink, Appearance::light, 0xFF0B0B0D },
        { ThemeColor::ink, Appearance::dark, 0xFFF4F4F6 },
        { ThemeColor::white, Appearance::light, 0xFFFFFFFF },
        { ThemeColor::white, Appearance::dark, 0xFFFFFFFF },
        { ThemeColor::tipFill, Appearance::dark, 0xFF1B1B1F },
        { ThemeColor::track, Appearance::dark, 0xFF1C1C20 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Theme::color(c.color, c.appearance).rgba(), c.rgb);
        ScopedAppearance scoped(c.appearance);
        EXPECT_EQ(Theme::color(c.color).rgba(), c.rgb);
        EXPECT_EQ(DynamicColor(c.color).current().rgba(), c.rgb);
        EXPECT_EQ(Theme::color(c.color).alpha(), 255);
    }
    // In the light appearance the accent, its text colour and the make colour
    // are one blue; in the dark one they are three.
    for (ThemeColor c : { ThemeColor::accent, ThemeColor::accentText, ThemeColor::makeColor })
        EXPECT_EQ(Theme::color(c, Appearance::light), QColor(0x1F, 0x3F, 0xE0));
    EXPECT_NE(
        Theme::color(ThemeColor::accent, Appearance::dark), Theme::color(ThemeColor::accentText, Appearance::dark));
    EXPECT_NE(
        Theme::color(ThemeColor::accentText, Appearance::dark), Theme::color(ThemeColor::makeColor, Appearance::dark));

    const DynamicColor made = dynamicColor(0x102030, 0xA0B0C0);
    EXPECT_EQ(made.resolve(Appearance::dark), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(made.resolve(Appearance::light), QColor(0xA0, 0xB0, 0xC0));
    EXPECT_NEAR(Theme::color(ThemeColor::hairline, 0.9).alphaF(), 0.9, 0.002);
}

TEST_F(AppearanceTest, SwitchingRepaintsOpenViewsAndTellsOnlyOnAChange)
{
    PaintCounter view;
    view.resize(40, 40);
    view.show();
    QApplication::processEvents();
    const int before = view.paints;
    QSignalSpy spy(&Theme::notifier(), &AppearanceNotifier::appearanceChanged);

    Theme::setAppearance(Appearance::dark);
    QApplication::processEvents();
    EXPECT_GT(view.paints, before);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::dark);
    EXPECT_EQ(
        QGuiApplication::palette().color(QPalette::Window), Theme::color(ThemeColor::bloomBase, Appearance::dark));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Text), Theme::color(ThemeColor::ink, Appearance::dark));

    Theme::setAppearance(Appearance::dark);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AppearanceTest, ScopedAppearanceComesBackWithoutTellingViews)
{
    QSignalSpy spy(&Theme::notifier(), &AppearanceNotifier::appearanceChanged);
    {
        ScopedAppearance dark(Appearance::dark);
        EXPECT_EQ(Theme::appearance(), Appearance::dark);
    }
    EXPECT_EQ(Theme::appearance(), Appearance::light);
    EXPECT_EQ(spy.count(), 0);

    // A picture drawn in its own appearance on another thread leaves the
    // window's as it is, and the other way round.
    std::promise<void> scoped;
    std::promise<void> looked;
    std::promise<Appearance> seen;
    std::thread drawing([&] {
        ScopedAppearance dark(Appearance::dark);
        scoped.set_value();
        looked.get_future().wait();
        seen.set_value(Theme::appearance());
    });
    scoped.get_future().wait();
    EXPECT_EQ(Theme::appearance(), Appearance::light);
    {
        ScopedAppearance light(Appearance::light);
        looked.set_value();
        EXPECT_EQ(seen.get_future().get(), Appearance::dark);
    }
    drawing.join();
    EXPECT_EQ(Theme::appearance(), Appearance::light);
}

TEST(ResolveAppearance, PreferenceWinsElseThePaletteLightness)
{
    const struct {
        ColorSchemePreference preference;
        QColor window;
        Appearance expected;
    } cases[] = {
        { ColorSchemePreference::dark, QColor(255, 255, 255), Appearance::dark },
        { ColorSchemePreference::light, QColor(20, 20, 20), Appearance::light },
        { ColorSchemePreference::noPreference, QColor(239, 239, 239), Appearance::light },
        { ColorSchemePreference::noPreference, QColor(40, 40, 44), Appearance::dark },
        { ColorSchemePreference::noPreference, QColor(128, 128, 128), Appearance::light },
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveAppearance(c.preference, c.window), c.expected) << c.window.name().toStdString();
}

TEST_F(AppearanceTest, FollowerTracksTheDesktopPreferenceAndItsPalette)
{
    QApplication::setPalette(paletteWithWindow(QColor(240, 240, 240)));
    FakeDesktopAppearance desktop;
    AppearanceFollower follower(desktop);
    EXPECT_EQ(Theme::appearance(), Appearance::light);
    // The follower dressed the app in the theme, and does not take its own
    // palette for the desktop's.
    EXPECT_EQ(QGuiApplication::palette(), Theme::palette(Appearance::light));
    EXPECT_EQ(follower.systemPalette().color(QPalette::Window), QColor(240, 240, 240));

    desktop.setColorScheme(ColorSchemePreference::dark);
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    EXPECT_EQ(QGuiApplication::palette(), Theme::palette(Appearance::dark));

    desktop.setColorScheme(ColorSchemePreference::noPreference);
    EXPECT_EQ(Theme::appearance(), Appearance::light);

    // With no preference, a dark palette from the desktop turns the app dark.
    QApplication::setPalette(paletteWithWindow(QColor(30, 30, 34)));
    EXPECT_EQ(Theme::appearance(), Appearance::dark);
    EXPECT_EQ(follower.systemPalette().color(QPalette::Window), QColor(30, 30, 34));

    desktop.setColorScheme(ColorSchemePreference::light);
    EXPECT_EQ(Theme::appearance(), Appearance::light);
}

TEST_F(AppearanceTest, MotionIsReducedByTheDesktopElseByTheSetting)
{
    const struct {
        std::optional<bool> desktopAnimations;
        std::optional<bool> setting;
        bool reduced;
    } cases[] = {
        { false, std::nullopt, true },
        { true, true, false },
        { false, false, true },
        { std::nullopt, true, true },
        { std::nullopt, false, false },
        { std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        MemorySettings settings;
        if (c.setting)
            settings.setValue("reduceMotion", *c.setting);
        EXPECT_EQ(reduceMotionWanted(c.desktopAnimations, &settings), c.reduced);
    }
    EXPECT_FALSE(reduceMotionWanted(std::nullopt, nullptr));

    FakeClock clock;
    AnimationDriver driver(clock);
    MemorySettings settings;
    FakeDesktopAppearance desktop;
    AppearanceFollower follower(desktop, &driver, &settings);
    EXPECT_FALSE(driver.reduceMotion());
    desktop.setAnimationsEnabled(false);
    EXPECT_TRUE(driver.reduceMotion());
    desktop.setAnimationsEnabled(std::nullopt);
    EXPECT_FALSE(driver.reduceMotion());
    settings.setValue("reduceMotion", true);
    follower.follow();
    EXPECT_TRUE(driver.reduceMotion());
}
