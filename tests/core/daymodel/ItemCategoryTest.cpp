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
TEST(ItemCategory, ListedKeysAreStoredKeysWithACategory)
{
    const auto& table = ItemCategory::builtInTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString& key = it.key();
        EXPECT_NE(it.value(), ItemCategory::other) << key.toStdString();
        EXPECT_FALSE(key.isEmpty() || key.contains(QLatin1Char(' ')) || key.startsWith(QLatin1String("www.")))
            << key.toStdString();
    }
}

TEST(ItemCategory, DefaultForTable)
{
    struct Case {
        const char* key;
        ItemCategory expected;
    };
    const Case cases[] = {
        // exact lookups
        { "com.apple.dt.Xcode", ItemCategory::make },
        { "com.apple.dt.Instruments", ItemCategory::make },
        { "com.apple.mail", ItemCategory::talk },
        { "com.spotify.client", ItemCategory::scroll },
        { "github.com", ItemCategory::make },
        { "localhost", ItemCategory::make },
        { "youtube.com", ItemCategory::scroll },
        { "mail.google.com", ItemCategory::talk },
        // prefixes
        { "com.apple.dt.FileMerge", ItemCategory::make },
        { "com.jetbrains.intellij", ItemCategory::make },
        { "com.adobe.Photoshop", ItemCategory::make },
        { "com.omnigroup.OmniFocus3", ItemCategory::make },
        { "com.microsoft.VSCodeExploration", ItemCategory::make },
        // bundle identifiers with capitals never retry
        { "com.apple.Safari", ItemCategory::other },
        { "org.Example.youtube.com", ItemCategory::other },
        // lower-case sub-domains inherit their host's category
        { "www.youtube.com", ItemCategory::scroll },
        { "m.en.youtube.com", ItemCategory::scroll },
        { "gist.github.com", ItemCategory::make },
        { "www.YouTube.com", ItemCategory::other },
        { "www.example.com", ItemCategory::other },
        // the retry happens once, on the last two labels only
        { "a.b.news.ycombinator.com", ItemCategory::other },
        // two labels not in the table: no retry
        { "example.com", ItemCategory::other },
        { "", ItemCategory::other },
        { "...", ItemCategory::other },
        { ".youtube.com.", ItemCategory::other },
        { "x..youtube.com", ItemCategory::scroll },
        // case-sensitive exact lookup
        { "GitHub.com", ItemCategory::other },
        { "com.apple.Mail", ItemCategory::other },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemCategory::defaultFor(QString::fromUtf8(c.key)), c.expected) << c.key;
}

TEST(ItemCategory, ItemKeyPrefersTheHost)
{
    EXPECT_EQ(itemKey("com.google.Chrome", QStringLiteral("github.com")), "github.com");
    EXPECT_EQ(itemKey("com.google.Chrome", std::nullopt), "com.google.Chrome");
}
