// Views at rest draw only what their designed motion needs. A view whose
// paint sets state that asks for another paint draws in a loop and burns a
// core for as long as it shows; these tests let each screen, the tray
// panel, the Ask popover and each first-run page finish its entrance, then
// count the pictures drawn over one second of virtual time, turning the
// event loop once a frame as the display would.

#include "AIStoreFixture.h"

#include "core/app/Updater.h"
#include "core/seams/Settings.h"
#include "core/seams/UpdateFeed.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskToolbarButton.h"
#include "ui/kit/Popover.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AIScreen.h"
#include "ui/screens/AITiles.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/OnboardingBackdrop.h"
#include "ui/screens/OnboardingHeroes.h"
#include "ui/screens/OnboardingView.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPointer>

#include <cmath>

namespace {

constexpr double frame = 1.0 / 60;

// The one designed motion on the screens: a live dot sends out a ring every
// 1.8 s, drawn 20 times a second, and only the dot's own square repaints.
constexpr int liveDotPicturesPerSecond = 1000 / LiveDot::frameMs;

// Every paint event of every widget while it counts.
class PaintLog : public QObject {
public:
    struct Paint {
        QPointer<QWidget> widget;
        // In the widget's window. A widget over two dots (the tips' layer
        // over the whole window) hears both in one paint when both rings
        // moved before the picture was drawn, so the region is kept, not
        // only its bounding rectangle, which reaches across the window.
        QRegion region;
        QRect rect; // the region's bounding rectangle
    };

    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    QList<Paint> paints;

    // Paints that reach past every live dot, named by their widgets.
    QStringList outsideDots() const
    {
        QStringList out;
        for (const Paint& p : paints) {
            if (!p.widget || onDot(p))
                continue;
            out << QString::fromLatin1(p.widget->metaObject()->className());
        }
        return out;
    }
    int onDots() const
    {
        return int(
            std::count_if(paints.begin(), paints.end(), [this](const Paint& p) { return p.widget && onDot(p); }));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            const QRegion inWindow = region.translated(widget->mapTo(widget->window(), QPoint()));
            paints.append({ widget, inWindow, inWindow.boundingRect() });
        }
        return false;
    }

private:
    static bool onDot(const Paint& p)
    {
        QRegion dots;
        for (const LiveDot* dot : p.widget->window()->findChildren<LiveDot*>()) {
            if (dot->isVisible())
                dots += QRect(dot->mapTo(dot->window(), QPoint()), dot->size());
        }
        return !p.region.isEmpty() && p.region.subtracted(dots).isEmpty();
    }
};

class PaintsAtRestTest : public AIStoreFixture {
protected:
    PaintsAtRestTest()
    {
        at(2026, 12, 14, 10, 0);
        record("org.example.Editor", localTime(2026, 12, 14, 8), 1800);
        model->refresh();
        found.limits = { { "claude-5h", AITool::claude, "5-hour", 64, now() + 7200, now() - 60 },
            { "codex-week", AITool::codex, "This week", 93, now() + 86400 * 3, now() - 600 } };
        found.installed = { AITool::claude, AITool::codex };
        // The text caret's blink is the platform's, not ours.
        QApplication::setCursorFlashTime(0);
    }
    ~PaintsAtRestTest() override { QApplication::setCursorFlashTime(1000); }

    // Runs `seconds` of virtual time a frame at a time: timers fall due,
    // the driver steps while it runs (with one frame more at the end, as its
    // own timer does) and the event loop turns, so what asks for a picture
    // gets it.
    void run(double seconds)
    {
        for (int i = 0; i < std::lround(seconds / frame); ++i) {
            const bool running = animation.isRunning();
            timers.advance(frame);
            if (running)
                animation.tick();
            QCoreApplication::processEvents();
        }
    }

    // Lets the entrance play out, then logs a second of rest.
    std::unique_ptr<PaintLog> restOneSecond()
    {
        run(3);
        auto log = std::make_unique<PaintLog>();
        run(1);
        return log;
    }

