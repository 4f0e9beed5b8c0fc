#pragma once

#include "core/seams/UpdateFeed.h"

#include <memory>

class QNetworkAccessManager;

// Reads the update feed over HTTP(S) with Qt's network access. A reply is
// small: one that grows past `maxBytes` is cut off and counts as failed, and
// one that takes longer than `timeoutMs` is given up. A redirect is followed
// only to the feed's own host over https; the answer of any other host is
// never read, and the check fails naming where it was sent.
class HttpUpdateFeed final : public UpdateFeed {
public:
    HttpUpdateFeed();
    ~HttpUpdateFeed() override;

    void fetch(const QUrl& url, QObject* context, std::function<void(const FeedReply&)> done) override;

    static constexpr qint64 maxBytes = 1 << 20;
    static constexpr int timeoutMs = 30000;

    // Whether a redirect from the feed's address to `to` is followed.
    static bool followsRedirect(const QUrl& from, const QUrl& to);

private:
    std::unique_ptr<QNetworkAccessManager> network_;
};
