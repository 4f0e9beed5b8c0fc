#include "data/AICorpus.h"

#include "data/AIToolData.h"

#include <QString>

#include <algorithm>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Random {
    uint64_t state;
    explicit Random(uint64_t seed)
        : state(seed * 0x9e3779b97f4a7c15ULL + 0x632be59bd9b4e019ULL)
    {
    }
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    int64_t range(int64_t low, int64_t high) { return low + int64_t(next() % uint64_t(high - low + 1)); }
    bool chance(int percent) { return int(next() % 100) < percent; }
};

// Words for message text; none of them is a key the readers look for.
const char* const words[] = { "the", "function", "returns", "value", "file", "test", "build", "error", "line", "change",
    "module", "request", "parse", "string", "number", "check", "fix", "read", "write", "folder", "session", "result",
    "output", "input", "compiler", "merge", "index", "table", "column", "query" };

// A megabyte of plain text to slice tool results and messages from.
const std::string& textPool()
{
    static const std::string pool = [] {
        Random random(7);
        std::string text;
        while (text.size() < (1u << 20)) {
            text += words[random.next() % std::size(words)];
            text += random.chance(8) ? "\\n" : " ";
        }
        return text;
    }();
    return pool;
}

std::string_view slice(Random& random, size_t length)
{
    const std::string& pool = textPool();
    size_t at = random.next() % (pool.size() - length - 2);
    // Never cut an escape in half.
    while (at > 0 && pool[at - 1] == '\\')
        ++at;
    size_t end = at + length;
    while (end > at && pool[end - 1] == '\\')
        --end;
    return std::string_view(pool).substr(at, end - at);
}

std::string hex(Random& random, int digits)
{
    static const char h[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i)
        s.push_back(h[random.next() & 15]);
    return s;
}

std::string uuid(Random& random)
{
    return hex(random, 8) + "-" + hex(random, 4) + "-" + hex(random, 4) + "-" + hex(random, 4) + "-" + hex(random, 12);
}

std::string base58(Random& random, int length)
{
    static const char alphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < length; ++i)
        s.push_back(alphabet[random.next() % 58]);
    return s;
}

std::string isoTime(double t)
{
    const time_t whole = time_t(t);
    const int millis = int((t - double(whole)) * 1000);
    tm parts;
    gmtime_r(&whole, &parts);
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}

const char* const claudeModels[] = { "claude-sonnet-4-5-20250929", "claude-sonnet-4-5-20250929",
    "claude-opus-4-1-20250805", "claude-haiku-4-5-20251001", "claude-opus-4-5-20251101" };

// 2025-08-01 to 2025-10-01, UTC, unless the options give a window.
constexpr double corpusStart = 1754006400;
constexpr double corpusSpan = 61 * 86400;

double startIn(Random& random, const HistoryWindow& window)
{
    return window.start + double(random.next() % uint64_t(std::max(1.0, window.span)));
}

class Writer {
public:
    explicit Writer(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        file_ = std::fopen(path.c_str(), "wb");
    }
    ~Writer()
    {
        flush();
        if (file_)
            std::fclose(file_);
    }
    void operator<<(std::string_view text)
    {
        buffer_.append(text);
        written_ += text.size();
        if (buffer_.size() > (1u << 20))
            flush();
    }
    uint64_t written() const { return written_; }

private:
    void flush()
    {
        if (file_ && !buffer_.empty())
            std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.clear();
    }
    std::FILE* file_ = nullptr;
    std::string buffer_;
    uint64_t written_ = 0;
};

struct Totals {
    int64_t requests = 0, input = 0, output = 0, cacheRead = 0, cacheWrite = 0;
    void add(const Totals& o)
    {
        requests += o.requests;
        input += o.input;
        output += o.output;
        cacheRead += o.cacheRead;
        cacheWrite += o.cacheWrite;
    }
};

struct Conversation {
    std::string sessionId;
    std::string cwd;
    std::string project;
    bool sidechain = false;
};

struct Request {
    std::string messageId;
    std::string requestId;
    std::string model;
    int64_t input, output, cacheRead, cacheCreation, oneHour;
};

