#include "ui/screens/OnboardingFlow.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/ScreenTimeHistoryFixture.h"
#include "core/seams/Timers.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeFrontWindowAccess.h"
#include "ui/screens/OnboardingTexts.h"

#include <QFile>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class OnboardingFlowTest : public AppModelFixture {
protected:
    std::unique_ptr<OnboardingFlow> makeFlow(FrontWindowAccess* access = nullptr)
    {
        OnboardingFlow::Services services;
        services.model = model.get();
        services.access = access;
        services.timers = &timers;
        services.folders = &folders;
        services.relaunch = [this] {
            ++relaunches;
            return true;
        };
        return std::make_unique<OnboardingFlow>(services);
    }
    // A history of `days` days of an hour each, ending yesterday.
    void writeDays(int days)
    {
        QList<HistoryRow> rows;
        for (int i = 1; i <= days; ++i) {
            const double start = now() - i * 86400.0;
            rows.append({ "/app/usage", "com.microsoft.VSCode", start, start + 3600 });
        }
        ASSERT_TRUE(writeHistory(ScreenTimeImporter::sourcePath(), rows));
    }
    std::optional<qint64> savedStep() const { return settings.intValue(QStringLiteral("onboardingStep")); }

    FakeTimers timers { desk.clock };
    FakeFolderOpener folders;
    int relaunches = 0;
};

TEST_F(OnboardingFlowTest, AStartOpensOnTheSavedStepOrTheFirst)
{
    const struct {
        std::optional<int> saved;
        OnboardingStep opens;
    } cases[] = {
        { std::nullopt, OnboardingStep::punch },
        { 3, OnboardingStep::history },
        { 4, OnboardingStep::first },
        { 7, OnboardingStep::punch },
        { -1, OnboardingStep::punch },
    };
    for (const auto& c : cases) {
        if (c.saved)
            settings.setValue(QStringLiteral("onboardingStep"), *c.saved);
        else
            settings.remove(QStringLiteral("onboardingStep"));
        EXPECT_EQ(makeFlow()->step(), c.opens) << c.saved.value_or(-99);
    }
    EXPECT_EQ(savedStep(), -1) << "opening writes nothing";
}

TEST_F(OnboardingFlowTest, EachStepHasItsLinksBrandAndButton)
{
    const struct {
        OnboardingStep step;
        bool back;
        bool skip;
        bool brand;
        const char* label;
    } cases[] = {
        { OnboardingStep::punch, false, false, false, "Punch in" },
        { OnboardingStep::privacy, true, false, true, "Continue" },
        { OnboardingStep::websites, true, true, true, "Continue" },
        { OnboardingStep::history, true, false, true, "Continue" },
        { OnboardingStep::first, true, false, true, "Print card #0000" },
    };
    for (const auto& c : cases) {
        settings.setValue(QStringLiteral("onboardingStep"), int(c.step));
        const auto flow = makeFlow();
        EXPECT_EQ(flow->showsBack(), c.back) << int(c.step);
        EXPECT_EQ(flow->showsSkip(), c.skip) << int(c.step);
        EXPECT_EQ(flow->showsBrandMark(), c.brand) << int(c.step);
        EXPECT_EQ(flow->primaryLabel(), QLatin1String(c.label)) << int(c.step);
    }
}

TEST_F(OnboardingFlowTest, MovesAreSavedAndKeepTheirDirection)
{
    settings.setValue(QStringLiteral("onboardingStep"), 1);
    const auto flow = makeFlow();
    flow->primaryAction(); // Return on the privacy page
    EXPECT_EQ(flow->step(), OnboardingStep::websites);
    EXPECT_TRUE(flow->forward());
    EXPECT_EQ(savedStep(), 2);
    flow->move(-1);
    EXPECT_EQ(flow->step(), OnboardingStep::privacy);
    EXPECT_FALSE(flow->forward());
    EXPECT_EQ(savedStep(), 1);
    flow->move(-5);
    EXPECT_EQ(flow->step(), OnboardingStep::privacy) << "nothing before the first page";

    flow->move(1);
    settings.remove(QStringLiteral("websiteNames"));
    flow->skip();
    EXPECT_EQ(flow->step(), OnboardingStep::history);
    EXPECT_FALSE(settings.contains(QStringLiteral("websiteNames"))) << "Skip leaves the setting alone";
}

