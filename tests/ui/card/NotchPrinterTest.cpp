#include "ui/card/NotchPrinter.h"
#include "PrinterTestSupport.h"
#include "core/app/AppModel.h"
#include "core/app/AppModelTestSupport.h"
#include "gallery/CardDays.h"
#include "ui/card/PrintJob.h"
#include "ui/card/PrintSounds.h"
#include "ui/card/PrinterView.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/ScopedCompositing.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

PrinterScreen screenAt(QRectF frame, double menuBarH = 32)
{
    PrinterScreen screen;
    screen.notch.screen = frame;
    screen.notch.menuBarH = menuBarH;
    return screen;
}

class NotchPrinterTest : public ::testing::Test {
protected:
    NotchPrinterTest()
    {
        NotchPrinter::Services services = world.printerServices();
        services.cardPicture = [this](const DaySummary&, Paper, qreal ratio) {
            ++pictures;
            return plainCard(QSizeF(360, 700), ratio);
        };
        services.refresh = [this] { ++refreshes; };
        services.screen = [this] { return screen; };
        services.everyWorkspace = [this](QWidget* panel) {
            pinned.append(panel);
            pinnedWhileHidden = !panel->isVisible() && panel->internalWinId() != 0;
        };
        printer = std::make_unique<NotchPrinter>(services);
    }

    ~NotchPrinterTest() override
    {
        // Panels the printer let go are deleted later; they must not outlive
        // this test's world.
        printer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Runs the print under way to its end by Close.
    void fileTheCard()
    {
        ASSERT_NE(printer->job(), nullptr);
        world.advance(NotchPrinter::feedLead + 37 * NotchPrinter::feedInterval + 0.01);
        ASSERT_TRUE(printer->job()->done());
        printer->panel()->closeCard();
        world.advance(PrintJob::fileEndsAt);
    }

    QString printing() const { return printer->job() ? printer->job()->summary().day : QString(); }

    PrinterWorld world;
    std::optional<PrinterScreen> screen = screenAt(QRectF(0, 0, 1600, 1000));
    ScopedCompositing compositing { true };
    QList<QWidget*> pinned;
    bool pinnedWhileHidden = false;
    int refreshes = 0;
    int pictures = 0;
    std::unique_ptr<NotchPrinter> printer;
};

TEST_F(NotchPrinterTest, APrintOpensAPanelAtTheTopCentreThatTakesNoFocus)
{
    screen = screenAt(QRectF(1600, 0, 1512, 982), 32);
    compositing.fake.setRunning(false);
    printer->print(summaryOf(QStringLiteral("2026-03-10")), Paper::carbon);
    EXPECT_TRUE(printer->isPrinting());
    PrinterView* panel = printer->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(1600 + 756 - 280, 0, 560, 982)) << "no taller than the screen";
    EXPECT_TRUE(panel->isVisible());
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->shaped()) << "no compositing manager: cut to shape";
    EXPECT_FALSE(panel->mask().isEmpty());
    ASSERT_EQ(pinned, QList<QWidget*>({ panel })) << "on every workspace";
    EXPECT_TRUE(pinnedWhileHidden) << "pinned before the window manager maps it";
    EXPECT_EQ(pictures, 1) << "the card is drawn once per print";

    PrintJob& job = *printer->job();
    EXPECT_EQ(job.cardSize(), QSizeF(360, 700));
    EXPECT_EQ(job.menuBarH(), 32);
    EXPECT_EQ(job.notchW(), 120);
    EXPECT_TRUE(job.slotOpen());
    EXPECT_EQ(job.paper(), Paper::carbon);
}

TEST_F(NotchPrinterTest, TheFeedStartsAfterTheSlotOpensAndStopsWhenTheCardIsOut)
{
    printer->print(summaryOf(QStringLiteral("2026-03-10")), Paper::classic);
    PrintJob& job = *printer->job();
    world.advance(0.349);
    EXPECT_EQ(job.revealed(), 0);
    EXPECT_FALSE(printer->feeding());
    world.advance(0.001);
    EXPECT_TRUE(printer->feeding());
    world.advance(0.06);
    EXPECT_EQ(job.revealed(), 19);
    world.advance(36 * 0.06 + 0.001);
    EXPECT_EQ(job.revealed(), 700);
    EXPECT_TRUE(job.done());
    EXPECT_FALSE(printer->feeding());
    EXPECT_EQ(world.log.count(PrintSounds::tick()), 37);
    world.advance(1);
    EXPECT_EQ(world.log.count(PrintSounds::tick()), 37) << "no step after the last";
}