    ScreenServices services = [this] {
        ScreenServices s { *model, desk.clock, animation, &store, nullptr, &desk.workspace, nullptr, &chat };
        s.timers = &timers;
        return s;
    }();
};

TEST_F(PaintsAtRestTest, NoScreenDrawsAgainAtRest)
{
    model->setOnboarded(true);
    RootView view(services);
    view.resize(1220, 800);
    view.show();
    for (const Screen screen :
        { Screen::today, Screen::week, Screen::apps, Screen::ai, Screen::cards, Screen::settings }) {
        SCOPED_TRACE(int(screen));
        model->setScreen(screen);
        if (screen == Screen::ai) {
            ASSERT_TRUE(storeLoaded(5000));
            run(frame);
            ASSERT_TRUE(view.detailView()->findChild<AILimitCard*>()) << "the limits row shows";
        }
        const auto log = restOneSecond();
        EXPECT_EQ(log->outsideDots(), QStringList());
        EXPECT_LE(log->onDots(), liveDotPicturesPerSecond);
    }
}

TEST_F(PaintsAtRestTest, TheTrayPanelAndTheAskPopoverDoNotDrawAgainAtRest)
{
    class NoFeed final : public UpdateFeed {
    public:
        void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
    } feed;
    Updater updater { feed, settings, "1.0" };
    AppActions actions { *model, updater, [] {}, [] { return nullptr; } };
    MenuBarView panel { *model, &store, actions };
    store.refresh();
    ASSERT_TRUE(storeLoaded(5000));
    panel.openAt(QRect());
    {
        const auto log = restOneSecond();
        EXPECT_EQ(log->outsideDots(), QStringList());
        EXPECT_LE(log->onDots(), liveDotPicturesPerSecond);
    }
    panel.hide();

    QWidget window;
    window.resize(800, 600);
    AskToolbarButton button(chat, *model, animation, &window);
    window.show();
    chat.setAskOpen(true);
    ASSERT_TRUE(button.panel());
    ASSERT_TRUE(button.panel()->isVisible());
    const auto log = restOneSecond();
    EXPECT_EQ(log->outsideDots(), QStringList());
}

// The first run moves by design: the backdrop's glows drift without end, the
// punch page's stage breathes and sweeps its sheen, and its clock ticks. At
// rest each draws only its own area at its own rate: the backdrop the part
// its glows changed at most twice a second (the large glow's pace: each
// glow drifts less than two levels of colour between pictures at this
// size, and the others move with it), the stage within its reach up to 7.5
// times a second for its breath and as its logo floats a whole pixel (at
// most 5.2 times), and within the logo up to 30 times in all while the
// sheen crosses it, the clock's pill once a second; on the punch page the
// backdrop's moves and the clock's seconds come with the stage's pictures.
// Nothing else draws.
TEST_F(PaintsAtRestTest, EachFirstRunPageDrawsOnlyWhatMovesAtItsRate)
{
    OnboardingView probe(services);
    const QList<OnboardingStep> pages = probe.flow().pages();
    for (const OnboardingStep step : pages) {
        SCOPED_TRACE(int(step));
        settings.setValue(QStringLiteral("onboardingStep"), int(step));
        OnboardingView view(services);
        view.resize(1220, 800);
        view.show();
        const auto log = restOneSecond();
        const QRectF hero = view.layout().hero;
        const QRect stage = OnboardingHeroPainter::stageReach(hero).toAlignedRect();
        const QRect pill = OnboardingHeroPainter::pillBand(hero).toAlignedRect();
        // The logo's box, with room for its float.
        const QRect logo = QRectF(OnboardingHeroPainter::stageRect(hero).center() - QPointF(112, 112), QSizeF(224, 224))
                               .toAlignedRect();
        int backdropPictures = 0;
        int stagePictures = 0;
        int sheenPictures = 0;
        int pillPictures = 0;
        for (const PaintLog::Paint& p : log->paints) {
            if (p.widget != &view)
                continue;
            if (step == OnboardingStep::punch && logo.contains(p.rect))
                ++sheenPictures;
            else if (step == OnboardingStep::punch && stage.contains(p.rect))
                ++stagePictures;
            else if (step == OnboardingStep::punch && pill.contains(p.rect))
                ++pillPictures;
            else
                ++backdropPictures;
        }
        EXPECT_LE(stagePictures, 14);
        EXPECT_LE(stagePictures + sheenPictures, 31);
        EXPECT_LE(pillPictures, 2);
        if (step == OnboardingStep::punch) {
            EXPECT_GE(stagePictures, 5) << "the stage moves";
            // The backdrop's moves and the clock's seconds come with the
            // stage's pictures: the page draws only those the stage asks.
            int stageAsks = 0;
            const double from = backdropTime(animation.now()) - 1;
            for (double t = from; t < from + 1; t += punchStageFrameInterval(t))
                ++stageAsks;
            EXPECT_LE(stagePictures + sheenPictures + pillPictures + backdropPictures, stageAsks + 2);
        } else {
            EXPECT_GE(backdropPictures, 1) << "the backdrop moves";
            EXPECT_LE(backdropPictures, 2);
        }
    }
}

