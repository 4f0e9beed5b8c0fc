#pragma once

#include "core/daymodel/ItemCategory.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Database;
class LanguageModel;
class ModelSession;
class Timers;
struct ModelSchema;

// Files the apps and sites still in Other with the language model: one item
// at a time it asks what the item is and which of four categories fits,
// files those placed in Productivity, Social or Entertainment, shows its
// progress, and leaves a one-line result for a few seconds.
//
// Lives on the main thread; one run at a time.
class AISorter : public QObject {
    Q_OBJECT

public:
    struct Item {
        QString key;
        QString name;
        // For the built-in category of the row a filing writes.
        ItemKind kind = ItemKind::app;
    };
    struct Progress {
        int done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };
    struct Dependencies {
        LanguageModel& model;
        Database& db;
        Timers& timers;
        // Asks the application model to refresh after a run.
        std::function<void()> refresh;
        // Where a failed filing is reported; the diagnostic stream when not set.
        std::function<void(const QString& line)> log;
    };

    // The categories the model may choose, in the order of its schema.
    enum class Filing { productivity, social, entertainment, other };

    explicit AISorter(Dependencies dependencies, QObject* parent = nullptr);
    ~AISorter() override;

    // Absent when idle.
    const std::optional<Progress>& progress() const { return progress_; }
    // The last run's summary, for resultSeconds after it ended.
    const std::optional<QString>& result() const { return result_; }

    // Whether a run could start now as far as the model goes (it may still
    // be busy with a run).
    bool modelAvailable() const;

    // Starts filing `items` (the caller passes at most maxItems) and returns
    // at once; `completion` runs after the run's refresh. Does nothing while
    // a run is going, for no items, or while the model is unavailable.
    void run(QList<Item> items, std::function<void()> completion = {});

    static constexpr int maxItems = 60;
    static constexpr double resultSeconds = 6;

    static std::optional<Filing> filingFromRaw(const QString& raw);
    static std::optional<ItemCategory> category(Filing filing);
    // "Nothing obvious to file", "Filed 12 · 3 left in Other" or "Filed 15".
    // `refused` of them the store would not take, for `reason`.
    static QString resultText(int filed, int total, int refused = 0, const QString& reason = QString());
    static QString prompt(const Item& item);
    static const QString& instructions();
    static const ModelSchema& schema();
    // A few words and a category; an answer cut short here has no category
    // and leaves the item in Other.
    static constexpr int replyTokens = 128;

Q_SIGNALS:
    void progressChanged();
    void resultChanged();
    // The model came or went: read modelAvailable() again.
    void modelAvailabilityChanged();

private:
    void next();
    void answered(const std::optional<Filing>& filing);
    void end();
    void setResult(std::optional<QString> result);

    Dependencies deps_;
    QList<Item> items_;
    std::function<void()> completion_;
    std::optional<Progress> progress_;
    std::optional<QString> result_;
    int filed_ = 0;
    // Filings the store refused, and its latest reason.
    int refused_ = 0;
    QString refusal_;
    ModelSession* session_ = nullptr;
    // Which run's result the clearing timer belongs to.
    int runNumber_ = 0;
};
