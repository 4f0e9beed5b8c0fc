#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class Settings;
class UpdateFeed;

// The update check. It only ever tells: it reads a small feed document from
// an address the user sets ("updateFeed" in the settings, empty by default),
// compares the version it names with ours and, when that one is newer,
// offers the release page it links to. It downloads nothing else and runs
// nothing. Without a feed address "Check for Updates…" stays disabled.
//
// The feed is a JSON object: {"version": "1.2.0", "page": "https://…"}; a
// release object in GitHub's form ("tag_name", "html_url") reads the same.
//
// Checks run only when the user asks. Main thread only.
class Updater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State { idle, checking, upToDate, available, failed };
    Q_ENUM(State)

    Updater(UpdateFeed& feed, Settings& settings, QString currentVersion, QObject* parent = nullptr);

    // Becomes ready to check; later calls do nothing.
    void start();
    bool started() const { return started_; }

    // Whether a check may start now: started, a usable feed address set and
    // no check running.
    bool canCheck() const { return canCheck_; }
    // Reads the feed address again (the settings may have changed).
    void refreshCanCheck();

    // Reads the feed and compares; the outcome arrives as a state change and
    // `checked`. Does nothing when no check may start.
    void checkForUpdates();

    State state() const { return state_; }
    QString currentVersion() const { return currentVersion_; }
    // The newest version the last check found, and its release page (empty
    // when the feed gave none that opens in a browser).
    QString latestVersion() const { return latestVersion_; }
    QUrl releasePage() const { return releasePage_; }
    // Why the last check failed.
    QString error() const { return error_; }
    // The state told in one sentence.
    QString message() const;

    // The feed address set in the settings; empty when none is set or it is
    // not an http or https address.
    QUrl feedAddress() const;
    void setFeedAddress(const QString& address);

    // What a feed document says.
    struct Release {
        QString version;
        QUrl page;
    };
    static std::optional<Release> parseFeed(const QByteArray& body, QString* error = nullptr);
    // Orders dotted version numbers ("v1.10" after "1.9", "1.2" equal to
    // "1.2.0", "2.0-beta" before "2.0"): negative, zero or positive. None
    // when either is not a version number.
    static std::optional<int> compareVersions(const QString& a, const QString& b);

Q_SIGNALS:
    void canCheckChanged();
    void stateChanged();
    // A check finished, whatever its outcome.
    void checked();

private:
    void finish(State state);
    void setState(State state);

    UpdateFeed& feed_;
    Settings& settings_;
    QString currentVersion_;
    bool started_ = false;
    bool canCheck_ = false;
    State state_ = State::idle;
    QString latestVersion_;
    QUrl releasePage_;
    QString error_;
};
