#include "core/ask/AISorter.h"

#include "core/ask/AskChat.h"
#include "core/recording/Database.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/LanguageModel.h"
#include "core/seams/Timers.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const char* const filingRaw[] = { "productivity", "social", "entertainment", "other" };

} // namespace

AISorter::AISorter(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies))
{
    connect(&deps_.model, &LanguageModel::availabilityChanged, this, &AISorter::modelAvailabilityChanged);
}

AISorter::~AISorter() = default;

const QString& AISorter::instructions()
{
    static const QString text = QStringLiteral(
        "You sort Mac apps and websites for a screen time app. productivity: coding, design, writing, documents, "
        "spreadsheets, AI assistants, work and developer tools. social: messaging, email, calls, meetings, "
        "calendars. entertainment: video, music, games, social feeds, news, shopping. other: system utilities, "
        "settings, file managers, password managers, or when you're not sure.");
    return text;
}

const ModelSchema& AISorter::schema()
{
    static const ModelSchema value = [] {
        QJsonArray allowed;
        for (const char* raw : filingRaw)
            allowed.append(QString::fromLatin1(raw));
        QJsonObject schema { { "type", "object" },
            { "properties",
                QJsonObject {
                    { "whatItIs",
                        QJsonObject { { "type", "string" },
                            { "description",
                                "What this app or website is, in a few words, for example \"a chat app\" or \"a "
                                "code editor\"" } } },
                    { "category",
                        QJsonObject { { "type", "string" }, { "enum", allowed },
                            { "description", "The category that fits how people mostly use it" } } },
                } },
            { "required", QJsonArray { "whatItIs", "category" } }, { "additionalProperties", false } };
        return ModelSchema { QStringLiteral("Answer"), schema, true };
    }();
    return value;
}

std::optional<AISorter::Filing> AISorter::filingFromRaw(const QString& raw)
{
    for (int i = 0; i < 4; ++i)
        if (raw == QLatin1String(filingRaw[i]))
            return Filing(i);
    return std::nullopt;
}

std::optional<ItemCategory> AISorter::category(Filing filing)
{
    switch (filing) {
    case Filing::productivity:
        return ItemCategory::make;
    case Filing::social:
        return ItemCategory::talk;
    case Filing::entertainment:
        return ItemCategory::scroll;
    case Filing::other:
        break;
    }
    return std::nullopt;
}

QString AISorter::resultText(int filed, int total, int refused, const QString& reason)
{
    if (refused > 0) {
        // The model placed them, and the store kept none of it: they are
        // still in Other, and the bar must not say there was nothing to file.
        QString text = filed > 0 ? QStringLiteral("Filed %1 \u00B7 ").arg(filed) : QString();
        return text + QStringLiteral("%1 not saved: ").arg(refused) + reason;
    }
    if (filed == 0)
        return QStringLiteral("Nothing obvious to file");
    QString text = QStringLiteral("Filed %1").arg(filed);
    if (const int left = total - filed; left > 0)
        text += QStringLiteral(" \u00B7 %1 left in Other").arg(left);
    return text;
}

QString AISorter::prompt(const Item& item)
{
    return item.name + QStringLiteral(" (") + item.key + QLatin1Char(')');
}

bool AISorter::modelAvailable() const
{
    return !AskChat::unavailableReason(deps_.model.availability());
}

void AISorter::run(QList<Item> items, std::function<void()> completion)
{
    if (progress_ || items.isEmpty() || !modelAvailable())
        return;
    items_ = std::move(items);
    completion_ = std::move(completion);
    filed_ = 0;
    refused_ = 0;
    refusal_.clear();
    ++runNumber_;
    progress_ = Progress { 0, int(items_.size()) };
    Q_EMIT progressChanged();
    setResult(std::nullopt);
    next();
}

void AISorter::next()
{
    // A new session for every item, so one item's answer never colours the
    // next.
    session_ = deps_.model.makeSession(instructions(), {}, replyTokens).release();
    session_->setParent(this);
    const Item& item = items_.at(progress_->done);
    session_->respondObject(
        prompt(item), schema(), [this](const std::optional<QJsonObject>& answer, const std::optional<ModelError>&) {
            std::optional<Filing> filing;
            if (answer)
                filing = filingFromRaw(answer->value(QLatin1String("category")).toString());
            session_->deleteLater();
            session_ = nullptr;
            // Off the session's callback, so the next item's session starts
            // from a clean stack.
            deps_.timers.after(0, this, [this, filing] { answered(filing); });
        });
}

void AISorter::answered(const std::optional<Filing>& filing)
{
    const Item& item = items_.at(progress_->done);
    if (const std::optional<ItemCategory> mapped = filing ? category(*filing) : std::nullopt) {
        // Filed only when the write changed the item's row: a write that
        // failed, or matched no row, leaves the item in Other and is said.
        const bool ensured = deps_.db.ensureItem(item.key, item.name, item.kind);
        const bool accepted = ensured && deps_.db.setCategory(*mapped, item.key);
        const bool written = accepted && deps_.db.changedRows() > 0;
        if (written) {
            ++filed_;
        } else {
            if (!accepted) {
                ++refused_;
                refusal_ = deps_.db.lastFailureReason();
            }
            const QString line = QStringLiteral("Filing an item failed: its category was not written");
            if (deps_.log)
                deps_.log(line);
            else
                writeDiagnosticLine(line.toUtf8());
        }
    }
    progress_->done += 1;
    Q_EMIT progressChanged();
    if (progress_->done < progress_->total)
        next();
    else
        end();
}

void AISorter::end()
{
    const int total = progress_->total;
    progress_.reset();
    Q_EMIT progressChanged();
    setResult(resultText(filed_, total, refused_, refusal_));
    items_.clear();
    if (deps_.refresh)
        deps_.refresh();
    if (const std::function<void()> completion = std::exchange(completion_, {}))
        completion();
    deps_.timers.after(resultSeconds, this, [this, run = runNumber_] {
        // A newer run has taken over the result.
        if (run == runNumber_)
            setResult(std::nullopt);
    });
}

void AISorter::setResult(std::optional<QString> result)
{
    if (result == result_)
        return;
    result_ = std::move(result);
    Q_EMIT resultChanged();
}