TEST_F(OnboardingFlowTest, PunchingInLandsAfterATickAndMovesOnAfterASecond)
{
    const auto flow = makeFlow();
    QSignalSpy thumped(flow.get(), &OnboardingFlow::thumped);
    const double pressedAt = now();
    flow->primaryAction();
    EXPECT_EQ(flow->punchedAt(), pressedAt);
    EXPECT_EQ(flow->primaryLabel(), QStringLiteral("Punched in"));
    EXPECT_FALSE(flow->primaryEnabled());
    EXPECT_TRUE(flow->cardDown());

    timers.advance(0.12);
    EXPECT_EQ(thumped.count(), 1);
    EXPECT_FALSE(flow->cardDown());
    flow->primaryAction(); // Return again in between
    timers.advance(1.0);
    EXPECT_EQ(flow->step(), OnboardingStep::punch);
    EXPECT_EQ(thumped.count(), 1) << "a second press punched nothing";
    timers.advance(0.18);
    EXPECT_EQ(flow->step(), OnboardingStep::privacy);
    timers.advance(5);
    EXPECT_EQ(flow->step(), OnboardingStep::privacy) << "one move only";
}

TEST_F(OnboardingFlowTest, TheHistoryGateOpensWhenThereIsNothingToImportOrItCameIn)
{
    settings.setValue(QStringLiteral("onboardingStep"), 3);
    {
        const auto flow = makeFlow();
        EXPECT_FALSE(OnboardingFlow::historyFileExists());
        EXPECT_TRUE(flow->historyReady()) << "no file: nothing to wait for";
    }
    writeDays(10);
    const auto flow = makeFlow();
    EXPECT_FALSE(flow->historyReady()) << "a file waits to be imported";
    EXPECT_FALSE(flow->primaryEnabled());
    flow->primaryAction();
    EXPECT_EQ(flow->step(), OnboardingStep::history) << "Return does not pass the gate";

    flow->runImport();
    ASSERT_TRUE(flow->importResult());
    EXPECT_EQ(flow->importResult()->kind, ScreenTimeImporter::Result::imported);
    EXPECT_EQ(flow->importResult()->count, 10);
    ASSERT_EQ(flow->days().size(), 28);
    EXPECT_EQ(flow->days().last(), 0) << "today last, nothing recorded yet";
    EXPECT_EQ(flow->days()[26], 3600) << "yesterday";
    EXPECT_EQ(flow->daysImported(), 10);
    EXPECT_EQ(onboardingHistoryResult(flow->importResult(), flow->daysImported()), QStringLiteral("10 days imported"));
    EXPECT_TRUE(flow->historyReady());

    // A later start (after an import from Settings, say) finds rows stored.
    EXPECT_TRUE(makeFlow()->historyReady());
}

