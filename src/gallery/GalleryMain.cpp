// The interface kit gallery: one window showing every colour, font, symbol,
// surface and button of the kit, for looking at the kit as a person does
// (scripts/screenshots.sh photographs it in both appearances).
//
//   quorlane_gallery [--appearance light|dark] [--page kit|icons|charts|periods [--pointing]] [--output file.png]
//   quorlane_gallery --page ask
//   quorlane_gallery --page cards [--paper classic|carbon] [--share]
//   quorlane_gallery --page printer [--moment s] [--tear-at s] [--paper classic|carbon]
//   quorlane_gallery --page composer
//   quorlane_gallery --share-images folder
//
// The charts page draws the last seven days of the record in the data
// folder (the screenshot script seeds one); without a record it is empty.
// The periods page shows the filter bar, the range picker on that record
// and the daily bars of its week and of a made-up year.
//
// The icons page shows item icons and tooltips.
//
// The cards page shows the paper card of an empty, a typical and a very busy
// day side by side on one paper; with --share, as drawn for the share image
// (categories instead of items, the QR code in the footer).
//
// The printer page prints the last day of the record with at least a
// minute on it, on a virtual clock held `--moment` seconds into the print
// (`--tear-at`: pulled off at that moment, held `--moment` seconds after),
// on the paper of `--paper` (classic or carbon).
// The composer page shows the share composer on the ordinary day; with
// --share-images the gallery writes the share images of that day, one per
// backdrop (Gallery/ShareGallery.h), and quits.
//
// Without --appearance the gallery follows the desktop like the app does.
// With --output it writes its own picture of the window and quits.

#include "core/app/AppModel.h"
#include "core/app/Notifier.h"
#include "core/app/Paper.h"
#include "core/daymodel/LogicalDay.h"
#include "core/daymodel/RangeData.h"
#include "core/recording/Database.h"
#include "core/seams/Clock.h"
#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "gallery/AskGallery.h"
#include "gallery/CardDays.h"
#include "gallery/ShareGallery.h"
#include "platform/fake/FakeDesktopAppearance.h"
#include "platform/linux/PortalAppearance.h"
#include "ui/card/CardView.h"
#include "ui/card/PrinterGallery.h"
#include "ui/kit/AppearanceFollower.h"
#include "ui/kit/ChartsGallery.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/IconGallery.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/KitGallery.h"
#include "ui/kit/PeriodsGallery.h"
#include "ui/kit/QuorlaneStyle.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/Theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The last seven logical days of the record, read only when there is one
// (the gallery never creates a database).
RangeData lastWeek(double now)
{
    if (!QFileInfo::exists(Database::path()))
        return {};
    FileSettings settings(FileSettings::defaultPath());
    const int dayEndsAt = settings.get(SettingKeys::dayEndsAt);
    const QDate today = LogicalDay::dateOf(now, dayEndsAt);
    const Period week { LogicalDay::startOfDate(today.addDays(-6), dayEndsAt), 7 };
    Database db(Database::path());
    const QHash<QString, ItemInfo> items = db.items();
    // Icons draw each item as what its key names, as the app's do.
    ItemIconStore::shared().setKindOf([items](const QString& key) { return items.value(key).kind; });
    return RangeData::load(week, db, items, dayEndsAt, now, QString(), QString());
}

// What the periods page reads: the record's model when there is a record,
// else no days at all.
struct PeriodsRecord {
    SystemClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<FileSettings> settings;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<AppModel> model;

    PeriodsRecord()
    {
        if (!QFileInfo::exists(Database::path()))
            return;
        db = std::make_unique<Database>(Database::path());
        settings = std::make_unique<FileSettings>(FileSettings::defaultPath());
        notifier = std::make_unique<Notifier>(nullptr, *settings, clock);
        AppModel::Services services;
        services.db = db.get();
        services.settings = settings.get();
        services.clock = &clock;
        services.notifier = notifier.get();
        model = std::make_unique<AppModel>(services);
    }

