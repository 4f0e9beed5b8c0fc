#include "ui/shell/QuorlaneApp.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/app/LoginItem.h"
#include "core/app/Notifier.h"
#include "core/app/Updater.h"
#include "core/ask/AISorter.h"
#include "core/ask/AnswerParts.h"
#include "core/ask/AskChat.h"
#include "core/ask/Briefs.h"
#include "core/mcp/MCPLauncher.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/Database.h"
#include "core/seams/ApplicationId.h"
#include "core/seams/Clock.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/Settings.h"
#include "core/seams/StartMarks.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DBusStatusItem.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DesktopFileOpener.h"
#include "platform/linux/DesktopFolderOpener.h"
#include "platform/linux/HttpUpdateFeed.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxMachineInfo.h"
#include "platform/linux/LocalModelServer.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/X11Compositing.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FrameExtents.h"
#include "platform/linux/X11TaskbarEntry.h"
#include "platform/linux/X11TrayBackground.h"
#include "platform/linux/X11WindowPin.h"
#include "ui/card/CardTurns.h"
#include "ui/card/NotchPrinter.h"
#include "ui/card/PrintSounds.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/card/ShareComposer.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/AppearanceFollower.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/ShapedWindow.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/TodayScreen.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MenuBarView.h"
#include "ui/shell/TrayIcons.h"
#include "ui/shell/TrayItem.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <cmath>

// Members in the order they are made; they end in the reverse order, so
// the window goes before the model and the model before what it works on.
struct QuorlaneApp::Parts {
    SystemClock clock;
    // The recorder starts after the first paint; what was in front from here
    // on is recorded from here on. This one holds the instance lock, so no
    // process it replaced is still recording.
    double began = clock.now();
    QtTimers timers;
    FileSettings settings { FileSettings::defaultPath() };
    // Before SQLite sees the file: an empty one or one that is not a store,
    // with a log beside it, is set aside whole (SQLite would drop the log).
    // This process holds the instance lock, so it alone may move them.
    StoreOpening opening = StoreOpening::prepare(Database::path(), clock.now());
    // A database that cannot be opened ends the process here. The window's
    // thread never waits on another program's lock for more than a moment.
    Database db { Database::path(), Database::windowBusyTimeoutMs };
    LinuxDesktop desktop;
    LinuxMachineInfo machine;
    DesktopFolderOpener folders;
    DesktopFileOpener files;
    DBusNotifications notifications;
    Notifier notifier { nullptr, settings, clock };
    HttpUpdateFeed feed;
    Updater updater { feed, settings, QCoreApplication::applicationVersion() };
    AIUsageStore aiUsage { { [&clock = clock] { return AIUsageStore::readAll(clock); }, notifier, settings, clock,
        *QThreadPool::globalInstance() } };
    std::unique_ptr<AppModel> model;
    // The local model, the one Ask conversation and the briefs' writer.
    std::unique_ptr<LocalModelServer> languageModel;
    std::unique_ptr<AskChat> ask;
    std::unique_ptr<Briefs> briefs;
    std::unique_ptr<AISorter> sorter;
    std::unique_ptr<PrintSounds> sounds;
    std::unique_ptr<ShareComposer> share;
    std::unique_ptr<NotchPrinter> printer;
    std::unique_ptr<DesktopAppearance> desktopLook;
    std::unique_ptr<AppearanceFollower> appearance;
    X11Connection windowX;
    // Only an X server can lack a compositing manager; other displays
    // always composite.
    std::unique_ptr<X11CompositingWatch> compositing;
    std::unique_ptr<AppActions> actions;
    std::unique_ptr<ScreenServices> screens;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<X11FrameExtentsWatch> frameWatch;
    std::unique_ptr<X11TaskbarEntry> taskbar;
    std::unique_ptr<MenuBarView> panel;
    std::unique_ptr<DBusStatusItem> statusItem;
    std::unique_ptr<TrayItem> tray;
    std::unique_ptr<MainWindowWatcher> watcher;
    // The cards' shadows wait for the window's first frame.
    bool shadowsHeld = false;
    // The start after the first frame is under way.
    bool starting = false;
};

