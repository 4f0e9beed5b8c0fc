// The tray panel on a generated year of screen time and a year of AI
// sessions: opening it reads today's figures and computes today's AI
// figures from every session, then lays out and draws the panel. Measured
// warm (today's card picture cached, as on every open after the first) and
// cold (every card picture and paper ground made again). With --pictures
// <folder> it writes the open panel, light and dark, twice up, for looking
// at (scripts/screenshots.sh).

#include "data/AISessionsData.h"
#include "data/ViewFrames.h"
#include "data/YearData.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/app/Updater.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/MachineInfo.h"
#include "core/seams/Settings.h"
#include "core/seams/UpdateFeed.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/kit/Theme.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarView.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

class NoFeed final : public UpdateFeed {
public:
    void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
};

struct Year {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    MemorySettings settings;
    FakeClock clock;
    FixedMachineInfo machine;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<AppModel> model;
    NoFeed feed;
    std::unique_ptr<Updater> updater;
    std::unique_ptr<AppActions> actions;
    QThreadPool pool;
    AIUsageSnapshot ai;
    std::unique_ptr<AIUsageStore> store;
    std::unique_ptr<MenuBarView> panel;

    Year()
    {
        db = std::make_unique<Database>(dir.path() + "/year.sqlite");
        const YearData data = generateYear(*db, 1);
        // Half past eight in the evening of the last generated day.
        clock.set(LogicalDay::startOfDate(data.lastDay, 0) + 20.5 * 3600);
        machine.fullName = QStringLiteral("Ann Example");
        machine.product = "ThinkPad X1 Carbon";
        notifier = std::make_unique<Notifier>(nullptr, settings, clock);
        AppModel::Services services;
        services.db = db.get();
        services.settings = &settings;
        services.clock = &clock;
        services.machine = &machine;
        services.notifier = notifier.get();
        model = std::make_unique<AppModel>(services);
        model->refresh();
        updater = std::make_unique<Updater>(feed, settings, "1.0");
        actions = std::make_unique<AppActions>(
            *model, *updater, [] {}, [] { return nullptr; });

        ai.sessions = generateAISessions(1);
        AILimit limit;
        limit.id = QStringLiteral("claude-session");
        limit.tool = AITool::claude;
        limit.title = QStringLiteral("Current session");
        limit.percent = 64;
        limit.resetsAt = clock.now() + 2 * 3600;
        ai.limits = { limit };
        store = std::make_unique<AIUsageStore>(
            AIUsageStore::Dependencies { [this] { return ai; }, *notifier, settings, clock, pool });
        QEventLoop loaded;
        QObject::connect(store.get(), &AIUsageStore::loadedOnceChanged, &loaded, &QEventLoop::quit);
        store->refresh();
        loaded.exec();
        panel = std::make_unique<MenuBarView>(*model, store.get(), *actions);
    }

    // Opens the panel and draws it once, as its first paint on screen would.
    void openAndDraw(QImage& target)
    {
        panel->openAt(QRect());
        target.fill(Qt::transparent);
        QPainter painter(&target);
        panel->render(&painter);
        painter.end();
        panel->hide();
    }
};

Year& year()
{
    static Year instance;
    return instance;
}

QImage canvas(qreal scale)
{
    QImage image(QSize(menuBarPanelWidth, 900) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    return image;
}

void BM_OpenWarm(benchmark::State& state)
{
    QImage target = canvas(2);
    year().openAndDraw(target);
    for (auto _ : state)
        year().openAndDraw(target);
    state.counters["sessions"] = double(year().store->sessions().size());
}
BENCHMARK(BM_OpenWarm)->Unit(benchmark::kMillisecond);

void BM_OpenCold(benchmark::State& state)
{
    QImage target = canvas(2);
    for (auto _ : state) {
        QuorlaneCard::clearCaches();
        year().openAndDraw(target);
    }
}
BENCHMARK(BM_OpenCold)->Unit(benchmark::kMillisecond);

// Only the reading: today's figures and today's AI figures.
void BM_OpenWithoutDrawing(benchmark::State& state)
{
    for (auto _ : state) {
        year().panel->openAt(QRect());
        year().panel->hide();
    }
}
BENCHMARK(BM_OpenWithoutDrawing)->Unit(benchmark::kMillisecond);

bool writePictures(const QString& folder)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        MenuBarView& panel = *year().panel;
        panel.openAt(QRect());
        QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        panel.render(&painter);
        painter.end();
        panel.hide();
        const QString name = appearance == Appearance::dark ? "tray-panel-dark.png" : "tray-panel-light.png";
        if (!savePicture(image, folder, name))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs, writePictures);
}
