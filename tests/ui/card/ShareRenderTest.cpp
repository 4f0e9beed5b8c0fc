#include "ui/card/ShareRender.h"
#include "ui/card/CardLayout.h"
#include "ui/card/PaperStyle.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/card/ShareCanvas.h"

#include "TestSupport.h"
#include "gallery/CardDays.h"
#include "ui/kit/PixelProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

class ShareRenderTest : public ::testing::Test {
protected:
    FixedTimeZone zone { "Europe/Berlin" };
};

TEST_F(ShareRenderTest, BothSizesComeOutAtThreePixelsPerPointWithBackdropAndCard)
{
    const struct {
        ShareSize size;
        DaySummary day;
        QSize pixels;
    } cases[] = {
        { ShareSize::story, typicalCardDay(), { 1080, 1920 } },
        { ShareSize::story, busyCardDay(), { 1080, 1920 } },
        { ShareSize::post, typicalCardDay(), { 1080, 1350 } },
        { ShareSize::post, emptyCardDay(), { 1080, 1350 } },
    };
    for (const auto& c : cases) {
        for (const Paper paper : { Paper::classic, Paper::carbon }) {
            ShareStyle style;
            style.size = c.size;
            style.paper = paper;
            style.tilt = false;
            style.background = ShareBackground::spotlight;
            const std::string name = ShareSizes::rawValue(c.size).toStdString() + " " + c.day.day.toStdString() + " "
                + Papers::rawValue(paper).toStdString();
            const std::optional<QByteArray> png = ShareRender::png(c.day, style);
            ASSERT_TRUE(png) << name;
            ASSERT_TRUE(png->startsWith("\x89PNG")) << name;
            const QImage image = QImage::fromData(*png, "png");
            ASSERT_EQ(image.size(), c.pixels) << name;

            // The backdrop: spotlight is black at its bottom corners (the
            // grain and the faint sheen lift it a little at most).
            const QColor corner = pixelAt(image, 2, image.height() - 3);
            EXPECT_TRUE(near(corner, Qt::black, 24)) << name << " corner " << describe(corner);

            // The card: paper ground beside its left edge, halfway down.
            const QuorlaneCard card(c.day, CardOptions { paper, false, true });
            const ShareCanvasLayout l = layoutShareCanvas(c.day, style, card.size());
            const QPointF inside(l.card.left() + 8 * l.cardScale, l.card.center().y());
            const QColor ground = pixelAt(image, (inside * 3).toPoint().x(), (inside * 3).toPoint().y());
            EXPECT_TRUE(near(ground, PaperStyle::of(paper).ground, 30))
                << name << " card " << describe(ground) << " wanted " << describe(PaperStyle::of(paper).ground);
        }
    }
}

TEST_F(ShareRenderTest, EachBackdropShowsItsBase)
{
    // Top-left corners, away from the card: midnight and aurora glow blue
    // and teal there, linen is light, the others near black.
    const DaySummary day = typicalCardDay();
    for (const ShareBackground background : ShareBackgrounds::all()) {
        ShareStyle style;
        style.background = background;
        const QImage image = ShareRender::image(day, style);
        ASSERT_EQ(image.size(), QSize(1080, 1920));
        const QColor bottomLeft = pixelAt(image, 4, image.height() - 200);
        const std::string name = ShareBackgrounds::rawValue(background).toStdString();
        if (background == ShareBackground::linen)
            EXPECT_GT(bottomLeft.lightness(), 180) << name << describe(bottomLeft);
        else
            EXPECT_LT(bottomLeft.lightness(), 120) << name << describe(bottomLeft);
    }
    ShareStyle midnight;
    const QColor glow = pixelAt(ShareRender::image(day, midnight), 60, 60);
    EXPECT_GT(glow.blue(), glow.red() + 60) << "the blue glow at the top left " << describe(glow);
}

TEST(ShareRenderNames, FileNamesKeepOnlyTheSafeCharactersOfTheDay)
{
    const struct {
        const char* day;
        qint64 number;
        ShareSize size;
        const char* name;
    } cases[] = {
        { "2025-03-09", 7, ShareSize::story, "QL-20250309-0007-story.png" },
        { "2025-03-09", 12345, ShareSize::post, "QL-20250309-12345-post.png" },
        { "opening", 0, ShareSize::story, "QL-opening-0000-story.png" },
        { "../../etc/passwd", 1, ShareSize::story, "QL-etcpasswd-0001-story.png" },
        { "2025 03 09\n.png", 2, ShareSize::post, "QL-20250309png-0002-post.png" },
        { "d\u00e9j\u00e0_vu", 3, ShareSize::story, "QL-dj_vu-0003-story.png" },
        { "", 4, ShareSize::story, "QL--0004-story.png" },
    };
    for (const auto& c : cases) {
        DaySummary s;
        s.day = QString::fromUtf8(c.day);
        s.number = c.number;
        EXPECT_EQ(ShareRender::fileName(s, c.size), QString::fromUtf8(c.name)) << c.day;
    }
}

TEST(ShareRenderFiles, ThePrivateFolderIsTheOwnersAlone)
{
    TemporaryHome home;
    const std::optional<QString> folder = ShareRender::privateFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->startsWith(home.dataHome()));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::optional<QString> path = ShareRender::writePrivateFile(QStringLiteral("QL-1-0001-story.png"), "png!");
    ASSERT_TRUE(path);
    ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("png!"));
    EXPECT_FALSE(ShareRender::writePrivateFile(QStringLiteral("../escape.png"), "x"));
    EXPECT_FALSE(ShareRender::writePrivateFile(QStringLiteral(".hidden"), "x"));

    // A folder left open to others is closed again; a link in its place is
    // not followed.
    ASSERT_EQ(::chmod(QFile::encodeName(*folder).constData(), 0755), 0);
    ASSERT_TRUE(ShareRender::privateFolder());
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(QDir(*folder).removeRecursively());
    QDir().mkpath(home.path() + QStringLiteral("/elsewhere"));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/elsewhere"), *folder));
    EXPECT_FALSE(ShareRender::privateFolder());
}

TEST(ShareRenderFiles, AFailedSaveLeavesTheOldFileWholeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/card.png");
    ASSERT_TRUE(writeTextFile(path, "the old picture"));
    EXPECT_EQ(ShareRender::writeFile(path, "the new picture"), std::nullopt);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("the new picture"));
    saved.close();

    // A folder the user may read but not write: the temporary file cannot
    // be made, so nothing replaces the old one.
    ASSERT_TRUE(QFile::setPermissions(dir.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
            | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::WriteOther));
    const std::optional<QByteArray> outcome = runUnprivileged([&] {
        const std::optional<QString> error = ShareRender::writeFile(path, "half a picture");
        return error ? QByteArray("error: ") + error->toUtf8() : QByteArray("saved");
    });
    if (!outcome)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_TRUE(outcome->startsWith("error: ")) << outcome->toStdString();
    EXPECT_GT(outcome->size(), 7) << "says why";
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("the new picture"));
}

} // namespace
