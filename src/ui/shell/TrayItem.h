#pragma once

#include "core/theme/ThemePalette.h"

#include <QObject>
#include <QString>

class AppActions;
class AppModel;
class MenuBarView;
class QMenu;
class QSystemTrayIcon;

// The app's item in the tray: the label picture of today's time on screen
// ("Paused" while recording is paused) with a tooltip that says the same in
// words; a click opens the tray panel (the main window when there is no
// panel) and the context menu holds the app's commands. It stays for as
// long as the app runs.
class TrayItem : public QObject {
    Q_OBJECT
public:
    TrayItem(AppModel& model, const AppActions& actions, QObject* parent = nullptr);
    ~TrayItem() override;

    // The label's text.
    static QString labelText(bool paused, double total);
    static QString toolTip(bool paused, double total);

    QSystemTrayIcon& icon() const { return *icon_; }
    // The panel a click opens, placed at the icon.
    void setPanel(MenuBarView* panel) { panel_ = panel; }
    // The label's text now, and the text the tray shows of it (empty when
    // only the glyph fits).
    QString currentText() const { return text_; }
    QString shownText() const { return shownText_; }

private:
    void refresh();

    AppModel& model_;
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    MenuBarView* panel_ = nullptr;
    QString text_;
    QString shownText_;
    Appearance shownAppearance_ = Appearance::light;
};