QuorlaneApp::QuorlaneApp(std::optional<Appearance> appearance)
    : d(std::make_unique<Parts>())
{
    // The window's first frame draws applications' icons, found through the
    // desktop files: they are read on another processor meanwhile.
    DesktopEntries::shared().readAhead();
    // A store that opened but cannot be read (damaged, locked) is said once
    // here; the answers give the same reason wherever they would read it.
    if (const std::optional<QString> unreadable = storeUnreadable(d->db))
        writeDiagnosticLine(unreadable->toUtf8());

    AppModel::Services services;
    services.db = &d->db;
    services.settings = &d->settings;
    services.clock = &d->clock;
    services.desktop = d->desktop.desktop();
    services.machine = &d->machine;
    services.notifier = &d->notifier;
    d->model = std::make_unique<AppModel>(services);
    // Icons draw each item as what its key names, as the model read it from
    // the store.
    ItemIconStore::shared().setKindOf([model = QPointer<AppModel>(d->model.get())](const QString& key) {
        return model ? model->items().value(key).kind : ItemKind::app;
    });
    d->model->storeOpened(d->opening);
    // Time a quit kept in a file goes in before anything reads the store.
    d->model->bringBackHeldTime();
    // The footer and today's card show today from their first frame.
    d->model->readToday();
    // Today's card is the costliest part of that frame: it is made on
    // another processor while the window is built.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        TodayScreen::makeLiveCardAhead(*d->model, screen->devicePixelRatio());
    // Tests of the whole app on a real desktop cannot wait three minutes for
    // the user to count as away.
    if (const double idleAfter = qEnvironmentVariable("QUORLANE_IDLE_THRESHOLD").toDouble(); idleAfter > 0)
        d->model->tracker().setIdleThreshold(idleAfter);
    if (const std::optional<QString> kept = d->settings.setAsidePath())
        d->model->settingsWereReset(*kept);

    if (appearance) {
        auto fixed = std::make_unique<FakeDesktopAppearance>();
        fixed->setColorScheme(
            *appearance == Appearance::dark ? ColorSchemePreference::dark : ColorSchemePreference::light);
        d->desktopLook = std::move(fixed);
    } else {
        d->desktopLook = std::make_unique<PortalAppearance>();
    }
    // One animation driver for every view of the process, the kit's own
    // widgets included.
    AnimationDriver& animation = AnimationDriver::shared();
    d->appearance = std::make_unique<AppearanceFollower>(*d->desktopLook, &animation, &d->settings);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        d->compositing = std::make_unique<X11CompositingWatch>();
        ShapedWindow::setCompositing(d->compositing.get());
    }
    const QString fonts = missingFontsNote();
    if (!fonts.isEmpty())
        writeDiagnosticLine(fonts.toUtf8());

    // The printer feeds cards at the top of the screen; it waits while the
    // session is locked, and its end refreshes the model.
    // One share composer for the app: the printer's Share and the screens'
    // buttons open it.
    ShareComposerServices sharing;
    sharing.settings = &d->settings;
    sharing.appPaper = [model = d->model.get()] { return model->paper(); };
    sharing.timers = &d->timers;
    sharing.opener = &d->files;
    d->share = std::make_unique<ShareComposer>(sharing);
    d->sounds = std::make_unique<PrintSounds>(PrintSounds::audioOutput());
    NotchPrinter::Services printing;
    printing.timers = &d->timers;
    printing.driver = &animation;
    printing.settings = &d->settings;
    printing.sounds = d->sounds.get();
    printing.refresh = [model = d->model.get()] { model->refresh(); };
    printing.everyWorkspace = [x = &d->windowX](QWidget* panel) { pinOnEveryWorkspace(*x, panel->winId()); };
    printing.screen = [this] { return NotchPrinter::screenInView(d->window.get()); };
    printing.share = [share = d->share.get()](const DaySummary& summary) { share->open(summary); };
    d->printer = std::make_unique<NotchPrinter>(printing);
    d->model->setPrinter(d->printer.get());
    ActivityTracker& tracker = d->model->tracker();
    QObject::connect(&tracker, &ActivityTracker::asleepChanged, d->printer.get(),
        [printer = d->printer.get(), &tracker] { printer->setSessionLocked(tracker.asleep()); });

    d->languageModel = std::make_unique<LocalModelServer>(d->settings, d->clock, d->timers);
    AppModel* model = d->model.get();
    AIUsageStore* aiUsage = &d->aiUsage;
    d->ask = std::make_unique<AskChat>(AskChat::Dependencies { *d->languageModel,
        { [model, aiUsage, &clock = d->clock] {
             return AskContext { model->db(), model->settings(), model->items(), model->dayEndsAt(), clock.now(),
                 aiUsage->sessions(), aiUsage->plans(), aiUsage->limits() };
         },
            aiUsage, d->timers },
        d->clock, {} });
    d->briefs = std::make_unique<Briefs>(*d->languageModel);
    d->sorter = std::make_unique<AISorter>(
        AISorter::Dependencies { *d->languageModel, d->db, d->timers, [model] { model->refresh(); }, {} });

    d->actions = std::make_unique<AppActions>(
        *d->model, d->updater, [this] { showMainWindow(); }, [this]() -> QWidget* { return d->window.get(); });
    d->screens = std::make_unique<ScreenServices>(
        ScreenServices { *d->model, d->clock, animation, &d->aiUsage, &d->folders, d->desktop.desktop().workspace,
            d->actions->checkForUpdates(), d->ask.get(), d->briefs.get(), d->share.get(), d->sorter.get() });
    d->screens->timers = &d->timers;
    d->screens->sounds = d->sounds.get();
    d->screens->languageModel = d->languageModel.get();
    d->screens->frontWindowAccess = d->desktop.frontWindowAccess();
    d->window = std::make_unique<MainWindow>(*d->screens, *d->actions);
    MainWindow* window = d->window.get();
    d->taskbar = std::make_unique<X11TaskbarEntry>(d->windowX, [window] { return window->winId(); });
    X11TaskbarEntry* taskbar = d->taskbar.get();
    window->setBeforeMap([taskbar] { taskbar->apply(); });
    // Only an X window manager is asked (elsewhere the compositor places the
    // window). One that answers does so at once; one that does not costs the
    // first opening no more than this, and the window is held within the
    // screen again once the manager has framed it, whenever it says so.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        window->setFrameAhead([x = &d->windowX, window] {
            return frameExtentsAhead(*x, window->winId(), std::chrono::milliseconds(250));
        });
        d->frameWatch = std::make_unique<X11FrameExtentsWatch>(
            d->windowX, [window] { return static_cast<unsigned long>(window->internalWinId()); },
            [window] { window->frameChanged(); });
    }
    // The printer's panel never takes the focus by itself: from the window,
    // Escape files the card and F6 goes to its controls.
    window->setUnusedKey([printer = d->printer.get()](int key) {
        if (key == Qt::Key_Escape)
            return printer->dismiss();
        if (key == Qt::Key_F6)
            return printer->takeKeyboard();
        return false;
    });
    d->watcher = std::make_unique<MainWindowWatcher>(*d->model);
    qApp->installEventFilter(d->watcher.get());
    markStart("built");
}

