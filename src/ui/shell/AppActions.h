#pragma once

#include "core/app/Screen.h"

#include <QList>
#include <QObject>

#include <functional>

class AppModel;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class Updater;

// The app's commands as actions, shared by the main window's menu bar and
// the tray item's menu: open the window, print today's card, the six
// screens (Ctrl+1 to Ctrl+6), check for updates, quit. Each action keeps its
// enabled state in step with the model and the updater.
class AppActions : public QObject {
    Q_OBJECT
public:
    // showWindow opens (or brings forward) the main window; dialogs open
    // over dialogParent().
    AppActions(AppModel& model, Updater& updater, std::function<void()> showWindow,
        std::function<QWidget*()> dialogParent, QObject* parent = nullptr);

    QAction* openWindow() const { return openWindow_; }
    QAction* printToday() const { return printToday_; }
    QAction* screen(Screen screen) const;
    QAction* checkForUpdates() const { return checkForUpdates_; }
    QAction* quit() const { return quit_; }

    // The main window's menus: "Quorlane" (Check for Updates…, Quit) and
    // "Card" (Print Today’s Card, the six screens).
    void fillMenuBar(QMenuBar& bar) const;
    // The tray item's menu.
    void fillTrayMenu(QMenu& menu) const;

private:
    void updatePrint();
    void updateCheck();
    void showUpdateResult();

    AppModel& model_;
    Updater& updater_;
    std::function<QWidget*()> dialogParent_;
    QAction* openWindow_;
    QAction* printToday_;
    QList<QAction*> screens_;
    QAction* checkForUpdates_;
    QAction* quit_;
    bool checkAsked_ = false;
};
