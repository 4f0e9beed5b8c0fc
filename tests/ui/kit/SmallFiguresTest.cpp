#include "ui/kit/SmallFigures.h"

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "core/seams/Clock.h"
#include "ui/kit/Fonts.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

class FigurePixels : public ::testing::TestWithParam<Appearance> {
protected:
    ScopedAppearance appearance { GetParam() };
    QColor ground = Theme::color(ThemeColor::surface);
};

// Pixels far from a colour in a rectangle: where text or a mark was drawn.
int inked(const QImage& image, const QRectF& area, const QColor& ground)
{
    int count = 0;
    for (int y = static_cast<int>(area.top()); y < area.bottom(); ++y) {
        for (int x = static_cast<int>(area.left()); x < area.right(); ++x)
            count += colourDistance(pixelUnder(image, QPointF(x, y)), ground) > 60;
    }
    return count;
}

} // namespace

TEST(SmallFigures, ProgressIsHeldToAFullRing)
{
    const struct {
        double progress;
        double fraction;
    } cases[] = { { 0, 0 }, { 0.25, 0.25 }, { 1, 1 }, { 1.7, 1 }, { -0.3, 0 }, { std::nan(""), 0 }, { inf, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(progressFraction(c.progress), c.fraction) << c.progress;
}

// A parent that hands the ring the same colour or width again (as it does
// whenever its own inputs change) must not make it, and so the parent
// beneath it, draw again.
TEST(SmallFigures, TheRingDrawsAgainOnlyForARealChange)
{
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    ProgressRing ring;
    ring.resize(64, 64);
    ring.setColor(ThemeColor::alert);
    ring.setLineWidth(7);
    ring.show();
    QCoreApplication::processEvents();
    ring.installEventFilter(&paints);
    ring.setColor(ThemeColor::alert);
    ring.setLineWidth(7);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);
    ring.setColor(ThemeColor::accent);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
}

TEST(SmallFigures, PunchChipReadsDashesWithoutATime)
{
    FixedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(punchChipTime(std::nullopt), QStringLiteral("--:--"));
    EXPECT_EQ(punchChipTime(std::nan("")), QStringLiteral("--:--"));
    EXPECT_EQ(punchChipTime(localTime(2025, 3, 7, 8, 5)), QStringLiteral("08:05"));
    PunchChip chip(QStringLiteral("IN"), std::nullopt);
    EXPECT_EQ(chip.sizeHint().height(), 26);
    PunchChip timed(QStringLiteral("IN"), localTime(2025, 3, 7, 8, 5));
    // The dashes set in the monospaced face are as wide as the digits.
    ASSERT_TRUE(familyResolved(monoDigitFont(13)));
    EXPECT_EQ(chip.sizeHint().width(), timed.sizeHint().width());
}

TEST_P(FigurePixels, RingDrawsTrackAndProgressFromTheTop)
{
    FakeClock clock(0);
    AnimationDriver driver(clock);
    ProgressRing ring(nullptr, &driver);
    ring.setColor(ThemeColor::accent);
    ring.setLineWidth(8);
    ring.resize(100, 100);
    ring.setProgress(0.25);
    ring.show();
    EXPECT_EQ(ring.shownProgress(), 0.25); // the first progress shows as it is
    const QRectF circle = ring.ringRect();
    const double r = circle.width() / 2;
    const QPointF c = circle.center();
    const QPointF right(c.x() + r, c.y()); // 3 o'clock: a quarter of the way round
    const QPointF left(c.x() - r, c.y());
    const QPointF topRight(c.x() + r * std::sin(0.3), c.y() - r * std::cos(0.3));
    const QColor track = Theme::color(ThemeColor::track);

    QImage image = renderOnto(ring, ground);
    EXPECT_GT(colourDistance(pixelUnder(image, topRight), track), 40);
    EXPECT_COLOUR_NEAR(pixelUnder(image, left), track, 1);
    EXPECT_COLOUR_NEAR(pixelUnder(image, c), ground, 0);

    // A change springs; past full it draws the whole ring.
    ring.setProgress(1.6);
    EXPECT_EQ(ring.shownProgress(), 0.25);
    clock.advance(0.2);
    EXPECT_GT(ring.shownProgress(), 0.25);
    clock.advance(10);
    image = renderOnto(ring, ground);
    EXPECT_GT(colourDistance(pixelUnder(image, left), track), 40);
    EXPECT_GT(colourDistance(pixelUnder(image, right), track), 40);

    // Nothing but the track at zero.
    driver.setReduceMotion(true);
    ring.setProgress(0);
    image = renderOnto(ring, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(image, topRight), track, 1);
    EXPECT_COLOUR_NEAR(pixelUnder(image, right), track, 1);
}

TEST_P(FigurePixels, ChipFigureHeaderAndNoteDrawTheirParts)
{
    PunchChip chip(QStringLiteral("OUT"), std::nullopt);
    chip.resize(chip.sizeHint());
    const QImage chipImage = renderOnto(chip, ground);
    EXPECT_COLOUR_NEAR(pixelUnder(chipImage, QPointF(chip.width() / 2.0, 2)), Theme::color(ThemeColor::track), 1);
    EXPECT_COLOUR_NEAR(pixelUnder(chipImage, QPointF(0.5, 1)), ground, 3); // the capsule's rounded end

    StatFigure figure(QStringLiteral("Deep work"), QStringLiteral("2h 10m"), QStringLiteral("longest 48m"));
    figure.resize(figure.sizeHint());
    const QImage figureImage = renderOnto(figure, ground);
    const QFontMetricsF label(Theme::labelFont()), value(Theme::figureFont());
    EXPECT_GT(inked(figureImage, QRectF(0, 0, figure.width(), label.height()), ground), 10);
    EXPECT_GT(inked(figureImage, QRectF(0, label.height() + 6, figure.width(), value.height()), ground), 40);
    EXPECT_GT(inked(figureImage, QRectF(0, label.height() + value.height() + 12, figure.width(), 14), ground), 10);

    auto* trailing = new QLabel(QStringLiteral("trailing"));
    trailing->setFixedSize(60, 20);
    ScreenHeader header(QStringLiteral("Today"), QStringLiteral("Friday 7 March"), trailing);
    header.resize(400, header.sizeHint().height());
    header.show();
    EXPECT_EQ(header.trailing()->geometry().right(), 399);
    const double titleMiddle = QFontMetricsF(Theme::titleFont()).height() / 2;
    EXPECT_NEAR(header.trailing()->geometry().center().y(), titleMiddle, 1.5);
    const QImage headerImage = renderOnto(header, ground);
    EXPECT_GT(inked(headerImage, QRectF(0, 0, 120, titleMiddle * 2), ground), 40);

    EmptyNote note(QStringLiteral("printer.fill"), QStringLiteral("Nothing yet"),
        QStringLiteral("Cards appear here once a day has been printed. Leave the app running and the first one comes "
                       "out this evening."));
    note.resize(600, note.heightForWidth(600));
    const EmptyNote::Parts parts = note.parts(600);
    EXPECT_DOUBLE_EQ(parts.symbol.top(), 40);
    EXPECT_DOUBLE_EQ(parts.message.width(), 320);
    EXPECT_DOUBLE_EQ(parts.message.center().x(), 300);
    EXPECT_GT(parts.message.height(), QFontMetricsF(Theme::bodyFont()).height() * 1.5); // wrapped
    EXPECT_DOUBLE_EQ(note.heightForWidth(600), std::ceil(parts.message.bottom() + 40));
    const QImage noteImage = renderOnto(note, ground);
    EXPECT_GT(inked(noteImage, parts.symbol, ground), 10);
    EXPECT_GT(inked(noteImage, parts.title, ground), 20);
    EXPECT_EQ(inked(noteImage, QRectF(0, parts.message.top(), 130, parts.message.height()), ground), 0);
}

INSTANTIATE_TEST_SUITE_P(Appearances, FigurePixels, ::testing::Values(Appearance::light, Appearance::dark),
    [](const auto& info) { return appearanceName(info.param); });
