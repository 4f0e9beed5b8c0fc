#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class LanguageModel;
class QJsonObject;
class ModelSession;
struct ModelSchema;

// The two-sentence briefs at the top of the Today and Week screens, written
// by the language model from the screen-time facts and kept in memory for
// the life of the process. Each key (a day or a range shown) has at most one
// brief being written; its text is stored snapshot by snapshot, so a card
// shows it growing.
//
// Lives on the main thread.
class Briefs : public QObject {
    Q_OBJECT

public:
    struct Entry {
        // The freshness stamp the text was written for.
        QString stamp;
        QString text;
        bool operator==(const Entry&) const = default;
    };

    // `log` takes the failure line; the diagnostic stream when not set.
    explicit Briefs(LanguageModel& model, std::function<void(const QString&)> log = {}, QObject* parent = nullptr);
    ~Briefs() override;

    const QHash<QString, Entry>& entries() const { return entries_; }
    bool isWriting(const QString& key) const { return writing_.contains(key); }

    // Starts writing the brief of `key` from `facts` and returns at once.
    // Does nothing while the model is unavailable, while the key is being
    // written, or, unless forced, when the key already has a brief of this
    // stamp.
    void write(const QString& key, const QString& stamp, const QString& facts, bool force);

    // The text a snapshot of the answer stands for: the headline, then the
    // observation, each that has begun ending in a full stop, joined by a
    // blank.
    // A brief cut short at the reply cap ends its last part with an
    // ellipsis instead.
    static QString snapshotText(const QJsonObject& partial, bool cutShort = false);
    // Two sentences of JSON, with room to spare.
    static constexpr int replyTokens = 512;
    static const QString& instructions();
    static const ModelSchema& schema();

Q_SIGNALS:
    // A key's entry or writing state changed.
    void changed(const QString& key);

private:
    void finish(const QString& key);

    LanguageModel& model_;
    std::function<void(const QString&)> log_;
    QHash<QString, Entry> entries_;
    QSet<QString> writing_;
    // The running sessions, children of the writer.
    QHash<QString, ModelSession*> sessions_;
};
