#include "core/aiusage/Codex.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"

#include <QFileInfo>

#include <algorithm>
#include <string>

namespace AIUsageReader {

namespace {

    const CodexPrice prices[] = {
        { "gpt-5.6-terra", { 2, 0.2, 12 }, CodexRates { 4, 0.4, 18 } },
        { "gpt-5.5", { 5, 0.5, 30 }, CodexRates { 10, 1, 45 } },
        { "gpt-5.4", { 2.5, 0.25, 15 }, CodexRates { 5, 0.5, 22.5 } },
        { "gpt-5.3", { 1.75, 0.175, 14 }, std::nullopt },
        { "gpt-5.2", { 1.75, 0.175, 14 }, std::nullopt },
        { "gpt-5.1", { 1.25, 0.125, 10 }, std::nullopt },
        { "gpt-5-mini", { 0.25, 0.025, 2 }, std::nullopt },
        { "gpt-5", { 1.25, 0.125, 10 }, std::nullopt },
    };

    // A prompt of more than this many tokens (not this many) is long-context.
    constexpr int64_t longContextThreshold = 272000;

    // A JSON string's text; it stays readable until the next line is parsed.
    std::optional<std::string_view> stringField(const JsonObject& object, std::string_view key)
    {
        const auto value = object[key];
        return value ? value->string() : std::nullopt;
    }

    std::optional<QString> textField(const JsonObject& object, std::string_view key)
    {
        const auto text = stringField(object, key);
        return text ? std::optional(fromUtf8(*text)) : std::nullopt;
    }

    std::optional<JsonObject> objectField(const JsonObject& object, std::string_view key)
    {
        const auto value = object[key];
        return value ? value->object() : std::nullopt;
    }

    // One turn's usage as a token-count record reports it.
    struct TurnUsage {
        int64_t total = 0;
        int64_t input = 0;
        int64_t cached = 0;
        int64_t output = 0;
        int64_t cacheWrite = 0;
    };

    // The running total and the last turn's usage; none unless "info" and both
    // usage objects are there.
    std::optional<TurnUsage> readUsage(const JsonObject& payload)
    {
        const auto info = objectField(payload, "info");
        if (!info)
            return std::nullopt;
        TurnUsage usage;
        const auto total = objectField(*info, "total_token_usage");
        if (!total)
            return std::nullopt;
        usage.total = countField(*total, "total_tokens");
        const auto last = objectField(*info, "last_token_usage");
        if (!last)
            return std::nullopt;
        usage.input = countField(*last, "input_tokens");
        usage.cached = countField(*last, "cached_input_tokens");
        usage.output = countField(*last, "output_tokens");
        usage.cacheWrite = countField(*last, "cache_write_input_tokens");
        return usage;
    }

} // namespace

std::span<const CodexPrice> codexPrices()
{
    return prices;
}

double codexCost(std::string_view model, int64_t uncachedInput, int64_t cachedInput, int64_t output)
{
    std::string lower(model);
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    for (const CodexPrice& price : prices) {
        if (!std::string_view(lower).starts_with(price.prefix))
            continue;
        const CodexRates& rates = uncachedInput + cachedInput > longContextThreshold && price.longContext
            ? *price.longContext
            : price.rates;
        return (double(output) * rates.output
                   + (double(cachedInput) * rates.cached + double(uncachedInput) * rates.input))
            / 1000000;
    }
    return 0;
}

void codexLine(const JsonObject& record, CodexFileState& state)
{
    // Read each value before the next lookup: a lookup ends the earlier values
    // (their texts stay).
    const std::optional<std::string_view> type = stringField(record, "type");
    std::optional<double> time;
    if (const auto timestamp = record["timestamp"])
        time = parseTimestamp(timestamp);
    const auto payloadValue = record["payload"];
    const std::optional<JsonObject> payload = payloadValue ? payloadValue->object() : std::nullopt;

    if (type == "session_meta") {
        // A later session_meta without a folder forgets the earlier one.
        state.cwd = payload ? textField(*payload, "cwd") : std::nullopt;
        return;
    }
    if (type == "turn_context") {
        if (!payload)
            return;
        if (auto model = textField(*payload, "model"))
            state.model = std::move(*model);
        if (!state.cwd)
            state.cwd = textField(*payload, "cwd");
        return;
    }
    if (!payload || stringField(*payload, "type") != "token_count" || !time)
        return;
    const std::optional<TurnUsage> usage = readUsage(*payload);
    if (!usage)
        return;
    // A total that did not grow repeats a turn already counted.
    if (usage->total <= state.largestTotal)
        return;
    state.largestTotal = usage->total;

    int64_t uncached = usage->input;
    if (!subtractChecked(uncached, usage->cached))
        return; // no tool writes such counts; leave the turn out rather than wrap around
    uncached = std::max<int64_t>(uncached, 0);
    const QByteArray model = state.model.toUtf8();
    const double cost
        = codexCost(std::string_view(model.constData(), size_t(model.size())), uncached, usage->cached, usage->output);
    state.builder.addRecord(*time, state.model, { uncached, usage->output, usage->cached, usage->cacheWrite }, cost);
}

QList<AISession> readCodexFile(const QString& path)
{
    CodexFileState state;
    static const std::vector<std::string_view> needles = { "\"session_meta\"", "\"turn_context\"", "\"token_count\"" };
    readLines(path, 0, needles, [&](JsonObject record) { codexLine(record, state); });
    const QString id = QStringLiteral("codex-") + QFileInfo(path).completeBaseName();
    const std::optional<AISession> session
        = state.builder.finish(id, AITool::codex, projectName(state.cwd), std::nullopt);
    if (!session)
        return {};
    return { *session };
}

} // namespace AIUsageReader