TEST_F(NotchPrinterTest, TheSoundSettingIsReadOncePerFeed)
{
    printer->print(summaryOf(QStringLiteral("2026-03-10")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("2026-03-11")), Paper::classic);
    world.advance(0.35 + 0.06 * 5);
    world.settings.setValue(QStringLiteral("printSound"), false);
    fileTheCard();
    EXPECT_EQ(world.log.count(PrintSounds::tick()), 37) << "the feed under way keeps ticking";
    world.advance(NotchPrinter::nextPrintDelay);
    ASSERT_EQ(printing(), QStringLiteral("2026-03-11"));
    fileTheCard();
    EXPECT_EQ(world.log.count(PrintSounds::tick()), 37) << "the next feed is silent";
}

TEST_F(NotchPrinterTest, RequestsDuringAPrintFollowInOrderEachAfterTheLastIsGone)
{
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("B")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("C")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("D")), Paper::classic);
    EXPECT_EQ(printer->queuedDays(), QStringList({ "B", "C", "D" }));

    QStringList printed;
    for (int i = 0; i < 4; ++i) {
        printed.append(printing());
        fileTheCard();
        EXPECT_FALSE(printer->isPrinting());
        EXPECT_EQ(printer->panel(), nullptr);
        EXPECT_EQ(refreshes, i + 1) << "one refresh per finished print";
        world.advance(0.399);
        EXPECT_EQ(printer->job(), nullptr) << "the next starts 0.4 s after";
        world.advance(0.001);
    }
    EXPECT_EQ(printed, QStringList({ "A", "B", "C", "D" }));
    EXPECT_FALSE(printer->isPrinting());
    EXPECT_EQ(refreshes, 4);
}

TEST_F(NotchPrinterTest, APrintInTheGapGoesFirstAndTheQueuedOneWaitsAgain)
{
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("B")), Paper::classic);
    fileTheCard();
    world.advance(0.2);
    printer->print(summaryOf(QStringLiteral("C")), Paper::classic);
    EXPECT_EQ(printing(), QStringLiteral("C"));
    world.advance(0.25);
    EXPECT_EQ(printing(), QStringLiteral("C"));
    EXPECT_EQ(printer->queuedDays(), QStringList({ "B" }));
}

TEST_F(NotchPrinterTest, ShareFilesTheCardAndOpensTheComposerAMomentLater)
{
    QStringList shared;
    NotchPrinter::Services services = world.printerServices();
    services.cardPicture = [](const DaySummary&, Paper, qreal ratio) { return plainCard(QSizeF(360, 700), ratio); };
    services.refresh = [this] { ++refreshes; };
    services.screen = [this] { return screen; };
    services.share = [&](const DaySummary& s) { shared.append(s.day); };
    printer = std::make_unique<NotchPrinter>(services);
    printer->print(summaryOf(QStringLiteral("A")), Paper::carbon);
    printer->print(summaryOf(QStringLiteral("B")), Paper::carbon);
    world.advance(NotchPrinter::feedLead + 37 * NotchPrinter::feedInterval + 0.01);
    ASSERT_TRUE(printer->job()->done());
    printer->panel()->share();
    world.advance(0.349);
    EXPECT_TRUE(shared.isEmpty());
    world.advance(0.001);
    EXPECT_EQ(shared, QStringList { QStringLiteral("A") });
    EXPECT_TRUE(printer->isPrinting()) << "the panel is still closing";
    world.advance(PrintJob::fileEndsAt - 0.35);
    EXPECT_FALSE(printer->isPrinting());
    world.advance(NotchPrinter::nextPrintDelay);
    EXPECT_EQ(printing(), QStringLiteral("B")) << "the queue moves on while the composer is open";
    EXPECT_EQ(shared.size(), 1);
}

TEST_F(NotchPrinterTest, ATornCardEndsThePrintToo)
{
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    world.advance(3);
    printer->panel()->dragChanged(400);
    EXPECT_TRUE(printer->job()->tearing());
    world.advance(0.749);
    EXPECT_TRUE(printer->isPrinting()) << "the panel stays until the fall has played out";
    world.advance(0.001);
    EXPECT_FALSE(printer->isPrinting());
    EXPECT_EQ(refreshes, 1);
}

TEST_F(NotchPrinterTest, ALateCallbackOfAnEarlierJobNeverEndsTheCurrentOne)
{
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("B")), Paper::classic);
    world.advance(3);
    PrintJob* first = printer->job();
    first->fileAway();
    world.advance(PrintJob::fileEndsAt + NotchPrinter::nextPrintDelay + 0.01);
    ASSERT_EQ(printing(), QStringLiteral("B"));
    ASSERT_EQ(refreshes, 1);

    // The first job lives on until events are handled; its ending arrives
    // once more.
    printer->finish(first);
    printer->finish(nullptr);
    EXPECT_TRUE(printer->isPrinting());
    EXPECT_EQ(printing(), QStringLiteral("B"));
    EXPECT_EQ(refreshes, 1);
}