TEST_F(OnboardingFlowTest, AnUnreadableFileLeadsThroughCheckAgainToARestartThatImports)
{
    settings.setValue(QStringLiteral("onboardingStep"), 3);
    writeDays(3);
    const QString source = ScreenTimeImporter::sourcePath();
    // Root reads every file: there a FIFO stands in the file's place, which
    // cannot be copied either.
    if (::geteuid() == 0)
        ASSERT_TRUE(QFile::remove(source) && ::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);
    else
        ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::WriteOwner));
    auto flow = makeFlow();
    flow->runImport();
    EXPECT_EQ(flow->importResult()->kind, ScreenTimeImporter::Result::needsFullDiskAccess);
    EXPECT_FALSE(flow->historyReady());
    EXPECT_EQ(onboardingHistoryResult(flow->importResult(), 0), QString()) << "the guide speaks instead";
    EXPECT_EQ(onboardingGuideSecondButton(flow->fdaChecked()), QStringLiteral("Check again"));
    flow->showHistoryFolder();
    EXPECT_FALSE(folders.opened.isEmpty());

    flow->checkAgain();
    EXPECT_TRUE(flow->fdaChecked());
    EXPECT_EQ(flow->importResult()->kind, ScreenTimeImporter::Result::needsFullDiskAccess);
    EXPECT_EQ(onboardingGuideSecondButton(flow->fdaChecked()), QStringLiteral("Quit & Reopen"));
    EXPECT_NE(onboardingGuideHint(true), onboardingGuideHint(false));

    flow->quitAndReopen();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(settings.boolValue(QStringLiteral("importAfterRelaunch")), true);

    // The user made the file readable; the new process comes back here and
    // imports without a click.
    QFile::remove(source);
    writeDays(3);
    flow = makeFlow();
    EXPECT_EQ(flow->step(), OnboardingStep::history);
    flow->cameOnScreen();
    ASSERT_TRUE(flow->importResult());
    EXPECT_EQ(flow->importResult()->kind, ScreenTimeImporter::Result::imported);
    EXPECT_FALSE(settings.contains(QStringLiteral("importAfterRelaunch")));
    EXPECT_EQ(flow->daysImported(), 3);
}

TEST_F(OnboardingFlowTest, ComingBackToTheAppRetriesOnlyWhileTheFileCannotBeRead)
{
    settings.setValue(QStringLiteral("onboardingStep"), 3);
    const auto flow = makeFlow();
    flow->becameActive();
    EXPECT_FALSE(flow->importResult()) << "nothing imported before the user asked";
    flow->runImport();
    EXPECT_EQ(flow->importResult()->kind, ScreenTimeImporter::Result::unavailable);
    EXPECT_EQ(onboardingHistoryResult(flow->importResult(), 0),
        QStringLiteral("No Screen Time history on this computer. Today starts the record."));
    EXPECT_TRUE(flow->historyReady()) << "says so and goes on";
    EXPECT_EQ(flow->days().size(), 28) << "the calendar shows the weeks all the same";
}

TEST_F(OnboardingFlowTest, FinishingOncePrintsOneOpeningCard)
{
    settings.setValue(QStringLiteral("onboardingStep"), 4);
    record(QStringLiteral("com.microsoft.VSCode"), now() - 600, 300);
    model->refresh();
    const auto flow = makeFlow();
    QSignalSpy onboarded(model.get(), &AppModel::onboardedChanged);
    flow->primaryAction();
    flow->primaryAction(); // a second Return in the same moment
    flow->finish();
    EXPECT_TRUE(model->onboarded());
    EXPECT_EQ(onboarded.count(), 1);
    EXPECT_FALSE(settings.contains(QStringLiteral("onboardingStep")));
    EXPECT_TRUE(settings.contains(QStringLiteral("installedAt")));
    EXPECT_TRUE(printer.prints.isEmpty()) << "the card waits 0.7 s";
    timers.advance(0.7);
    ASSERT_EQ(printer.prints.size(), 1);
    EXPECT_EQ(printer.prints[0].summary.day, QStringLiteral("opening"));
    EXPECT_EQ(printer.prints[0].summary.number, 0);
    EXPECT_EQ(printer.prints[0].summary.total, 300) << "today's summary, not the sample";
    timers.advance(5);
    EXPECT_EQ(printer.prints.size(), 1);
}

TEST_F(OnboardingFlowTest, FinishingWithAnOpeningCardStoredPrintsNothing)
{
    settings.setValue(QStringLiteral("onboardingStep"), 4);
    model->printOpeningCard();
    printer.prints.clear();
    makeFlow()->finish();
    timers.advance(1);
    EXPECT_TRUE(model->onboarded());
    EXPECT_TRUE(printer.prints.isEmpty());
}

