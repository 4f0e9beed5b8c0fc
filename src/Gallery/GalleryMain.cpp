// The interface kit gallery: one window showing every colour, font, symbol,
// surface and button of the kit, for looking at the kit as a person does
// (scripts/screenshots.sh photographs it in both appearances).
//
//   quorlane_gallery [--appearance light|dark] [--page kit|icons|charts [--pointing]] [--output file.png]
//
// The charts page draws the last seven days of the record in the data
// folder (the screenshot script seeds one); without a record it is empty.
//
// The icons page shows item icons and tooltips.
// Without --appearance the gallery follows the desktop like the app does.
// With --output it writes its own picture of the window and quits.

#include "DayModel/LogicalDay.h"
#include "DayModel/RangeData.h"
#include "Interface/Theme/Animation.h"
#include "Interface/Widgets/AppearanceFollower.h"
#include "Interface/Widgets/ChartsGallery.h"
#include "Interface/Widgets/Fonts.h"
#include "Interface/Widgets/IconGallery.h"
#include "Interface/Widgets/KitGallery.h"
#include "Interface/Widgets/Theme.h"
#include "Platform/Fake/FakeDesktopAppearance.h"
#include "Platform/Linux/PortalAppearance.h"
#include "Platform/SettingKeys.h"
#include "Platform/Settings.h"
#include "Recording/Database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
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
    return RangeData::load(week, db, db.items(), dayEndsAt, now, QString(), QString());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorlane kit gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption appearanceOption(
        QStringLiteral("appearance"), QStringLiteral("light or dark"), QStringLiteral("appearance"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"), QStringLiteral("write a PNG and quit"), QStringLiteral("file"));
    const QCommandLineOption pageOption(
        QStringLiteral("page"), QStringLiteral("kit, icons or charts"), QStringLiteral("page"));
    parser.addOption(appearanceOption);
    const QCommandLineOption pointingOption(
        QStringLiteral("pointing"), QStringLiteral("charts page: point at each chart to show its hover card"));
    parser.addOption(pageOption);
    parser.addOption(pointingOption);
    parser.addOption(outputOption);
    parser.process(app);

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

    std::unique_ptr<QWidget> window;
    if (parser.value(pageOption) == QLatin1String("charts")) {
        const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
        auto charts = std::make_unique<ChartsGallery>(lastWeek(now), now);
        if (parser.isSet(pointingOption)) {
            // Once the page is laid out and shown.
            QTimer::singleShot(100, charts.get(), [page = charts.get()] { page->pointAtSamples(); });
        }
        window = std::move(charts);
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