QuorlaneApp::~QuorlaneApp()
{
    QuorlaneCard::dropAhead();
}

void QuorlaneApp::start()
{
    // The window comes first, so it is on screen while the model makes its
    // first (and slowest) refresh: the model starts once the window has
    // painted, or after a second when nothing paints (no display).
    d->taskbar->setShown(false); // as the start will: no entry before the window is open
    // The cards' drop shadows (a blur) follow the first frame.
    QuorlaneCard::holdBackShadows(true);
    d->shadowsHeld = true;
    showMainWindow();
    markStart("shown");
    d->window->root()->installEventFilter(this);
    QTimer::singleShot(1000, this, &QuorlaneApp::startModel);
}

bool QuorlaneApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == d->window->root()) {
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, [this] {
            markStart("first-paint");
            startModel();
        });
    }
    return QObject::eventFilter(watched, event);
}

void QuorlaneApp::buildTray()
{
    // Looking the icon up in the desktop's icon theme reads the theme's
    // folders, and drawing it at every size takes as long again.
    QApplication::setWindowIcon(AppIcons::windowIcon());
    d->panel = std::make_unique<MenuBarView>(*d->model, &d->aiUsage, *d->actions);
    // The tray item: served by the app where a StatusNotifierItem host
    // shows it, the toolkit's XEmbed icon elsewhere.
    TrayItem::Services trayServices;
    if (QDBusConnection::sessionBus().isConnected()) {
        d->statusItem = std::make_unique<DBusStatusItem>(QString::fromLatin1(applicationId));
        trayServices.statusItem = d->statusItem.get();
        trayServices.iconFolder = TrayIcons::write(dataFolder() + QStringLiteral("/icons"));
    }
    if (d->windowX.isOpen()) {
        trayServices.trayLook = [x = &d->windowX](const QRect& icon) -> std::optional<Appearance> {
            // A tray that names its foreground colour has a background of
            // the other kind; else its pixels around the icon tell.
            if (const std::optional<TrayRgb> ink = trayForegroundColor(*x))
                return ink->lightness() > 0.5 ? Appearance::dark : Appearance::light;
            if (const std::optional<TrayRgb> ground = screenBorderColor(*x, icon))
                return ground->lightness() < 0.5 ? Appearance::dark : Appearance::light;
            return std::nullopt;
        };
    }
    d->tray = std::make_unique<TrayItem>(*d->model, *d->actions, trayServices);
    d->tray->setPanel(d->panel.get());
}

