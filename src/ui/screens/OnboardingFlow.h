#pragma once

#include "core/recording/ScreenTimeImporter.h"
#include "core/seams/FrontWindowAccess.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class Clock;
class FolderOpener;
class Timers;
class Workspace;

// The pages of the first run. The raw values are what "onboardingStep"
// stores; the window page (asking to turn on what lets us see the front
// window, where the desktop needs that) came later, so its number is last
// while it shows after privacy.
enum class OnboardingStep { punch = 0, privacy = 1, websites = 2, history = 3, first = 4, window = 5 };
inline constexpr int onboardingStepCount = 6;

// The pages in the order of the step dots; the window page only when asked.
QList<OnboardingStep> onboardingPages(bool withWindowPage);

// The step a stored number names; none outside 0…5.
std::optional<OnboardingStep> onboardingStepFromRaw(qint64 raw);

// The first run's state and actions, apart from any drawing: which page
// shows, where a restart comes back to, what the main button says and does,
// the punch, the history import and its gate, and the finish that hands the
// window to the screens and prints the opening card. Main thread only.
//
// Lives as long as the flow's view: a restart begins with a fresh one on the
// saved page, with the punch, the import result and the days forgotten.
class OnboardingFlow : public QObject {
    Q_OBJECT
public:
    struct Services {
        AppModel* model = nullptr;
        // The punch's two delayed steps run on it; the opening card's delay
        // runs on it too, tied to the model, since the flow is gone by then.
        Timers* timers = nullptr;
        const Workspace* workspace = nullptr;
        FolderOpener* folders = nullptr;
        // What the desktop needs turned on to show us the front window; the
        // window page shows only with one.
        FrontWindowAccess* access = nullptr;
        // Restarts the app; the model's relaunch when unset.
        std::function<bool()> relaunch;
    };

    explicit OnboardingFlow(const Services& services, QObject* parent = nullptr);

    // The page a start opens on: the stored step, the first page otherwise.
    OnboardingStep step() const { return step_; }
    // Whether the last move went forward (the new page comes in from the
    // right) or back.
    bool forward() const { return forward_; }
    // Moves by a signed number of pages; nothing beyond the first or last.
    void move(int delta);
    // The pages this run shows, in order.
    QList<OnboardingStep> pages() const { return onboardingPages(services_.access != nullptr); }
    // The timers the flow's delayed steps run on (the event loop's unless
    // others were given); the view's pictures run on them too.
    Timers& timers() const;

    // --- The frame.
    QString primaryLabel() const;
    bool primaryEnabled() const;
    // The main button (and Return): punches in, continues or finishes.
    void primaryAction();
    bool showsBack() const { return step_ != OnboardingStep::punch; }
    bool showsSkip() const { return step_ == OnboardingStep::websites || step_ == OnboardingStep::window; }
    bool showsBrandMark() const { return step_ != OnboardingStep::punch; }
    // Skip leaves website names as they are.
    void skip() { move(1); }

    // --- Punching in.
    std::optional<double> punchedAt() const { return punchedAt_; }
    // Pressed down from the punch until the stamp lands 0.12 s later.
    bool cardDown() const { return cardDown_; }
    void punchIn();
    static constexpr double thumpDelay = 0.12;
    static constexpr double advanceDelay = 1.3;

    // --- Website names.
    bool websiteNames() const;
    // Turns them on. Nothing is asked of the user on Linux: the browsers'
    // session files are read from then on.
    void turnOnWebsiteNames();

    // --- The front window (GNOME's extension).
    std::optional<FrontWindowAccess::State> windowAccess() const;
    // Installs and turns it on; a failure's reason stays for the page.
    void turnOnWindowAccess();
    const QString& windowAccessError() const { return windowAccessError_; }

    // --- The history.
    const std::optional<ScreenTimeImporter::Result>& importResult() const { return importResult_; }
    // Seconds on screen of the last 28 logical days, oldest first; empty
    // until an import ran in this flow.
    const QList<double>& days() const { return days_; }
    bool fdaChecked() const { return fdaChecked_; }
    // Whether a history file waits at the importer's path.
    static bool historyFileExists();
    // Runs the import, refreshes the model and re-reads the four weeks.
    void runImport();
    // Continue is open on the history page: after an import that could read
    // the file, or without one when history was imported before or there is
    // no file to import.
    bool historyReady() const;
    // Days of the four weeks with at least a minute on screen.
    int daysImported() const;
    // The access guide's buttons.
    void showHistoryFolder();
    void checkAgain();
    // Marks the import as due after the restart, writes the settings to
    // disk, then restarts.
    void quitAndReopen();

    // --- Coming on screen and back to the app.
    // On the history page after "Quit & Reopen": imports at once.
    void cameOnScreen();
    // Back from the file manager with the file still unreadable: tries again.
    void becameActive();

    // --- The end.
    // Once: forgets the step, sets "onboarded", records the install and,
    // 0.7 s later, prints the opening card unless one is stored. A second
    // call (a second Return in the same moment) does nothing.
    void finish();
    bool finished() const { return finished_; }
    static constexpr double openingCardDelay = 0.7;

Q_SIGNALS:
    // Anything the views show changed.
    void changed();
    // The page changed (after `changed`).
    void stepChanged();
    // The punch pressed down, and 0.12 s later landed.
    void punched();
    void thumped();

private:
    void setStep(OnboardingStep step);
    void refreshDays();

    Services services_;
    AppModel& model_;
    OnboardingStep step_ = OnboardingStep::punch;
    bool forward_ = true;
    std::optional<double> punchedAt_;
    bool cardDown_ = false;
    std::optional<ScreenTimeImporter::Result> importResult_;
    QList<double> days_;
    bool fdaChecked_ = false;
    bool finished_ = false;
    QString windowAccessError_;
};
