#include "gallery/ShareGallery.h"

#include "core/seams/Settings.h"
#include "gallery/CardDays.h"
#include "ui/card/ShareComposer.h"
#include "ui/card/ShareRender.h"

#include <cstdio>

namespace {

bool write(const QString& path, const DaySummary& day, const ShareStyle& style)
{
    const std::optional<QByteArray> png = ShareRender::png(day, style);
    if (png && !ShareRender::writeFile(path, *png)) {
        std::printf("wrote %s\n", path.toUtf8().constData());
        return true;
    }
    std::fprintf(stderr, "could not write %s\n", path.toUtf8().constData());
    return false;
}

} // namespace

int writeShareImages(const QString& folder)
{
    int failed = 0;
    const DaySummary day = typicalCardDay();
    bool classic = false;
    for (const ShareBackground background : ShareBackgrounds::all()) {
        ShareStyle style;
        style.background = background;
        style.paper = classic ? Paper::classic : Paper::carbon;
        style.caption = QStringLiteral("Screen time for Linux, printed every evening");
        classic = !classic;
        failed += !write(
            folder + QStringLiteral("/share-") + ShareBackgrounds::rawValue(background) + QStringLiteral(".png"), day,
            style);
    }
    ShareStyle post;
    post.size = ShareSize::post;
    post.paper = Paper::classic;
    post.background = ShareBackground::aurora;
    post.shareCopy = true;
    failed += !write(folder + QStringLiteral("/share-post.png"), day, post);
    // A day led by a long web host: its row gives way, the count stays whole.
    DaySummary longHost = day;
    if (!longHost.lines.isEmpty())
        longHost.lines.first().name = QStringLiteral("analytics.dashboards.eu-west.internal.example-corporation.co.uk");
    failed += !write(folder + QStringLiteral("/share-long-host.png"), longHost, ShareStyle());
    ShareStyle empty;
    empty.background = ShareBackground::app;
    empty.tilt = false;
    failed += !write(folder + QStringLiteral("/share-empty-app.png"), emptyCardDay(), empty);
    return failed;
}

std::unique_ptr<QWidget> shareComposerPage(Settings& settings)
{
    ShareComposerServices services;
    services.settings = &settings;
    services.appPaper = [] { return Paper::carbon; };
    return std::make_unique<ShareComposerWindow>(typicalCardDay(), services);
}
