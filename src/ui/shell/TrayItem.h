#pragma once

#include "core/seams/StatusItem.h"
#include "core/theme/ThemePalette.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AppActions;
class AppModel;
class MenuBarView;
class QMenu;
class QSystemTrayIcon;
class Timers;

// The app's item in the tray: the punched-card glyph (a pause sign on it
// while recording is paused) with today's time on screen, or "Paused",
// beside it where the tray has room; a tooltip says the same in words; a
// click opens the tray panel (the main window when there is no panel) and
// the menu holds the app's commands. It stays for as long as the app runs.
//
// Where a StatusNotifierItem host shows it, the app serves the item itself:
// a symbolic icon by name that the host recolours for its panel, the time as
// the item's label. Elsewhere the toolkit's tray icon (XEmbed) carries a
// picture drawn for the tray's own background, not the app's appearance.
class TrayItem : public QObject {
    Q_OBJECT
public:
    struct Services {
        // The item the app serves; none: only the toolkit's tray.
        StatusItem* statusItem = nullptr;
        // The folder of the item's symbolic icons (see TrayIcons).
        QString iconFolder;
        // How the tray's panel reads behind the icon at a screen rectangle
        // (dark: the glyph is drawn light); none when it cannot tell, and
        // the app's appearance stands in.
        std::function<std::optional<Appearance>(const QRect& icon)> trayLook;
        // For the short waits at start; the toolkit's timers when not set.
        Timers* timers = nullptr;
    };

    TrayItem(AppModel& model, const AppActions& actions, QObject* parent = nullptr);
    TrayItem(AppModel& model, const AppActions& actions, Services services, QObject* parent = nullptr);
    ~TrayItem() override;

    // The label's text.
    static QString labelText(bool paused, double total);
    static QString toolTip(bool paused, double total);
    // The widest label a day gives, so a host keeps room for it.
    static QString labelGuide();

    QSystemTrayIcon& icon() const { return *icon_; }
    // The panel a click opens, placed at the icon.
    void setPanel(MenuBarView* panel) { panel_ = panel; }
    // The label's text now, and the text the toolkit's tray shows of it
    // (empty when only the glyph fits).
    QString currentText() const { return text_; }
    QString shownText() const { return shownText_; }
    // The appearance the toolkit's tray picture is drawn for.
    Appearance shownAppearance() const { return shownAppearance_; }
    // Whether the item the app serves stands in the tray (the toolkit's
    // icon is then hidden).
    bool servedItemShown() const;
    // The state handed to the served item.
    StatusItemState statusState() const;

private:
    void refresh();
    void follow();
    void open(const QRect& at);

    AppModel& model_;
    const AppActions& actions_;
    Services services_;
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    MenuBarView* panel_ = nullptr;
    QString text_;
    QString shownText_;
    bool shownPaused_ = false;
    Appearance shownAppearance_ = Appearance::light;
    // The toolkit's icon waits this long at start for a host to take the
    // served item, so the tray does not show two.
    bool waited_ = false;
    std::unique_ptr<Timers> ownTimers_;
};
