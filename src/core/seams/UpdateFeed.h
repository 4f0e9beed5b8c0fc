#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// What one read of the update feed brought back.
struct FeedReply {
    bool ok = false;
    QByteArray body;
    // Why the read failed, for the user; empty when it worked.
    QString error;
};

// Reads the update feed: one document at an address the user configured.
// The reply is only ever read as data; nothing it holds is run.
class UpdateFeed {
public:
    virtual ~UpdateFeed() = default;

    // Fetches `url` and calls `done` once, on the main thread, unless
    // `context` is gone by then.
    virtual void fetch(const QUrl& url, QObject* context, std::function<void(const FeedReply&)> done) = 0;
};
