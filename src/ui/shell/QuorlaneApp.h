#pragma once

#include "core/theme/ThemePalette.h"

#include <QObject>

#include <memory>
#include <optional>

class AppModel;
class MainWindow;
class MenuBarView;
class TrayItem;

// The windowed app: every service the model, the window and the tray item
// work with is made here, once, in the order they depend on each other, and
// handed to them. Nothing below reaches for a process-wide instance of its
// own. Built on the main thread after the QApplication; the process's
// one-instance rule is settled before.
class QuorlaneApp : public QObject {
    Q_OBJECT
public:
    // appearance: drawn in this appearance whatever the desktop prefers
    // (for pictures of the app); none follows the desktop.
    explicit QuorlaneApp(std::optional<Appearance> appearance = std::nullopt);
    ~QuorlaneApp() override;

    // Opens the main window and then starts the model (recorder, timers,
    // updater). Called once.
    void start();
    // Opens the main window, or brings it forward.
    void showMainWindow();

    AppModel& model() const;
    // The process's exit status once the event loop ended: not 0 when the
    // quit lost recorded time.
    int exitStatus() const;
    MainWindow& mainWindow() const;
    // Made after the window's first paint (see start).
    TrayItem& trayItem() const;
    MenuBarView& trayPanel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the first paint does not need: the tray item, its panel and the
    // window icon; made once the window has painted, before the model starts.
    void buildTray();
    // Once: card pictures made in turns from here on, the shadows let in,
    // then the tray and the model's start, each in a turn of its own.
    void startModel();
    void launchModel();
    // Lets the cards draw their shadows again and repaints the window.
    void letShadowsIn();

    struct Parts;
    std::unique_ptr<Parts> d;
};