    RangePickerSource source() const
    {
        if (model)
            return rangePickerSource(*model);
        return { [this] { return clock.now(); }, [] { return 0; },
            [](double, int) { return QList<QPair<double, double>>(); }, [] { return std::optional<double>(); } };
    }
};
// Three cards on one paper: nothing recorded, an ordinary day, a busy one.
std::unique_ptr<QWidget> cardsPage(Paper paper, bool share)
{
    auto page = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(page.get());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(16);
    for (const DaySummary& day : { emptyCardDay(), typicalCardDay(), busyCardDay() }) {
        auto* view = new CardView(page.get());
        view->setCard(day, CardOptions { paper, share, share });
        row->addWidget(view, 0, Qt::AlignTop);
    }
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(new QuorlaneStyle);
    QApplication::setApplicationName(QStringLiteral("Quorlane kit gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption appearanceOption(
        QStringLiteral("appearance"), QStringLiteral("light or dark"), QStringLiteral("appearance"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("write a PNG and quit"), QStringLiteral("file"));
    const QCommandLineOption pageOption(QStringLiteral("page"),
        QStringLiteral("kit, icons, charts, periods, cards, ask or printer"), QStringLiteral("page"));
    parser.addOption(appearanceOption);
    const QCommandLineOption pointingOption(QStringLiteral("pointing"),
        QStringLiteral("charts and periods pages: point at the charts to show hover cards"));
    parser.addOption(pageOption);
    parser.addOption(pointingOption);
    const QCommandLineOption paperOption(
        QStringLiteral("paper"), QStringLiteral("cards and printer pages: classic or carbon"), QStringLiteral("paper"));
    const QCommandLineOption shareOption(QStringLiteral("share"), QStringLiteral("cards page: as drawn for sharing"));
    parser.addOption(paperOption);
    parser.addOption(shareOption);
    parser.addOption(outputOption);
    const QCommandLineOption momentOption(
        QStringLiteral("moment"), QStringLiteral("printer page: seconds into the print"), QStringLiteral("seconds"));
    const QCommandLineOption tearOption(QStringLiteral("tear-at"),
        QStringLiteral("printer page: pull the card off at this moment"), QStringLiteral("seconds"));
    parser.addOption(momentOption);
    parser.addOption(tearOption);
    const QCommandLineOption shareImagesOption(QStringLiteral("share-images"),
        QStringLiteral("write the share images into a folder and quit"), QStringLiteral("folder"));
    parser.addOption(shareImagesOption);
    parser.process(app);
    if (parser.isSet(shareImagesOption))
        return writeShareImages(parser.value(shareImagesOption)) == 0 ? 0 : 1;

    std::unique_ptr<DesktopAppearance> desktop;
    const QString wanted = parser.value(appearanceOption);
    if (wanted.isEmpty()) {
        desktop = std::make_unique<PortalAppearance>();
    } else {
        auto fake = std::make_unique<FakeDesktopAppearance>();
        fake->setColorScheme(
            wanted == QLatin1String("dark") ? ColorSchemePreference::dark : ColorSchemePreference::light);
        desktop = std::move(fake);
    }
    AppearanceFollower follower(*desktop, &AnimationDriver::shared());
    const QString missing = missingFontsNote();
    if (!missing.isEmpty())
        std::fprintf(stderr, "%s\n", missing.toUtf8().constData());

    const QString output = parser.value(outputOption);
    // A picture shows the views as they end up, not half-way in.
    if (!output.isEmpty())
        AnimationDriver::shared().setReduceMotion(true);

    if (parser.value(pageOption) == QLatin1String("printer")) {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
        DaySummary day;
        const RangeData week = lastWeek(now);
        for (const auto& [start, summary] : week.days) {
            if (summary.total >= 60)
                day = summary;
        }
        std::optional<double> tearAt;
        if (parser.isSet(tearOption))
            tearAt = parser.value(tearOption).toDouble();
        const Paper paper = Papers::fromRaw(parser.value(paperOption)).value_or(Paper::classic);
        PrinterGallery printer(day, paper, parser.value(momentOption).toDouble(), tearAt);
        return app.exec();
    }

    // Declared before the window, which reads it until it closes.
    std::unique_ptr<PeriodsRecord> record;
    MemorySettings shareSettings;
    std::unique_ptr<QWidget> window;
    if (parser.value(pageOption) == QLatin1String("composer")) {
        window = shareComposerPage(shareSettings);
    } else if (parser.value(pageOption) == QLatin1String("periods")) {
        record = std::make_unique<PeriodsRecord>();
        const double now = record->clock.now();
        const int dayEndsAt = record->source().dayEndsAt();
        auto periods = std::make_unique<PeriodsGallery>(
            lastWeek(now), sampleDays(LogicalDay::dateOf(now, dayEndsAt), 365, dayEndsAt), record->source());
        if (parser.isSet(pointingOption))
            QTimer::singleShot(100, periods.get(), [page = periods.get()] { page->pointAtSample(); });
        window = std::move(periods);
    } else if (parser.value(pageOption) == QLatin1String("charts")) {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
        auto charts = std::make_unique<ChartsGallery>(lastWeek(now), now);
        if (parser.isSet(pointingOption)) {
            // Once the page is laid out and shown.
            QTimer::singleShot(100, charts.get(), [page = charts.get()] { page->pointAtSamples(); });
        }
        window = std::move(charts);
    } else if (parser.value(pageOption) == QLatin1String("cards")) {
        window
            = cardsPage(Papers::fromRaw(parser.value(paperOption)).value_or(Paper::carbon), parser.isSet(shareOption));
    } else if (parser.value(pageOption) == QLatin1String("ask")) {
        window = askGalleryPage();
    } else if (parser.value(pageOption) == QLatin1String("icons")) {
        window = std::make_unique<IconGallery>();
    } else {
        window = std::make_unique<KitGallery>();
    }
    QWidget& gallery = *window;
    const QString suffix = Theme::appearance() == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
    gallery.setWindowTitle(QStringLiteral("Quorlane kit gallery (%1)").arg(suffix));
    gallery.resize(gallery.sizeHint());
    gallery.show();

    if (!output.isEmpty()) {
        QTimer::singleShot(300, &gallery, [&gallery, output] {
            const bool saved = gallery.grab().save(output, "PNG");
            if (!saved)
                std::fprintf(stderr, "Could not write %s\n", output.toUtf8().constData());
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
