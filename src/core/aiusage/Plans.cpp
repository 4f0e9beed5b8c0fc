#include "core/aiusage/Plans.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/base/Json.h"
#include "core/seams/RegularFile.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <string_view>
#include <vector>

namespace AIUsageReader {

namespace {

    constexpr int codexFilesLooked = 5;
    constexpr double limitKeptAfterResetSeconds = 604'800; // seven days

    QString text(std::string_view utf8)
    {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }

    std::optional<QString> textOf(const std::optional<JsonValue>& value)
    {
        if (!value)
            return std::nullopt;
        if (const auto s = value->string())
            return text(*s);
        return std::nullopt;
    }

    std::optional<double> numberOf(const std::optional<JsonValue>& value)
    {
        return value ? value->number() : std::nullopt;
    }

    std::optional<JsonObject> objectOf(const std::optional<JsonValue>& value)
    {
        return value ? value->object() : std::nullopt;
    }

    // What is read of ~/.claude.json.
    struct ClaudeSettings {
        std::optional<AIPlan> plan;
        QList<AILimit> limits;
    };

    std::optional<AIPlan> claudePlan(const QString& type, const QString& tier)
    {
        if (type == QLatin1String("claude_max")) {
            if (tier.toLower().contains(QLatin1String("20x")))
                return AIPlan { AITool::claude, QStringLiteral("Max 20x"), 200 };
            return AIPlan { AITool::claude, QStringLiteral("Max 5x"), 100 };
        }
        if (type == QLatin1String("claude_pro"))
            return AIPlan { AITool::claude, QStringLiteral("Pro"), 20 };
        if (type == QLatin1String("claude_team"))
            return AIPlan { AITool::claude, QStringLiteral("Team"), std::nullopt };
        if (type == QLatin1String("claude_enterprise"))
            return AIPlan { AITool::claude, QStringLiteral("Enterprise"), std::nullopt };
        return std::nullopt;
    }

    std::optional<AILimit> claudeLimit(const JsonObject& entry, std::optional<double> fetchedAt)
    {
        const std::optional<QString> kind = textOf(entry["kind"]);
        const std::optional<double> percent = numberOf(entry["percent"]);
        if (!kind || !percent)
            return std::nullopt;
        std::optional<QString> model;
        if (const auto scope = objectOf(entry["scope"])) {
            if (const auto modelObject = objectOf((*scope)["model"]))
                model = textOf((*modelObject)["display_name"]);
        }
        const std::optional<double> resetsAt = parseTimestamp(entry["resets_at"]);

        AILimit limit;
        limit.tool = AITool::claude;
        if (*kind == QLatin1String("session"))
            limit.title = QStringLiteral("Current session");
        else if (*kind == QLatin1String("weekly_all"))
            limit.title = QStringLiteral("Week \u00B7 all models");
        else if (model)
            limit.title = QStringLiteral("Week \u00B7 ") + *model;
        else
            limit.title = QStringLiteral("Week");
        limit.id = QStringLiteral("claude-") + *kind + u'-' + model.value_or(QString());
        limit.percent = *percent;
        limit.resetsAt = resetsAt;
        limit.fetchedAt = fetchedAt;
        return limit;
    }

    // Limits only when every element of the array is an object; any other
    // element takes the whole list away.
    QList<AILimit> claudeLimits(const JsonObject& cached)
    {
        std::optional<double> fetchedAt;
        if (const auto ms = numberOf(cached["fetchedAtMs"]))
            fetchedAt = *ms / 1000.0;
        const auto utilization = objectOf(cached["utilization"]);
        if (!utilization)
            return {};
        const auto limitsValue = (*utilization)["limits"];
        const auto array = limitsValue ? limitsValue->array() : std::nullopt;
        if (!array)
            return {};
        QList<AILimit> out;
        bool allObjects = true;
        const bool whole = array->forEach([&](JsonValue element) {
            const auto entry = element.object();
            if (!entry) {
                allObjects = false;
                return false;
            }
            if (auto limit = claudeLimit(*entry, fetchedAt))
                out.append(std::move(*limit));
            return true;
        });
        if (!whole || !allObjects)
            return {};
        return out;
    }

    ClaudeSettings readClaudeSettings()
    {
        ClaudeSettings found;
        const std::optional<QByteArray> contents = readRegularFile(home() + QStringLiteral("/.claude.json"));
        if (!contents)
            return found;
        const QByteArray& bytes = *contents;
        JsonParser parser;
        parser.parseObject(std::string_view(bytes.constData(), size_t(bytes.size())), [&](JsonObject top) {
            if (const auto account = objectOf(top["oauthAccount"])) {
                const std::optional<QString> type = textOf((*account)["organizationType"]);
                const QString tier = textOf((*account)["organizationRateLimitTier"]).value_or(QString());
                if (type)
                    found.plan = claudePlan(*type, tier);
            }
            if (const auto cached = objectOf(top["cachedUsageUtilization"]))
                found.limits = claudeLimits(*cached);
        });
        return found;
    }

