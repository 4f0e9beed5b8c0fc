#include "platform/linux/ChromiumSessions.h"

#include "TestSupport.h"
#include "core/recording/BrowserHostProbe.h"
#include "platform/linux/DesktopAliases.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <cstring>
#include <initializer_list>

namespace {

// Writes session logs the way the browser does: "SNSS", a version, then
// commands of a 16-bit size, an id byte and a payload.
class SessionLog {
public:
    explicit SessionLog(qint32 version = 3)
    {
        data_ = "SNSS";
        append32(version);
    }

    SessionLog& tabWindow(qint32 window, qint32 tab) { return command(0, ints({ window, tab })); }
    SessionLog& tabIndex(qint32 tab, qint32 index) { return command(2, ints({ tab, index })); }
    SessionLog& navigation(qint32 tab, qint32 index, const QByteArray& url)
    {
        // A pickle: its payload size, the tab, the index, the URL as a
        // padded string, then fields this reader never looks at.
        QByteArray body = ints({ tab, index });
        appendString(body, url);
        appendString(body, QByteArray("\0\0\0\0", 4)); // the title
        body += ints({ 0, 0 });
        QByteArray pickle;
        appendInt(pickle, static_cast<qint32>(body.size()));
        return command(6, pickle + body);
    }
    SessionLog& selectedNavigation(qint32 tab, qint32 index) { return command(7, ints({ tab, index })); }
    SessionLog& selectedTab(qint32 window, qint32 index) { return command(8, ints({ window, index })); }
    SessionLog& activeWindow(qint32 window) { return command(20, ints({ window })); }
    SessionLog& tabClosed(qint32 tab) { return command(16, ints({ tab, 0, 0, 0 })); }
    SessionLog& windowClosed(qint32 window) { return command(17, ints({ window, 0, 0, 0 })); }
    SessionLog& pruned(qint32 tab, qint32 index, qint32 count) { return command(24, ints({ tab, index, count })); }
    SessionLog& marker() { return command(255, {}); }
    SessionLog& raw(const QByteArray& bytes)
    {
        data_ += bytes;
        return *this;
    }
    // A browser window with one tab showing url.
    SessionLog& window(qint32 window, qint32 tab, qint32 index, const QByteArray& url)
    {
        return tabWindow(window, tab).tabIndex(tab, index).navigation(tab, 0, url).selectedNavigation(tab, 0);
    }

    const QByteArray& data() const { return data_; }

private:
    SessionLog& command(quint8 id, const QByteArray& payload)
    {
        const quint16 size = static_cast<quint16>(payload.size() + 1);
        data_.append(reinterpret_cast<const char*>(&size), 2);
        data_.append(static_cast<char>(id));
        data_ += payload;
        return *this;
    }
    static QByteArray ints(std::initializer_list<qint32> values)
    {
        QByteArray out;
        for (qint32 v : values)
            appendInt(out, v);
        return out;
    }
    static void appendInt(QByteArray& out, qint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); }
    static void appendString(QByteArray& out, const QByteArray& s)
    {
        appendInt(out, static_cast<qint32>(s.size()));
        out += s;
        out += QByteArray((4 - s.size() % 4) % 4, '\0');
    }
    void append32(qint32 v) { appendInt(data_, v); }

    QByteArray data_;
};

struct LogCase {
    const char* name;
    QByteArray data;
    std::optional<QString> host;
};

