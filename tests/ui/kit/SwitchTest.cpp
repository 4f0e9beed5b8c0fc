#include "ui/kit/Switch.h"
#include "PixelProbe.h"
#include "ui/kit/KitGallery.h"
#include "ui/kit/Theme.h"

#include "core/seams/Clock.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

TEST(Switch, KnobSpringsAcrossOnAClickAndJumpsFromCode)
{
    FakeClock clock(100);
    AnimationDriver driver(clock);
    Switch toggle(nullptr, &driver);
    toggle.resize(toggle.sizeHint());
    EXPECT_EQ(toggle.sizeHint(), QSize(32, 18));
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 0);

    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 0); // it sets out from where it was
    clock.advance(0.08);
    EXPECT_GT(toggle.knobPosition(), 0.1);
    EXPECT_LT(toggle.knobPosition(), 1);
    clock.advance(2);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 1);

    toggle.setChecked(false);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 0);

    driver.setReduceMotion(true);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 1);
}

TEST(Switch, OnIsTheAccentOffIsNeutral)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        FakeClock clock;
        AnimationDriver driver(clock);
        Switch toggle(nullptr, &driver);
        toggle.resize(toggle.sizeHint());
        const QColor ground = Theme::color(ThemeColor::surface);
        for (bool on : { false, true }) {
            toggle.setChecked(on);
            QImage image(toggle.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(ground);
            toggle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The track beside the knob, and the white knob on its side.
            const QColor track = pixelAt(image, on ? 5 : 26, 9);
            const QColor knob = pixelAt(image, on ? 23 : 9, 9);
            EXPECT_EQ(track.rgb() == Theme::color(ThemeColor::accent).rgb(), on);
            EXPECT_NE(track.rgb(), ground.rgb());
            EXPECT_EQ(knob.rgb(), QColor(Qt::white).rgb());
        }
    }
}

TEST(KitGallery, ShowsTheKitInEitherAppearance)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        KitGallery gallery;
        gallery.resize(gallery.sizeHint());
        ASSERT_GT(gallery.width(), 800);
        ASSERT_GT(gallery.height(), 800);
        QImage image(gallery.size(), QImage::Format_ARGB32_Premultiplied);
        gallery.render(&image);
        // The bloom's base far from its glows, and a paper panel's surface.
        EXPECT_EQ(pixelAt(image, 4, image.height() - 4).rgb(), Theme::color(ThemeColor::bloomBase).rgb());
        int surface = 0;
        for (int y = image.height() / 2; y < image.height() * 3 / 4; ++y)
            surface += pixelAt(image, 40, y).rgb() == Theme::color(ThemeColor::surface).rgb();
        EXPECT_GT(surface, 100);
    }
}