TEST_F(NotchPrinterTest, WithNoScreenNoPanelOpensAndThePrintEndsAtOnce)
{
    screen.reset();
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    EXPECT_FALSE(printer->isPrinting());
    EXPECT_EQ(printer->panel(), nullptr);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(pictures, 0);

    // Queued requests keep moving.
    screen = screenAt(QRectF(0, 0, 1600, 1000));
    printer->print(summaryOf(QStringLiteral("B")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("C")), Paper::classic);
    screen.reset();
    fileTheCard();
    world.advance(0.4);
    EXPECT_FALSE(printer->isPrinting()) << "C found no screen and ended";
    EXPECT_EQ(refreshes, 3);
    EXPECT_TRUE(printer->queuedDays().isEmpty());
}

TEST_F(NotchPrinterTest, NoPrintStartsWhileTheSessionIsLocked)
{
    printer->setSessionLocked(true);
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    printer->print(summaryOf(QStringLiteral("B")), Paper::classic);
    EXPECT_TRUE(printer->isPrinting()) << "a waiting print counts as under way";
    EXPECT_EQ(printer->panel(), nullptr);
    world.advance(60);
    EXPECT_EQ(printer->panel(), nullptr);

    printer->setSessionLocked(false);
    EXPECT_EQ(printing(), QStringLiteral("A"));
    // Locked again before the next: it waits too.
    printer->setSessionLocked(true);
    fileTheCard();
    world.advance(0.4);
    EXPECT_EQ(printer->panel(), nullptr);
    EXPECT_TRUE(printer->isPrinting());
    printer->setSessionLocked(false);
    EXPECT_EQ(printing(), QStringLiteral("B"));
}

TEST_F(NotchPrinterTest, WithMotionReducedTheCardStandsOutAtOnceAndWaits)
{
    world.driver.setReduceMotion(true);
    printer->print(summaryOf(QStringLiteral("A")), Paper::classic);
    PrintJob& job = *printer->job();
    EXPECT_EQ(job.revealed(), 700);
    EXPECT_TRUE(job.done());
    EXPECT_EQ(job.shownControls(), 1);
    world.advance(600);
    EXPECT_FALSE(job.tearing()) << "never torn by itself";
    EXPECT_TRUE(world.log.plays.empty()) << "no tick";
    EXPECT_TRUE(printer->isPrinting());
}

TEST_F(NotchPrinterTest, DismissFilesTheCardWithAndWithoutReducedMotion)
{
    EXPECT_FALSE(printer->dismiss()) << "nothing prints";
    for (bool reduced : { false, true }) {
        SCOPED_TRACE(reduced ? "reduced" : "moving");
        world.driver.setReduceMotion(reduced);
        printer->print(summaryOf(reduced ? QStringLiteral("B") : QStringLiteral("A")), Paper::classic);
        ASSERT_TRUE(printer->isPrinting());
        if (!reduced)
            world.advance(NotchPrinter::feedLead + 37 * NotchPrinter::feedInterval + 0.01);
        ASSERT_TRUE(printer->job()->done());
        EXPECT_TRUE(printer->dismiss());
        world.advance(PrintJob::fileEndsAt);
        EXPECT_FALSE(printer->isPrinting());
        EXPECT_FALSE(printer->dismiss());
    }
}

