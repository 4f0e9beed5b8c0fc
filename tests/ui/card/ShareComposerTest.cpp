#include "ui/card/ShareComposer.h"
#include "ui/card/ShareComposerParts.h"
#include "ui/card/ShareRender.h"

#include "TestSupport.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "gallery/CardDays.h"
#include "platform/fake/FakeFileOpener.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/PixelProbe.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ShareComposerTest : public ::testing::Test {
protected:
    ShareComposerTest()
    {
        services.settings = &settings;
        services.appPaper = [] { return Paper::classic; };
        services.timers = &timers;
        services.opener = &opener;
        services.pickSavePath = [this](QWidget*, const QString& name, std::function<void(const QString&)> done) {
            suggested = name;
            pickedDone = std::move(done);
        };
        composer = std::make_unique<ShareComposer>(services);
    }

    ShareComposerWindow* openOn(const DaySummary& day)
    {
        composer->open(day);
        // As the window manager would: the shortcuts work in the active
        // window.
        QApplication::setActiveWindow(composer->window());
        return composer->window();
    }

    QList<ShareComposerWindow*> openWindows() const
    {
        QList<ShareComposerWindow*> open;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<ShareComposerWindow*>(w); window && window->isVisible())
                open.append(window);
        }
        return open;
    }

    FixedTimeZone zone { "Europe/Berlin" };
    TemporaryHome home;
    FakeClock clock { 1'000'000 };
    FakeTimers timers { clock };
    MemorySettings settings;
    FakeFileOpener opener;
    QString suggested;
    std::function<void(const QString&)> pickedDone;
    ShareComposerServices services;
    std::unique_ptr<ShareComposer> composer;
};

TEST_F(ShareComposerTest, OpeningAnotherClosesTheFirst)
{
    const QPointer<ShareComposerWindow> first = openOn(typicalCardDay());
    ASSERT_TRUE(first);
    // The design's size, no larger than the test's screen.
    EXPECT_EQ(first->size(), QSize(1000, 720).boundedTo(first->screen()->availableGeometry().size()));
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    ShareComposerWindow* second = openOn(busyCardDay());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the first window is gone";
    EXPECT_EQ(openWindows(), QList<ShareComposerWindow*> { second });
    EXPECT_EQ(second->summary().day, busyCardDay().day);

    // Escape closes it; the composer then has none.
    QTest::keyClick(second, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(composer->window(), nullptr);
    EXPECT_TRUE(openWindows().isEmpty());
}

TEST_F(ShareComposerTest, ItHasNoTitleBarAndMovesByItsOwnHeader)
{
    ShareComposerWindow* window = openOn(typicalCardDay());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint) << "one title, its own";
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    QWidget* header = window->header();
    ASSERT_NE(header, nullptr);
    const QPoint start = window->pos();
    const QPoint grip = header->mapToGlobal(QPoint(20, 10));
    const auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, header->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(header, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + QPoint(40, 25), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(40, 25), Qt::NoButton);
    // Offscreen no window system takes the move over: the window follows
    // the pointer itself.
    EXPECT_EQ(window->pos(), start + QPoint(40, 25));
}

TEST_F(ShareComposerTest, OnAScreenSmallerThanTheWindowEveryControlStaysOnTheScreen)
{
    // The test's screen is narrower than the composer's design.
    ShareComposerWindow* window = openOn(typicalCardDay());
    const QRect area = window->screen()->availableGeometry();
    ASSERT_LT(area.width(), ShareComposerWindow::windowWidth);
    window->layout()->activate();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    const QRect inside = window->rect();
    QWidget* close = window->header()->findChild<QAbstractButton*>();
    ASSERT_NE(close, nullptr);
    for (QWidget* control : QList<QWidget*> {
             window->copyButton(), window->saveButton(), window->shareButton(), close, window->preview() }) {
        const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(at)) << control->metaObject()->className() << " "
                                         << control->accessibleName().toStdString();
        EXPECT_TRUE(control->isVisibleTo(window));
    }
}

TEST_F(ShareComposerTest, TheWindowIsDarkInBothAppearances)
{
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        const ScopedAppearance scoped(appearance);
        ShareComposerWindow* window = openOn(typicalCardDay());
        QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
        window->render(&image);
        // The options column behind the header, and the preview's ground at
        // its corner.
        EXPECT_EQ(pixelAt(image, window->width() - 160, 12), QColor(20, 20, 22));
        EXPECT_LT(pixelAt(image, 4, 4).lightness(), 20);
        // The selected swatch's white border.
        ShareSwatch* midnight = window->swatch(ShareBackground::midnight);
        const QPoint edge = midnight->mapTo(window, QPoint(midnight->width() / 2, 1));
        EXPECT_GT(pixelAt(image, edge.x(), edge.y()).lightness(), 200);
    }
}

