#include "ui/kit/ItemIcon.h"
#include "TestSupport.h"
#include "core/theme/ItemBrands.h"
#include "platform/linux/DesktopEntries.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Theme.h"

#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>

namespace {

QImage filled(const QColor& color, int side = 16)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

QIcon solidIcon(const QColor& color)
{
    return QIcon(QPixmap::fromImage(filled(color, 32)));
}

} // namespace

TEST(ItemIconTint, ComesFromTheDrawingsMeanColour)
{
    // Half red and half clear: the clear half does not dilute the colour.
    QImage halfCovered = filled(Qt::transparent);
    QPainter(&halfCovered).fillRect(0, 0, 16, 8, QColor(255, 0, 0));
    // A red at half coverage is still red.
    const QImage faintRed = filled(QColor(255, 0, 0, 128));
    // Red and blue in equal parts: a purple.
    QImage twoColours = filled(QColor(255, 0, 0));
    QPainter(&twoColours).fillRect(0, 8, 16, 8, QColor(0, 0, 255));

    struct Case {
        const char* name;
        QImage drawing;
        std::optional<QColor> tint; // none: the accent
    };
    const Case cases[] = {
        { "fully transparent", filled(Qt::transparent), std::nullopt },
        { "grey", filled(QColor(128, 128, 128)), std::nullopt },
        { "white", filled(Qt::white), std::nullopt },
        { "nearly grey, saturation 0.10", filled(QColor::fromHsvF(0.6f, 0.10f, 0.8f)), std::nullopt },
        // Dark and saturated: lifted to brightness 0.6, saturation stays 1.
        { "dark saturated", filled(QColor(80, 0, 0)), QColor::fromHsvF(0, 1, 0.6f) },
        { "fully saturated", filled(QColor(0, 200, 0)), QColor::fromHsvF(1.0f / 3, 1, 200 / 255.0f) },
        // Saturation 0.4 is raised by a third and a bit: 0.54.
        { "pale", filled(QColor::fromHsvF(0.5f, 0.4f, 0.9f)), QColor::fromHsvF(0.5f, 0.54f, 0.9f) },
        { "half covered", halfCovered, QColor(255, 0, 0) },
        { "faint", faintRed, QColor(255, 0, 0) },
        { "two colours", twoColours, QColor::fromHsvF(5.0f / 6, 1, 0.6f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QColor> tint = tintOfDrawing(c.drawing);
        ASSERT_EQ(tint.has_value(), c.tint.has_value());
        if (!tint)
            continue;
        EXPECT_NEAR(tint->hsvHueF(), c.tint->hsvHueF(), 0.01);
        EXPECT_NEAR(tint->hsvSaturationF(), c.tint->hsvSaturationF(), 0.01);
        EXPECT_NEAR(tint->valueF(), c.tint->valueF(), 0.01);
        EXPECT_EQ(tint->alpha(), 255);
    }
}

TEST(ItemBrands, ExactKeysThenTheLastTwoLabelsOfASitesHost)
{
    constexpr ItemKind app = ItemKind::app;
    constexpr ItemKind site = ItemKind::website;
    const struct {
        const char* key;
        ItemKind kind;
        const char* brand;
    } cases[] = {
        { "github.com", site, "github" },
        { "com.google.Chrome", app, "chrome" }, // a bundle identifier, whole
        { "gist.github.com", site, "github" }, // three labels: the last two
        { "a.b.notion.so", site, "notion" },
        { "mail.google.com", site, "gmail" }, // a subdomain with a brand of its own
        { "calendar.google.com", site, "google" }, // one without
        { "amazon.co.uk", site, "amazon" }, // exact before any retry
        { "Gist.github.com", site, nullptr }, // an upper-case letter: never shortened
        { "com.google.Chrome.canary", app, nullptr },
        { "GitHub.com", site, nullptr }, // exact is case-sensitive
        { "example.com", site, nullptr }, // two labels not in the table
        { "..github.com..", site, nullptr }, // empty labels do not count
        { "", site, nullptr },
        // An application's key is looked up whole, whatever its form.
        { "github.com", app, "github" },
        { "gist.github.com", app, nullptr },
        { "web.whatsapp.com", app, nullptr },
        { "web.whatsapp.com", site, "whatsapp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.kind == site ? " (website)" : " (app)"));
        const std::optional<QString> found = brandFor(QString::fromUtf8(c.key), c.kind);
        if (c.brand)
            EXPECT_EQ(found, QString::fromLatin1(c.brand));
        else
            EXPECT_EQ(found, std::nullopt);
    }
}

TEST(ItemBrands, EveryRowIsWellFormedAndEveryBrandHasAMark)
{
    QSet<QString> keys;
    for (const BrandEntry& row : brandTable()) {
        const QString key = QString::fromLatin1(row.key);
        const QString brand = QString::fromLatin1(row.brand);
        SCOPED_TRACE(row.key);
        EXPECT_FALSE(keys.contains(key));
        keys.insert(key);
        EXPECT_FALSE(brand.isEmpty());
        for (const QChar c : brand)
            EXPECT_TRUE(c >= QLatin1Char('a') && c <= QLatin1Char('z'));
        // The mark is in the resources, readable, and square.
        QSvgRenderer mark(QStringLiteral(":/Brands/") + brand + QStringLiteral(".svg"));
        ASSERT_TRUE(mark.isValid());
        EXPECT_EQ(mark.viewBoxF().width(), mark.viewBoxF().height());
        // Bundle identifiers are looked up whole, so the table must spell them as recorded.
        EXPECT_EQ(brandFor(key, ItemKind::app), brand);
    }
}

TEST(ItemIconMonogram, FirstCharacterLowerCasedOrAQuestionMark)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Slack"), QStringLiteral("s") },
        { QStringLiteral("news.ycombinator.com"), QStringLiteral("n") },
        { QStringLiteral("1Password"), QStringLiteral("1") },
        { QStringLiteral("Éclair"), QStringLiteral("é") },
        { QStringLiteral("E\u0301cole"), QStringLiteral("e\u0301") }, // a combining accent stays on its letter
        { QStringLiteral("\U0001F3A7 Music"), QStringLiteral("\U0001F3A7") }, // an emoji stays whole
        { QStringLiteral("\U0001F469\u200D\U0001F4BB Dev"), QStringLiteral("\U0001F469\u200D\U0001F4BB") },
        { QStringLiteral("\U0001F1E9\U0001F1EA News"), QStringLiteral("\U0001F1E9\U0001F1EA") }, // a flag
        { QString(), QStringLiteral("?") },
    };
    for (const auto& [name, monogram] : cases) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(monogramText(name), monogram);
    }
}