// Over a whole cycle of the sheen (5 s) the stage draws its whole area at
// the breath's rate only; the sheen's pictures in between ask for the
// resting logo's area alone.
TEST_F(PaintsAtRestTest, ThePunchStageDrawsWholeAtTheBreathsRateThroughASweep)
{
    settings.setValue(QStringLiteral("onboardingStep"), int(OnboardingStep::punch));
    OnboardingView view(services);
    view.resize(1220, 800);
    view.show();
    run(3);
    // The pictures the stage asks for over the next 5 s.
    int stageAsks = 0;
    for (double t = backdropTime(animation.now()); t < backdropTime(animation.now()) + 5;
         t += punchStageFrameInterval(t))
        ++stageAsks;
    PaintLog log;
    run(5);
    const QRectF hero = view.layout().hero;
    const QRect stage = OnboardingHeroPainter::stageReach(hero).toAlignedRect();
    const QRect pill = OnboardingHeroPainter::pillBand(hero).toAlignedRect();
    const QRect logo
        = QRectF(OnboardingHeroPainter::stageRect(hero).center() - QPointF(112, 112), QSizeF(224, 224)).toAlignedRect();
    int whole = 0;
    int sheen = 0;
    int others = 0;
    for (const PaintLog::Paint& p : log.paints) {
        if (p.widget != &view)
            continue;
        if (logo.contains(p.rect))
            ++sheen;
        else if (stage.contains(p.rect))
            ++whole;
        else if (!pill.contains(p.rect))
            ++others;
    }
    // About 4.8 a second for the glow's breath and the floor shadow, and at
    // most 5.2 more as the float moves the logo a whole pixel.
    EXPECT_LE(whole, 5 * 10 + 1);
    EXPECT_GE(sheen, 20) << "the sheen crosses at its own rate";
    EXPECT_GE(others, 5) << "the backdrop moves";
    // The backdrop's glows move within the stage's pictures: the page draws
    // no picture of its own for them.
    EXPECT_LE(whole + sheen + others, stageAsks + 1);
}

TEST_F(PaintsAtRestTest, WithMotionReducedTheFirstRunDrawsOnlyItsClock)
{
    animation.setReduceMotion(true);
    OnboardingView view(services);
    view.resize(1220, 800);
    view.show();
    const auto log = restOneSecond();
    const QRect pill = OnboardingHeroPainter::pillBand(view.layout().hero).toAlignedRect();
    int drawn = 0;
    for (const PaintLog::Paint& p : log->paints) {
        if (p.widget == &view) {
            EXPECT_TRUE(pill.contains(p.rect)) << p.rect.x() << "," << p.rect.y();
            ++drawn;
        }
    }
    EXPECT_LE(drawn, 2);
}