// On a desktop that must be asked to show the front window, a page after
// privacy asks for it; elsewhere there is no such page, even when a step
// saved on such a desktop names it.
TEST_F(OnboardingFlowTest, TheWindowPageShowsOnlyWhereTheDesktopNeedsIt)
{
    FakeFrontWindowAccess access;
    settings.setValue(QStringLiteral("onboardingStep"), int(OnboardingStep::privacy));
    auto flow = makeFlow(&access);
    EXPECT_EQ(flow->pages(),
        (QList<OnboardingStep> { OnboardingStep::punch, OnboardingStep::privacy, OnboardingStep::window,
            OnboardingStep::websites, OnboardingStep::history, OnboardingStep::first }));
    flow->primaryAction();
    ASSERT_EQ(flow->step(), OnboardingStep::window);
    EXPECT_EQ(savedStep(), int(OnboardingStep::window));
    EXPECT_TRUE(flow->showsSkip());
    EXPECT_EQ(flow->primaryLabel(), QStringLiteral("Continue"));

    // A failure is kept for the page and changes nothing; a success waits
    // for the next login.
    access.failure = QStringLiteral("The folder could not be made.");
    flow->turnOnWindowAccess();
    EXPECT_EQ(flow->windowAccessError(), access.failure);
    EXPECT_EQ(flow->windowAccess(), FrontWindowAccess::State::off);
    access.failure.clear();
    QSignalSpy changed(flow.get(), &OnboardingFlow::changed);
    flow->turnOnWindowAccess();
    EXPECT_TRUE(flow->windowAccessError().isEmpty());
    EXPECT_EQ(flow->windowAccess(), FrontWindowAccess::State::needsLogin);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(onboardingWindowResult(FrontWindowAccess::State::needsLogin), QStringLiteral("Turned on"));
    EXPECT_TRUE(onboardingWindowNote(FrontWindowAccess::State::needsLogin).contains(QLatin1String("next login")));
    flow->skip();
    EXPECT_EQ(flow->step(), OnboardingStep::websites);
    flow->move(-1);
    EXPECT_EQ(flow->step(), OnboardingStep::window);

    // The same saved step where nothing needs asking.
    auto plain = makeFlow();
    EXPECT_EQ(plain->step(), OnboardingStep::websites);
    EXPECT_FALSE(plain->pages().contains(OnboardingStep::window));
    EXPECT_FALSE(plain->windowAccess().has_value());
    plain->move(-1);
    EXPECT_EQ(plain->step(), OnboardingStep::privacy);
}

TEST_F(OnboardingFlowTest, TheTextsAreWordedForThisDesktop)
{
    for (int i = 0; i < onboardingStepCount; ++i) {
        const OnboardingPageText t = onboardingPageText(OnboardingStep(i));
        EXPECT_FALSE(t.title.isEmpty()) << i;
        EXPECT_FALSE(t.text.contains(QLatin1String("macOS"))) << i;
        EXPECT_FALSE(t.text.contains(QLatin1String("this Mac"))) << i;
        EXPECT_FALSE(t.text.contains(QLatin1String("your Mac"))) << i;
    }
    EXPECT_TRUE(
        onboardingPageText(OnboardingStep::punch).text.contains(QLatin1String("where your computer time goes")));
    EXPECT_TRUE(onboardingPageText(OnboardingStep::privacy).text.contains(QLatin1String("on this computer.")));
    EXPECT_FALSE(onboardingWebsitesNote().contains(QLatin1String("asks"))) << "nothing is asked on Linux";
    EXPECT_TRUE(onboardingHistoryResult(std::nullopt, 5).isEmpty());
    EXPECT_EQ(
        onboardingHistoryResult(ScreenTimeImporter::Result::importedRows(400), 1), QStringLiteral("1 day imported"))
        << "the rows written are not shown, and there is no singular";
}

} // namespace
