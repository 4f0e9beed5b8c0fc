#include "core/app/Updater.h"

#include "core/seams/Settings.h"
#include "core/seams/UpdateFeed.h"
#include "core/seams/WebLink.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace {

// A version number split into its numeric parts and a pre-release suffix.
struct Version {
    QList<qint64> parts;
    QString suffix;
};

std::optional<Version> parseVersion(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('v')) || text.startsWith(QLatin1Char('V')))
        text.remove(0, 1);
    // Build metadata says nothing about the order.
    text = text.section(QLatin1Char('+'), 0, 0);
    Version version;
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        version.suffix = text.mid(dash + 1);
        text.truncate(dash);
        if (version.suffix.isEmpty())
            return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        version.parts.append(part.toLongLong());
    }
    return version;
}

QString firstText(const QJsonObject& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return {};
}

} // namespace

Updater::Updater(UpdateFeed& feed, Settings& settings, QString currentVersion, QObject* parent)
    : QObject(parent)
    , feed_(feed)
    , settings_(settings)
    , currentVersion_(std::move(currentVersion))
{
}

void Updater::start()
{
    if (started_)
        return;
    started_ = true;
    refreshCanCheck();
}

void Updater::refreshCanCheck()
{
    const bool value = started_ && state_ != State::checking && !feedAddress().isEmpty();
    if (value == canCheck_)
        return;
    canCheck_ = value;
    Q_EMIT canCheckChanged();
}

QUrl Updater::feedAddress() const
{
    const QUrl url(settings_.get(SettingKeys::updateFeed).trimmed(), QUrl::StrictMode);
    return opensInBrowser(url) ? url : QUrl();
}

void Updater::setFeedAddress(const QString& address)
{
    if (address.trimmed().isEmpty())
        settings_.reset(SettingKeys::updateFeed);
    else
        settings_.set(SettingKeys::updateFeed, address.trimmed());
    refreshCanCheck();
}

void Updater::checkForUpdates()
{
    refreshCanCheck();
    if (!canCheck_)
        return;
    setState(State::checking);
    refreshCanCheck();
    feed_.fetch(feedAddress(), this, [this](const FeedReply& reply) {
        if (!reply.ok) {
            error_ = reply.error.isEmpty() ? QStringLiteral("The update feed could not be read.") : reply.error;
            finish(State::failed);
            return;
        }
        QString error;
        const std::optional<Release> release = parseFeed(reply.body, &error);
        const std::optional<int> order = release ? compareVersions(release->version, currentVersion_) : std::nullopt;
        if (!release || !order) {
            error_ = release ? QStringLiteral("The update feed names no version this app can read.") : error;
            finish(State::failed);
            return;
        }
        latestVersion_ = release->version;
        releasePage_ = release->page;
        finish(*order > 0 ? State::available : State::upToDate);
    });
}

void Updater::finish(State state)
{
    if (state != State::failed)
        error_.clear();
    setState(state);
    refreshCanCheck();
    Q_EMIT checked();
}

void Updater::setState(State state)
{
    if (state == state_)
        return;
    state_ = state;
    Q_EMIT stateChanged();
}

QString Updater::message() const
{
    switch (state_) {
    case State::idle:
        return feedAddress().isEmpty() ? QStringLiteral("No update feed is set.") : QString();
    case State::checking:
        return QStringLiteral("Checking for updates…");
    case State::upToDate:
        return QStringLiteral("Quorlane %1 is the newest version.").arg(currentVersion_);
    case State::available:
        return QStringLiteral("Quorlane %1 is available. You have %2.").arg(latestVersion_, currentVersion_);
    case State::failed:
        return QStringLiteral("The update check failed. %1").arg(error_);
    }
    return {};
}

std::optional<Updater::Release> Updater::parseFeed(const QByteArray& body, QString* error)
{
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("The update feed is not a JSON object.");
        return std::nullopt;
    }
    const QJsonObject object = doc.object();
    Release release;
    release.version = firstText(object, { "version", "tag_name" }).trimmed();
    if (release.version.isEmpty()) {
        if (error)
            *error = QStringLiteral("The update feed names no version.");
        return std::nullopt;
    }
    // Only a web page is offered; any other kind of link is dropped.
    const QUrl page(firstText(object, { "page", "html_url" }).trimmed(), QUrl::StrictMode);
    if (opensInBrowser(page))
        release.page = page;
    return release;
}

std::optional<int> Updater::compareVersions(const QString& a, const QString& b)
{
    const std::optional<Version> x = parseVersion(a);
    const std::optional<Version> y = parseVersion(b);
    if (!x || !y)
        return std::nullopt;
    const qsizetype n = std::max(x->parts.size(), y->parts.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 p = x->parts.value(i, 0);
        const qint64 q = y->parts.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    // A pre-release comes before the release it leads to.
    if (x->suffix.isEmpty() != y->suffix.isEmpty())
        return x->suffix.isEmpty() ? 1 : -1;
    const int order = QString::compare(x->suffix, y->suffix);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