TEST(BackdropPictures, EachGlowMovesAsFastAsItChangesAPixel)
{
    // A glow fades over its radius from its opacity: between two moves no
    // pixel under it may change by more than two levels of colour, so its
    // centre moves at most 2 × radius / (opacity × 255) points; near a
    // turning point of its drift it moves less often. A larger window moves
    // the glows faster.
    const QSizeF size(1220, 800);
    for (int glow = 0; glow < 3; ++glow) {
        SCOPED_TRACE(glow);
        const BackdropGlow at = backdropGlows(size, 0)[glow];
        double shortest = 1;
        double longest = 0;
        for (double t = 0; t < 120; t += 0.25) {
            const double interval = backdropGlowInterval(size, glow, t);
            const QPointF moved = backdropGlows(size, t + interval)[glow].centre - backdropGlows(size, t)[glow].centre;
            EXPECT_LE(std::hypot(moved.x(), moved.y()), backdropStepLevels * at.radius / (at.opacity * 255) + 1e-9)
                << t;
            EXPECT_LE(backdropGlowInterval(size * 4, glow, t), interval) << t;
            shortest = std::min(shortest, interval);
            longest = std::max(longest, interval);
        }
        if (shortest < 1) {
            EXPECT_GT(longest, 1.5 * shortest) << "slower near a turning point";
        }
        EXPECT_LT(backdropGlowInterval(size * 4, glow, 0), backdropGlowInterval(size, glow, 0));
        EXPECT_EQ(backdropGlowInterval(QSizeF(0, 0), glow, 0), 1.0);
        EXPECT_EQ(backdropGlowInterval(QSizeF(1e6, 1e6), glow, 0), 1.0 / 30);
    }
    // The large glow over the middle moves about twice a second at its
    // fastest.
    double fastest = 1;
    for (double t = 0; t < 120; t += 0.25)
        fastest = std::min(fastest, backdropGlowInterval(size, 0, t));
    EXPECT_NEAR(fastest, 1 / 1.95, 0.02);
}

TEST(BackdropPictures, AMoveChangesNoPixelByMoreThanTheGlowsRounding)
{
    // The glows' pictures are placed on whole pixels and blended in eight
    // bits, so where the three overlap each can round a pixel by a level:
    // a move, however small, changes a pixel by up to three levels. Moving
    // at two levels' drift shows no larger step than that. Over the glows'
    // fastest drift, in both appearances: each move as it falls due, the
    // frame kept compared with the one before, channel by channel.
    const QSizeF size(1220, 800);
    const QRectF area(QPointF(), size);
    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        SCOPED_TRACE(int(appearance));
        const ScopedAppearance scoped(appearance);
        OnboardingBackdrop backdrop;
        QImage before(size.toSize(), QImage::Format_RGB32);
        double t = 0;
        {
            QPainter p(&before);
            backdrop.paint(p, area, t);
        }
        int moves = 0;
        int largest = 0;
        while (t < 6) {
            t += std::max(backdrop.untilDue(size, t), 1.0 / 30);
            if (backdrop.advance(size, 1, t).isEmpty())
                continue;
            ++moves;
            QImage after(size.toSize(), QImage::Format_RGB32);
            {
                QPainter p(&after);
                backdrop.paint(p, area, t);
            }
            for (int y = 0; y < after.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
                for (int x = 0; x < after.width(); ++x) {
                    largest = std::max({ largest, std::abs(qRed(a[x]) - qRed(b[x])),
                        std::abs(qGreen(a[x]) - qGreen(b[x])), std::abs(qBlue(a[x]) - qBlue(b[x])) });
                }
            }
            before = after;
        }
        EXPECT_LE(largest, 3);
        EXPECT_GE(largest, 1) << "the glows move";
        // About twice a second at this pace, not the 30 the design allows.
        EXPECT_GE(moves, 6);
        EXPECT_LE(moves, 14);
    }
}