void QuorlaneApp::letShadowsIn()
{
    if (!d->shadowsHeld)
        return;
    d->shadowsHeld = false;
    QuorlaneCard::holdBackShadows(false);
    // At once, before the model's start keeps the main thread busy.
    d->window->repaint();
}

void QuorlaneApp::startModel()
{
    if (d->starting)
        return;
    d->starting = true;
    // Today's card made ahead was taken by the first paint, unless the
    // window opened on a screen of another scale or has not painted.
    QuorlaneCard::dropAhead();
    // From here on a card's picture and its shadows are made in turns of
    // their own, never all in one paint.
    CardTurns::setEnabled(true);
    letShadowsIn();
    // The tray, then the model, each in a turn of its own: the window
    // answers between them.
    QTimer::singleShot(0, this, [this] {
        buildTray();
        QTimer::singleShot(0, this, &QuorlaneApp::launchModel);
    });
}

void QuorlaneApp::launchModel()
{
    AppModel::Launch launch;
    launch.timers = &d->timers;
    launch.taskbar = d->taskbar.get();
    launch.updater = &d->updater;
    launch.aiUsage = &d->aiUsage;
    launch.notifications = &d->notifications;
    // The agents' launcher and the login entry name the binary that runs, so
    // neither points into a folder that was cleaned or moved.
    launch.writeLauncher = [] {
        MCPServer::installLauncher();
        const LoginItem::FollowResult login = LoginItem::followRunningCopy(QCoreApplication::applicationFilePath());
        if (login.outcome == LoginItem::Follow::keptInstalled)
            writeDiagnosticLine(QStringLiteral("Start at login runs the installed copy %1, not this one.")
                                    .arg(login.executable)
                                    .toUtf8());
    };
    launch.warmIcon = [](const QString& key) { ItemIcon::tint(key); };
    launch.since = d->began;
    launch.storeWorker = true;
    // Tests of the whole app cannot wait half a minute for each refresh
    // either, to see what one does to a page the user scrolled.
    if (const double every = qEnvironmentVariable("QUORLANE_REFRESH_INTERVAL").toDouble(); every > 0)
        launch.refreshEvery = every;
    d->model->start(launch);
    markStart("model-started");
}

void QuorlaneApp::showMainWindow()
{
    d->window->bringForward();
}

int QuorlaneApp::exitStatus() const
{
    // Time was lost at the quit (said in a notification already).
    return d->model->tracker().lostAtQuit() > 0 ? 1 : 0;
}

AppModel& QuorlaneApp::model() const
{
    return *d->model;
}

MainWindow& QuorlaneApp::mainWindow() const
{
    return *d->window;
}

MenuBarView& QuorlaneApp::trayPanel() const
{
    return *d->panel;
}

TrayItem& QuorlaneApp::trayItem() const
{
    return *d->tray;
}
