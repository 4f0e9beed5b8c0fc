#include "core/aiusage/ClaudeCode.h"

#include "core/aiusage/HistoryFiles.h"
#include "core/aiusage/TokenSums.h"
#include "core/base/Json.h"
#include "core/base/JsonText.h"
#include "core/seams/RegularFile.h"

#include <QStringList>

#include <sys/stat.h>

namespace AIUsageReader {

namespace {

    const ClaudePrice prices[] = {
        { "fable-5-1", 10, 12.5, 20, 0.25, 50 },
        { "mythos-5-1", 10, 12.5, 20, 0.25, 50 },
        { "fable-5", 10, 12.5, 20, 1.0, 50 },
        { "mythos-5", 10, 12.5, 20, 1.0, 50 },
        { "opus-5-5", 4, 5, 8, 0.2, 20 },
        { "opus-5", 5, 6.25, 10, 0.5, 25 },
        { "opus-4-8", 5, 6.25, 10, 0.5, 25 },
        { "opus-4-7", 5, 6.25, 10, 0.5, 25 },
        { "opus-4-6", 5, 6.25, 10, 0.5, 25 },
        { "opus-4-5", 5, 6.25, 10, 0.5, 25 },
        { "opus-4", 15, 18.75, 30, 1.5, 75 },
        { "sonnet-5-5", 2, 2.5, 4, 0.1, 10 },
        { "sonnet-5", 2, 2.5, 4, 0.2, 10 },
        { "sonnet-4", 3, 3.75, 6, 0.3, 15 },
        { "haiku-5-5", 0.1, 0.125, 0.2, 0.01, 0.5 },
        { "haiku-4-5", 1, 1.25, 2, 0.1, 5 },
    };

    // haiku-5-5 for one usage item whose prompt exceeds the long-context threshold.
    const ClaudePrice haiku55LongContext = { "haiku-5-5", 0.5, 0.625, 1.0, 0.05, 2.5 };
    constexpr int64_t longContextThreshold = 100000;
    constexpr double webSearchPrice = 0.01;

    constexpr std::string_view claudePrefix = "claude-";

    // Lower case, with every "claude-" taken out: claude-opus-4-5-20251101 is
    // priced as opus-4-5-20251101.
    std::string priceIdentifier(std::string_view model)
    {
        std::string lower(model);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        std::string out;
        out.reserve(lower.size());
        for (size_t i = 0; i < lower.size();) {
            if (std::string_view(lower).substr(i, claudePrefix.size()) == claudePrefix) {
                i += claudePrefix.size();
                continue;
            }
            out.push_back(lower[i++]);
        }
        return out;
    }

    struct UsageItem {
        int64_t input = 0;
        int64_t output = 0;
        int64_t cacheRead = 0;
        int64_t cacheCreation = 0;
        int64_t oneHour = 0;
        int64_t webSearches = 0;
    };

    UsageItem readItem(const JsonObject& usage)
    {
        UsageItem item;
        item.input = countField(usage, "input_tokens");
        item.output = countField(usage, "output_tokens");
        item.cacheRead = countField(usage, "cache_read_input_tokens");
        item.cacheCreation = countField(usage, "cache_creation_input_tokens");
        if (const auto creation = usage["cache_creation"]) {
            if (const auto object = creation->object())
                item.oneHour = countField(*object, "ephemeral_1h_input_tokens");
        }
        item.oneHour = std::min(item.oneHour, item.cacheCreation);
        if (const auto tools = usage["server_tool_use"]) {
            if (const auto object = tools->object())
                item.webSearches = countField(*object, "web_search_requests");
        }
        return item;
    }