TEST(BackdropPictures, OnlyThePartTheGlowsChangedIsDrawnAgain)
{
    const QSizeF size(1220, 800);
    const double t = 100;
    OnboardingBackdrop backdrop;
    QImage before(size.toSize(), QImage::Format_RGB32);
    {
        QPainter p(&before);
        backdrop.paint(p, QRectF(QPointF(), size), t);
    }
    EXPECT_EQ(backdrop.advance(size, 1, t), QRect()) << "the same moment changes nothing";
    const QRect changed = backdrop.advance(size, 1, t + 1);
    ASSERT_FALSE(changed.isEmpty());
    // No glow reaches the foot of the window, so it is never drawn again.
    EXPECT_LT(changed.bottom(), 700);

    // A backdrop drawn afresh at the later moment differs from the earlier
    // picture only inside the changed part.
    OnboardingBackdrop fresh;
    QImage after(size.toSize(), QImage::Format_RGB32);
    {
        QPainter p(&after);
        fresh.paint(p, QRectF(QPointF(), size), t + 1);
    }
    int outside = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (!changed.contains(x, y) && after.pixel(x, y) != before.pixel(x, y))
                ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_NE(after, before);

    // The frame kept, composed again only where the glows reach, is the
    // backdrop at that moment to the last pixel.
    QImage kept(size.toSize(), QImage::Format_RGB32);
    {
        QPainter p(&kept);
        backdrop.paint(p, QRectF(QPointF(), size), t + 1);
    }
    EXPECT_EQ(kept, after);
}

TEST(HistoryHeroPicture, ASettledGridPlacedFromItsPictureLooksAsDrawn)
{
    const QList<double> days { 0, 3600, 7200, 90, 0, 18000, 600 };
    // At a box between pixels, with the cells settled (drawn once into a
    // picture) and a hair from settled (drawn directly).
    const QRectF box(10.5, 20.25, 420, 300);
    const auto draw = [&](qreal share) {
        QImage image(460, 340, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        OnboardingHeroPainter painter;
        QPainter p(&image);
        painter.paintHistoryHero(p, box, days, QList<qreal>(28, share));
        return image;
    };
    for (const qreal share : { 0.0, 1.0 }) {
        SCOPED_TRACE(share);
        const QImage placed = draw(share);
        const QImage drawn = draw(share == 0 ? 1e-9 : 1 - 1e-9);
        int apart = 0;
        for (int y = 0; y < placed.height(); ++y) {
            for (int x = 0; x < placed.width(); ++x) {
                const QRgb a = placed.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                    || std::abs(qBlue(a) - qBlue(b)) > 2)
                    ++apart;
            }
        }
        EXPECT_EQ(apart, 0);
    }
}

TEST(PunchStagePictures, ThirtyASecondWhileTheSheenCrossesTheLogo)
{
    // The sheen's centre is within 165 points of the logo's from 0.42 s to
    // 2.53 s of each 5-s cycle with the stage level; a tilt shifts it by 40
    // points a unit.
    const struct {
        double t;
        qreal tilt;
        bool crossing;
    } cases[] = {
        { 0.2, 0, false }, // the sheen waits left of the logo
        { 0.45, 0, true }, // it crosses
        { 2.5, 0, true }, { 2.6, 0, false }, // gone right
        { 0.2, 1, true }, // tilted right, the sheen comes sooner
        { 2.4, 1, false }, // and leaves sooner
        { 0.5, -1, false }, // tilted left, later
        { 2.7, -1, true }, { 5.45, 0, true }, // every cycle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        SCOPED_TRACE(c.tilt);
        const double interval = punchStageFrameInterval(c.t, c.tilt);
        if (c.crossing) {
            EXPECT_NEAR(interval, 1.0 / 30, 1e-9);
        } else {
            EXPECT_GE(interval, 1.0 / 60);
            EXPECT_LE(interval, punchStageBreathInterval(c.t) + 1e-9);
        }
    }
}

