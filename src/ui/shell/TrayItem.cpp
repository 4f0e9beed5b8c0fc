#include "ui/shell/TrayItem.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/recording/ActivityTracker.h"
#include "ui/kit/Theme.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarLabel.h"
#include "ui/shell/MenuBarView.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

TrayItem::TrayItem(AppModel& model, const AppActions& actions, QObject* parent)
    : QObject(parent)
    , model_(model)
    , icon_(new QSystemTrayIcon(this))
    , menu_(new QMenu())
{
    actions.fillTrayMenu(*menu_);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this, &actions](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
            return;
        if (panel_)
            panel_->toggleAt(icon_->geometry());
        else
            actions.openWindow()->trigger();
    });
    connect(&model_, &AppModel::todayChanged, this, &TrayItem::refresh);
    connect(&model_.tracker(), &ActivityTracker::pausedChanged, this, &TrayItem::refresh);
    connect(&Theme::notifier(), &AppearanceNotifier::appearanceChanged, this, &TrayItem::refresh);
    refresh();
    icon_->show();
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

void TrayItem::refresh()
{
    const bool paused = model_.tracker().paused();
    const double total = model_.today().total;
    text_ = labelText(paused, total);
    icon_->setToolTip(toolTip(paused, total));
    // Most trays give an item a square slot, where the label would shrink
    // to a smear: there the glyph stands alone and the tooltip carries the
    // text. A tray with room shows the whole label.
    const Appearance appearance = Theme::appearance();
    const QImage& label = MenuBarLabel::image(text_, appearance);
    const QRect slot = icon_->geometry();
    const bool roomy = slot.isValid() && slot.width() >= label.deviceIndependentSize().width();
    const QString shown = roomy ? text_ : QString();
    if (shown == shownText_ && appearance == shownAppearance_ && !icon_->icon().isNull())
        return;
    shownText_ = shown;
    shownAppearance_ = appearance;
    icon_->setIcon(QIcon(QPixmap::fromImage(roomy ? label : MenuBarLabel::image(QString(), appearance))));
}