    std::optional<CodexRateLimits::Window> codexWindow(const JsonObject& rateLimits, std::string_view key)
    {
        const auto window = objectOf(rateLimits[key]);
        if (!window)
            return std::nullopt;
        const std::optional<double> used = numberOf((*window)["used_percent"]);
        if (!used)
            return std::nullopt;
        CodexRateLimits::Window w;
        w.usedPercent = *used;
        if (const auto minutes = (*window)["window_minutes"])
            w.windowMinutes = minutes->truncatedInteger().value_or(0);
        w.resetsAt = numberOf((*window)["resets_at"]);
        return w;
    }

    std::optional<AILimit> codexLimit(
        const std::optional<CodexRateLimits::Window>& window, const QString& key, std::optional<double> fetchedAt)
    {
        if (!window)
            return std::nullopt;
        AILimit limit;
        limit.id = QStringLiteral("codex-") + key;
        limit.tool = AITool::codex;
        const int64_t minutes = window->windowMinutes;
        if (minutes > 360)
            limit.title = minutes <= 10'080 ? QStringLiteral("This week") : QStringLiteral("This month");
        else
            limit.title = QString::number(minutes / 60) + QStringLiteral("-hour window");
        limit.percent = window->usedPercent;
        limit.resetsAt = window->resetsAt;
        limit.fetchedAt = fetchedAt;
        return limit;
    }

    // A past reset keeps a limit only while its figures are at most a week old.
    QList<AILimit> withoutStale(QList<AILimit> limits, double now)
    {
        limits.removeIf([now](const AILimit& l) {
            if (!l.resetsAt || !(*l.resetsAt < now))
                return false;
            return !(l.fetchedAt && *l.fetchedAt >= now - limitKeptAfterResetSeconds);
        });
        return limits;
    }

} // namespace

std::optional<CodexRateLimits> newestCodexRateLimits()
{
    struct LogFile {
        QString path;
        QDateTime modified;
    };
    std::vector<LogFile> files;
    // The Codex reader's own listing: regular files only, since a FIFO among
    // the newest would stop the read for good.
    for (const HistoryFile& log : historyFiles(AITool::codex)) {
        if (log.unreadable)
            continue;
        // A date that cannot be read sorts last.
        files.push_back({ log.path, QFileInfo(log.path).lastModified() });
    }
    std::stable_sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) {
        if (!a.modified.isValid() || !b.modified.isValid())
            return a.modified.isValid() && !b.modified.isValid();
        return a.modified > b.modified;
    });
    if (files.size() > size_t(codexFilesLooked))
        files.resize(codexFilesLooked);

    static constexpr std::string_view needle = "\"rate_limits\"";
    for (const LogFile& file : files) {
        std::optional<CodexRateLimits> found;
        readLines(file.path, 0, { needle }, [&](JsonObject line) {
            const auto payload = objectOf(line["payload"]);
            if (!payload)
                return;
            const auto rateLimits = objectOf((*payload)["rate_limits"]);
            if (!rateLimits)
                return;
            // The last record of the file wins.
            CodexRateLimits record;
            record.planType = textOf((*rateLimits)["plan_type"]);
            record.primary = codexWindow(*rateLimits, "primary");
            record.secondary = codexWindow(*rateLimits, "secondary");
            record.at = parseTimestamp(line["timestamp"]);
            found = std::move(record);
        });
        if (found)
            return found;
    }
    return std::nullopt;
}

std::optional<AIPlan> codexPlan(const CodexRateLimits& record)
{
    if (!record.planType)
        return std::nullopt;
    const QString& type = *record.planType;
    if (type == QLatin1String("plus"))
        return AIPlan { AITool::codex, QStringLiteral("Plus"), 20 };
    if (type == QLatin1String("pro"))
        return AIPlan { AITool::codex, QStringLiteral("Pro"), 200 };
    if (type == QLatin1String("free"))
        return AIPlan { AITool::codex, QStringLiteral("Free"), 0 };
    if (type == QLatin1String("team") || type == QLatin1String("business"))
        return AIPlan { AITool::codex, QStringLiteral("Business"), std::nullopt };
    if (type == QLatin1String("enterprise") || type == QLatin1String("edu"))
        return AIPlan { AITool::codex, type.left(1).toUpper() + type.mid(1), std::nullopt };
    return std::nullopt;
}

QList<AILimit> codexLimits(const CodexRateLimits& record)
{
    QList<AILimit> out;
    if (auto primary = codexLimit(record.primary, QStringLiteral("primary"), record.at))
        out.append(std::move(*primary));
    if (auto secondary = codexLimit(record.secondary, QStringLiteral("secondary"), record.at))
        out.append(std::move(*secondary));
    return out;
}

PlansAndLimits plansAndLimits(double now)
{
    PlansAndLimits out;
    ClaudeSettings claude = readClaudeSettings();
    const std::optional<CodexRateLimits> codex = newestCodexRateLimits();
    if (claude.plan)
        out.plans.append(*claude.plan);
    if (codex) {
        if (auto plan = codexPlan(*codex))
            out.plans.append(*plan);
    }
    out.limits = std::move(claude.limits);
    if (codex)
        out.limits.append(codexLimits(*codex));
    out.limits = withoutStale(std::move(out.limits), now);
    return out;
}

QList<AIPlan> plans()
{
    return plansAndLimits(0).plans;
}

QList<AILimit> limits(double now)
{
    return plansAndLimits(now).limits;
}

} // namespace AIUsageReader