TEST(PunchStagePictures, BetweenSweepsTheLogosFloatAndTheBreathSetThePictures)
{
    // The float's pixel, as the stage places the logo at rest.
    const auto pixel = [](double t, qreal dpr) { return std::lround(4 * std::sin(1.3 * t) * dpr); };
    // At the top of its float (t = 35.04, 1.3 t ≈ π/2 + 7 · 2π) the logo
    // rests on one pixel for a while: the breath alone asks.
    EXPECT_NEAR(punchStageFrameInterval(35.04), punchStageBreathInterval(35.04), 1e-9);
    // Through its float, until the next sweep is near, the next picture
    // comes as the logo reaches its next whole pixel (within a few
    // milliseconds), at one and two pixels a point.
    for (const qreal dpr : { 1.0, 2.0 }) {
        SCOPED_TRACE(dpr);
        for (double t = 3.0; t < 5.25; t += 0.05) {
            SCOPED_TRACE(t);
            const double interval = punchStageFrameInterval(t, 0, dpr);
            if (interval > 1.0 / 30 + 1e-9 && interval < punchStageBreathInterval(t) - 1e-9) {
                // Neither the sweep nor the breath: the float moved.
                EXPECT_NE(pixel(t + interval, dpr), pixel(t, dpr));
                EXPECT_EQ(pixel(t + interval - 0.005, dpr), pixel(t, dpr));
            } else if (interval >= punchStageBreathInterval(t) - 1e-9) {
                EXPECT_EQ(pixel(t + interval - 0.005, dpr), pixel(t, dpr));
            }
        }
    }
}

TEST(PunchStagePictures, TheBreathAsksAsOftenAsItChanges)
{
    // The glow's breath, 0.5 + 0.5 sin(1.7 t): between two of its pictures
    // it changes at most as much as in 2/15 s at its fastest, and at its
    // turning points it waits about three times as long, never more than
    // half a second.
    const auto pulse = [](double t) { return 0.5 + 0.5 * std::sin(1.7 * t); };
    constexpr double most = 0.85 * 2 / 15;
    const double fastest = M_PI / 1.7;
    const double turning = M_PI / 2 / 1.7;
    EXPECT_NEAR(punchStageBreathInterval(fastest - 1.0 / 15), 2.0 / 15, 1.0 / 240);
    EXPECT_NEAR(punchStageBreathInterval(turning), 0.4, 0.01);
    EXPECT_NEAR(punchStageBreathInterval(turning - 0.2), 0.5, 0.01);
    int pictures = 0;
    const double period = 2 * M_PI / 1.7;
    for (double t = 100; t < 100 + period; ++pictures) {
        const double interval = punchStageBreathInterval(t);
        SCOPED_TRACE(t);
        EXPECT_LE(std::abs(pulse(t + interval) - pulse(t)), most + 1e-12);
        // Not much before it must.
        if (interval < 0.5) {
            EXPECT_GT(std::abs(pulse(t + interval + 0.01) - pulse(t)), most);
        }
        t += interval;
    }
    // About 4.8 a second, where 7.5 at the fastest rate throughout.
    EXPECT_GE(pictures, 17);
    EXPECT_LE(pictures, 20);
}

