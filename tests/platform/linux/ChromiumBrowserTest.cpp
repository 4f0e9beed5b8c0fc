// Reads the front tab of a real Chromium running under its own Xvfb.

#include "TestSupport.h"
#include "core/recording/BrowserHostProbe.h"
#include "platform/DesktopServers.h"
#include "platform/linux/ChromiumSessions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Answers every request with a small page, so that each tab shows a real
// document at its host.
class PageServer {
public:
    PageServer()
    {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body = "<!doctype html><title>page</title><p>page</p>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// One plain HTTP GET to the browser's DevTools endpoint; the body.
QByteArray devToolsGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // The endpoint may keep the connection open: read to the stated length.
    QByteArray reply;
    while (socket.waitForReadyRead(5000)) {
        reply += socket.readAll();
        const qsizetype bodyAt = reply.indexOf("\r\n\r\n");
        if (bodyAt < 0)
            continue;
        qsizetype length = -1;
        for (const QByteArray& line : reply.left(bodyAt).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (length >= 0 && reply.size() - (bodyAt + 4) >= length)
            return reply.mid(bodyAt + 4, length);
    }
    const qsizetype bodyAt = reply.indexOf("\r\n\r\n");
    return bodyAt < 0 ? QByteArray() : reply.mid(bodyAt + 4);
}

TEST(ChromiumBrowser, ReadsTheSelectedTabOfARealBrowser)
{
    QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium-browser"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium cannot start: it is not installed";
    XvfbServer xvfb;
    if (!xvfb.skipReason.isEmpty())
        GTEST_SKIP() << xvfb.skipReason.toStdString();
    ASSERT_FALSE(xvfb.display.isEmpty());

    TemporaryHome home;
    PageServer pages;
    ASSERT_NE(pages.port(), 0);
    const QString profileRoot = home.configHome() + QStringLiteral("/chromium");
    const QString port = QString::number(pages.port());
    QProcess* browser = xvfb.startClient(chromium,
        {
            QStringLiteral("--user-data-dir=") + profileRoot,
            QStringLiteral("--no-sandbox"), // the test may run as root
            QStringLiteral("--no-first-run"),
            QStringLiteral("--no-default-browser-check"),
            QStringLiteral("--disable-gpu"),
            QStringLiteral("--password-store=basic"),
            QStringLiteral("--host-resolver-rules=MAP *.test 127.0.0.1"),
            QStringLiteral("--remote-debugging-port=0"),
            QStringLiteral("http://www.Alpha.test:%1/first?secret=1").arg(port),
            QStringLiteral("http://beta.test:%1/second").arg(port),
        });
    if (browser->state() == QProcess::NotRunning)
        GTEST_SKIP() << "chromium cannot start: " << browser->errorString().toStdString();

    const ChromiumSessions sessions(home.configHome(), home.path());
    const QString id = QStringLiteral("org.chromium.Chromium");
    auto waitForHost = [&](const QString& wanted) {
        return QTest::qWaitFor([&] { return sessions.frontTabHost(id) == wanted; }, 60000);
    };

    // The browser writes its session a moment after a change.
    const bool first = waitForHost(QStringLiteral("www.alpha.test"));
    if (!first && browser->state() == QProcess::NotRunning)
        GTEST_SKIP() << "chromium cannot start here: it ended with status " << browser->exitCode();
    ASSERT_TRUE(first) << "front host read: " << sessions.frontTabHost(id).value_or("(none)").toStdString();
    EXPECT_EQ(BrowserHostProbe::normalizedHost(sessions.frontTabHost(id)), QStringLiteral("alpha.test"));

    // Switch to the second tab the way a click would, through DevTools.
    QByteArray portFile;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile file(profileRoot + QStringLiteral("/DevToolsActivePort"));
            return file.open(QIODevice::ReadOnly) && !(portFile = file.readLine().trimmed()).isEmpty();
        },
        20000));
    const quint16 devTools = static_cast<quint16>(portFile.toUInt());
    QString beta;
    for (const QJsonValue& target : QJsonDocument::fromJson(devToolsGet(devTools, "/json/list")).array()) {
        if (target[QStringLiteral("url")].toString().contains(QStringLiteral("beta.test")))
            beta = target[QStringLiteral("id")].toString();
    }
    ASSERT_FALSE(beta.isEmpty());
    devToolsGet(devTools, "/json/activate/" + beta.toLatin1());
    EXPECT_TRUE(waitForHost(QStringLiteral("beta.test")))
        << "front host read: " << sessions.frontTabHost(id).value_or("(none)").toStdString();
}

} // namespace
