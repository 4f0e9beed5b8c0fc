#include "ui/card/PaperStyle.h"
#include "ui/card/QRCode.h"
#include "ui/card/QuorlaneCard.h"

#include "TestSupport.h"
#include "gallery/CardDays.h"
#include "ui/kit/PixelProbe.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

struct PaperCase {
    Paper paper;
    const char* name;
};

class CardRenderTest : public ::testing::TestWithParam<PaperCase> {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && a.alpha() == 255;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Whether some pixel of a rectangle (in points) is close to a colour.
bool somePixelNear(const QImage& image, const QRectF& rect, qreal scale, const QColor& color, int tolerance)
{
    const QRect pixels = QRectF(rect.topLeft() * scale, rect.size() * scale).toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (near(pixelAt(image, x, y), color, tolerance))
                return true;
        }
    }
    return false;
}

// The picture flattened over a colour, as a person sees it on that ground.
QImage flattened(const QImage& image, const QColor& ground)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(ground);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

} // namespace

TEST_P(CardRenderTest, ProbesOfATypicalDay)
{
    const PaperStyle style = PaperStyle::of(GetParam().paper);
    const QuorlaneCard card(typicalCardDay(), CardOptions { GetParam().paper });
    const CardLayout& layout = card.layout();
    for (qreal scale : { 1.0, 3.0 }) {
        SCOPED_TRACE(scale);
        const QImage image = card.render(scale);
        ASSERT_EQ(image.size(),
            QSize(static_cast<int>(std::ceil(360 * scale)), static_cast<int>(std::ceil(layout.size.height() * scale))));
        EXPECT_EQ(image.devicePixelRatio(), scale);
        const auto at = [&](QPointF point) {
            return pixelAt(image, static_cast<int>(point.x() * scale), static_cast<int>(point.y() * scale));
        };

        // Holes: the punch slots, the corner above the rounding, the notch
        // between two teeth.
        EXPECT_EQ(at(layout.punchSlots[5].center()).alpha(), 0);
        EXPECT_LT(at(QPointF(0.1, 0.1)).alpha(), 128);
        EXPECT_EQ(at(QPointF(0.5, layout.size.height() - 0.5)).alpha(), 0);

        // Bare paper: the ground under faint grain and sheen.
        const QColor paper = at(QPointF(8, layout.strip.canvas.center().y()));
        EXPECT_TRUE(near(paper, style.ground, 16)) << describe(paper).toStdString();

        // Work time on the strip is the full ink.
        const auto work = std::find_if(layout.strip.bars.begin(), layout.strip.bars.end(),
            [](const CardStripBar& bar) { return bar.category == ItemCategory::make && bar.rect.width() > 3; });
        ASSERT_NE(work, layout.strip.bars.end());
        EXPECT_TRUE(near(at(work->rect.center()), style.ink, 2)) << describe(at(work->rect.center())).toStdString();

        // The first bar of the barcode, and the punched time in stamp ink.
        const QPointF firstBar = layout.footer.code.topLeft() + QPointF(0.5, 17);
        EXPECT_TRUE(near(at(firstBar), style.ink, 2)) << describe(at(firstBar)).toStdString();
        EXPECT_TRUE(somePixelNear(image, layout.punchIn.time.rect, scale, style.stamp, 24));
        EXPECT_FALSE(somePixelNear(image, layout.punchIn.time.rect, scale, style.ink, 24));
    }
    // The same inputs draw the same picture; the cache gives it back.
    EXPECT_EQ(card.render(2), card.render(2));
    EXPECT_EQ(card.image(2), card.render(2));
}