// Between the stage's whole pictures only the resting logo's area is drawn
// again while the sheen crosses, with the rest of the stage as the last
// whole picture drew it: the sheen moving on may change nothing outside
// that area, or the window would keep stale pieces of it at the logo's
// rounded edge until the next whole picture.
TEST(PunchStagePictures, TheSheenMovingOnChangesNothingOutsideTheRestingLogo)
{
    const QRectF box(20, 30, 420, 360);
    // A whole picture at `whole`, and the sheen at `sheen` in it.
    const struct {
        double whole;
        double sheen;
    } cases[] = { { 0.9, 1.0 }, { 1.0, 1.6 }, { 1.5, 2.2 }, { 2.2, 2.5 }, { 0.3, 0.6 } };
    for (const qreal dpr : { 1.0, 2.0 }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(dpr);
            SCOPED_TRACE(c.sheen);
            IconHeroState whole;
            whole.t = c.whole;
            const QRect area = OnboardingHeroPainter::restingLogoArea(box, whole, dpr);
            ASSERT_FALSE(area.isEmpty());
            IconHeroState moved = whole;
            moved.sheenT = c.sheen;
            const auto draw = [&](const IconHeroState& state, const QRegion& clip) {
                QImage image(int(460 * dpr), int(420 * dpr), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(QColor(0xE8, 0xE4, 0xF8));
                OnboardingHeroPainter painter;
                QPainter p(&image);
                if (!clip.isEmpty())
                    p.setClipRegion(clip);
                painter.paintIconHero(p, box, state);
                return image;
            };
            const QImage before = draw(whole, {});
            const QImage after = draw(moved, {});
            // What the sheen's picture draws, clipped to the area as the
            // window clips it, matches the whole stage there.
            const QImage alone = draw(moved, area);
            const QRect pixels(area.topLeft() * dpr, area.size() * dpr);
            int outside = 0;
            int inside = 0;
            int apart = 0;
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    const bool in = pixels.contains(x, y);
                    const bool changes = before.pixel(x, y) != after.pixel(x, y);
                    (in ? inside : outside) += changes;
                    if (in) {
                        const QRgb a = after.pixel(x, y);
                        const QRgb b = alone.pixel(x, y);
                        apart += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1
                            || std::abs(qBlue(a) - qBlue(b)) > 1;
                    }
                }
            }
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, 0) << "the sheen moves";
            EXPECT_EQ(apart, 0);
        }
    }
    // A logo turned, pressed or coming in is drawn whole.
    const struct {
        QPointF tilt;
        qreal thump;
        qreal appeared;
    } moving[] = { { { 0.3, 0 }, 1, 1 }, { {}, 0.95, 1 }, { {}, 1, 0.8 } };
    for (const auto& m : moving) {
        IconHeroState state;
        state.t = 1;
        state.tilt = m.tilt;
        state.thump = m.thump;
        state.appeared = m.appeared;
        EXPECT_TRUE(OnboardingHeroPainter::restingLogoArea(box, state, 1).isEmpty());
    }
}

// The sheen's pictures lay the lit logo on a still of the rest of the
// stage: in the logo's area they give the very pixels of a whole picture
// drawn at the same moments, at one and two pixels a point, on a window
// whatever lies beneath.
TEST(PunchStagePictures, ASheenPictureMatchesTheWholeStageToThePixel)
{
    const QRectF box(20, 30, 420, 360);
    const QColor base(0xE8, 0xE4, 0xF8);
    const struct {
        double whole;
        double sheen;
    } cases[] = { { 0.9, 1.0 }, { 1.0, 1.6 }, { 2.2, 2.5 }, { 0.3, 0.6 }, { 101.25, 101.3 } };
    for (const qreal dpr : { 1.0, 2.0 }) {
        for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
            Theme::setAppearance(appearance);
            OnboardingHeroPainter heroes;
            SheenPictures sheen;
            for (const auto& c : cases) {
                SCOPED_TRACE(dpr);
                SCOPED_TRACE(c.sheen);
                IconHeroState state;
                state.t = c.whole;
                state.sheenT = c.sheen;
                state.pill = false;
                const QRect area = OnboardingHeroPainter::restingLogoArea(box, state, dpr);
                ASSERT_FALSE(area.isEmpty());
                const auto window = [&] {
                    QImage image(int(460 * dpr), int(420 * dpr), QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(dpr);
                    image.fill(Qt::black);
                    return image;
                };
                QImage whole = window();
                {
                    QPainter p(&whole);
                    p.fillRect(QRectF(0, 0, 460, 420), base);
                    heroes.paintIconHero(p, box, state);
                }
                QImage picture = window();
                {
                    QPainter p(&picture);
                    p.setClipRect(area);
                    sheen.paint(p, heroes, box, state, area,
                        [&](QPainter& under) { under.fillRect(QRectF(0, 0, 460, 420), base); });
                }
                const QRect pixels(area.topLeft() * dpr, area.size() * dpr);
                EXPECT_EQ(picture.copy(pixels), whole.copy(pixels));
                EXPECT_EQ(sheen.area(), area);
            }
        }
    }
    Theme::setAppearance(Appearance::light);
}

