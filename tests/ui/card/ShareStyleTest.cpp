#include "ui/card/ShareStyle.h"

#include "core/seams/Settings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString defaultCaption = QStringLiteral("Screen time for Linux, printed every evening");

ShareStyle defaults(Paper appPaper)
{
    return { ShareSize::story, ShareBackground::midnight, appPaper, true, true, false, defaultCaption };
}

TEST(ShareStyle, LoadsEachSettingWithItsOwnFallback)
{
    const struct {
        const char* name;
        std::function<void(Settings&)> store;
        std::function<void(ShareStyle&)> expect; // applied to the defaults
    } cases[] = {
        { "nothing stored", [](Settings&) {}, [](ShareStyle&) {} },
        { "post", [](Settings& s) { s.setValue("share.size", "post"); },
            [](ShareStyle& e) { e.size = ShareSize::post; } },
        { "size compared exactly", [](Settings& s) { s.setValue("share.size", "POST"); }, [](ShareStyle&) {} },
        { "size of another type", [](Settings& s) { s.setValue("share.size", 2); }, [](ShareStyle&) {} },
        { "linen", [](Settings& s) { s.setValue("share.background", "linen"); },
            [](ShareStyle& e) { e.background = ShareBackground::linen; } },
        { "a look that is not one of the six", [](Settings& s) { s.setValue("share.background", "sunset"); },
            [](ShareStyle&) {} },
        { "classic paper", [](Settings& s) { s.setValue("share.paper", "classic"); },
            [](ShareStyle& e) { e.paper = Paper::classic; } },
        { "an unknown paper is the app's", [](Settings& s) { s.setValue("share.paper", "vellum"); },
            [](ShareStyle&) {} },
        { "tilt stored false stays false", [](Settings& s) { s.setValue("share.tilt", false); },
            [](ShareStyle& e) { e.tilt = false; } },
        { "headline off", [](Settings& s) { s.setValue("share.headline", false); },
            [](ShareStyle& e) { e.headline = false; } },
        { "categories only", [](Settings& s) { s.setValue("shareCopy", true); },
            [](ShareStyle& e) { e.shareCopy = true; } },
        { "a stored empty caption stays empty", [](Settings& s) { s.setValue("share.caption", QString()); },
            [](ShareStyle& e) { e.caption.clear(); } },
        { "a caption as typed", [](Settings& s) { s.setValue("share.caption", "  My week <b>"); },
            [](ShareStyle& e) { e.caption = QStringLiteral("  My week <b>"); } },
    };
    for (const Paper appPaper : { Paper::carbon, Paper::classic }) {
        for (const auto& c : cases) {
            MemorySettings settings;
            c.store(settings);
            ShareStyle expected = defaults(appPaper);
            c.expect(expected);
            EXPECT_EQ(ShareStyle::load(settings, appPaper), expected) << c.name;
        }
    }
}

TEST(ShareStyle, SavesAllSevenKeysAndReadsThemBack)
{
    MemorySettings settings;
    const ShareStyle style { ShareSize::post, ShareBackground::spotlight, Paper::classic, false, false, true,
        QString() };
    style.save(settings);
    EXPECT_EQ(settings.keys().size(), 7);
    EXPECT_EQ(settings.value("share.size"), QVariant(QStringLiteral("post")));
    EXPECT_EQ(settings.value("share.background"), QVariant(QStringLiteral("spotlight")));
    EXPECT_EQ(settings.value("share.paper"), QVariant(QStringLiteral("classic")));
    EXPECT_EQ(settings.value("share.tilt"), QVariant(false));
    EXPECT_EQ(settings.value("share.headline"), QVariant(false));
    EXPECT_EQ(settings.value("shareCopy"), QVariant(true));
    EXPECT_EQ(settings.value("share.caption"), QVariant(QString()));
    EXPECT_EQ(ShareStyle::load(settings, Paper::carbon), style) << "the saved paper wins over the app's";

    // Every look goes through its raw value.
    for (const ShareBackground background : ShareBackgrounds::all()) {
        ShareStyle next = style;
        next.background = background;
        next.save(settings);
        EXPECT_EQ(ShareStyle::load(settings, Paper::carbon).background, background)
            << ShareBackgrounds::rawValue(background).toStdString();
    }
}

TEST(ShareStyle, RawValuesAreExact)
{
    EXPECT_EQ(ShareSizes::fromRaw("story"), ShareSize::story);
    EXPECT_EQ(ShareSizes::fromRaw("post"), ShareSize::post);
    EXPECT_EQ(ShareSizes::fromRaw("Post"), std::nullopt);
    EXPECT_EQ(ShareBackgrounds::fromRaw("app"), ShareBackground::app);
    EXPECT_EQ(ShareBackgrounds::fromRaw("App"), std::nullopt);
    EXPECT_EQ(ShareBackgrounds::fromRaw(""), std::nullopt);
    EXPECT_EQ(ShareSizes::pixelSize(ShareSize::story), QSize(1080, 1920));
    EXPECT_EQ(ShareSizes::pixelSize(ShareSize::post), QSize(1080, 1350));
    EXPECT_EQ(ShareSizes::pixelsText(ShareSize::post), QStringLiteral("1080 \u00d7 1350"));
}

} // namespace
