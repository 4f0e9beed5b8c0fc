#include "platform/linux/HttpUpdateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

HttpUpdateFeed::HttpUpdateFeed()
    : network_(std::make_unique<QNetworkAccessManager>())
{
}

HttpUpdateFeed::~HttpUpdateFeed() = default;

bool HttpUpdateFeed::followsRedirect(const QUrl& from, const QUrl& to)
{
    return to.scheme() == QLatin1String("https") && !to.host().isEmpty()
        && to.host().compare(from.host(), Qt::CaseInsensitive) == 0;
}

void HttpUpdateFeed::fetch(const QUrl& url, QObject* context, std::function<void(const FeedReply&)> done)
{
    QNetworkRequest request(url);
    // Each redirect is judged below: the answer is trusted only from the
    // host the user named.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorlane update check"));
    // A cached answer could hide a release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network_->get(request);

    auto tooLarge = std::make_shared<bool>(false);
    auto sentElsewhere = std::make_shared<QUrl>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, url, sentElsewhere](const QUrl& target) {
        if (followsRedirect(url, target)) {
            Q_EMIT reply->redirectAllowed();
            return;
        }
        *sentElsewhere = target;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received > maxBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QPointer<QObject> alive(context);
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, alive, tooLarge, sentElsewhere, done = std::move(done)] {
            reply->deleteLater();
            if (alive.isNull())
                return;
            FeedReply result;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (!sentElsewhere->isEmpty()) {
                result.error = QStringLiteral("The update feed sent the check on to %1, which is not the feed's own "
                                              "host over https, so it was not followed.")
                                   .arg(sentElsewhere->toString(QUrl::RemoveUserInfo));
            } else if (*tooLarge) {
                result.error = QStringLiteral("The update feed is larger than an update feed can be.");
            } else if (reply->error() != QNetworkReply::NoError) {
                result.error = status >= 400
                    ? QStringLiteral("The update feed answered with status %1.").arg(status)
                    : QStringLiteral("The update feed could not be reached (%1).").arg(reply->errorString());
            } else {
                const QByteArray body = reply->read(maxBytes + 1);
                if (body.size() > maxBytes) {
                    result.error = QStringLiteral("The update feed is larger than an update feed can be.");
                } else {
                    result.ok = true;
                    result.body = body;
                }
            }
            done(result);
        });
}
