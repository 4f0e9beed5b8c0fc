#pragma once

#include "core/seams/Desktop.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>

// What a window tells about the application behind it.
struct WindowFacts {
    QString wmInstance {}; // WM_CLASS, first text
    QString wmClass {}; // WM_CLASS, second text
    QString gtkApplicationId {}; // _GTK_APPLICATION_ID
    QString flatpakId {}; // the sandbox's application id, for a Flatpak process

    bool operator==(const WindowFacts&) const = default;
};

// The identifier and display name an application is recorded under.
struct ApplicationIdentity {
    QString bundleID;
    std::optional<QString> localizedName;

    bool operator==(const ApplicationIdentity&) const = default;
};

// The installed applications, as their desktop files describe them, and the
// way from a window to the identifier it is recorded under: the desktop-file
// id (by GTK application id, Flatpak id, StartupWMClass or <class>.desktop),
// mapped onto the reverse-DNS identifier that the built-in category, browser
// and icon tables know for well-known applications.
class DesktopEntries {
public:
    // dataDirs in priority order (the first one that has an id wins);
    // locale as in LC_MESSAGES ("de_DE.UTF-8@euro", "C").
    explicit DesktopEntries(QStringList dataDirs = standardDataDirs(), QByteArray locale = messagesLocale());

    ApplicationIdentity identify(const WindowFacts& facts);
    // The same for a Wayland app id (or a KWin desktop-file name), so an
    // application is one item on X11 and on Wayland: a reverse-DNS id is an
    // application id as GTK's is on X11; any app id is also matched as a
    // window class, since compositors give XWayland windows their class as
    // app id and many programs use their desktop-file id for both.
    ApplicationIdentity identifyAppId(const QString& appId);
    static WindowFacts appIdFacts(const QString& appId);
    // The application of a window with these facts whose process is `pid`
    // (0: unknown), identified as above; a window that says nothing about
    // its application gives one without an identifier.
    RunningApplication application(const WindowFacts& facts, qint64 pid);
    // The localized name of an installed application under the identifier it
    // is recorded with (a desktop-file id, or the reverse-DNS identifier of a
    // well-known application); none when no such application is installed.
    std::optional<QString> applicationName(const QString& bundleID);
    // The Icon= value of that application's desktop file, as written there:
    // an icon name for the icon theme, or an absolute path. None when no
    // such application is installed or its file names no icon.
    std::optional<QString> applicationIcon(const QString& bundleID);

    // Starts reading the folders on another thread, so the first lookup
    // (the window's first frame asks for the applications' icons) finds
    // them read, or waits only for the rest of the reading.
    void readAhead();

    // The index of this process, on the standard folders, built on first
    // use: the recorder identifies windows with it and the interface finds
    // application icons in it, so the folders are read once for both. Main
    // thread only.
    static DesktopEntries& shared();

    // $XDG_DATA_HOME, then $XDG_DATA_DIRS (with their documented defaults).
    static QStringList standardDataDirs();
    // LC_ALL, else LC_MESSAGES, else LANG.
    static QByteArray messagesLocale();

private:
    struct Entry {
        QString name;
        QString startupWMClass;
        QString icon;
    };

    void scanIfChanged();
    void scan();
    QList<QDateTime> folderTimes() const;
    std::optional<QString> findDesktopId(const WindowFacts& facts) const;
    const Entry* findEntry(const QString& bundleID);

    QStringList dataDirs_;
    QStringList localeKeys_; // Name[...] keys to try, best first
    bool scanned_ = false;
    QList<QDateTime> scannedTimes_;
    QHash<QString, Entry> entries_; // desktop-file id (no ".desktop") → entry
    QHash<QString, QString> byWMClass_; // StartupWMClass → id
    QHash<QString, QString> byWMClassFolded_; // lower-cased StartupWMClass → id
    QHash<QString, QString> byIdFolded_; // lower-cased id → id
    QHash<QString, ApplicationIdentity> cache_; // by the window facts, joined
    // A copy of this index reading the folders on another thread.
    std::shared_future<std::shared_ptr<const DesktopEntries>> readingAhead_;
};
