#include "platform/linux/DBusStatusItem.h"

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

// The wire forms of the two interfaces.

struct StatusIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using StatusIconPixmaps = QList<StatusIconPixmap>;

struct StatusToolTip {
    QString iconName;
    StatusIconPixmaps pixmaps;
    QString title;
    QString text;
};

// One item of the menu with its children: (ia{sv}av), each child a
// variant holding the same structure.
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayout> children;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItems = QList<DBusMenuItem>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    unsigned timestamp = 0;
};
using DBusMenuEvents = QList<DBusMenuEvent>;

Q_DECLARE_METATYPE(StatusIconPixmap)
Q_DECLARE_METATYPE(StatusToolTip)
Q_DECLARE_METATYPE(DBusMenuLayout)
Q_DECLARE_METATYPE(DBusMenuItem)
Q_DECLARE_METATYPE(DBusMenuEvent)

QDBusArgument& operator<<(QDBusArgument& arg, const StatusIconPixmap& pixmap)
{
    arg.beginStructure();
    arg << pixmap.width << pixmap.height << pixmap.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, StatusIconPixmap& pixmap)
{
    arg.beginStructure();
    arg >> pixmap.width >> pixmap.height >> pixmap.argb;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const StatusToolTip& tip)
{
    arg.beginStructure();
    arg << tip.iconName << tip.pixmaps << tip.title << tip.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, StatusToolTip& tip)
{
    arg.beginStructure();
    arg >> tip.iconName >> tip.pixmaps >> tip.title >> tip.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& layout)
{
    arg.beginStructure();
    arg << layout.id << layout.properties;
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayout& child : layout.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& layout)
{
    arg.beginStructure();
    arg >> layout.id >> layout.properties;
    arg.beginArray();
    layout.children.clear();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        layout.children.append(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& item)
{
    arg.beginStructure();
    arg << item.id << item.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& item)
{
    arg.beginStructure();
    arg >> item.id >> item.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& event)
{
    arg.beginStructure();
    arg << event.id << event.eventId << event.data << event.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& event)
{
    arg.beginStructure();
    arg >> event.id >> event.eventId >> event.data >> event.timestamp;
    arg.endStructure();
    return arg;
}

namespace {

void registerWireTypes()
{
    static const bool done = [] {
        qDBusRegisterMetaType<StatusIconPixmap>();
        qDBusRegisterMetaType<StatusIconPixmaps>();
        qDBusRegisterMetaType<StatusToolTip>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItems>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEvents>();
        return true;
    }();
    (void)done;
}

// dbusmenu takes "_" as the mark of an access key; a label's own
// underscores are doubled so they show as written.
QString menuLabel(const QString& label)
{
    QString out = label;
    return out.replace(QLatin1Char('_'), QStringLiteral("__"));
}

QVariantMap entryProperties(const StatusMenuEntry& entry)
{
    QVariantMap properties;
    if (entry.separator) {
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
        return properties;
    }
    properties.insert(QStringLiteral("label"), menuLabel(entry.label));
    properties.insert(QStringLiteral("enabled"), entry.enabled);
    properties.insert(QStringLiteral("visible"), true);
    if (entry.checked) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), *entry.checked ? 1 : 0);
    }
    return properties;
}

QVariantMap only(const QVariantMap& properties, const QStringList& names)
{
    if (names.isEmpty())
        return properties;
    QVariantMap out;
    for (const QString& name : names) {
        if (properties.contains(name))
            out.insert(name, properties.value(name));
    }
    return out;
}

} // namespace

class ItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString OverlayIconName READ none)
    Q_PROPERTY(QString AttentionIconName READ none)
    Q_PROPERTY(StatusToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)
    Q_PROPERTY(uint XAyatanaOrderingIndex READ orderingIndex)
public:
    explicit ItemAdaptor(QObject* holder, DBusStatusItem& item)
        : QDBusAbstractAdaptor(holder)
        , item_(item)
    {
    }

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return item_.id(); }
    QString title() const { return item_.state().title; }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return item_.state().iconName; }
    QString iconThemePath() const { return item_.state().iconThemePath; }
    QString none() const { return {}; }
    StatusToolTip toolTip() const
    {
        return StatusToolTip { item_.state().iconName, {}, item_.state().title, item_.state().toolTip };
    }
    // A click opens the app's panel; the menu is for the other button.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QString::fromLatin1(DBusStatusItem::menuPath)); }
    QString label() const { return item_.state().label; }
    QString labelGuide() const { return item_.state().labelGuide; }
    uint orderingIndex() const { return 0; }

public Q_SLOTS:
    void Activate(int x, int y) { item_.activate(x, y); }
    void SecondaryActivate(int x, int y) { item_.activate(x, y); }
    // The host shows the menu itself from the dbusmenu.
    void ContextMenu(int, int) { }
    void Scroll(int, const QString&) { }

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void XAyatanaNewLabel(const QString& label, const QString& guide);

private:
    DBusStatusItem& item_;
};

class MenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit MenuAdaptor(QObject* holder, DBusStatusItem& item)
        : QDBusAbstractAdaptor(holder)
        , item_(item)
    {
    }

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return { item_.state().iconThemePath }; }

    QVariantMap propertiesOf(int id) const
    {
        if (id == 0)
            return { { QStringLiteral("children-display"), QStringLiteral("submenu") } };
        for (const StatusMenuEntry& entry : item_.state().menu) {
            if (entry.id == id)
                return entryProperties(entry);
        }
        return {};
    }

    bool has(int id) const
    {
        if (id == 0)
            return true;
        for (const StatusMenuEntry& entry : item_.state().menu) {
            if (entry.id == id)
                return true;
        }
        return false;
    }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, DBusMenuLayout& layout)
    {
        // The menu is one level deep: the root and its entries.
        layout = DBusMenuLayout { parentId, only(propertiesOf(parentId), propertyNames), {} };
        if (parentId == 0 && recursionDepth != 0) {
            for (const StatusMenuEntry& entry : item_.state().menu)
                layout.children.append({ entry.id, only(entryProperties(entry), propertyNames), {} });
        }
        return item_.menuRevision();
    }

    DBusMenuItems GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        DBusMenuItems items;
        for (const int id : ids) {
            if (has(id))
                items.append({ id, only(propertiesOf(id), propertyNames) });
        }
        return items;
    }

    QDBusVariant GetProperty(int id, const QString& name) { return QDBusVariant(propertiesOf(id).value(name)); }

    void Event(int id, const QString& eventId, const QDBusVariant&, uint) { item_.menuEvent(id, eventId); }

    QList<int> EventGroup(const DBusMenuEvents& events)
    {
        QList<int> unknown;
        for (const DBusMenuEvent& event : events) {
            if (has(event.id))
                item_.menuEvent(event.id, event.eventId);
            else
                unknown.append(event.id);
        }
        return unknown;
    }

    bool AboutToShow(int id)
    {
        if (id == 0)
            Q_EMIT item_.menuAboutToShow();
        return false;
    }

    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        for (const int id : ids) {
            if (!has(id))
                idErrors.append(id);
            else if (id == 0)
                Q_EMIT item_.menuAboutToShow();
        }
        return {};
    }

Q_SIGNALS:
    void LayoutUpdated(uint revision, int parent);

private:
    DBusStatusItem& item_;
};

DBusStatusItem::DBusStatusItem(const QString& id, QDBusConnection bus, QObject* parent)
    : StatusItem(parent)
    , id_(id)
    , bus_(std::move(bus))
    , item_(new QObject(this))
    , menu_(new QObject(this))
    , watcher_(new QDBusServiceWatcher(this))
{
    registerWireTypes();
    state_.title = QCoreApplication::applicationName();
    itemAdaptor_ = new ItemAdaptor(item_, *this);
    menuAdaptor_ = new MenuAdaptor(menu_, *this);
    if (!bus_.isConnected())
        return;
    bus_.registerObject(QString::fromLatin1(itemPath), item_, QDBusConnection::ExportAdaptors);
    bus_.registerObject(QString::fromLatin1(menuPath), menu_, QDBusConnection::ExportAdaptors);
    // A name of our own where the bus gives one, else the connection's
    // unique name: either is what a watcher takes.
    const QString wanted = id_ + QStringLiteral(".StatusNotifierItem-%1").arg(QCoreApplication::applicationPid());
    service_ = bus_.interface() && bus_.interface()->registerService(wanted).isValid() ? wanted : bus_.baseService();

    watcher_->setConnection(bus_);
    watcher_->addWatchedService(watcherService);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &DBusStatusItem::registerWithWatcher);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] { setShown(false); });
    for (const char* signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" }) {
        bus_.connect(
            watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal), this, SLOT(askWhetherHosted()));
    }
    registerWithWatcher();
}

DBusStatusItem::~DBusStatusItem()
{
    if (!bus_.isConnected())
        return;
    bus_.unregisterObject(QString::fromLatin1(itemPath));
    bus_.unregisterObject(QString::fromLatin1(menuPath));
    if (service_ != bus_.baseService() && bus_.interface())
        bus_.interface()->unregisterService(service_);
}

void DBusStatusItem::registerWithWatcher()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherInterface, QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        if (done->isError())
            setShown(false);
        else
            askWhetherHosted();
    });
}

void DBusStatusItem::askWhetherHosted()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *done;
        setShown(reply.isValid() && reply.value().variant().toBool());
    });
}

void DBusStatusItem::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

void DBusStatusItem::setState(const StatusItemState& state)
{
    if (state == state_)
        return;
    const StatusItemState before = state_;
    state_ = state;
    if (state_.iconName != before.iconName || state_.iconThemePath != before.iconThemePath)
        Q_EMIT itemAdaptor_->NewIcon();
    if (state_.title != before.title)
        Q_EMIT itemAdaptor_->NewTitle();
    if (state_.toolTip != before.toolTip || state_.title != before.title || state_.iconName != before.iconName)
        Q_EMIT itemAdaptor_->NewToolTip();
    if (state_.label != before.label || state_.labelGuide != before.labelGuide)
        Q_EMIT itemAdaptor_->XAyatanaNewLabel(state_.label, state_.labelGuide);
    if (state_.menu != before.menu) {
        ++menuRevision_;
        Q_EMIT menuAdaptor_->LayoutUpdated(menuRevision_, 0);
    }
}

void DBusStatusItem::activate(int x, int y)
{
    Q_EMIT activated(x == 0 && y == 0 ? QPoint() : QPoint(x, y));
}

void DBusStatusItem::menuEvent(int id, const QString& event)
{
    if (event != QLatin1String("clicked"))
        return;
    for (const StatusMenuEntry& entry : state_.menu) {
        if (entry.id == id && !entry.separator && entry.enabled)
            Q_EMIT menuTriggered(id);
    }
}

#include "DBusStatusItem.moc"
