// The interface kit gallery: one window showing every colour, font, symbol,
// surface and button of the kit, for looking at the kit as a person does
// (scripts/screenshots.sh photographs it in both appearances).
//
//   quorlane_gallery [--appearance light|dark] [--page kit|icons] [--output file.png]
//
// The icons page shows item icons and tooltips.
// Without --appearance the gallery follows the desktop like the app does.
// With --output it writes its own picture of the window and quits.

#include "Interface/Animation.h"
#include "Interface/Widgets/AppearanceFollower.h"
#include "Interface/Widgets/Fonts.h"
#include "Interface/Widgets/IconGallery.h"
#include "Interface/Widgets/KitGallery.h"
#include "Interface/Widgets/Theme.h"
#include "Platform/Fake/FakeDesktopAppearance.h"
#include "Platform/Linux/PortalAppearance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <memory>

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
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("kit or icons"), QStringLiteral("page"));
    parser.addOption(appearanceOption);
    parser.addOption(pageOption);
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

    std::unique_ptr<QWidget> page;
    if (parser.value(pageOption) == QLatin1String("icons"))
        page = std::make_unique<IconGallery>();
    else
        page = std::make_unique<KitGallery>();
    QWidget& gallery = *page;
    const QString suffix = Theme::appearance() == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
    gallery.setWindowTitle(QStringLiteral("Quorlane kit gallery (%1)").arg(suffix));
    gallery.resize(gallery.sizeHint());
    gallery.show();

    const QString output = parser.value(outputOption);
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