    // The text of an id as a JavaScript reader keys its requests: a JSON
    // string's characters (two that JSON.parse holds apart stay apart), a
    // number as JavaScript writes it (12 and 12.0 are one id), any other
    // value as its JSON text, an absent value as nothing.
    void appendIdText(std::string& out, const std::optional<JsonValue>& value)
    {
        if (!value || value->appendExactString(out))
            return;
        const std::string_view raw = value->rawJson().value_or(std::string_view());
        bool integer = false;
        if (!raw.empty() && JsonText::numberLength(raw.data(), raw.data() + raw.size(), integer) == raw.size())
            out += JsonText::javascriptNumber(JsonText::numberValue(raw));
        else
            out += raw;
    }

} // namespace

std::span<const ClaudePrice> claudePrices()
{
    return prices;
}

double claudeCost(std::string_view model, int64_t input, int64_t cacheWrite5m, int64_t cacheWrite1h, int64_t cacheRead,
    int64_t output, int64_t webSearches)
{
    const std::string id = priceIdentifier(model);
    const ClaudePrice* row = nullptr;
    for (const ClaudePrice& price : prices) {
        if (std::string_view(id).starts_with(price.prefix)) {
            row = &price;
            break;
        }
    }
    if (!row)
        return 0;
    if (std::string_view(id).starts_with("haiku-5-5")
        && double(input) + double(cacheWrite5m) + double(cacheWrite1h) + double(cacheRead)
            > double(longContextThreshold))
        row = &haiku55LongContext;
    return (double(input) * row->input + double(cacheWrite5m) * row->cacheWrite5m
               + double(cacheWrite1h) * row->cacheWrite1h + double(cacheRead) * row->cacheRead
               + double(output) * row->output)
        / 1000000.0
        + double(webSearches) * webSearchPrice;
}

int64_t usageTokens(const JsonObject& usage)
{
    int64_t sum = 0;
    for (const std::string_view key :
        { "input_tokens", "output_tokens", "cache_read_input_tokens", "cache_creation_input_tokens" })
        sum = saturatingAdd(sum, countField(usage, key));
    return sum;
}

QString claudeSessionId(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (components.size() >= 3 && components[components.size() - 2] == QLatin1String("subagents"))
        return QStringLiteral("claude-") + components[components.size() - 3];
    const QString name = components.isEmpty() ? QString() : components.last();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("claude-") + (dot > 0 ? name.left(dot) : name);
}

ClaudeFileState::ClaudeFileState(const KeySet& seenKeys, const std::optional<ClaudeContinuation>& continuation)
    : seen(seenKeys)
    , builder(continuation ? continuation->previous : std::nullopt)
{
    if (!continuation)
        return;
    if (continuation->previous)
        title = continuation->previous->title;
    fileKeys.reserve(continuation->keys.size());
    for (const uint64_t key : continuation->keys)
        fileKeys.insert(key);
    newKeys = continuation->keys;
}

void claudeLine(const JsonObject& record, ClaudeFileState& state)
{
    // Everything is taken from the record first and acted on afterwards, so the
    // order of the record's keys does not matter and a record that lacks
    // something leaves no trace.
    if (const auto type = record["type"]) {
        if (type->string() == std::string_view("custom-title")) {
            const auto customTitle = record["customTitle"];
            const auto text = customTitle ? customTitle->string() : std::nullopt;
            state.title = text ? std::optional<QString>(fromUtf8(*text)) : std::nullopt;
            return;
        }
    }

    std::optional<std::string_view> cwd;
    if (const auto value = record["cwd"])
        cwd = value->string();

    const auto messageValue = record["message"];
    const auto message = messageValue ? messageValue->object() : std::nullopt;
    if (!message)
        return;
    std::string dedupText;
    appendIdText(dedupText, (*message)["id"]);
    std::optional<std::string_view> model;
    if (const auto value = (*message)["model"])
        model = value->string();
    const auto usageValue = (*message)["usage"];
    const auto usage = usageValue ? usageValue->object() : std::nullopt;
    if (!usage)
        return;

    std::vector<UsageItem> items;
    const UsageItem whole = readItem(*usage);
    int64_t wholeTokens = 0;
    if (!addChecked(wholeTokens, whole.input) || !addChecked(wholeTokens, whole.output)
        || !addChecked(wholeTokens, whole.cacheRead) || !addChecked(wholeTokens, whole.cacheCreation))
        return;
    if (wholeTokens != 0) {
        items.push_back(whole);
    } else if (const auto iterations = (*usage)["iterations"]) {
        // Only a list made wholly of objects holds items.
        bool allObjects = true;
        if (const auto list = iterations->array()) {
            list->forEach([&](JsonValue element) {
                const auto object = element.object();
                if (!object)
                    return allObjects = false;
                items.push_back(readItem(*object));
                return true;
            });
        }
        if (!allObjects)
            items.clear();
    }

    dedupText.push_back('|');
    appendIdText(dedupText, record["requestId"]);
    const auto time = parseTimestamp(record["timestamp"]);
    if (!time)
        return;

    if (dedupText != "|") {
        const uint64_t key = dedupKey(dedupText);
        if (state.fileKeys.contains(key) || state.seen.contains(key))
            return; // counted before
        state.fileKeys.insert(key);
        state.newKeys.push_back(key);
    }

    if (!state.workingFolder && cwd)
        state.workingFolder = fromUtf8(*cwd);

    const std::string_view modelText = model.value_or(std::string_view("claude"));
    int64_t input = 0, output = 0, cacheRead = 0, cacheWrite = 0;
    double cost = 0;
    for (const UsageItem& item : items) {
        if (!addChecked(input, item.input) || !addChecked(output, item.output) || !addChecked(cacheRead, item.cacheRead)
            || !addChecked(cacheWrite, item.cacheCreation))
            return; // counts no tool writes; leave such a record out rather than wrap around
        cost += claudeCost(modelText, item.input, item.cacheCreation - item.oneHour, item.oneHour, item.cacheRead,
            item.output, item.webSearches);
    }
    int64_t total = 0;
    if (!addChecked(total, input) || !addChecked(total, output) || !addChecked(total, cacheRead)
        || !addChecked(total, cacheWrite))
        return;
    if (total < 1)
        return; // no tokens; its key stays taken

    if (state.lastModelText.isNull() || state.lastModel != modelText) {
        state.lastModel = std::string(modelText);
        state.lastModelText = fromUtf8(modelText);
    }
    state.builder.addRecord(*time, state.lastModelText, { input, output, cacheRead, cacheWrite }, cost);
}

namespace {

