#pragma once

#include "core/app/Screen.h"
#include "ui/shell/MenuBarPanel.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>

class AIUsageStore;
class AdaptiveButton;
class AppActions;
class AppModel;
class DayStrip;
class FloatingTipHost;
class NoticeBox;
class PunchChip;
class QAbstractButton;
class QLayout;
class QMenu;
class QScrollArea;
class QWindow;

// The tray panel: today at a glance (date, total, punch-in and punch-out,
// the day strip), the day's five longest items, today's AI coding, a live
// preview of today's card and a footer with Pause or Resume, "Open
// Quorlane" and a menu. A frameless popup that closes on a click outside it
// or on Escape.
//
// It reads the model and the AI store when it opens and again when the
// model's revision, the paper or the store's data change while it is open;
// while it is closed it computes nothing. Painting only draws what was read.
class MenuBarView : public QWidget {
    Q_OBJECT
public:
    // `ai` may be null (no AI row then).
    MenuBarView(AppModel& model, AIUsageStore* ai, const AppActions& actions, QWidget* parent = nullptr);
    ~MenuBarView() override;

    // Reads everything afresh and shows the panel by the tray icon's
    // geometry or activation point, in points (an invalid one: the top
    // right of the primary screen).
    void openAt(const QRect& icon);
    // Opens it, or closes it when it is open or was closed by this very
    // click on the tray icon.
    void toggleAt(const QRect& icon);

    const MenuBarFigures& figures() const { return figures_; }
    // How often today's AI figures were computed.
    int aiComputations() const { return aiComputations_; }

    DayStrip* dayStrip() const { return strip_; }
    QWidget* itemRows() const { return rows_; }
    QAbstractButton* aiRow() const { return aiRow_; }
    QAbstractButton* cardPreview() const { return card_; }
    AdaptiveButton* pauseButton() const { return pause_; }
    AdaptiveButton* openButton() const { return open_; }
    AdaptiveButton* moreButton() const { return more_; }
    QMenu* menu() const { return menu_; }
    QAction* printAction() const { return print_; }
    FloatingTipHost* tipHost() const { return tips_; }
    // What the user must know of, under the day's header: the store
    // refusing the recorded time, the desktop not showing us the front
    // window, or both; hidden while neither holds.
    NoticeBox* notice() const { return notice_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    // Sizes the panel to what it holds and places it by the tray icon.
    void place();
    void refreshPause();
    void refreshNotice();
    // Sets a screen (only when it differs) and brings the main window up.
    void openScreen(std::optional<Screen> screen);
    // Another window of the app's own took the keyboard: the panel closes
    // and leaves the keys to it.
    void giveWayTo(QWindow* window);
    // Closes the panel and gives the keys back to the window that had them.
    void handBack();

    AppModel& model_;
    AIUsageStore* ai_;
    const AppActions& actions_;
    MenuBarFigures figures_;
    int aiComputations_ = 0;
    QElapsedTimer closed_;
    // The panel has held the keyboard since it last opened.
    bool heldKeys_ = false;
    // Where the tray's icon is, in points; none: the top right.
    QRect icon_;

    QScrollArea* body_;
    QLayout* content_;
    QWidget* footerDivider_;
    QLayout* footer_;
    QWidget* header_;
    NoticeBox* notice_;
    PunchChip* in_;
    PunchChip* out_;
    DayStrip* strip_;
    QWidget* rows_;
    QWidget* aiDivider_;
    QAbstractButton* aiRow_;
    QAbstractButton* card_;
    AdaptiveButton* pause_;
    AdaptiveButton* open_;
    AdaptiveButton* more_;
    QMenu* menu_;
    QAction* print_;
    FloatingTipHost* tips_;
};
