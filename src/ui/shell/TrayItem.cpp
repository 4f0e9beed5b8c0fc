#include "ui/shell/TrayItem.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Timers.h"
#include "ui/kit/Theme.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarLabel.h"
#include "ui/shell/MenuBarView.h"
#include "ui/shell/TrayIcons.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// How long the toolkit's icon waits for a host to take the served item, and
// how long the tray takes to place an icon, in seconds.
constexpr double hostWait = 1.5;
constexpr double placing = 0.5;

// A label of the menu without its access-key marks.
QString plainLabel(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// The screens as the toolkit places them, each with its scale: a host
// gives its activation point in the window system's pixels.
QList<ScreenScale> screenScales()
{
    QList<ScreenScale> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({ screen->geometry(), screen->devicePixelRatio() });
    return screens;
}

} // namespace

TrayItem::TrayItem(AppModel& model, const AppActions& actions, QObject* parent)
    : TrayItem(model, actions, Services {}, parent)
{
}

TrayItem::TrayItem(AppModel& model, const AppActions& actions, Services services, QObject* parent)
    : QObject(parent)
    , model_(model)
    , actions_(actions)
    , services_(std::move(services))
    , icon_(new QSystemTrayIcon(this))
    , menu_(new QMenu())
{
    if (!services_.timers) {
        ownTimers_ = std::make_unique<QtTimers>();
        services_.timers = ownTimers_.get();
    }
    actions.fillTrayMenu(*menu_);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            open(icon_->geometry());
    });
    connect(&model_, &AppModel::todayChanged, this, &TrayItem::refresh);
    connect(&model_.tracker(), &ActivityTracker::pausedChanged, this, &TrayItem::refresh);
    connect(&Theme::notifier(), &AppearanceNotifier::appearanceChanged, this, &TrayItem::refresh);
    for (QAction* action : menu_->actions())
        connect(action, &QAction::changed, this, &TrayItem::refresh);

    if (StatusItem* item = services_.statusItem) {
        connect(item, &StatusItem::shownChanged, this, &TrayItem::follow);
        connect(item, &StatusItem::activated, this, [this](const QPoint& at) {
            open(at.isNull() ? QRect() : QRect(pointInPoints(at, screenScales()), QSize(1, 1)));
        });
        connect(item, &StatusItem::menuTriggered, this, [this](int id) {
            const QList<QAction*> actions = menu_->actions();
            if (id >= 1 && id <= actions.size())
                actions[id - 1]->trigger();
        });
        connect(item, &StatusItem::menuAboutToShow, this, [this] {
            Q_EMIT menu_->aboutToShow();
            refresh();
        });
        services_.timers->after(hostWait, this, [this] {
            waited_ = true;
            follow();
        });
    } else {
        waited_ = true;
    }
    refresh();
    follow();
}

TrayItem::~TrayItem()
{
    delete menu_;
}

QString TrayItem::labelText(bool paused, double total)
{
    return paused ? QStringLiteral("Paused") : formatDuration(total);
}

QString TrayItem::toolTip(bool paused, double total)
{
    if (paused)
        return QStringLiteral("Quorlane \u00B7 recording paused");
    return QStringLiteral("Quorlane \u00B7 %1 on screen today").arg(formatDuration(total));
}

QString TrayItem::labelGuide()
{
    return QStringLiteral("88h 88m");
}

bool TrayItem::servedItemShown() const
{
    return services_.statusItem && services_.statusItem->shown();
}

void TrayItem::open(const QRect& at)
{
    if (panel_)
        panel_->toggleAt(at);
    else
        actions_.openWindow()->trigger();
}

void TrayItem::follow()
{
    // One item in the tray: ours where a host shows it, else the toolkit's.
    if (servedItemShown()) {
        icon_->hide();
    } else if (waited_ && !icon_->isVisible()) {
        icon_->show();
        // The tray places the icon a moment after it shows; its background
        // can be read from then on.
        services_.timers->after(placing, this, [this] { refresh(); });
    }
    refresh();
}

StatusItemState TrayItem::statusState() const
{
    const bool paused = model_.tracker().paused();
    const double total = model_.today().total;
    StatusItemState state;
    state.iconName = paused ? TrayIcons::pausedName() : TrayIcons::recordingName();
    state.iconThemePath = services_.iconFolder;
    state.label = labelText(paused, total);
    state.labelGuide = labelGuide();
    state.title = QStringLiteral("Quorlane");
    state.toolTip = toolTip(paused, total);
    int id = 0;
    for (const QAction* action : menu_->actions()) {
        StatusMenuEntry entry;
        entry.id = ++id;
        entry.separator = action->isSeparator();
        if (!entry.separator) {
            entry.label = plainLabel(action->text());
            entry.enabled = action->isEnabled();
            if (action->isCheckable())
                entry.checked = action->isChecked();
        }
        state.menu.append(entry);
    }
    return state;
}

void TrayItem::refresh()
{
    const bool paused = model_.tracker().paused();
    const double total = model_.today().total;
    text_ = labelText(paused, total);
    if (services_.statusItem)
        services_.statusItem->setState(statusState());
    icon_->setToolTip(toolTip(paused, total));
    if (!icon_->isVisible() && !icon_->icon().isNull())
        return;
    // The glyph is drawn for the tray's background where it can be told,
    // so it stands out on a dark panel beside a light app and the reverse.
    const QRect slot = icon_->geometry();
    std::optional<Appearance> look;
    if (services_.trayLook && slot.isValid())
        look = services_.trayLook(slot);
    const Appearance appearance = look.value_or(Theme::appearance());
    // Most trays give an item a square slot, where the label would shrink
    // to a smear: there the glyph stands alone and the tooltip carries the
    // text. A tray with room shows the whole label.
    const QImage& label = MenuBarLabel::image(text_, appearance, paused);
    const bool roomy = slot.isValid() && slot.width() >= label.deviceIndependentSize().width();
    const QString shown = roomy ? text_ : QString();
    if (shown == shownText_ && appearance == shownAppearance_ && paused == shownPaused_ && !icon_->icon().isNull())
        return;
    shownText_ = shown;
    shownAppearance_ = appearance;
    shownPaused_ = paused;
    icon_->setIcon(QIcon(QPixmap::fromImage(roomy ? label : MenuBarLabel::image(QString(), appearance, paused))));
}
