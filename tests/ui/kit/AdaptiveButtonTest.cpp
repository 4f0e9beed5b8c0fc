#include "ui/kit/AdaptiveButton.h"
#include "PixelProbe.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

QImage rendered(AdaptiveButton& button, QColor ground)
{
    button.resize(button.sizeHint());
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Pixels of exactly one colour.
int count(const QImage& image, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += pixelAt(image, x, y).rgb() == color.rgb();
    return n;
}

} // namespace

TEST(AdaptiveButton, LayoutFitsTheLabelOrCentresItInAGivenWidth)
{
    const struct {
        ControlSize size;
        qreal title;
        bool symbol;
        std::optional<qreal> width;
        qreal expectedWidth;
        qreal titleX;
        qreal titleWidth;
    } cases[] = {
        // Natural: padding, symbol, spacing, title, padding.
        { ControlSize::regular, 60, false, {}, 11 + 60 + 11, 11, 60 },
        { ControlSize::regular, 60, true, {}, 11 + 15 + 5 + 60 + 11, 11 + 15 + 5, 60 },
        { ControlSize::large, 40, true, {}, 14 + 16 + 6 + 40 + 14, 14 + 16 + 6, 40 },
        // Stretched: the label is centred.
        { ControlSize::large, 40, false, 200.0, 200, 80, 40 },
        // Too narrow: the title is squeezed, the padding kept.
        { ControlSize::regular, 60, false, 50.0, 50, 11, 28 },
        { ControlSize::small, 0, true, {}, 8 + 12 + 8, 8 + 12, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedWidth);
        const ButtonGeometry g = adaptiveButtonLayout(c.size, c.title, c.symbol, c.width);
        EXPECT_DOUBLE_EQ(g.size.width(), c.expectedWidth);
        EXPECT_DOUBLE_EQ(g.size.height(), buttonMetrics(c.size).height);
        EXPECT_DOUBLE_EQ(g.title.x(), c.titleX);
        EXPECT_DOUBLE_EQ(g.title.width(), c.titleWidth);
        EXPECT_EQ(g.background, QRectF(QPointF(0, 0), g.size));
        EXPECT_EQ(g.symbol.isEmpty(), !c.symbol);
        if (c.symbol) {
            EXPECT_DOUBLE_EQ(g.symbol.center().y(), g.size.height() / 2);
        }
    }
}

TEST(AdaptiveButton, ProminentIsAccentFilledAndPlainStaysNeutral)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        const QColor ground = Theme::color(ThemeColor::surface);

        AdaptiveButton share(QStringLiteral("Share"), true);
        share.setSymbol(QStringLiteral("square.and.arrow.up"));
        share.setControlSize(ControlSize::large);
        const QImage prominent = rendered(share, ground);
        const int mid = prominent.height() / 2;
        EXPECT_EQ(pixelAt(prominent, 4, mid).rgb(), Theme::color(ThemeColor::accent).rgb());
        EXPECT_GT(count(prominent, Theme::color(ThemeColor::white)), 20); // the title and symbol
        EXPECT_EQ(pixelAt(prominent, 0, 0).rgb(), ground.rgb()); // rounded corner

        AdaptiveButton copy(QStringLiteral("Copy"));
        const QImage plain = rendered(copy, ground);
        const QColor fill = pixelAt(plain, 4, plain.height() / 2);
        // A light wash of the ink colour over the ground, never the accent.
        EXPECT_NE(fill.rgb(), ground.rgb());
        EXPECT_LT(std::abs(fill.red() - ground.red()), 40);
        EXPECT_EQ(fill.red() == fill.green() || std::abs(fill.red() - fill.blue()) < 8, true);
        EXPECT_EQ(count(plain, Theme::color(ThemeColor::accent)), 0);
        EXPECT_GT(count(plain, Theme::color(ThemeColor::ink)), 10);

        // Disabled buttons fade towards the ground.
        share.setEnabled(false);
        const QColor faded = pixelAt(rendered(share, ground), 4, mid);
        EXPECT_NE(faded.rgb(), Theme::color(ThemeColor::accent).rgb());
    }
}

TEST(AdaptiveButton, ClicksAndTheStretchedLabel)
{
    AdaptiveButton button(QStringLiteral("Save…"));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.resize(button.sizeHint());
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);

    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    button.setStretchesLabel(true);
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(button.sizeHint().height(), 24);
}