// A render copies the paper ground's pixels in rather than drawing it: the
// card must come out exactly as when the ground is drawn onto a clear
// picture, for the ordinary day and the busy one, whole and fractional
// scales.
TEST_P(CardRenderTest, GroundCopiedInDrawsTheSameCardAsGroundDrawn)
{
    for (const DaySummary& day : { typicalCardDay(), busyCardDay() }) {
        const QuorlaneCard card(day, CardOptions { GetParam().paper });
        for (qreal scale : { 1.0, 1.5, 3.0 }) {
            SCOPED_TRACE(scale);
            const QImage rendered = card.render(scale);
            QImage drawn(rendered.size(), QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(scale);
            drawn.fill(Qt::transparent);
            {
                QPainter painter(&drawn);
                paintCardLayout(painter, card.layout(), day, scale, CardGround::draw);
            }
            EXPECT_TRUE(rendered == drawn);
        }
    }
}

// The window's first card is made on another thread while the window is
// built, and takes the items' icons here: the picture must be the one made
// here from the start, and only the card of the same day, paper and scale
// takes it.
TEST_P(CardRenderTest, MadeAheadOnAnotherThreadIsTheSamePicture)
{
    const CardOptions options { GetParam().paper };
    for (const DaySummary& day : { typicalCardDay(), busyCardDay() }) {
        for (qreal scale : { 1.0, 2.0 }) {
            SCOPED_TRACE(scale);
            QuorlaneCard::clearCaches();
            const QImage here = QuorlaneCard(day, options).render(scale);
            QuorlaneCard::makeAhead(day, options, scale);
            const QuorlaneCard card(day, options);
            EXPECT_TRUE(card.image(scale) == here);
            EXPECT_FALSE(QuorlaneCard::dropAhead()) << "the card did not take the picture made ahead";
        }
    }

    DaySummary other = typicalCardDay();
    other.number += 1;
    const struct {
        DaySummary day;
        CardOptions options;
        qreal scale;
    } others[] = {
        { other, options, 2 },
        { typicalCardDay(), CardOptions { GetParam().paper, true }, 2 },
        { typicalCardDay(), options, 1 },
    };
    for (const auto& c : others) {
        QuorlaneCard::clearCaches();
        const QImage own = QuorlaneCard(c.day, c.options).render(c.scale);
        QuorlaneCard::makeAhead(typicalCardDay(), options, 2);
        EXPECT_TRUE(QuorlaneCard(c.day, c.options).image(c.scale) == own);
        EXPECT_TRUE(QuorlaneCard::dropAhead()) << "another card took the picture made ahead";
    }
    QuorlaneCard::clearCaches();
}

TEST_P(CardRenderTest, SharedCardCarriesAQRCodeThatScansBackToTheAddress)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbarimg (Debian zbar-tools) is needed to read the code back";
    const PaperStyle style = PaperStyle::of(GetParam().paper);
    const QuorlaneCard card(typicalCardDay(), CardOptions { GetParam().paper, true, true });
    const qreal scale = 2;
    const QRectF code = card.layout().footer.code;
    QImage picture = flattened(card.render(scale), style.ground)
                         .copy(QRectF(code.topLeft() * scale, code.size() * scale)
                                   .adjusted(-16 * scale, -14 * scale, 16 * scale, 6 * scale)
                                   .toAlignedRect());
    // Light modules on dark paper: scanners read dark on light, so the
    // carbon card is read as a person's phone app would, inverted.
    if (style.ground.lightness() < style.ink.lightness())
        picture.invertPixels();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    ASSERT_TRUE(picture.save(file));

    QProcess scan;
    scan.start(zbarimg,
        { QStringLiteral("--quiet"), QStringLiteral("--nodbus"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
            QStringLiteral("-Sqrcode.enable"), file });
    ASSERT_TRUE(scan.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), productAddress())
        << scan.readAllStandardError().constData();
}

INSTANTIATE_TEST_SUITE_P(Papers, CardRenderTest,
    ::testing::Values(PaperCase { Paper::classic, "classic" }, PaperCase { Paper::carbon, "carbon" }),
    [](const auto& info) { return std::string(info.param.name); });