std::string usageJson(const Request& r)
{
    char text[400];
    snprintf(text, sizeof text,
        "{\"input_tokens\":%" PRId64 ",\"cache_creation_input_tokens\":%" PRId64 ",\"cache_read_input_tokens\":%" PRId64
        ",\"cache_creation\":{\"ephemeral_5m_input_tokens\":%" PRId64 ",\"ephemeral_1h_input_tokens\":%" PRId64
        "},\"output_tokens\":%" PRId64 ",\"service_tier\":\"standard\"}",
        r.input, r.cacheCreation, r.cacheRead, r.cacheCreation - r.oneHour, r.oneHour, r.output);
    return text;
}

std::string lineHead(const Conversation& c, const std::string& parent)
{
    return "{\"parentUuid\":" + (parent.empty() ? std::string("null") : "\"" + parent + "\"")
        + ",\"isSidechain\":" + (c.sidechain ? "true" : "false") + ",\"userType\":\"external\",\"cwd\":\"" + c.cwd
        + "\",\"sessionId\":\"" + c.sessionId + "\",\"version\":\"2.0.14\",\"gitBranch\":\"main\",";
}

// One request: an assistant line per content block, each repeating the usage,
// then the tool result the last block asked for.
void writeRequest(Writer& out, Random& random, const Conversation& c, const Request& r, double& t, std::string& parent)
{
    const int blocks = int(random.range(1, 3));
    const std::string usage = usageJson(r);
    for (int b = 0; b < blocks; ++b) {
        const std::string id = uuid(random);
        std::string content;
        if (b + 1 < blocks && b == 0 && random.chance(50))
            content = "[{\"type\":\"thinking\",\"thinking\":\""
                + std::string(slice(random, size_t(random.range(200, 1500)))) + "\",\"signature\":\""
                + base58(random, 120) + "\"}]";
        else if (b + 1 < blocks)
            content = "[{\"type\":\"text\",\"text\":\"" + std::string(slice(random, size_t(random.range(80, 700))))
                + "\"}]";
        else
            content = "[{\"type\":\"tool_use\",\"id\":\"toolu_" + base58(random, 24)
                + "\",\"name\":\"Bash\",\"input\":{\"command\":\""
                + std::string(slice(random, size_t(random.range(20, 200)))) + "\",\"description\":\""
                + std::string(slice(random, 40)) + "\"}}]";
        out << lineHead(c, parent) + "\"message\":{\"id\":\"" + r.messageId
                + "\",\"type\":\"message\",\"role\":\"assistant\",\"model\":\"" + r.model + "\",\"content\":" + content
                + ",\"stop_reason\":null,\"stop_sequence\":null,\"usage\":" + usage + "},\"requestId\":\"" + r.requestId
                + "\",\"type\":\"assistant\",\"uuid\":\"" + id + "\",\"timestamp\":\"" + isoTime(t) + "\"}\n";
        parent = id;
        t += double(random.range(1, 4)) + 0.25;
    }
    // The tool's result: several kilobytes, written twice as Claude Code does
    // (in the message and in toolUseResult).
    const std::string result(slice(random, size_t(random.range(1500, 6000))));
    const std::string id = uuid(random);
    out << lineHead(c, parent)
            + "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"tool_use_id\":\"toolu_"
            + base58(random, 24) + "\",\"type\":\"tool_result\",\"content\":\"" + result
            + "\",\"is_error\":false}]},\"uuid\":\"" + id + "\",\"timestamp\":\"" + isoTime(t)
            + "\",\"toolUseResult\":{\"stdout\":\"" + result + "\",\"stderr\":\"\",\"interrupted\":false}}\n";
    parent = id;
    t += double(random.range(2, 40));
}

Request newRequest(Random& random, const std::string& model)
{
    Request r;
    r.messageId = "msg_01" + base58(random, 22);
    r.requestId = "req_011" + base58(random, 21);
    r.model = model;
    r.input = random.range(1, 12);
    r.output = random.range(20, 2500);
    r.cacheRead = random.range(5000, 180000);
    r.cacheCreation = random.range(0, 8000);
    r.oneHour = random.chance(20) ? r.cacheCreation / 2 : 0;
    return r;
}