namespace {

// A store on a scripted desktop: which keys have an installed app, and how
// often it was asked.
class ItemIconStoreTest : public ::testing::Test {
protected:
    ItemIconStoreTest()
    {
        ItemIconStore::Sources sources;
        sources.desktopIcon = [this](const QString& key) -> std::optional<QString> {
            ++lookups[key];
            return installed.value(key);
        };
        sources.ownKey = QStringLiteral("quorlane");
        sources.ownIcon = [this] {
            ++ownIconReads;
            return ownIcon;
        };
        sources.kindOf = [this](const QString& key) { return sites.contains(key) ? ItemKind::website : ItemKind::app; };
        store = std::make_unique<ItemIconStore>(sources);
    }

    // An installed app whose icon is a solid colour in a PNG file.
    void install(const QString& key, const QColor& color)
    {
        const QString path = folder.filePath(key + QStringLiteral(".png"));
        ASSERT_TRUE(filled(color, 48).save(path));
        installed.insert(key, path);
    }

    QImage render(const QString& key, const QString& name, qreal size, Appearance appearance = Appearance::light)
    {
        ScopedAppearance scoped(appearance);
        QImage image(static_cast<int>(size) + 20, static_cast<int>(size) + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        store->paint(p, QPointF(10, 10), key, name, size);
        return image;
    }

    QTemporaryDir folder;
    QHash<QString, QString> installed;
    // The keys recorded as a browser tab's host.
    QSet<QString> sites { "github.com", "docs.github.com", "m.youtube.com", "example.org" };
    QHash<QString, int> lookups;
    QIcon ownIcon;
    int ownIconReads = 0;
    std::unique_ptr<ItemIconStore> store;
};

} // namespace

TEST_F(ItemIconStoreTest, AppIconsAndTheirAbsenceAreLookedUpOnce)
{
    install(QStringLiteral("org.example.Red"), QColor(220, 30, 30));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(store->appIcon(QStringLiteral("org.example.Red")));
        EXPECT_FALSE(store->appIcon(QStringLiteral("github.com")));
    }
    EXPECT_EQ(lookups.value(QStringLiteral("org.example.Red")), 1);
    EXPECT_EQ(lookups.value(QStringLiteral("github.com")), 1);

