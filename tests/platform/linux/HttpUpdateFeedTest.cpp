// The update check against a feed served on the loopback interface.
#include "platform/linux/HttpUpdateFeed.h"
#include "core/app/Updater.h"
#include "core/seams/Settings.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers every request with one fixed response (or by hanging up).
class LoopbackFeed {
public:
    explicit LoopbackFeed(QByteArray response)
        : response_(std::move(response))
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    if (!request_.contains("\r\n\r\n"))
                        return;
                    socket->write(response_);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url(const char* path = "/quorlane.json") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    const QByteArray& request() const { return request_; }

private:
    QTcpServer server_;
    QByteArray response_;
    QByteArray request_;
};

QByteArray http(const char* status, const QByteArray& body, const char* type = "application/json")
{
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: " + type
        + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HttpUpdateFeedTest, AFeedOnLoopbackEndsTheCheckInItsOutcome)
{
    struct Case {
        const char* name;
        QByteArray response;
        Updater::State state;
        QString page;
        QString message;
    };
    const Case cases[] = {
        { "newer release", http("200 OK", R"({"version": "0.3.0", "page": "https://example.org/quorlane/0.3.0"})"),
            Updater::State::available, "https://example.org/quorlane/0.3.0",
            "Quorlane 0.3.0 is available. You have 0.2.0." },
        { "this release", http("200 OK", R"({"version": "0.2.0"})"), Updater::State::upToDate, "",
            "Quorlane 0.2.0 is the newest version." },
        { "missing feed", http("404 Not Found", "no such feed", "text/plain"), Updater::State::failed, "",
            "The update check failed. The update feed answered with status 404." },
        { "broken feed", http("200 OK", "{\"version\": "), Updater::State::failed, "",
            "The update check failed. The update feed is not a JSON object." },
        { "oversized feed", http("200 OK", QByteArray(HttpUpdateFeed::maxBytes + 4096, ' ') + R"({"version": "9"})"),
            Updater::State::failed, "",
            "The update check failed. The update feed is larger than an update feed can be." },
        { "hang-up", QByteArray(), Updater::State::failed, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackFeed server(c.response);
        MemorySettings settings;
        settings.setValue(SettingKeys::updateFeed.name, server.url());
        HttpUpdateFeed feed;
        Updater updater(feed, settings, "0.2.0");
        updater.start();
        ASSERT_TRUE(updater.canCheck());

        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdates();
        ASSERT_TRUE(checked.wait(10000));
        EXPECT_EQ(updater.state(), c.state) << updater.message().toStdString();
        EXPECT_EQ(updater.releasePage().toString(), c.page);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(updater.message(), c.message);
        }
        EXPECT_TRUE(server.request().startsWith("GET /quorlane.json HTTP/1.1\r\n"));
        EXPECT_TRUE(updater.canCheck()) << "the next check may start";
    }
}

// A feed that sends the check to another host is not followed: the other
// host is never asked, and the check says where it was sent.
TEST(HttpUpdateFeedTest, RedirectElsewhereIsNotFollowed)
{
    LoopbackFeed other(http("200 OK", R"({"version": "9.9.9", "page": "https://example.net/not-ours"})"));
    // "localhost" names the same machine but is another host than the feed's.
    const QString elsewhere = other.url().replace("127.0.0.1", "localhost");
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        { "another host", elsewhere },
        // The feed's own host, but not over https.
        { "plain http", other.url() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackFeed server("HTTP/1.1 302 Found\r\nLocation: " + c.target.toUtf8()
            + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        MemorySettings settings;
        settings.setValue(SettingKeys::updateFeed.name, server.url());
        HttpUpdateFeed feed;
        Updater updater(feed, settings, "0.2.0");
        updater.start();
        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdates();
        ASSERT_TRUE(checked.wait(10000));
        EXPECT_EQ(updater.state(), Updater::State::failed);
        EXPECT_EQ(updater.message(),
            "The update check failed. The update feed sent the check on to " + c.target
                + ", which is not the feed's own host over https, so it was not followed.");
        EXPECT_TRUE(updater.releasePage().isEmpty());
        EXPECT_TRUE(other.request().isEmpty()) << "the other host is never asked";
    }

    const QUrl feedUrl("https://updates.example.org/quorlane.json");
    EXPECT_TRUE(HttpUpdateFeed::followsRedirect(feedUrl, QUrl("https://UPDATES.example.org/v2/quorlane.json")));
    EXPECT_FALSE(HttpUpdateFeed::followsRedirect(feedUrl, QUrl("http://updates.example.org/quorlane.json")));
    EXPECT_FALSE(HttpUpdateFeed::followsRedirect(feedUrl, QUrl("https://updates.example.org.evil.test/q.json")));
}

} // namespace