// The real cards, the shortest (a day with nothing on it) and the tallest (a
// day of sixty apps: six lines and the rest, three stamps), on the screens
// people have, in points: wherever the card ends, the bar of controls and its
// keyboard stops stand on the part of the screen windows may use, where the
// pointer and the keyboard reach them.
TEST_F(NotchPrinterTest, TheControlsStandOnTheScreenForTheShortestAndTheTallestCard)
{
    const struct {
        const char* name;
        QRect screen;
        QRect available;
    } screens[] = {
        { "1366 x 768", QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768) },
        { "1366 x 768 with panels", QRect(0, 0, 1366, 768), QRect(0, 27, 1366, 701) },
        { "1920 x 1080", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080) },
        { "2560 x 1440 at a scale of 2", QRect(0, 0, 1280, 720), QRect(0, 0, 1280, 720) },
        { "1600 x 1200 beside another", QRect(1920, 0, 1600, 1200), QRect(1920, 0, 1600, 1200) },
    };
    const struct {
        const char* name;
        DaySummary day;
    } cards[] = { { "the shortest card", emptyCardDay() }, { "the tallest card", busyCardDay() } };
    double shortest = 0;
    double tallest = 0;
    for (const auto& where : screens) {
        for (const auto& card : cards) {
            SCOPED_TRACE(std::string(where.name) + ", " + card.name);
            NotchPrinter::Services services = world.printerServices();
            services.screen = [&where] {
                PrinterScreen on;
                on.notch = PrinterLayout::notchOf(where.screen, where.available);
                return on;
            };
            NotchPrinter real(services);
            real.print(card.day, Paper::classic);
            ASSERT_NE(real.panel(), nullptr);
            PrinterView& panel = *real.panel();
            const double height = real.job()->cardSize().height();
            (card.day.lines.isEmpty() ? shortest : tallest) = height;
            world.advance(NotchPrinter::feedLead + std::ceil(height / 19) * NotchPrinter::feedInterval + 1);
            ASSERT_TRUE(real.job()->done());
            ASSERT_TRUE(panel.controlsShown());

            EXPECT_TRUE(QRectF(where.screen).contains(QRectF(panel.geometry()))) << "the panel ends on the screen";
            const QPointF origin = panel.geometry().topLeft();
            const QRectF bar = panel.controlsRect().translated(origin);
            EXPECT_TRUE(QRectF(where.available).contains(bar))
                << bar.top() << " to " << bar.bottom() << " on " << where.available.bottom();
            const QList<PaintedButton*> keys = shownButtons(panel.keyboardControls());
            ASSERT_EQ(keys.size(), 3);
            for (PaintedButton* key : keys)
                EXPECT_TRUE(where.available.contains(key->geometry().translated(origin.toPoint())))
                    << key->accessibleName().toStdString();
            const QRectF fed = panel.cardRect().translated(origin);
            if (where.available.height() >= 1200) {
                EXPECT_GT(bar.top(), fed.bottom()) << "under a card that fits";
            }
            if (where.available.height() <= 768) {
                EXPECT_LT(bar.bottom(), fed.bottom()) << "over the foot of a card that does not";
            }
            real.dismiss();
            world.advance(PrintJob::fileEndsAt);
            EXPECT_FALSE(real.isPrinting());
        }
    }
    // Even a card with nothing on it is longer than a small screen.
    EXPECT_GT(shortest, 720);
    EXPECT_GT(tallest, shortest + 60);
}

// The model's printing through the real printer: the store holds the card
// as it is handed over, the printer is busy until the card is filed, and
// its end refreshes the model.
class ModelPrintingTest : public AppModelFixture {
protected:
    ModelPrintingTest()
    {
        NotchPrinter::Services services = world.printerServices();
        services.cardPicture = [](const DaySummary&, Paper, qreal ratio) { return plainCard(QSizeF(360, 400), ratio); };
        services.refresh = [this] {
            ++refreshes;
            model->refresh();
        };
        services.screen = [] { return screenAt(QRectF(0, 0, 1600, 1000)); };
        notchPrinter = std::make_unique<NotchPrinter>(services);
        model->setPrinter(notchPrinter.get());
        settings.set(SettingKeys::onboarded, true);
    }

    PrinterWorld world;
    int refreshes = 0;
    std::unique_ptr<NotchPrinter> notchPrinter;
};

TEST_F(ModelPrintingTest, TheEveningPrintStoresTheCardAndPrintsItOnce)
{
    at(2026, 3, 10, 9);
    record(QStringLiteral("com.apple.Safari"), now(), 600);
    at(2026, 3, 10, 18, 5);
    model->refresh();
    model->checkPrint();
    ASSERT_TRUE(notchPrinter->isPrinting());
    EXPECT_EQ(notchPrinter->job()->summary().day, QStringLiteral("2026-03-10"));
    ASSERT_TRUE(db->card(QStringLiteral("2026-03-10")).has_value()) << "stored as it is handed over";

    model->checkPrint();
    EXPECT_TRUE(notchPrinter->queuedDays().isEmpty()) << "no check prints while the printer is busy";

    world.advance(0.35 + 22 * 0.06 + 0.01);
    ASSERT_TRUE(notchPrinter->job()->done());
    notchPrinter->panel()->closeCard();
    world.advance(PrintJob::fileEndsAt);
    EXPECT_FALSE(notchPrinter->isPrinting());
    EXPECT_EQ(refreshes, 1);
    model->checkPrint();
    EXPECT_FALSE(notchPrinter->isPrinting()) << "the stored card is not printed again";
}

} // namespace