    // Installed later: the earlier absence stands for the life of the store.
    install(QStringLiteral("github.com"), Qt::blue);
    EXPECT_FALSE(store->appIcon(QStringLiteral("github.com")));

    // An icon value that names nothing readable is no icon.
    installed.insert(QStringLiteral("broken"), folder.filePath(QStringLiteral("missing.png")));
    EXPECT_FALSE(store->appIcon(QStringLiteral("broken")));
}

TEST_F(ItemIconStoreTest, OurOwnIconIsReadAnewButItsTintIsKept)
{
    EXPECT_FALSE(store->appIcon(QStringLiteral("quorlane"))); // no window icon yet
    ownIcon = solidIcon(QColor(0, 90, 255));
    EXPECT_TRUE(store->appIcon(QStringLiteral("quorlane")));
    EXPECT_TRUE(store->appIcon(QStringLiteral("quorlane")));
    EXPECT_EQ(ownIconReads, 3);
    EXPECT_EQ(lookups.value(QStringLiteral("quorlane")), 0);

    const QColor tint = store->tint(QStringLiteral("quorlane")).resolve(Appearance::light);
    EXPECT_NEAR(tint.hsvHueF(), QColor(0, 90, 255).hsvHueF(), 0.01);
    const int reads = ownIconReads;
    ownIcon = solidIcon(Qt::red);
    EXPECT_EQ(store->tint(QStringLiteral("quorlane")).resolve(Appearance::light), tint);
    EXPECT_EQ(ownIconReads, reads);
}

TEST_F(ItemIconStoreTest, TintsComeFromTheAppIconOrTheBrandMarkElseTheAccent)
{
    install(QStringLiteral("org.example.Green"), QColor(20, 160, 40));
    install(QStringLiteral("org.example.Grey"), QColor(90, 90, 90));
    const QColor green = store->tint(QStringLiteral("org.example.Green")).resolve(Appearance::light);
    EXPECT_NEAR(green.hsvHueF(), QColor(20, 160, 40).hsvHueF(), 0.01);
    // A computed tint is the same in both appearances.
    EXPECT_EQ(store->tint(QStringLiteral("org.example.Green")).resolve(Appearance::dark), green);

    // Our mark of a red brand gives a red tint.
    const QColor youtube = store->tint(QStringLiteral("m.youtube.com")).resolve(Appearance::light);
    EXPECT_TRUE(youtube.hsvHue() <= 10 || youtube.hsvHue() >= 350) << youtube.name().toStdString();
    EXPECT_GE(youtube.valueF(), 0.6);

    // Grey icons and items without one take the accent, which follows the appearance.
    for (const char* key : { "org.example.Grey", "example.org" }) {
        SCOPED_TRACE(key);
        const DynamicColor tint = store->tint(QString::fromLatin1(key));
        EXPECT_EQ(tint.resolve(Appearance::light), Theme::color(ThemeColor::accent, Appearance::light));
        EXPECT_EQ(tint.resolve(Appearance::dark), Theme::color(ThemeColor::accent, Appearance::dark));
        EXPECT_TRUE(store->hasTint(QString::fromLatin1(key)));
    }
}

