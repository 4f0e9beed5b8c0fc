#include "ui/screens/OnboardingFlow.h"

#include "core/app/AppModel.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"

#include <QFileInfo>

namespace {

Timers& timersOr(Timers* timers)
{
    static QtTimers eventLoop;
    return timers ? *timers : eventLoop;
}

bool hasOpeningCard(const CardList& cards)
{
    for (const CardEntry& card : cards) {
        if (card.day == QLatin1String("opening"))
            return true;
    }
    return false;
}

} // namespace

Timers& OnboardingFlow::timers() const
{
    return timersOr(services_.timers);
}

QList<OnboardingStep> onboardingPages(bool withWindowPage)
{
    QList<OnboardingStep> pages { OnboardingStep::punch, OnboardingStep::privacy };
    if (withWindowPage)
        pages.append(OnboardingStep::window);
    pages.append({ OnboardingStep::websites, OnboardingStep::history, OnboardingStep::first });
    return pages;
}

std::optional<OnboardingStep> onboardingStepFromRaw(qint64 raw)
{
    if (raw < 0 || raw >= onboardingStepCount)
        return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

OnboardingFlow::OnboardingFlow(const Services& services, QObject* parent)
    : QObject(parent)
    , services_(services)
    , model_(*services.model)
{
    const std::optional<qint64> saved = model_.settings().intValue(SettingKeys::onboardingStep.name);
    step_ = onboardingStepFromRaw(saved.value_or(0)).value_or(OnboardingStep::punch);
    // Saved on a desktop that asked for the window page, opened on one that
    // does not: the page after it.
    if (!pages().contains(step_))
        step_ = OnboardingStep::websites;
    if (services_.access)
        connect(services_.access, &FrontWindowAccess::stateChanged, this, &OnboardingFlow::changed);
}

void OnboardingFlow::setStep(OnboardingStep step)
{
    if (step == step_)
        return;
    step_ = step;
    model_.settings().set(SettingKeys::onboardingStep, int(step));
    Q_EMIT changed();
    Q_EMIT stepChanged();
}

void OnboardingFlow::move(int delta)
{
    if (finished_)
        return;
    const QList<OnboardingStep> order = pages();
    const qsizetype next = order.indexOf(step_) + delta;
    if (next < 0 || next >= order.size())
        return;
    forward_ = delta > 0;
    setStep(order[next]);
}

QString OnboardingFlow::primaryLabel() const
{
    switch (step_) {
    case OnboardingStep::punch:
        return punchedAt_ ? QStringLiteral("Punched in") : QStringLiteral("Punch in");
    case OnboardingStep::privacy:
    case OnboardingStep::window:
    case OnboardingStep::websites:
    case OnboardingStep::history:
        return QStringLiteral("Continue");
    case OnboardingStep::first:
        return QStringLiteral("Print card #0000");
    }
    return QString();
}

bool OnboardingFlow::primaryEnabled() const
{
    if (finished_)
        return false;
    switch (step_) {
    case OnboardingStep::punch:
        return !punchedAt_;
    case OnboardingStep::history:
        return historyReady();
    case OnboardingStep::privacy:
    case OnboardingStep::window:
    case OnboardingStep::websites:
    case OnboardingStep::first:
        return true;
    }
    return true;
}

void OnboardingFlow::primaryAction()
{
    // Return reaches here even when the button is drawn disabled.
    if (!primaryEnabled())
        return;
    switch (step_) {
    case OnboardingStep::punch:
        punchIn();
        break;
    case OnboardingStep::privacy:
    case OnboardingStep::window:
    case OnboardingStep::websites:
    case OnboardingStep::history:
        move(1);
        break;
    case OnboardingStep::first:
        finish();
        break;
    }
}

void OnboardingFlow::punchIn()
{
    if (punchedAt_)
        return;
    punchedAt_ = model_.clock().now();
    cardDown_ = true;
    Q_EMIT changed();
    Q_EMIT punched();
    Timers& timers = timersOr(services_.timers);
    timers.after(thumpDelay, this, [this] {
        cardDown_ = false;
        Q_EMIT changed();
        Q_EMIT thumped();
    });
    // Moves on even when the user went back or ahead in the meantime, as a
    // punch card clock would.
    timers.after(advanceDelay, this, [this] { move(1); });
}

bool OnboardingFlow::websiteNames() const
{
    return model_.settings().get(SettingKeys::websiteNames);
}

void OnboardingFlow::turnOnWebsiteNames()
{
    if (websiteNames())
        return;
    model_.settings().set(SettingKeys::websiteNames, true);
    Q_EMIT changed();
}

std::optional<FrontWindowAccess::State> OnboardingFlow::windowAccess() const
{
    if (!services_.access)
        return std::nullopt;
    return services_.access->state();
}

void OnboardingFlow::turnOnWindowAccess()
{
    if (!services_.access)
        return;
    QString error;
    windowAccessError_ = services_.access->turnOn(&error) ? QString() : error;
    Q_EMIT changed();
}

bool OnboardingFlow::historyFileExists()
{
    return QFileInfo::exists(ScreenTimeImporter::sourcePath());
}

void OnboardingFlow::runImport()
{
    importResult_ = ScreenTimeImporter::run(model_.db(), model_.clock(), services_.workspace);
    if (importResult_->kind == ScreenTimeImporter::Result::imported)
        model_.historyImported();
    else
        model_.refresh();
    refreshDays();
    Q_EMIT changed();
}

void OnboardingFlow::refreshDays()
{
    const double first = model_.addDays(model_.dayStart(model_.clock().now()), -27);
    days_.clear();
    for (const auto& [day, seconds] : model_.dayTotals(first, 28))
        days_.append(seconds);
}

bool OnboardingFlow::historyReady() const
{
    if (importResult_)
        return importResult_->kind != ScreenTimeImporter::Result::needsFullDiskAccess;
    return model_.db().screenTimeCount() > 0 || !historyFileExists();
}

int OnboardingFlow::daysImported() const
{
    int count = 0;
    for (double seconds : days_)
        count += seconds >= 60 ? 1 : 0;
    return count;
}

void OnboardingFlow::showHistoryFolder()
{
    if (services_.folders)
        ScreenTimeImporter::openFullDiskAccessSettings(*services_.folders);
}

void OnboardingFlow::checkAgain()
{
    runImport();
    fdaChecked_ = true;
    Q_EMIT changed();
}

void OnboardingFlow::quitAndReopen()
{
    Settings& settings = model_.settings();
    settings.set(SettingKeys::importAfterRelaunch, true);
    // The new process reads the file: what it needs must be there first.
    settings.sync();
    if (services_.relaunch)
        services_.relaunch();
    else
        model_.relaunch();
}

void OnboardingFlow::cameOnScreen()
{
    Settings& settings = model_.settings();
    if (step_ != OnboardingStep::history || !settings.get(SettingKeys::importAfterRelaunch))
        return;
    settings.reset(SettingKeys::importAfterRelaunch);
    runImport();
}

void OnboardingFlow::becameActive()
{
    if (step_ == OnboardingStep::history && importResult_
        && importResult_->kind == ScreenTimeImporter::Result::needsFullDiskAccess)
        runImport();
}

void OnboardingFlow::finish()
{
    // The window swaps to the screens at once, but a second Return can be
    // queued behind the first: it must not print a second opening card.
    if (finished_)
        return;
    finished_ = true;
    Q_EMIT changed();
    Settings& settings = model_.settings();
    settings.reset(SettingKeys::onboardingStep);
    (void)model_.installedAt();
    const bool printed = hasOpeningCard(model_.cards());
    AppModel* model = &model_;
    if (!printed) {
        // Tied to the model: the flow is gone once the screens replace it.
        timersOr(services_.timers).after(openingCardDelay, model, [model] {
            if (!hasOpeningCard(model->cards()))
                model->printOpeningCard();
        });
    }
    // Last: the window hands itself to the screens on this change. On disk
    // at once, so a crash while the card prints never brings the flow back.
    model->setOnboarded(true);
    settings.sync();
}
