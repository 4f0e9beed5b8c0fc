// The first run's moving pictures: what one frame of the backdrop and of
// each illustration costs while it animates, with the glows, shadows and
// blurs already rendered (every frame after the first), and the backdrop's
// first frame, which renders them. Drawn offscreen into a window-sized
// picture at 1 and 2 pixels per point.

#include "data/ViewFrames.h"

#include "ui/screens/OnboardingBackdrop.h"
#include "ui/screens/OnboardingHeroes.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr QSize window(1220, 800);
const QRectF hero(360, 90, 500, 310);

QImage canvas(qreal dpr)
{
    QImage image(window * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

void BM_BackdropFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingBackdrop backdrop;
    double t = 7e8;
    for (auto _ : state) {
        QPainter p(&image);
        backdrop.paint(p, QRectF(QPointF(), window), t);
        t += 1.0 / 30;
    }
}
BENCHMARK(BM_BackdropFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One move of the glows as the running page makes it: the part of the
// frame the moving glows cover composed again and compared with the frame,
// each time the next glow falls due.
void BM_BackdropMove(benchmark::State& state)
{
    const qreal dpr = qreal(state.range(0));
    QImage image = canvas(dpr);
    OnboardingBackdrop backdrop;
    double t = 7e8;
    {
        QPainter p(&image);
        backdrop.paint(p, QRectF(QPointF(), window), t);
    }
    qint64 pixels = 0;
    for (auto _ : state) {
        t += std::max(backdrop.untilDue(window, t), 1.0 / 30);
        const QRect changed = backdrop.advance(window, dpr, t);
        pixels += qint64(changed.width()) * changed.height();
    }
    state.counters["changed_points"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackdropMove)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_BackdropFirstFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingBackdrop backdrop;
    for (auto _ : state) {
        backdrop.clear();
        QPainter p(&image);
        backdrop.paint(p, QRectF(QPointF(), window), 7e8);
    }
}
BENCHMARK(BM_BackdropFirstFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PunchStageFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingHeroPainter heroes;
    IconHeroState s;
    s.now = 1.76e9;
    s.t = 7e8;
    s.tilt = QPointF(0.3, -0.2);
    for (auto _ : state) {
        QPainter p(&image);
        heroes.paintIconHero(p, hero, s);
        s.t += 1.0 / 60;
    }
}
BENCHMARK(BM_PunchStageFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One of the sheen's pictures while it crosses the resting logo: the still
// of the logo's area kept from the stage's last whole picture, and the lit
// logo laid on it. Only that area is drawn, as the window asks for it.
void BM_PunchStageSheenPicture(benchmark::State& state)
{
    const qreal dpr = qreal(state.range(0));
    QImage image = canvas(dpr);
    OnboardingHeroPainter heroes;
    SheenPictures sheen;
    IconHeroState s;
    s.now = 1.76e9;
    s.t = 7e8 + 1.0;
    s.pill = false;
    const QRect area = OnboardingHeroPainter::restingLogoArea(hero, s, dpr);
    const auto beneath = [](QPainter& p) { p.fillRect(QRectF(QPointF(), window), Qt::white); };
    double sheenT = s.t;
    for (auto _ : state) {
        QPainter p(&image);
        p.setClipRect(area);
        s.sheenT = sheenT;
        sheen.paint(p, heroes, hero, s, area, beneath);
        sheenT = sheenT + 1.0 / 30 > s.t + 1.5 ? s.t : sheenT + 1.0 / 30;
    }
}
BENCHMARK(BM_PunchStageSheenPicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_WebsitesHeroFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingHeroPainter heroes;
    const HeroBrowser browser { QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome") };
    double f = 0;
    for (auto _ : state) {
        QPainter p(&image);
        // Sites half-way into focus: blurred and sharp both drawn.
        heroes.paintWebsitesHero(p, hero, browser, true, { 1, f, 0 });
        f = f > 0.9 ? 0.1 : f + 0.05;
    }
}
BENCHMARK(BM_WebsitesHeroFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_HistoryHeroFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingHeroPainter heroes;
    QList<double> days;
    for (int i = 0; i < 28; ++i)
        days.append(600.0 * (i % 9));
    QList<qreal> wave;
    for (int i = 0; i < 28; ++i)
        wave.append(0.5);
    for (auto _ : state) {
        QPainter p(&image);
        heroes.paintHistoryHero(p, hero, days, wave);
    }
}
BENCHMARK(BM_HistoryHeroFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_PrivacyHeroFrame(benchmark::State& state)
{
    QImage image = canvas(qreal(state.range(0)));
    OnboardingHeroPainter heroes;
    const QList<qreal> rows(7, 0.6);
    for (auto _ : state) {
        QPainter p(&image);
        heroes.paintRedactedHero(p, hero, { 1, 0.5, 1, 1 }, rows, 1);
    }
}
BENCHMARK(BM_PrivacyHeroFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runViewsBenchmarks(argc, argv, BenchMotion::asIs);
}
