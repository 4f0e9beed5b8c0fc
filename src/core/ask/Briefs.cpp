#include "core/ask/Briefs.h"

#include "core/ask/AskChat.h"
#include "core/seams/Diagnostics.h"
#include "core/seams/LanguageModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

Briefs::Briefs(LanguageModel& model, std::function<void(const QString&)> log, QObject* parent)
    : QObject(parent)
    , model_(model)
    , log_(std::move(log))
{
}

Briefs::~Briefs() = default;

const QString& Briefs::instructions()
{
    static const QString text = QStringLiteral(
        "You write the brief at the top of a screen time app, speaking to the user as \"you\". Rewrite the facts "
        "given in plain, warm English. Keep every number and name exactly as written and add nothing. Screen time "
        "is not all work, so never call it work or say it was continuous.");
    return text;
}

const ModelSchema& Briefs::schema()
{
    static const ModelSchema value = [] {
        const auto text = [](const char* description) {
            return QJsonObject { { "type", "string" }, { "description", QString::fromUtf8(description) } };
        };
        QJsonObject schema { { "type", "object" },
            { "properties",
                QJsonObject {
                    { "headline", text("The first two facts combined into one natural sentence") },
                    { "observation",
                        text("The most interesting one of the remaining facts, rewritten as one natural sentence") },
                } },
            { "required", QJsonArray { "headline", "observation" } }, { "additionalProperties", false } };
        return ModelSchema { QStringLiteral("BriefText"), schema, true };
    }();
    return value;
}

QString Briefs::snapshotText(const QJsonObject& partial, bool cutShort)
{
    QStringList parts;
    for (const char* name : { "headline", "observation" }) {
        const QJsonValue value = partial.value(QLatin1String(name));
        if (!value.isString())
            continue;
        QString part = value.toString();
        if (!part.isEmpty() && !part.endsWith(QLatin1Char('.')))
            part += QLatin1Char('.');
        parts.append(part);
    }
    if (cutShort && !parts.isEmpty() && !parts.last().isEmpty()) {
        QString& last = parts.last();
        last.chop(1); // the full stop added above, or the model's own
        last = last.trimmed() + QChar(0x2026);
    }
    return parts.join(QLatin1Char(' '));
}

void Briefs::write(const QString& key, const QString& stamp, const QString& facts, bool force)
{
    if (AskChat::unavailableReason(model_.availability()))
        return;
    if (writing_.contains(key))
        return;
    if (!force) {
        const auto it = entries_.constFind(key);
        if (it != entries_.constEnd() && it->stamp == stamp)
            return;
    }
    writing_.insert(key);
    Q_EMIT changed(key);

    // Every brief gets a session of its own; it is dropped once its stream
    // has finished.
    ModelSession* session = model_.makeSession(instructions(), {}, replyTokens).release();
    session->setParent(this);
    sessions_.insert(key, session);
    auto last = std::make_shared<QJsonObject>();
    session->streamObject(
        facts, schema(),
        [this, key, stamp, last](const QJsonObject& partial) {
            *last = partial;
            entries_.insert(key, Entry { stamp, snapshotText(partial) });
            Q_EMIT changed(key);
        },
        [this, key, stamp, last, session](const std::optional<ModelError>& error) {
            if (!error && session->cutShort() && !last->isEmpty()) {
                entries_.insert(key, Entry { stamp, snapshotText(*last, true) });
                Q_EMIT changed(key);
            }
            if (error) {
                const QString line = QStringLiteral("Brief failed: ") + error->description;
                if (log_)
                    log_(line);
                else
                    writeDiagnosticLine(line.toUtf8());
            }
            finish(key);
        });
}

void Briefs::finish(const QString& key)
{
    writing_.remove(key);
    if (ModelSession* session = sessions_.take(key))
        session->deleteLater();
    Q_EMIT changed(key);
}
