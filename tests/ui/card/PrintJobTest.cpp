#include "ui/card/PrintJob.h"
#include "PrinterTestSupport.h"
#include "core/seams/SettingKeys.h"
#include "ui/card/PrintSounds.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PrintJobTest : public ::testing::Test {
protected:
    std::unique_ptr<PrintJob> make(double height)
    {
        auto job
            = std::make_unique<PrintJob>(summaryOf(QStringLiteral("2026-03-10")), Paper::classic, QSizeF(360, height),
                32, 185, PrintJob::Services { &world.driver, &world.timers, &world.settings, &world.sounds });
        job->setOnTear([this] { ++tears; });
        job->setOnClose([this] { ++closes; });
        return job;
    }

    // Feeds until the card is out; the number of steps it took.
    int feed(PrintJob& job, bool sound = true)
    {
        int steps = 0;
        while (steps < 1000) {
            ++steps;
            if (job.feedTick(sound))
                break;
        }
        return steps;
    }

    PrinterWorld world;
    int tears = 0;
    int closes = 0;
};

TEST_F(PrintJobTest, TheFeedComesOutInStepsOfNineteenWithATickEach)
{
    const struct {
        double height;
        int steps;
        double lastStepFrom;
    } cases[] = {
        { 700, 37, 684 }, // 36 of 19, then 16
        { 380, 20, 361 }, // a multiple of 19
        { 10, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        SoundLog& log = world.log;
        log.plays.clear();
        auto job = make(c.height);
        int steps = 0;
        while (!job->done()) {
            const double before = job->revealed();
            ASSERT_FALSE(job->done());
            job->feedTick(true);
            ++steps;
            ASSERT_LE(steps, c.steps);
            if (steps < c.steps)
                EXPECT_EQ(job->revealed(), before + 19);
            else
                EXPECT_EQ(before, c.lastStepFrom);
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(job->revealed(), c.height);
        EXPECT_EQ(log.count(PrintSounds::tick()), c.steps);
        EXPECT_EQ(job->shownRevealed(), c.height) << "steps are not animated";
        EXPECT_TRUE(job->feedTick(true)) << "a step after the end changes nothing";
        EXPECT_EQ(job->revealed(), c.height);
    }
}

TEST_F(PrintJobTest, ASilentFeedTicksNothing)
{
    auto job = make(700);
    EXPECT_EQ(feed(*job, false), 37);
    EXPECT_TRUE(world.log.plays.empty());
}

TEST_F(PrintJobTest, TheControlsDropInAsTheLastStepLands)
{
    auto job = make(40);
    job->feedTick(true);
    job->feedTick(true);
    EXPECT_EQ(job->shownControls(), 0);
    job->feedTick(true);
    EXPECT_TRUE(job->done());
    world.advance(0.125);
    EXPECT_GT(job->shownControls(), 0.3);
    EXPECT_LT(job->shownControls(), 1);
    world.advance(0.125);
    EXPECT_EQ(job->shownControls(), 1);
}

TEST_F(PrintJobTest, ACardLeftAloneTearsItselfAfterTwoMinutes)
{
    const struct {
        const char* name;
        void (*meddle)(PrintJob&);
        bool tears;
    } cases[] = {
        { "left alone", [](PrintJob&) {}, true },
        { "pointed at", [](PrintJob& job) { job.setTouched(true); }, false },
        { "pulled a little",
            [](PrintJob& job) {
                job.setTouched(true);
                job.setDrag(3);
            },
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tears = 0;
        world.log.plays.clear();
        auto job = make(100);
        feed(*job);
        c.meddle(*job);
        world.advance(119.9);
        EXPECT_FALSE(job->tearing());
        world.advance(0.1);
        EXPECT_EQ(job->tearing(), c.tears);
        EXPECT_EQ(world.log.count(PrintSounds::rip()), c.tears ? 1 : 0);
        world.advance(1);
        EXPECT_EQ(tears, c.tears ? 1 : 0);
    }
}

TEST_F(PrintJobTest, ATearJerksFallsAndEndsOnSchedule)
{
    auto job = make(700);
    feed(*job);
    job->setSlotOpen(true);
    job->setDrag(288);
    job->tear();
    EXPECT_TRUE(job->tearing());
    EXPECT_EQ(job->drag(), 296) << "the jerk as the paper gives";
    EXPECT_EQ(job->shownControls(), 0) << "the controls go at once";
    EXPECT_EQ(world.log.count(PrintSounds::rip()), 1);
    world.advance(0.159);
    EXPECT_FALSE(job->gone());
    world.advance(0.001);
    EXPECT_TRUE(job->gone());
    EXPECT_DOUBLE_EQ(job->drag(), 716) << "pull, jerk and 0.6 of the height";
    EXPECT_FALSE(job->slotOpen());
    world.advance(0.5);
    EXPECT_DOUBLE_EQ(job->shownDrag(), 716);
    EXPECT_EQ(job->shownCardOpacity(), 0);
    EXPECT_EQ(tears, 0);
    world.advance(0.089);
    EXPECT_EQ(tears, 0);
    world.advance(0.001);
    EXPECT_EQ(tears, 1) << "0.75 s after the tear began";
    EXPECT_EQ(closes, 0);
    world.advance(200);
    EXPECT_EQ(tears, 1) << "the automatic tear of a torn card does nothing";
}

TEST_F(PrintJobTest, FilingSlidesTheCardBackAndEndsOnSchedule)
{
    auto job = make(700);
    feed(*job);
    job->setSlotOpen(true);
    world.advance(1);
    job->fileAway();
    EXPECT_TRUE(job->gone());
    EXPECT_EQ(job->revealed(), 0);
    EXPECT_FALSE(job->slotOpen()) << "the field changes with the call; its picture waits";
    EXPECT_GT(job->shownRevealed(), 600);
    world.advance(0.15);
    EXPECT_EQ(job->shownSlotOpen(), 1) << "the slot closes 0.15 s later, as a spring";
    world.advance(0.15);
    EXPECT_EQ(job->shownRevealed(), 0);
    EXPECT_EQ(job->shownCardOpacity(), 0);
    EXPECT_EQ(job->shownControls(), 0);
    world.advance(0.249);
    EXPECT_EQ(closes, 0);
    world.advance(0.001);
    EXPECT_EQ(closes, 1) << "0.55 s after the file-away began";
    EXPECT_EQ(world.log.plays.size(), 37u) << "filing plays nothing";
}

TEST_F(PrintJobTest, ACardEndsOnce)
{
    // Whatever comes after the first ending, one callback follows, once.
    const struct {
        const char* name;
        std::vector<void (*)(PrintJob&)> actions;
        int tears;
        int closes;
    } cases[] = {
        { "tear twice", { [](PrintJob& j) { j.tear(); }, [](PrintJob& j) { j.tear(); } }, 1, 0 },
        { "tear, then file", { [](PrintJob& j) { j.tear(); }, [](PrintJob& j) { j.fileAway(); } }, 1, 0 },
        { "file, then tear", { [](PrintJob& j) { j.fileAway(); }, [](PrintJob& j) { j.tear(); } }, 0, 1 },
        { "file twice", { [](PrintJob& j) { j.fileAway(); }, [](PrintJob& j) { j.fileAway(); } }, 0, 1 },
        { "file, then the automatic tear",
            { [](PrintJob& j) { j.fileAway(); }, [](PrintJob& j) { j.autoTearIfUntouched(); } }, 0, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tears = closes = 0;
        world.log.plays.clear();
        auto job = make(200);
        feed(*job, false);
        for (auto action : c.actions) {
            action(*job);
            world.advance(0.1);
        }
        world.advance(2);
        EXPECT_EQ(tears, c.tears);
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(world.log.count(PrintSounds::rip()), c.tears);
    }
}

TEST_F(PrintJobTest, TheRipFollowsTheSoundSettingAtTheMomentOfTheTear)
{
    const struct {
        QVariant stored;
        int rips;
    } cases[]
        = { { QVariant(), 1 }, { QVariant(true), 1 }, { QVariant(false), 0 }, { QVariant(QStringLiteral("x")), 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        world.log.plays.clear();
        if (c.stored.isValid())
            world.settings.setValue(QStringLiteral("printSound"), c.stored);
        else
            world.settings.remove(QStringLiteral("printSound"));
        auto job = make(100);
        feed(*job, false);
        job->tear();
        EXPECT_EQ(world.log.count(PrintSounds::rip()), c.rips);
    }
}

TEST_F(PrintJobTest, AssigningAFieldItsValueNotifiesNobody)
{
    auto job = make(100);
    int changes = 0;
    QObject::connect(job.get(), &PrintJob::dragChanged, [&] { ++changes; });
    job->setDrag(0);
    EXPECT_EQ(changes, 0);
    job->setDrag(5);
    job->setDrag(5);
    EXPECT_EQ(changes, 1);
}

} // namespace
