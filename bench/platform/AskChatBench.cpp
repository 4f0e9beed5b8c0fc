// What the Ask chat costs per streamed chunk of a reply, apart from the
// model's own work:
//   ChatStreamDecode   reading one event-stream chunk (line split, JSON,
//                      adding the delta to the reply)
//   ChatStreamLongLine reading one event line of many megabytes, 16 KB a read
//   ChatStreamManyCalls reading a reply of 1,500, 15,000 and 150,000 tool
//                      calls whole, and 150,000 within Ask's reply limits
//   ChatSnapshot       the chat taking one snapshot of the whole reply so far
//                      (replacing the last message, announcing the change)
//   ChatOverLoopback   the whole road, from a scripted server on the loopback
//                      interface through Qt's network stack, the decoder and
//                      the chat: a reply of `chunks` chunks, timed from the
//                      question to the final reply.

#include "core/ask/AskChat.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "data/BenchMain.h"
#include "platform/fake/FakeLanguageModel.h"
#include "platform/linux/ChatStream.h"
#include "platform/linux/LocalModelServer.h"
#include "tests/platform/linux/ScriptedModelServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

// A word and a blank, as a local model streams a token at a time.
QString token(int i)
{
    static const QStringList words { "You", "were", "on", "screen", "for", "2h", "05m", "today,", "mostly", "in",
        "Figma", "and", "Slack." };
    return words.at(i % words.size()) + QLatin1Char(' ');
}

void ChatStreamDecode(benchmark::State& state)
{
    const int chunks = static_cast<int>(state.range(0));
    QByteArray body;
    for (int i = 0; i < chunks; ++i)
        body += sseText(token(i));
    body += sseFinish("stop") + sseDone();
    for (auto _ : state) {
        ChatStream stream;
        // As the network hands it over: a few kilobytes a read.
        for (qsizetype at = 0; at < body.size(); at += 4096)
            stream.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(4096, body.size() - at)));
        stream.end();
        benchmark::DoNotOptimize(stream.text().size());
    }
    state.SetItemsProcessed(state.iterations() * chunks);
}
BENCHMARK(ChatStreamDecode)->Arg(100)->Arg(1000);

// One event line of `megabytes` MB, its text a single delta, arriving 16 KB a
// read, read whole (no limits): the time grows with the line's length, each
// byte looked at once.
void ChatStreamLongLine(benchmark::State& state)
{
    const QByteArray stretch(16 * 1024, 'b');
    const qint64 reads = state.range(0) * 64;
    for (auto _ : state) {
        ChatStream stream;
        stream.feed(R"(data: {"choices":[{"index":0,"delta":{"content":")");
        for (qint64 i = 0; i < reads; ++i)
            stream.feed(stretch);
        stream.feed("\"}}]}\n\n");
        stream.end();
        if (stream.text().size() != reads * stretch.size())
            state.SkipWithError("the line did not read whole");
    }
    state.SetBytesProcessed(state.iterations() * reads * stretch.size());
}
BENCHMARK(ChatStreamLongLine)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

// A reply of 150,000 tool calls that each hold only their own index (2.4 MB,
// in events of 6,000 calls), fed in 4 KB reads: read whole with no limits
// (range 0), where placing each call must not walk the calls before it, and
// with Ask's reply limits (range 1), where the calls count toward the cap and
// the reply is cut long before its end.
void ChatStreamManyCalls(benchmark::State& state)
{
    const int count = int(state.range(1));
    QByteArray body;
    for (int first = 0; first < count; first += 6000) {
        QByteArray calls;
        for (int n = first; n < std::min(count, first + 6000); ++n)
            calls += (calls.isEmpty() ? "" : ",") + QByteArray(R"({"index":)") + QByteArray::number(n) + '}';
        body += R"(data: {"choices":[{"index":0,"delta":{"tool_calls":[)" + calls + "]}}]}\n\n";
    }
    body += sseFinish("tool_calls") + sseDone();
    const bool limited = state.range(0) != 0;
    for (auto _ : state) {
        ChatStream stream = limited ? ChatStream(LocalModelServer::replyLimits(AskChat::replyTokens)) : ChatStream();
        for (qsizetype at = 0; at < body.size() && !stream.cut(); at += 4096)
            stream.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(4096, body.size() - at)));
        stream.end();
        if (!limited && stream.toolCalls().size() != count)
            state.SkipWithError("the calls did not read whole");
        state.counters["calls"] = double(stream.toolCalls().size());
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
// Args: Ask's limits (0 none, 1 Ask's) and the calls; the reply read whole
// grows in proportion with its calls, 1,500 to 150,000.
BENCHMARK(ChatStreamManyCalls)
    ->ArgNames({ "limited", "calls" })
    ->Args({ 0, 1500 })
    ->Args({ 0, 15000 })
    ->Args({ 0, 150000 })
    ->Args({ 1, 150000 })
    ->Unit(benchmark::kMillisecond);

struct ChatFixture {
    QTemporaryDir dir;
    Database db { dir.filePath("bench.sqlite") };
    MemorySettings settings;
    FakeClock clock { 1'747'000'000 };
    FakeTimers timers { clock };
    AskTools::Dependencies tools { [this] {
                                      return AskContext { db, settings, {}, 0, clock.now(), {}, {}, {} };
                                  },
        nullptr, timers };
};

void ChatSnapshot(benchmark::State& state)
{
    const int chunks = static_cast<int>(state.range(0));
    ChatFixture f;
    FakeLanguageModel model;
    AskChat chat({ model, f.tools, f.clock, [](const QString&) {} });
    int seen = 0;
    QObject::connect(&chat, &AskChat::messagesChanged, [&] { seen += chat.messages().last().text.size() > 0; });
    QStringList wholes;
    QString whole;
    for (int i = 0; i < chunks; ++i)
        wholes.append(whole += token(i));
    for (auto _ : state) {
        chat.send("How long today?");
        FakeModelSession* session = model.last();
        for (const QString& w : wholes)
            session->sayText(w);
        session->finish();
        state.PauseTiming();
        chat.reset();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(seen);
    state.SetItemsProcessed(state.iterations() * chunks);
}
BENCHMARK(ChatSnapshot)->Arg(100)->Arg(1000);

void ChatOverLoopback(benchmark::State& state)
{
    const int chunks = static_cast<int>(state.range(0));
    ChatFixture f;
    ScriptedModelServer server;
    f.settings.set(SettingKeys::modelServer, server.address());
    LocalModelServer model(f.settings, f.clock, f.timers);
    AskChat chat({ model, f.tools, f.clock, [](const QString&) {} });
    QEventLoop loop;
    QObject::connect(&chat, &AskChat::respondingChanged, &loop, [&] {
        if (!chat.responding())
            loop.quit();
    });
    QStringList pieces;
    for (int i = 0; i < chunks; ++i)
        pieces.append(token(i));
    qint64 snapshots = 0;
    QObject::connect(&chat, &AskChat::messagesChanged, [&] { ++snapshots; });
    for (auto _ : state) {
        state.PauseTiming();
        chat.reset();
        server.reply(streamedText(pieces));
        snapshots = 0;
        state.ResumeTiming();
        chat.send("How long today?");
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * chunks);
    state.counters["changes"] = static_cast<double>(snapshots);
    if (chat.messages().last().text.size() < chunks)
        state.SkipWithError("the reply did not arrive whole");
}
BENCHMARK(ChatOverLoopback)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
