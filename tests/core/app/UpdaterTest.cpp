#include "core/app/Updater.h"

#include "core/seams/Settings.h"
#include "core/seams/UpdateFeed.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <optional>

namespace {

// Holds each request until the test answers it.
class ScriptedFeed final : public UpdateFeed {
public:
    void fetch(const QUrl& url, QObject*, std::function<void(const FeedReply&)> done) override
    {
        urls.append(url);
        pending = std::move(done);
    }
    void answer(const FeedReply& reply)
    {
        auto done = std::move(pending);
        pending = nullptr;
        done(reply);
    }

    QList<QUrl> urls;
    std::function<void(const FeedReply&)> pending;
};

FeedReply body(const char* text)
{
    return FeedReply { true, text, {} };
}

struct UpdaterTest : ::testing::Test {
    MemorySettings settings;
    ScriptedFeed feed;
    Updater updater { feed, settings, "1.4.2" };
};

TEST_F(UpdaterTest, ChecksOnlyWithAFeedAddressThatIsAWebAddress)
{
    const struct {
        QVariant stored;
        bool usable;
    } cases[] = {
        { QVariant(), false },
        { "", false },
        { "   ", false },
        { "https://updates.example.org/quorlane.json", true },
        { "http://127.0.0.1:8080/feed", true },
        { "  https://updates.example.org/feed  ", true },
        { "ftp://updates.example.org/feed", false },
        { "file:///etc/passwd", false },
        { "updates.example.org/feed", false },
        { "https://", false },
        { 42, false },
    };
    EXPECT_FALSE(updater.canCheck()) << "nothing is checked before the app starts the updater";
    updater.start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            settings.setValue(SettingKeys::updateFeed.name, c.stored);
        else
            settings.remove(SettingKeys::updateFeed.name);
        updater.refreshCanCheck();
        EXPECT_EQ(updater.canCheck(), c.usable);
        updater.checkForUpdates();
        if (feed.pending)
            feed.answer(body(R"({"version": "1.4.2"})"));
    }
    // Only the usable addresses were ever read.
    const QList<QUrl> read { QUrl("https://updates.example.org/quorlane.json"), QUrl("http://127.0.0.1:8080/feed"),
        QUrl("https://updates.example.org/feed") };
    EXPECT_EQ(feed.urls, read);
}

TEST_F(UpdaterTest, ACheckEndsInOneOfThreeOutcomes)
{
    struct Case {
        const char* name;
        FeedReply reply;
        Updater::State state;
        QString message;
        QString page;
    };
    const Case cases[] = {
        { "newer", body(R"({"version": "1.5.0", "page": "https://example.org/releases/1.5.0"})"),
            Updater::State::available, "Quorlane 1.5.0 is available. You have 1.4.2.",
            "https://example.org/releases/1.5.0" },
        { "GitHub's release form", body(R"({"tag_name": "v2.0", "html_url": "https://github.com/o/q/releases/v2.0"})"),
            Updater::State::available, "Quorlane v2.0 is available. You have 1.4.2.",
            "https://github.com/o/q/releases/v2.0" },
        { "same", body(R"({"version": "1.4.2"})"), Updater::State::upToDate, "Quorlane 1.4.2 is the newest version.",
            "" },
        { "older", body(R"({"version": "1.4.1", "page": "https://example.org/r"})"), Updater::State::upToDate,
            "Quorlane 1.4.2 is the newest version.", "https://example.org/r" },
        { "newer, page not a web page", body(R"j({"version": "9", "page": "javascript:alert(1)"})j"),
            Updater::State::available, "Quorlane 9 is available. You have 1.4.2.", "" },
        { "unreadable version", body(R"({"version": "next"})"), Updater::State::failed,
            "The update check failed. The update feed names no version this app can read.", "" },
        { "no version", body(R"({"page": "https://example.org"})"), Updater::State::failed,
            "The update check failed. The update feed names no version.", "" },
        { "not JSON", body("<rss/>"), Updater::State::failed,
            "The update check failed. The update feed is not a JSON object.", "" },
        { "unreachable", FeedReply { false, {}, "The update feed answered with status 404." }, Updater::State::failed,
            "The update check failed. The update feed answered with status 404.", "" },
    };
    settings.setValue(SettingKeys::updateFeed.name, "https://updates.example.org/quorlane.json");
    updater.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy checked(&updater, &Updater::checked);
        updater.checkForUpdates();
        ASSERT_EQ(updater.state(), Updater::State::checking);
        EXPECT_FALSE(updater.canCheck()) << "one check at a time";
        updater.checkForUpdates();
        EXPECT_EQ(feed.urls.size(), &c - cases + 1) << "a second check while one runs is not started";

        feed.answer(c.reply);
        EXPECT_EQ(checked.count(), 1);
        EXPECT_EQ(updater.state(), c.state);
        EXPECT_EQ(updater.message(), c.message);
        if (c.state != Updater::State::failed) {
            EXPECT_EQ(updater.releasePage().toString(), c.page);
        }
        EXPECT_TRUE(updater.canCheck());
    }
}

TEST_F(UpdaterTest, VersionsCompareByTheirNumbers)
{
    const struct {
        const char* a;
        const char* b;
        std::optional<int> order;
    } cases[] = {
        { "1.10", "1.9", 1 },
        { "1.2", "1.2.0", 0 },
        { "v1.2.3", "1.2.3", 0 },
        { "2.0-beta", "2.0", -1 },
        { "2.0-beta.2", "2.0-beta.1", 1 },
        { "2.0+build.7", "2.0", 0 },
        { "0.9.9", "1", -1 },
        { "1.0", "1.0-", std::nullopt },
        { "1..0", "1.0", std::nullopt },
        { "latest", "1.0", std::nullopt },
        { "1.0", "", std::nullopt },
        { "99999999999.0", "1.0", std::nullopt },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Updater::compareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        if (c.order) {
            EXPECT_EQ(Updater::compareVersions(c.b, c.a), -*c.order) << c.b << " vs " << c.a;
        }
    }
}

TEST_F(UpdaterTest, StartingTwiceChangesNothing)
{
    settings.setValue(SettingKeys::updateFeed.name, "https://updates.example.org/quorlane.json");
    QSignalSpy canCheck(&updater, &Updater::canCheckChanged);
    updater.start();
    updater.start();
    EXPECT_EQ(canCheck.count(), 1);
    EXPECT_TRUE(updater.started());

    updater.setFeedAddress("");
    EXPECT_FALSE(updater.canCheck());
    EXPECT_FALSE(settings.contains(SettingKeys::updateFeed.name));
    EXPECT_EQ(updater.message(), "No update feed is set.");
}

} // namespace