void count(Totals& totals, const Request& r)
{
    ++totals.requests;
    totals.input += r.input;
    totals.output += r.output;
    totals.cacheRead += r.cacheRead;
    totals.cacheWrite += r.cacheCreation;
}

std::string projectFolderName(const std::string& cwd)
{
    std::string name = cwd;
    for (char& ch : name) {
        if (ch == '/' || ch == '.')
            ch = '-';
    }
    return name;
}

// One conversation file of about `bytes`, and sometimes subagent files.
Totals writeConversation(const std::string& projects, const std::string& cwd, uint64_t seed, uint64_t bytes,
    uint64_t& written, int64_t& files, const HistoryWindow& window)
{
    Random random(seed);
    Totals totals;
    Conversation c { uuid(random), cwd, projectFolderName(cwd), false };
    const std::string folder = projects + "/" + c.project;
    const std::string path = folder + "/" + c.sessionId + ".jsonl";
    std::vector<Request> shared;
    double t = startIn(random, window);
    {
        Writer out(path);
        std::string parent;
        if (random.chance(30))
            out << "{\"type\":\"custom-title\",\"customTitle\":\"" + std::string(slice(random, 30))
                    + "\",\"sessionId\":\"" + c.sessionId + "\"}\n";
        const std::string model = claudeModels[random.next() % std::size(claudeModels)];
        while (out.written() < bytes) {
            // A prompt, then a few requests.
            const std::string id = uuid(random);
            out << lineHead(c, parent) + "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\""
                    + std::string(slice(random, size_t(random.range(40, 400)))) + "\"},\"uuid\":\"" + id
                    + "\",\"timestamp\":\"" + isoTime(t) + "\"}\n";
            parent = id;
            const int requests = int(random.range(1, 6));
            for (int i = 0; i < requests; ++i) {
                const Request r = newRequest(random, random.chance(90) ? model : "claude-haiku-4-5-20251001");
                writeRequest(out, random, c, r, t, parent);
                count(totals, r);
                if (shared.size() < 2 && random.chance(10))
                    shared.push_back(r);
            }
            t += random.chance(15) ? double(random.range(400, 7200)) : double(random.range(5, 120));
        }
        written += out.written();
        ++files;
    }
    // Subagents: their own requests, and now and then one of the parent's
    // logged again.
    if (random.chance(20)) {
        const int agents = int(random.range(1, 2));
        for (int a = 0; a < agents; ++a) {
            Conversation agent = c;
            agent.sidechain = true;
            Writer out(folder + "/" + c.sessionId + "/subagents/agent-" + hex(random, 8) + ".jsonl");
            std::string parent;
            double at = t - double(random.range(600, 3000));
            for (const Request& r : shared)
                writeRequest(out, random, agent, r, at, parent); // counted once, already
            const int requests = int(random.range(3, 25));
            for (int i = 0; i < requests; ++i) {
                const Request r = newRequest(random, "claude-haiku-4-5-20251001");
                writeRequest(out, random, agent, r, at, parent);
                count(totals, r);
            }
            written += out.written();
            ++files;
        }
    }
    return totals;
}