// What a key names picks its lookups, never the key's form: a site's host is
// shortened to find its brand and never takes an application's icon; an
// application's key, spelt like a host or not, is looked up whole. A key the
// model comes to know as a site is drawn anew as one.
TEST_F(ItemIconStoreTest, WhatAKeyNamesPicksItsLookups)
{
    install(QStringLiteral("www.youtube.com"), QColor(30, 120, 220));
    install(QStringLiteral("news.ycombinator.com"), QColor(30, 120, 220));
    sites.insert(QStringLiteral("news.ycombinator.com"));
    const struct {
        const char* key;
        ItemIconKind icon;
    } cases[] = {
        { "www.youtube.com", ItemIconKind::appIcon }, // an app's window, with its desktop file
        { "news.ycombinator.com", ItemIconKind::brand }, // the site, whatever a desktop file says
        { "docs.github.com", ItemIconKind::brand }, // a site's sub-domain
        { "web.whatsapp.com", ItemIconKind::monogram }, // an app spelt like a chat site's host
        { "notepad.exe", ItemIconKind::monogram },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->layout(QString::fromLatin1(c.key), QStringLiteral("Name"), 26).kind, c.icon);
    }

    const QString key = QStringLiteral("m.youtube.com");
    sites.remove(key);
    EXPECT_EQ(store->tint(key).pair(), themeColorPair(ThemeColor::accent));
    sites.insert(key);
    EXPECT_EQ(store->layout(key, QStringLiteral("YouTube"), 26).kind, ItemIconKind::brand);
    EXPECT_FALSE(store->tint(key).pair() == themeColorPair(ThemeColor::accent));
}

TEST_F(ItemIconStoreTest, ABrandWithoutItsMarkDrawsAnEmptyTileAndTakesTheAccent)
{
    QTemporaryDir noMarks;
    ItemIconStore::Sources sources;
    sources.brandFolder = noMarks.path();
    ItemIconStore bare(sources);
    const ItemIconLayout layout = bare.layout(QStringLiteral("github.com"), QStringLiteral("GitHub"), 40);
    EXPECT_EQ(layout.kind, ItemIconKind::brand);
    EXPECT_TRUE(layout.tile);
    EXPECT_TRUE(layout.image.isEmpty());
    EXPECT_EQ(bare.tint(QStringLiteral("github.com")).pair(), themeColorPair(ThemeColor::accent));
}

namespace {

struct LayoutCase {
    const char* name;
    const char* key;
    const char* itemName;
    qreal size;
    ItemIconKind kind;
};

class ItemIconLayoutTest : public ItemIconStoreTest, public ::testing::WithParamInterface<LayoutCase> { };

} // namespace