TEST(ChromiumSessions, FrontTabOfTheActiveWindow)
{
    const QByteArray twoTabs = SessionLog()
                                   .window(1, 10, 0, "https://first.example/a")
                                   .window(1, 11, 1, "https://second.example/b?q=1")
                                   .selectedTab(1, 1)
                                   .activeWindow(1)
                                   .data();
    const LogCase cases[] = {
        { "selected tab", twoTabs, QStringLiteral("second.example") },
        { "first tab selected",
            SessionLog()
                .window(1, 10, 0, "https://first.example/")
                .window(1, 11, 1, "https://second.example/")
                .selectedTab(1, 0)
                .activeWindow(1)
                .data(),
            QStringLiteral("first.example") },
        { "tab order is the strip's, not the log's",
            SessionLog()
                .window(1, 10, 1, "https://right.example/")
                .window(1, 11, 0, "https://left.example/")
                .selectedTab(1, 0)
                .activeWindow(1)
                .data(),
            QStringLiteral("left.example") },
        { "other window active",
            SessionLog()
                .window(1, 10, 0, "https://one.example/")
                .window(2, 20, 0, "https://two.example/")
                .activeWindow(2)
                .selectedTab(1, 0)
                .data(),
            QStringLiteral("two.example") },
        { "active window closed: the last window a tab was selected in",
            SessionLog()
                .window(1, 10, 0, "https://one.example/")
                .window(2, 20, 0, "https://two.example/")
                .selectedTab(1, 0)
                .activeWindow(2)
                .windowClosed(2)
                .data(),
            QStringLiteral("one.example") },
        { "back in history",
            SessionLog()
                .window(1, 10, 0, "https://old.example/")
                .navigation(10, 1, "https://new.example/")
                .selectedNavigation(10, 1)
                .selectedNavigation(10, 0)
                .activeWindow(1)
                .data(),
            QStringLiteral("old.example") },
        { "history pruned, current shifted",
            SessionLog()
                .window(1, 10, 0, "https://a.example/")
                .navigation(10, 1, "https://b.example/")
                .navigation(10, 2, "https://c.example/")
                .pruned(10, 0, 2)
                .selectedNavigation(10, 0)
                .activeWindow(1)
                .data(),
            QStringLiteral("c.example") },
        { "selected tab closed, index clamped",
            SessionLog()
                .window(1, 10, 0, "https://stays.example/")
                .window(1, 11, 1, "https://goes.example/")
                .selectedTab(1, 1)
                .tabClosed(11)
                .activeWindow(1)
                .data(),
            QStringLiteral("stays.example") },
        { "host keeps the browser's case and www",
            SessionLog().window(1, 10, 0, "http://www.Example.com:8080/x").activeWindow(1).data(),
            QStringLiteral("www.example.com") },
        { "about page", SessionLog().window(1, 10, 0, "about:blank").activeWindow(1).data(), std::nullopt },
        { "local file", SessionLog().window(1, 10, 0, "file:///home/me/notes.html").activeWindow(1).data(),
            std::nullopt },
        { "not a URL", SessionLog().window(1, 10, 0, "::::").activeWindow(1).data(), std::nullopt },
        { "no window", SessionLog().marker().data(), std::nullopt },
        { "marker and unknown commands skipped",
            SessionLog()
                .window(1, 10, 0, "https://x.example/")
                .marker()
                .raw(QByteArray("\x03\x00\x63\x01\x02", 5))
                .activeWindow(1)
                .data(),
            QStringLiteral("x.example") },
        { "command cut short at the end",
            SessionLog()
                .window(1, 10, 0, "https://whole.example/")
                .activeWindow(1)
                .raw(QByteArray("\x40\x00\x06\x01", 4))
                .data(),
            QStringLiteral("whole.example") },
        { "navigation payload cut short",
            SessionLog()
                .window(1, 10, 0, "https://kept.example/")
                .raw(QByteArray("\x09\x00\x06\x10\x00\x00\x00\x0a\x00\x00\x00", 11))
                .activeWindow(1)
                .data(),
            QStringLiteral("kept.example") },
        { "encrypted log", SessionLog(2).window(1, 10, 0, "https://x.example/").activeWindow(1).data(), std::nullopt },
        { "older plain log", SessionLog(1).window(1, 10, 0, "https://x.example/").activeWindow(1).data(),
            QStringLiteral("x.example") },
        { "not a session log", QByteArray("PNG\x0d\x0a garbage"), std::nullopt },
        { "empty", QByteArray(), std::nullopt },
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChromiumSessions::frontTabHostInData(c.data), c.host);
    }
}