TEST_F(ShareComposerTest, EveryRealChangeSavesAllSevenSettings)
{
    ShareComposerWindow* window = openOn(typicalCardDay());
    EXPECT_EQ(window->style().paper, Paper::classic) << "the app's paper, none stored";
    EXPECT_TRUE(settings.keys().isEmpty()) << "opening saves nothing";

    window->formatButton(ShareSize::story)->click();
    window->swatch(ShareBackground::midnight)->click();
    window->headlineRow()->toggle()->setChecked(true);
    EXPECT_TRUE(settings.keys().isEmpty()) << "choosing what is chosen saves nothing";

    window->swatch(ShareBackground::linen)->click();
    EXPECT_EQ(settings.keys().size(), 7);
    EXPECT_EQ(settings.value("share.background"), QVariant(QStringLiteral("linen")));
    EXPECT_EQ(settings.value("share.paper"), QVariant(QStringLiteral("classic")));
    EXPECT_TRUE(window->swatch(ShareBackground::linen)->selected());
    EXPECT_FALSE(window->swatch(ShareBackground::midnight)->selected());

    window->formatButton(ShareSize::post)->click();
    window->paperButton(Paper::carbon)->click();
    window->tiltRow()->toggle()->click();
    window->shareCopyRow()->toggle()->click();
    // The field opens at the caption's start; the user goes to its end.
    QTest::keyClick(window->captionField()->edit(), Qt::Key_End);
    QTest::keyClicks(window->captionField()->edit(), QStringLiteral("hi"));
    const ShareStyle chosen { ShareSize::post, ShareBackground::linen, Paper::carbon, false, true, true,
        QStringLiteral("Screen time for Linux, printed every eveninghi") };
    EXPECT_EQ(window->style(), chosen);
    EXPECT_EQ(ShareStyle::load(settings, Paper::classic), chosen);

    // An emptied caption is saved empty and stays so in the next composer,
    // which opens on the options last chosen, for any day.
    window->captionField()->edit()->selectAll();
    QTest::keyClick(window->captionField()->edit(), Qt::Key_Backspace);
    EXPECT_EQ(settings.value("share.caption"), QVariant(QString()));
    ShareComposerWindow* next = openOn(emptyCardDay());
    ShareStyle expected = chosen;
    expected.caption.clear();
    EXPECT_EQ(next->style(), expected);
    EXPECT_TRUE(next->formatButton(ShareSize::post)->selected());
    EXPECT_FALSE(next->tiltRow()->toggle()->isChecked());
}

TEST_F(ShareComposerTest, CopyPutsThePngOnTheClipboardAndConfirmsForAMoment)
{
    ShareComposerWindow* window = openOn(typicalCardDay());
    QGuiApplication::clipboard()->clear();
    window->copy();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    EXPECT_EQ(QImage::fromData(data->data(QStringLiteral("image/png")), "png").size(), QSize(1080, 1920));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1080, 1920));
    EXPECT_TRUE(window->copied());
    EXPECT_EQ(window->copyButton()->text(), QStringLiteral("Copied"));

    // A second copy a second later: the first reset still comes 1.6 s after
    // the first copy, and the second one 1.6 s after its own.
    timers.advance(1.0);
    window->copy();
    timers.advance(0.7);
    EXPECT_FALSE(window->copied());
    EXPECT_EQ(window->copyButton()->text(), QStringLiteral("Copy"));
    timers.advance(1.0);
    EXPECT_FALSE(window->copied());
}

TEST_F(ShareComposerTest, ShareWritesAPrivateFileAndOpensIt)
{
    ShareComposerWindow* window = openOn(typicalCardDay());
    window->formatButton(ShareSize::post)->click();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(opener.opened.size(), 1) << "Return shares";
    const QString path = opener.opened.first();
    EXPECT_EQ(QFileInfo(path).fileName(), ShareRender::fileName(typicalCardDay(), ShareSize::post));
    EXPECT_EQ(QFileInfo(path).absolutePath(), *ShareRender::privateFolder());
    EXPECT_EQ(QImage(path).size(), QSize(1080, 1350));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(ShareComposerTest, SaveSuggestsTheFileNameAndWritesWithTheStyleOfThatMoment)
{
    ShareComposerWindow* window = openOn(typicalCardDay());
    window->save();
    EXPECT_EQ(suggested, ShareRender::fileName(typicalCardDay(), ShareSize::story));
    ASSERT_TRUE(pickedDone);
    window->formatButton(ShareSize::post)->click();
    const QString path = home.path() + QStringLiteral("/saved.png");
    pickedDone(path);
    EXPECT_EQ(QImage(path).size(), QSize(1080, 1350));
    EXPECT_TRUE(window->saveMessage().isEmpty());

    window->finishSave(home.path() + QStringLiteral("/no such folder/saved.png"));
    EXPECT_TRUE(window->saveMessage().startsWith(QStringLiteral("Not saved: "))) << window->saveMessage().toStdString();
    EXPECT_EQ(QImage(path).size(), QSize(1080, 1350)) << "the earlier file is as it was";
}

TEST_F(ShareComposerTest, ALongCaptionOpensAtItsStart)
{
    const QString caption = QStringLiteral("Printed on a Tuesday after a very long week of meetings, reviews "
                                           "and one more release than planned");
    settings.setValue(QStringLiteral("share.caption"), caption);
    ShareComposerWindow* window = openOn(typicalCardDay());
    QLineEdit* edit = window->captionField()->edit();
    ASSERT_EQ(edit->text(), caption);
    ASSERT_GT(edit->fontMetrics().horizontalAdvance(caption), edit->width()) << "longer than the field";
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8)
        << "the field shows the caption's first words";
}