// A long session of prompts and tool output with no model request in it.
void writeLargeFileWithoutUsage(
    const std::string& projects, uint64_t seed, uint64_t bytes, uint64_t& written, const HistoryWindow& window)
{
    Random random(seed);
    Conversation c { uuid(random), "/home/dev/work/logs", "-home-dev-work-logs", false };
    Writer out(projects + "/" + c.project + "/" + c.sessionId + ".jsonl");
    std::string parent;
    double t = window.start;
    while (out.written() < bytes) {
        const std::string id = uuid(random);
        const std::string result(slice(random, size_t(random.range(4000, 60000))));
        out << lineHead(c, parent)
                + "\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":[{\"type\":\"text\",\"text\":\""
                + result + "\"}]},\"uuid\":\"" + id + "\",\"timestamp\":\"" + isoTime(t) + "\"}\n";
        parent = id;
        t += 7;
    }
    written += out.written();
}

// Codex rollouts in their dated folders, written by the shared Codex writer.
// With contentAtFileTime, each session starts when its file name says;
// otherwise its lines keep the Codex writer's own dates.
void writeCodex(const std::string& home, int files, uint64_t seed, uint64_t& written, const HistoryWindow& window,
    bool contentAtFileTime)
{
    Random random(seed);
    for (int f = 0; f < files; ++f) {
        const double t = startIn(random, window);
        const std::string when = isoTime(t);
        const std::string path = home + "/.codex/sessions/" + when.substr(0, 4) + "/" + when.substr(5, 2) + "/"
            + when.substr(8, 2) + "/rollout-" + when.substr(0, 19) + "-" + uuid(random) + ".jsonl";
        written += uint64_t(writeCodexSession(QString::fromStdString(path), int(random.range(5, 120)),
            seed + uint64_t(f), contentAtFileTime ? HistoryWindow { t, 1 } : HistoryWindow {}));
    }
}

void writeGemini(const std::string& home, int chats, uint64_t seed, uint64_t& written, const HistoryWindow& window)
{
    Random random(seed);
    for (int f = 0; f < chats; ++f) {
        const std::string hash = hex(random, 64);
        const std::string folder = home + "/.gemini/tmp/" + hash;
        {
            Writer root(folder + "/.project_root");
            root << "/home/dev/code/app-" + std::to_string(random.range(1, 20)) + "\n";
        }
        const std::string id = uuid(random);
        double t = startIn(random, window);
        Writer out(folder + "/chats/session-" + isoTime(t).substr(0, 16) + "-" + id.substr(0, 8) + ".json");
        out << "{\"sessionId\":\"" + id + "\",\"projectHash\":\"" + hash + "\",\"startTime\":\"" + isoTime(t)
                + "\",\"messages\":[";
        const int messages = int(random.range(4, 80));
        for (int i = 0; i < messages; ++i) {
            t += double(random.range(5, 240));
            if (i > 0)
                out << ",";
            if (i % 2 == 0) {
                out << "{\"id\":\"" + uuid(random) + "\",\"timestamp\":\"" + isoTime(t)
                        + "\",\"type\":\"user\",\"content\":\"" + std::string(slice(random, 200)) + "\"}";
            } else {
                const int64_t input = random.range(1000, 60000), cached = random.range(0, input),
                              output = random.range(10, 2000);
                char tokens[200];
                snprintf(tokens, sizeof tokens,
                    "{\"input\":%" PRId64 ",\"output\":%" PRId64 ",\"cached\":%" PRId64
                    ",\"thoughts\":%d,\"tool\":0,\"total\":%" PRId64 "}",
                    input, output, cached, 120, input + output + 120);
                out << "{\"id\":\"" + uuid(random) + "\",\"timestamp\":\"" + isoTime(t)
                        + "\",\"type\":\"gemini\",\"content\":\"" + std::string(slice(random, 800))
                        + "\",\"thoughts\":[],\"tokens\":" + tokens + ",\"model\":\"gemini-2.5-pro\"}";
            }
        }
        out << "],\"lastUpdated\":\"" + isoTime(t) + "\"}\n";
        written += out.written();
    }
}

} // namespace

AICorpusOptions monthOfAIHistories(const std::string& home, double now, uint64_t seed)
{
    AICorpusOptions ai;
    ai.home = home;
    ai.claudeBytes = uint64_t(20) << 20;
    ai.claudeProjects = 7;
    ai.claudeConversations = 130;
    ai.largeFilesWithoutUsage = 0;
    ai.codexFiles = 36;
    ai.geminiChats = 16;
    ai.opencodeSessions = 26;
    ai.cursorComposers = 20;
    ai.seed = seed;
    ai.threads = 2;
    ai.window = HistoryWindow { now - 30 * 86400.0, 30 * 86400.0 - 6 * 3600.0 };
    return ai;
}

AICorpusTotals generateAICorpus(const AICorpusOptions& options)
{
    const HistoryWindow window = options.window.value_or(HistoryWindow { corpusStart, corpusSpan });
    const HistoryWindow toolWindow = options.window.value_or(HistoryWindow {});
    const bool codexAtFileTime = options.window.has_value();
    const std::string projects = options.home + "/.claude/projects";
    fs::create_directories(projects);
    AICorpusTotals result;

    // Very large files without a single usage line first.
    uint64_t largeBytes = 0;
    for (int i = 0; i < options.largeFilesWithoutUsage; ++i)
        writeLargeFileWithoutUsage(
            projects, options.seed + 1000 + uint64_t(i), options.largeFileBytes, largeBytes, window);
    result.claudeFiles += options.largeFilesWithoutUsage;

    // Conversation sizes: most small, some large (a skewed spread as real
    // histories have), scaled to fill the rest of the budget.
    const uint64_t budget = options.claudeBytes > largeBytes ? options.claudeBytes - largeBytes : 0;
    std::vector<double> weights(size_t(options.claudeConversations));
    Random sizes(options.seed);
    double weightSum = 0;
    for (double& w : weights) {
        const double u = double(sizes.next() % 1000000) / 1000000.0;
        w = 0.05 + u * u * u * 4;
        weightSum += w;
    }
    std::vector<std::string> folders;
    for (int p = 0; p < options.claudeProjects; ++p)
        folders.push_back("/home/dev/" + std::string(p % 3 == 0 ? "work" : "src") + "/project-" + std::to_string(p));

    std::atomic<size_t> next { 0 };
    std::mutex mutex;
    Totals totals;
    uint64_t written = largeBytes;
    int64_t files = result.claudeFiles;
    auto work = [&] {
        Totals mine;
        uint64_t myBytes = 0;
        int64_t myFiles = 0;
        for (size_t i = next++; i < weights.size(); i = next++) {
            const uint64_t bytes = uint64_t(double(budget) * weights[i] / weightSum);
            mine.add(writeConversation(
                projects, folders[i % folders.size()], options.seed * 7919 + i, bytes, myBytes, myFiles, window));
        }
        std::lock_guard lock(mutex);
        totals.add(mine);
        written += myBytes;
        files += myFiles;
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, options.threads); ++t)
        pool.emplace_back(work);
    for (std::thread& thread : pool)
        thread.join();
    result.requests = totals.requests;
    result.input = totals.input;
    result.output = totals.output;
    result.cacheRead = totals.cacheRead;
    result.cacheWrite = totals.cacheWrite;
    result.claudeBytes = written;
    result.claudeFiles = files;

    uint64_t others = 0;
    writeCodex(options.home, options.codexFiles, options.seed + 1, others, window, codexAtFileTime);
    writeGemini(options.home, options.geminiChats, options.seed + 2, others, window);
    buildOpencodeDatabase(QString::fromStdString(options.home + "/.local/share/opencode/opencode.db"),
        std::max(1, options.opencodeSessions / 4), 3, 20, options.seed + 3, toolWindow);
    buildCursorDatabase(QString::fromStdString(options.home + "/.config/Cursor/User/globalStorage/state.vscdb"),
        options.cursorComposers, 25, options.seed + 4, toolWindow);
    result.allBytes = written + others;
    result.allFiles = files + options.codexFiles + options.geminiChats;
    return result;
}

void appendClaudeRequest(const std::string& path, uint64_t seed)
{
    Random random(seed);
    Conversation c { uuid(random), "/home/dev/src/appended", "", false };
    std::string text;
    {
        // Write into memory first, then append in one go.
        const std::string scratch = path + ".append";
        {
            Writer out(scratch);
            double t = corpusStart + corpusSpan + double(seed % 100000);
            std::string parent;
            writeRequest(out, random, c, newRequest(random, claudeModels[0]), t, parent);
        }
        std::FILE* in = std::fopen(scratch.c_str(), "rb");
        char buffer[1 << 16];
        size_t n;
        while (in && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            text.append(buffer, n);
        if (in)
            std::fclose(in);
        fs::remove(scratch);
    }
    std::FILE* out = std::fopen(path.c_str(), "ab");
    if (!out)
        return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}
