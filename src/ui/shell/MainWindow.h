#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class AppActions;
class AppModel;
class QMenuBar;
class QScrollArea;
class RootView;
struct ScreenServices;

// The one main window: its identifier is "main" (the object name, and the
// window role the window manager sees), it shows the root view under the
// app's menu bar, and closing it only hides it: the app keeps running in the
// tray.
//
// It opens on its screen whole: at its default size where that fits in the
// part of the screen windows may use, smaller where it does not, and its
// least size gives way to a screen smaller than that. A root view that gets
// less room than it needs scrolls inside the window.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(const ScreenServices& services, const AppActions& actions, QWidget* parent = nullptr);

    RootView* root() const { return root_; }
    QMenuBar* menuBar() const { return menuBar_; }
    // What scrolls the root view in a window smaller than it needs.
    QScrollArea* page() const { return page_; }

    // Shows the window (restoring it when minimised), raises it and asks the
    // window manager to give it the focus.
    void bringForward();
    // Runs every time the window is about to be mapped, before the window
    // manager sees it.
    void setBeforeMap(std::function<void()> hook) { beforeMap_ = std::move(hook); }
    // Asked with a key that nothing in the window used (Escape, F6): true
    // when it acted on it.
    void setUnusedKey(std::function<bool(int key)> hook) { unusedKey_ = std::move(hook); }
    // Asked as the window opens while its frame is not known yet: the frame
    // the window manager will put round it, in device pixels, so the window
    // opens whole, its title bar on the screen, instead of being held
    // within the screen only once it has been framed.
    void setFrameAhead(std::function<std::optional<QMargins>()> ask) { frameAhead_ = std::move(ask); }
    // The window manager has set the frame round the window, or changed
    // it: the first frame known after the window is shown, and any other
    // frame after it, holds the window within the screen once more.
    void frameChanged();

    static constexpr const char* identifier = "main";

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nameWindow(const QString& title);
    // Holds the window within its screen: at its default size as it opens
    // (`opening`), else at the size it has, moved or made smaller only
    // where its frame does not fit; its least size follows the root view's.
    void fitScreen(bool opening);
    // The window manager's frame round the window as it stands now, in
    // points; none while the window is not framed.
    QMargins knownFrame() const;
    // The least size the root view asks of the window, menu bar included;
    // empty while the first run shows.
    QSize leastSize() const;

    RootView* root_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QScrollArea* page_ = nullptr;
    // Shown, but the window manager's frame round it not yet known: the
    // window is held within the screen once more when it is, however long
    // that takes.
    bool framePending_ = false;
    // The frame the window was last held within the screen with.
    QMargins fittedFrame_;
    bool opened_ = false;
    std::function<void()> beforeMap_;
    std::function<bool(int)> unusedKey_;
    std::function<std::optional<QMargins>()> frameAhead_;
    // The frame the window manager said it will put round the window, in
    // points, while the toolkit knows none.
    std::optional<QMargins> aheadFrame_;
};

// Whether an object is the main window: a window whose identifier begins
// with "main". Anything else, a window without one included, is not.
bool isMainWindow(const QObject* object);

// Keeps the model's mainWindowOpen on the main window: set when the window
// becomes the active one, cleared when it is closed. Installed on the
// application, it sees every window's events.
class MainWindowWatcher : public QObject {
    Q_OBJECT
public:
    explicit MainWindowWatcher(AppModel& model, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppModel& model_;
};