    // Whether the open file is the one the continuation was read from and
    // still holds the same bytes before its offset; `hash` then holds those
    // bytes, ready to take the ones read next.
    bool stillHolds(int fd, const struct stat& info, const ClaudeContinuation& continuation, StreamHash& hash)
    {
        const std::optional<FileFingerprint>& known = continuation.fingerprint;
        if (!known || known->device != uint64_t(info.st_dev) || known->inode != uint64_t(info.st_ino)
            || continuation.offset > int64_t(info.st_size))
            return false;
        return hashFileStart(fd, continuation.offset, hash) && hash.value() == known->hash;
    }

} // namespace

ClaudeFileResult readClaudeFile(
    const QString& path, const std::optional<ClaudeContinuation>& continuation, const KeySet& seen)
{
    static const std::vector<std::string_view> needles { "\"usage\"", "\"custom-title\"" };
    ClaudeFileResult result;
    struct stat info;
    const FileDescriptor file = openHistoryFile(path, &info);
    if (!file) {
        // Nothing read: what was given stands, to be tried again once the
        // file changes.
        if (continuation) {
            result.offset = continuation->offset;
            result.keys = continuation->keys;
            if (continuation->previous)
                result.sessions.append(*continuation->previous);
            result.fingerprint = continuation->fingerprint;
            result.continued = true;
        }
        return result;
    }

    StreamHash hash;
    std::optional<ClaudeContinuation> from;
    if (continuation && stillHolds(file.get(), info, *continuation, hash))
        from = continuation;
    else
        hash = StreamHash();
    // Only the bytes the file held when it was opened are read, however fast
    // it grows meanwhile.
    const int64_t size = int64_t(info.st_size);
    std::optional<ClaudeFileState> state;
    for (;;) {
        state.emplace(seen, from);
        result.offset = readLines(
            path, file.get(), size, from ? from->offset : 0, needles,
            [&](JsonObject record) { claudeLine(record, *state); },
            [&](const char* data, size_t length) { hash.add(data, length); });
        if (!from || !state->builder.outOfOrder())
            break;
        // A new line reaches back into time the session already covers:
        // read the file whole, as a first read would.
        from.reset();
        hash = StreamHash();
    }

    const std::optional<AISession>& previous = from ? from->previous : std::nullopt;
    QString project;
    if (state->workingFolder)
        project = projectName(state->workingFolder);
    else if (previous)
        project = previous->project;
    else
        project = QStringLiteral("Unknown");

    if (auto session = state->builder.finish(claudeSessionId(path), AITool::claude, project, state->title))
        result.sessions.append(std::move(*session));
    else if (previous)
        result.sessions.append(*previous);
    result.keys = std::move(state->newKeys);
    result.continued = bool(from);
    // The hash has seen exactly the bytes up to the offset unless the file
    // was cut short under the read; a fingerprint that does not match sends
    // the next read back to the start.
    if (hash.length() == result.offset)
        result.fingerprint = FileFingerprint { uint64_t(info.st_dev), uint64_t(info.st_ino), hash.value() };
    return result;
}

} // namespace AIUsageReader