void writeLog(const QString& path, const QByteArray& data, qint64 ageSeconds)
{
    ASSERT_TRUE(writeTextFile(path, data));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

QByteArray logShowing(const QByteArray& url)
{
    return SessionLog().window(1, 10, 0, url).activeWindow(1).data();
}

TEST(ChromiumSessions, ReadsTheProfileInUse)
{
    TemporaryHome home;
    const QString config = home.configHome();
    ChromiumSessions sessions(config, home.path());

    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("org.chromium.Chromium")), std::nullopt); // nothing there yet

    writeLog(config + "/chromium/Default/Sessions/Session_13300000000000000", logShowing("https://old.example/"), 600);
    writeLog(
        config + "/chromium/Default/Sessions/Session_13400000000000000", logShowing("https://default.example/"), 60);
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("org.chromium.Chromium")), QStringLiteral("default.example"));

    // Another profile written more recently is the one in use.
    writeLog(config + "/chromium/Profile 1/Sessions/Session_13350000000000000", logShowing("https://work.example/"), 5);
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("org.chromium.Chromium")), QStringLiteral("work.example"));

    // Each browser reads its own folder; one kept in the root works too.
    writeLog(config + "/opera/Sessions/Session_1", logShowing("https://opera.example/"), 5);
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("com.operasoftware.Opera")), QStringLiteral("opera.example"));
    writeLog(home.path() + "/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser/Default/Sessions/Session_1",
        logShowing("https://brave.example/"), 5);
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("com.brave.Browser")), QStringLiteral("brave.example"));
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("com.google.Chrome")), std::nullopt);
    EXPECT_EQ(sessions.frontTabHost(QStringLiteral("org.mozilla.firefox")), std::nullopt); // not of the family

    // An unreadable log answers none.
    const QString locked = config + "/vivaldi/Default/Sessions/Session_1";
    writeLog(locked, logShowing("https://vivaldi.example/"), 5);
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QFile probe(locked);
    if (!probe.open(QIODevice::ReadOnly)) { // root reads anything
        EXPECT_EQ(sessions.frontTabHost(QStringLiteral("com.vivaldi.Vivaldi")), std::nullopt);
    }
}

TEST(ChromiumSessions, ALogThatIsNoFileIsPassedOver)
{
    TemporaryHome home;
    const QString config = home.configHome();
    ChromiumSessions sessions(config, home.path());
    const QString profile = config + "/chromium/Default";
    writeLog(profile + "/Sessions/Session_13300000000000000", logShowing("https://regular.example/"), 600);
    // The newest "log" is a link to a FIFO; a FIFO in the older single-file
    // place is no log either.
    const QString fifo = home.path() + "/fifo";
    ASSERT_TRUE(makeFifo(fifo));
    ASSERT_TRUE(QFile::link(fifo, profile + "/Sessions/Session_13400000000000000"));
    ASSERT_TRUE(makeFifo(profile + "/Current Session"));

    std::optional<QString> host;
    EXPECT_TRUE(finishesWithoutWaitingOn({ fifo, profile + "/Current Session" },
        [&] { host = sessions.frontTabHost(QStringLiteral("org.chromium.Chromium")); }));
    EXPECT_EQ(host, QStringLiteral("regular.example"));
    std::optional<QString> direct = QStringLiteral("unset");
    EXPECT_TRUE(finishesWithoutWaitingOn({ fifo }, [&] { direct = ChromiumSessions::frontTabHostInFile(fifo); }));
    EXPECT_EQ(direct, std::nullopt);
}

// A browser's sites are recorded only when three tables agree: the alias
// table files the browser's window under an identifier, the host probe asks
// about that identifier, and this reader knows where that browser keeps its
// profile.
TEST(ChromiumSessions, EveryBrowserTheProbeAsksIsOneItCanRead)
{
    const ChromiumSessions sessions(QStringLiteral("/config"), QStringLiteral("/home"));
    for (const QString& bundleID : BrowserHostProbe::chromiumBrowsers())
        EXPECT_FALSE(sessions.profileRoots(bundleID).isEmpty()) << bundleID.toStdString();

    // The browsers' desktop-file ids as Debian and the vendors' packages and
    // Flatpaks install them.
    for (const char* linuxName :
        { "chromium", "org.chromium.Chromium", "google-chrome", "google-chrome-beta", "google-chrome-unstable",
            "brave-browser", "com.brave.Browser", "microsoft-edge", "com.microsoft.Edge", "vivaldi-stable", "opera" }) {
        const QString bundleID = DesktopAliases::wellKnownIdentifier(QString::fromLatin1(linuxName));
        EXPECT_TRUE(BrowserHostProbe::isBrowser(bundleID)) << linuxName << " as " << bundleID.toStdString();
    }
}

} // namespace
