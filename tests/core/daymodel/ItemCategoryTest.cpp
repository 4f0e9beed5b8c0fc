#include "core/daymodel/ItemCategory.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(ItemCategory, RawTexts)
{
    EXPECT_EQ(ItemCategory(ItemCategory::make).rawValue(), "make");
    EXPECT_EQ(ItemCategory(ItemCategory::talk).rawValue(), "talk");
    EXPECT_EQ(ItemCategory(ItemCategory::scroll).rawValue(), "scroll");
    EXPECT_EQ(ItemCategory(ItemCategory::other).rawValue(), "other");
    for (const ItemCategory c : ItemCategory::allCases)
        EXPECT_EQ(ItemCategory::fromRawValue(c.rawValue()), c);
    EXPECT_FALSE(ItemCategory::fromRawValue("Make"));
    EXPECT_FALSE(ItemCategory::fromRawValue(""));
    EXPECT_FALSE(ItemCategory::fromRawValue("productivity"));
}

// A listed key must be able to match: it is written as the recorder stores
// an item key (no blanks, a host without its leading "www."), and it says
// where the item belongs, never Other, which every unlisted key gets anyway.
// No key stands in both kinds' rows.
TEST(ItemCategory, ListedKeysAreStoredKeysWithACategory)
{
    const auto& apps = ItemCategory::builtInTable(ItemKind::app);
    const auto& hosts = ItemCategory::builtInTable(ItemKind::website);
    for (const auto* table : { &apps, &hosts }) {
        for (auto it = table->begin(); it != table->end(); ++it) {
            const QString& key = it.key();
            EXPECT_NE(it.value(), ItemCategory::other) << key.toStdString();
            EXPECT_FALSE(key.isEmpty() || key.contains(QLatin1Char(' ')) || key.startsWith(QLatin1String("www.")))
                << key.toStdString();
            EXPECT_FALSE(apps.contains(key) && hosts.contains(key)) << key.toStdString();
        }
    }
}

TEST(ItemCategory, DefaultForTable)
{
    struct Case {
        const char* key;
        ItemKind kind;
        ItemCategory expected;
    };
    constexpr ItemKind app = ItemKind::app;
    constexpr ItemKind site = ItemKind::website;
    const Case cases[] = {
        // exact lookups
        { "com.apple.dt.Xcode", app, ItemCategory::make },
        { "com.apple.dt.Instruments", app, ItemCategory::make },
        { "com.apple.mail", app, ItemCategory::talk },
        { "com.spotify.client", app, ItemCategory::scroll },
        { "github.com", site, ItemCategory::make },
        { "localhost", site, ItemCategory::make },
        { "youtube.com", site, ItemCategory::scroll },
        { "mail.google.com", site, ItemCategory::talk },
        // prefixes
        { "com.apple.dt.FileMerge", app, ItemCategory::make },
        { "com.jetbrains.intellij", app, ItemCategory::make },
        { "com.adobe.Photoshop", app, ItemCategory::make },
        { "com.omnigroup.OmniFocus3", app, ItemCategory::make },
        { "com.microsoft.VSCodeExploration", app, ItemCategory::make },
        // bundle identifiers with capitals never retry
        { "com.apple.Safari", app, ItemCategory::other },
        { "org.Example.youtube.com", site, ItemCategory::other },
        // lower-case sub-domains inherit their host's category
        { "www.youtube.com", site, ItemCategory::scroll },
        { "m.en.youtube.com", site, ItemCategory::scroll },
        { "gist.github.com", site, ItemCategory::make },
        { "www.YouTube.com", site, ItemCategory::other },
        { "www.example.com", site, ItemCategory::other },
        // the retry happens once, on the last two labels only
        { "a.b.news.ycombinator.com", site, ItemCategory::other },
        // two labels not in the table: no retry
        { "example.com", site, ItemCategory::other },
        { "", site, ItemCategory::other },
        { "...", site, ItemCategory::other },
        { ".youtube.com.", site, ItemCategory::other },
        { "x..youtube.com", site, ItemCategory::scroll },
        // case-sensitive exact lookup
        { "GitHub.com", site, ItemCategory::other },
        { "com.apple.Mail", app, ItemCategory::other },
        // An application's key never takes a host's row or its retry,
        // whatever its form: window classes of programs without a desktop
        // file, a Wine program, a chat site's own window.
        { "github.com", app, ItemCategory::other },
        { "localhost", app, ItemCategory::other },
        { "www.youtube.com", app, ItemCategory::other },
        { "web.whatsapp.com", app, ItemCategory::other },
        { "notepad.exe", app, ItemCategory::other },
        { "tk", app, ItemCategory::other },
        { "sun-awt-x11-xframepeer", app, ItemCategory::other },
        // ...and a host never an application's id or prefix.
        { "com.apple.mail", site, ItemCategory::other },
        { "com.jetbrains.intellij", site, ItemCategory::other },
        { "web.whatsapp.com", site, ItemCategory::talk },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ItemCategory::defaultFor(QString::fromUtf8(c.key), c.kind), c.expected)
            << c.key << (c.kind == site ? " (website)" : " (app)");
    }
}

TEST(ItemCategory, ItemKeyPrefersTheHost)
{
    EXPECT_EQ(itemKey("com.google.Chrome", QStringLiteral("github.com")), "github.com");
    EXPECT_EQ(itemKey("com.google.Chrome", std::nullopt), "com.google.Chrome");
    EXPECT_EQ(itemKind(QStringLiteral("github.com")), ItemKind::website);
    EXPECT_EQ(itemKind(std::nullopt), ItemKind::app);
}
