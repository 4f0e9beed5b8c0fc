#include "data/AISessionsData.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

const char* const modelsOf[5][3] = {
    { "claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5-20251001" },
    { "gpt-5-codex", "gpt-5", "gpt-5.1-codex-max" },
    { "auto", "claude-4-sonnet", "gpt-5" },
    { "anthropic/claude-sonnet-4", "openai/gpt-5", "qwen3-coder" },
    { "gemini-2.5-pro", "gemini-2.5-flash", "gemini-2.5-flash-lite" },
};

} // namespace

QList<AISession> generateAISessions(uint64_t seed, const AISessionsOptions& options)
{
    std::mt19937_64 engine(seed);
    const auto uniform = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); };
    const auto below = [&](int n) { return std::min(n - 1, static_cast<int>(uniform() * n)); };

    const QDate firstDay = options.lastDay.addDays(1 - options.days);
    QList<AISession> sessions;
    int64_t buckets = 0;
    int serial = 0;
    while (buckets < options.buckets) {
        const QDate date = firstDay.addDays(below(options.days));
        const double start
            = static_cast<double>(QDateTime(date, QTime(8 + below(12), below(60)), Qt::LocalTime).toSecsSinceEpoch());
        const int hours = 1 + static_cast<int>(std::min(39.0, -12.0 * std::log(1.0 - uniform())));
        const AITool tool = AITool::allCases[std::min(4, static_cast<int>(std::pow(uniform(), 1.8) * 5))];
        const int models = 1 + below(3);

        AISession s;
        s.id = tool.sessionIdPrefix() + QString::number(++serial);
        s.tool = tool;
        s.project = QStringLiteral("project-%1").arg(below(options.projects));
        s.start = start;
        for (int h = 0; h < hours; ++h) {
            const double hourStart = start + h * 3600.0;
            const double active = 300 + uniform() * 2400;
            s.spans.append({ hourStart, hourStart + active });
            s.active += active;
            for (int m = 0; m < models; ++m) {
                AIBucket b;
                b.hour = static_cast<int64_t>(hourStart / 3600);
                b.model = QString::fromLatin1(modelsOf[static_cast<int>(static_cast<AITool::Value>(tool))][m]);
                b.input = 1000 + below(50'000);
                b.output = 200 + below(8'000);
                b.cacheRead = below(400'000);
                b.cacheWrite = below(30'000);
                b.active = active / models;
                b.cost = (b.input * 3 + b.output * 15 + b.cacheRead * 0.3 + b.cacheWrite * 3.75) / 1e6;
                s.buckets.append(b);
                ++buckets;
            }
        }
        s.end = s.spans.last().end;
        sessions.append(std::move(s));
    }
    std::stable_sort(
        sessions.begin(), sessions.end(), [](const AISession& a, const AISession& b) { return a.end > b.end; });
    return sessions;
}

int64_t bucketCount(const QList<AISession>& sessions)
{
    int64_t n = 0;
    for (const AISession& s : sessions)
        n += s.buckets.size();
    return n;
}