TEST_P(ItemIconLayoutTest, EachKindDrawsInItsSquare)
{
    const LayoutCase& c = GetParam();
    install(QStringLiteral("org.example.App"), QColor(30, 120, 220));
    const QString key = QString::fromLatin1(c.key);
    const ItemIconLayout layout = store->layout(key, QString::fromUtf8(c.itemName), c.size);
    ASSERT_EQ(layout.kind, c.kind);
    EXPECT_EQ(layout.frame, QRectF(0, 0, c.size, c.size));

    for (const Appearance appearance : { Appearance::light, Appearance::dark }) {
        SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
        const QImage image = render(key, QString::fromUtf8(c.itemName), c.size, appearance);
        const QPointF origin(10, 10);
        const QColor track = Theme::color(ThemeColor::track, appearance);
        // Nothing outside the square.
        EXPECT_EQ(pixelUnder(image, origin + QPointF(c.size + 3, c.size / 2)).alpha(), 0);
        switch (c.kind) {
        case ItemIconKind::appIcon:
            // No tile: the icon itself, stretched to the corners.
            EXPECT_FALSE(layout.tile);
            EXPECT_EQ(pixelUnder(image, origin + QPointF(1, 1)).rgb(), QColor(30, 120, 220).rgb());
            break;
        case ItemIconKind::brand:
            // The mark inside its padding, on a tile with cut corners.
            EXPECT_EQ(layout.tileRadius, c.size * 0.3);
            EXPECT_NEAR(layout.image.left(), c.size * 0.17, 0.01);
            EXPECT_NEAR(layout.image.width(), c.size * 0.66, 0.01);
            EXPECT_EQ(pixelUnder(image, origin + QPointF(c.size * 0.08, c.size / 2)).rgb(), track.rgb());
            EXPECT_EQ(pixelUnder(image, origin).alpha(), 0);
            EXPECT_NE(
                pixelUnder(image, origin + layout.image.center() + QPointF(0, -layout.image.height() * 0.4)).rgb(),
                track.rgb());
            break;
        case ItemIconKind::monogram:
            EXPECT_EQ(layout.monogramFont.pixelSize(), std::lround(c.size * 0.55));
            EXPECT_TRUE(familyResolved(layout.monogramFont));
            EXPECT_EQ(pixelUnder(image, origin + QPointF(c.size * 0.08, c.size / 2)).rgb(), track.rgb());
            EXPECT_EQ(pixelUnder(image, origin).alpha(), 0);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemIconLayoutTest,
    ::testing::Values(LayoutCase { "app", "org.example.App", "App", 26, ItemIconKind::appIcon },
        LayoutCase { "appTiny", "org.example.App", "App", 14, ItemIconKind::appIcon },
        LayoutCase { "brand", "github.com", "GitHub", 40, ItemIconKind::brand },
        LayoutCase { "brandBySubdomain", "docs.github.com", "docs.github.com", 26, ItemIconKind::brand },
        LayoutCase { "monogram", "example.org", "Example", 44, ItemIconKind::monogram },
        LayoutCase { "monogramOfNothing", "org.example.Unknown", "", 20, ItemIconKind::monogram }),
    [](const auto& info) { return info.param.name; });

// The whole way from an installed application to its icon: the desktop
// file in a data folder, its Icon= name found in that folder's hicolor
// theme, or its Icon= path taken as it is.
TEST(ItemIconFromDesktopFiles, InstalledApplicationsInADataFolder)
{
    QTemporaryDir data;
    const QString root = data.path();
    const auto png = [](const QString& path, const QColor& color) {
        QDir().mkpath(QFileInfo(path).path());
        return filled(color, 48).save(path);
    };
    ASSERT_TRUE(writeTextFile(root + QStringLiteral("/icons/hicolor/index.theme"),
        "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\n"
        "Type=Threshold\n"));
    ASSERT_TRUE(png(root + QStringLiteral("/icons/hicolor/48x48/apps/quorlane-test-themed.png"), QColor(0, 150, 0)));
    ASSERT_TRUE(png(root + QStringLiteral("/opt/tool.png"), QColor(200, 0, 200)));
    const auto desktop = [&](const char* id, const QByteArray& icon) {
        return writeTextFile(root + QStringLiteral("/applications/") + QLatin1String(id) + QStringLiteral(".desktop"),
            "[Desktop Entry]\nType=Application\nName=X\nIcon=" + icon + "\n");
    };
    ASSERT_TRUE(desktop("org.example.Themed", "quorlane-test-themed"));
    ASSERT_TRUE(desktop("org.example.Suffixed", "quorlane-test-themed.png"));
    ASSERT_TRUE(desktop("org.example.Path", (root + QStringLiteral("/opt/tool.png")).toUtf8()));
    ASSERT_TRUE(desktop("org.example.Nameless", "quorlane-test-no-such-icon"));
    ASSERT_TRUE(desktop("org.example.Relative", "opt/tool.png"));

    useDesktopIconFolders({ root });
    DesktopEntries entries({ root }, "C");
    ItemIconStore::Sources sources;
    sources.desktopIcon = [&entries](const QString& key) { return entries.applicationIcon(key); };
    ItemIconStore store(sources);

    const std::pair<const char*, std::optional<QColor>> cases[] = {
        { "org.example.Themed", QColor(0, 150, 0) },
        { "org.example.Suffixed", QColor(0, 150, 0) },
        { "org.example.Path", QColor(200, 0, 200) },
        { "org.example.Nameless", std::nullopt },
        { "org.example.Relative", std::nullopt },
        { "org.example.NotInstalled", std::nullopt },
    };
    for (const auto& [key, color] : cases) {
        SCOPED_TRACE(key);
        const std::optional<QIcon> icon = store.appIcon(QString::fromLatin1(key));
        ASSERT_EQ(icon.has_value(), color.has_value());
        if (icon) {
            EXPECT_EQ(icon->pixmap(QSize(32, 32)).toImage().pixelColor(16, 16).rgb(), color->rgb());
        }
    }
}