// The app's window draws today's card without its drop shadows in its first
// frame; the next paint adds them, and the card then looks as it always
// does.
TEST(CardShadows, HeldBackUntilLetGoThenAsAlways)
{
    FixedTimeZone zone { "Europe/Berlin" };
    const QuorlaneCard card(typicalCardDay(), CardOptions { Paper::classic });
    const QMarginsF margins = QuorlaneCard::shadowMargins();
    const QSizeF area = card.size().grownBy(margins);
    const auto painted = [&] {
        QImage image(area.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        card.paint(painter, QPointF(margins.left(), margins.top()));
        return image;
    };
    QuorlaneCard::clearCaches();
    const QImage always = painted();
    QuorlaneCard::clearCaches();
    QuorlaneCard::holdBackShadows(true);
    const QImage held = painted();
    QuorlaneCard::holdBackShadows(false);
    const QImage after = painted();

    // Below the card, where the shadows fall: white while held back.
    const QPoint below(int(margins.left() + card.size().width() / 2), int(margins.top() + card.size().height() + 4));
    EXPECT_EQ(held.pixel(below), qRgb(255, 255, 255));
    EXPECT_NE(always.pixel(below), qRgb(255, 255, 255));
    EXPECT_EQ(after, always);
    // The card itself is the same either way.
    const QRect cardRect = QRectF(QPointF(margins.left(), margins.top()), card.size()).toAlignedRect();
    const QPoint inside = cardRect.center();
    EXPECT_EQ(held.pixel(inside), always.pixel(inside));
}

TEST(QRCodeTest, HardModulesOnATransparentGround)
{
    const QColor ink(236, 235, 230);
    const std::optional<QImage> big = qrCodeImage(productAddress(), ink);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width() % 12, 0);
    EXPECT_EQ(big->width(), big->height());
    // A symbol of a size the standard has (21, 25, … modules), in a quiet
    // zone of one clear module, with the finder pattern's corner just
    // inside it.
    const int symbol = big->width() / 12 - 2;
    EXPECT_EQ((symbol - 21) % 4, 0) << symbol;
    for (int i = 0; i < big->width(); i += 3) {
        for (const QPoint at :
            { QPoint(i, 5), QPoint(5, i), QPoint(i, big->height() - 6), QPoint(big->width() - 6, i) })
            ASSERT_EQ(big->pixelColor(at).alpha(), 0) << at.x() << "," << at.y();
    }
    EXPECT_EQ(big->pixelColor(12 + 5, 12 + 5), ink);

    // Drawn at a size no multiple of the symbol's: every pixel is a whole
    // module or bare ground.
    QImage image(101, 101, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintQRCode(painter, QRectF(0, 0, 101, 101), productAddress(), ink);
    }
    int dark = 0;
    for (int y = 0; y < 101; ++y) {
        for (int x = 0; x < 101; ++x) {
            const QColor c = pixelAt(image, x, y);
            ASSERT_TRUE(c.alpha() == 0 || c == ink) << x << "," << y << " " << describe(c).toStdString();
            dark += c.alpha() != 0;
        }
    }
    EXPECT_GT(dark, 101 * 101 / 5);
    // The quiet zone at the corner is bare; the finder pattern's corner,
    // one module in, is dark.
    const double module = 101.0 / (symbol + 2);
    EXPECT_EQ(pixelAt(image, 1, 1).alpha(), 0);
    EXPECT_EQ(pixelAt(image, int(module * 1.5), int(module * 1.5)), ink);

    // Rebuilt on each call, the same modules.
    EXPECT_EQ(qrCodeImage(productAddress(), ink), big);
    // Too long for any QR code: no image, and drawing it draws nothing.
    const QString tooLong(8000, QLatin1Char('x'));
    EXPECT_FALSE(qrCodeImage(tooLong, ink));
    QImage untouched(20, 20, QImage::Format_ARGB32_Premultiplied);
    untouched.fill(Qt::transparent);
    {
        QPainter painter(&untouched);
        paintQRCode(painter, QRectF(0, 0, 20, 20), tooLong, ink);
    }
    EXPECT_EQ(pixelAt(untouched, 10, 10).alpha(), 0);
}