// The sheen adds its light to the logo's pixels (plus lighter): in the
// middle of its band, white at 0.42 is added to each channel, at one and
// two pixels a point, and nowhere more.
TEST(PunchStagePictures, TheSheenAddsItsLightToTheLogo)
{
    const QRectF box(20, 30, 420, 360);
    // At 230 / 782 of its 5-s cycle the band's middle crosses the logo's.
    const double crossing = 230.0 / 782 * 5;
    for (const qreal dpr : { 1.0, 2.0 }) {
        SCOPED_TRACE(dpr);
        OnboardingHeroPainter heroes;
        const auto draw = [&](double sheenT) {
            QImage image(int(460 * dpr), int(420 * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(QColor(0xE8, 0xE4, 0xF8));
            IconHeroState state;
            state.t = crossing;
            state.sheenT = sheenT;
            QPainter p(&image);
            heroes.paintIconHero(p, box, state);
            return image;
        };
        const QImage dark = draw(0.3);
        const QImage lit = draw(crossing);
        IconHeroState resting;
        resting.t = crossing;
        const QRect area = OnboardingHeroPainter::restingLogoArea(box, resting, dpr);
        int most = 0;
        for (int y = int(area.top() * dpr); y < int((area.bottom() + 1) * dpr); ++y) {
            for (int x = int(area.left() * dpr); x < int((area.right() + 1) * dpr); ++x) {
                const QRgb a = dark.pixel(x, y);
                const QRgb b = lit.pixel(x, y);
                const int before[] = { qRed(a), qGreen(a), qBlue(a) };
                const int after[] = { qRed(b), qGreen(b), qBlue(b) };
                for (int c = 0; c < 3; ++c) {
                    if (after[c] < 255)
                        most = std::max(most, after[c] - before[c]);
                }
            }
        }
        EXPECT_NEAR(most, 107, 3);
    }
}

// The sheen is laid on the logo's own pixels: it changes none outside its
// band, not even the logo's smoothed edge on the far side.
TEST(PunchStagePictures, TheSheenChangesOnlyThePixelsUnderItsBand)
{
    const QRectF box(20, 30, 420, 360);
    OnboardingHeroPainter heroes;
    const auto draw = [&](double sheenT) {
        QImage image(460, 420, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0xE8, 0xE4, 0xF8));
        IconHeroState state;
        state.t = 1;
        state.sheenT = sheenT;
        QPainter p(&image);
        heroes.paintIconHero(p, box, state);
        return image;
    };
    // The sheen waits left of the logo at 0.3 s of its cycle; at 0.5 s its
    // band has just come onto the logo's left edge.
    const QImage before = draw(0.3);
    const QImage entering = draw(0.5);
    const int middle = int(OnboardingHeroPainter::stageRect(box).center().x());
    int left = 0;
    int right = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x)
            (x < middle - 60 ? left : right) += before.pixel(x, y) != entering.pixel(x, y);
    }
    EXPECT_GT(left, 0) << "the band lights the logo's left edge";
    EXPECT_EQ(right, 0);
}

} // namespace