TEST_F(ShareComposerTest, SaveOpensOnThePicturesFolderOrTheHomeFolderWithoutOne)
{
    const QString pictures = home.path() + QStringLiteral("/Pictures");
    EXPECT_EQ(shareSaveFolder(pictures), QDir::homePath()) << "named but never made";
    EXPECT_EQ(shareSaveFolder(QString()), QDir::homePath());
    QFile file(pictures);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(shareSaveFolder(pictures), QDir::homePath()) << "a file of that name is no folder";
    ASSERT_TRUE(file.remove());
    ASSERT_TRUE(QDir().mkpath(pictures));
    EXPECT_EQ(shareSaveFolder(pictures), pictures);
}

TEST(SharePreviewLayout, TheCanvasScalesToThePaneAndMayGrow)
{
    const struct {
        QSizeF pane;
        ShareSize size;
        qreal scale;
        const char* label;
    } cases[] = {
        { { 679, 720 }, ShareSize::story, 620.0 / 640, "Story \u00b7 1080 \u00d7 1920" },
        { { 679, 720 }, ShareSize::post, 620.0 / 450, "Post \u00b7 1080 \u00d7 1350" },
        { { 300, 2000 }, ShareSize::story, 220.0 / 360, "Story \u00b7 1080 \u00d7 1920" },
    };
    for (const auto& c : cases) {
        const SharePreviewGeometry g = sharePreviewLayout(c.pane, c.size, 12);
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.label;
        EXPECT_EQ(g.label, QString::fromUtf8(c.label));
        EXPECT_NEAR(g.canvas.center().x(), c.pane.width() / 2, 1e-9);
        EXPECT_NEAR(g.canvas.center().y(), c.pane.height() / 2, 1e-9);
        EXPECT_NEAR(g.labelRect.bottom(), c.pane.height() - 18, 1e-9);
    }
}

} // namespace

namespace {

// At rest the canvas shows pixel for pixel from a picture made at the
// pane's own size, for either format, once the spring between them ends.
TEST(SharePreview, AtRestTheCanvasIsDrawnOneToOneAtThePanesPixels)
{
    FakeClock clock { 1000 };
    AnimationDriver driver(clock);
    SharePreview preview(typicalCardDay(), ShareStyle {}, nullptr, &driver);
    preview.resize(679, 720);
    preview.show();
    ShareStyle post;
    post.size = ShareSize::post;
    const struct {
        ShareStyle style;
        QSize pixels;
    } cases[] = { { ShareStyle {}, QSize(349, 620) }, { post, QSize(496, 620) } };
    for (const auto& c : cases) {
        preview.setStyle(c.style);
        clock.advance(3);
        driver.tick();
        const QImage& shown = preview.shownPicture();
        EXPECT_LE(std::abs(shown.width() - c.pixels.width()), 1) << shown.width();
        EXPECT_EQ(shown.height(), c.pixels.height());
        const QImage grabbed = preview.grab().toImage();
        const QRectF canvas = preview.geometryNow().canvas;
        const QPoint corner(qRound(canvas.left()), qRound(canvas.top()));
        int same = 0, probes = 0;
        for (int y = 40; y < shown.height() - 40; y += 37) {
            for (int x = 40; x < shown.width() - 40; x += 23) {
                ++probes;
                same += grabbed.pixel(corner + QPoint(x, y)) == shown.pixel(x, y);
            }
        }
        EXPECT_EQ(same, probes) << "drawn unscaled on the pixel grid";
    }
}

TEST(SharePreview, ANewStyleIsDrawnOnceAndSpringsToItsHeight)
{
    FakeClock clock { 1000 };
    AnimationDriver driver(clock);
    SharePreview preview(typicalCardDay(), ShareStyle {}, nullptr, &driver);
    preview.resize(679, 720);
    const int drawn = preview.picturesDrawn();
    EXPECT_NEAR(preview.geometryNow().canvas.height(), 620, 1e-9);

    ShareStyle post;
    post.size = ShareSize::post;
    preview.setStyle(post);
    EXPECT_EQ(preview.picturesDrawn(), drawn + 1);
    clock.advance(0.1);
    EXPECT_GT(preview.geometryNow().scale, 620.0 / 640) << "on its way";
    EXPECT_LT(preview.geometryNow().scale, 620.0 / 450);
    clock.advance(3);
    driver.tick();
    EXPECT_NEAR(preview.geometryNow().scale, 620.0 / 450, 1e-6);
    EXPECT_EQ(preview.picturesDrawn(), drawn + 1) << "frames only place the picture";

    preview.setStyle(post);
    EXPECT_EQ(preview.picturesDrawn(), drawn + 1) << "the same style draws nothing";
}

} // namespace
