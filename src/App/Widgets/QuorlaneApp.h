#pragma once

#include <QObject>

#include <memory>

class AppModel;
class MainWindow;
class TrayItem;

// The windowed app: every service the model, the window and the tray item
// work with is made here, once, in the order they depend on each other, and
// handed to them. Nothing below reaches for a process-wide instance of its
// own. Built on the main thread after the QApplication; the process's
// one-instance rule is settled before.
class QuorlaneApp : public QObject {
    Q_OBJECT
public:
    QuorlaneApp();
    ~QuorlaneApp() override;

    // Starts the model (recorder, timers, updater) and opens the main
    // window. Called once.
    void start();
    // Opens the main window, or brings it forward.
    void showMainWindow();

    AppModel& model() const;
    MainWindow& mainWindow() const;
    TrayItem& trayItem() const;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
