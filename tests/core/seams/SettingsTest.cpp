#include "core/seams/Settings.h"

#include "TestSupport.h"
#include "core/seams/DataFolder.h"
#include "core/seams/SettingKeys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

TEST(Settings, TypedReadsOverTheFile)
{
    TemporaryHome home;
    const QString path = FileSettings::defaultPath();
    EXPECT_EQ(path, home.configHome() + "/Quorlane/settings.json");
    {
        FileSettings settings(path);
        EXPECT_FALSE(settings.boolValue("paused"));
        EXPECT_EQ(settings.get(SettingKeys::printMinutes), 1080);
        settings.setValue("paused", true);
        settings.setValue("dayEndsAt", 4);
        settings.setValue("paper", "classic");
        settings.setValue("installedAt", 1700000000.25);
        settings.setValue("notifiedIDs", QStringList { "a", "b" });
    }
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0) << "settings are private to the user";
    FileSettings again(path);
    EXPECT_EQ(again.boolValue("paused"), true);
    EXPECT_EQ(again.intValue("dayEndsAt"), 4);
    EXPECT_EQ(again.stringValue("paper"), "classic");
    EXPECT_EQ(again.doubleValue("installedAt"), 1700000000.25);
    EXPECT_FALSE(again.intValue("installedAt")) << "a fractional number is not a whole number";
    EXPECT_EQ(again.stringListValue("notifiedIDs"), (QStringList { "a", "b" }));
    again.remove("paused");
    EXPECT_FALSE(again.contains("paused"));
}

TEST(Settings, NewFileIsPrivateBeforeAnythingIsSaved)
{
    // QSettings saves a file that does not exist yet with the default mode,
    // readable by everyone until it is tightened; one that exists keeps its
    // mode through every save.
    TemporaryHome home;
    const QString path = FileSettings::defaultPath();
    FileSettings settings(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
    EXPECT_TRUE(settings.keys().isEmpty()) << "the new file reads as empty";
    settings.setValue("paused", true);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);
    EXPECT_EQ(FileSettings(path).boolValue("paused"), true);
}

TEST(Settings, SomethingElseAtThePathIsLeftAlone)
{
    // QSettings would wait for good on a FIFO; the settings then last for the
    // run only, and the FIFO stays.
    TemporaryHome home;
    const QString path = FileSettings::defaultPath();
    ASSERT_TRUE(makeFifo(path));
    bool containedBefore = true;
    std::optional<bool> paused;
    EXPECT_TRUE(finishesWithoutWaitingOn({ path }, [&] {
        FileSettings settings(path);
        containedBefore = settings.contains("paused");
        settings.setValue("paused", true);
        paused = settings.boolValue("paused");
    }));
    EXPECT_FALSE(containedBefore);
    EXPECT_EQ(paused, true);
    struct stat info;
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(Settings, OtherTypesReadAsAbsent)
{
    MemorySettings settings;
    settings.setValue("dayEndsAt", "4");
    settings.setValue("paused", "true");
    settings.setValue("flag", "yes");
    settings.setValue("number", 3);
    EXPECT_FALSE(settings.intValue("dayEndsAt")) << "a number stored as text is not a number";
    EXPECT_EQ(settings.boolValue("paused"), true) << "text stores hand Booleans back as words";
    EXPECT_FALSE(settings.boolValue("flag"));
    EXPECT_FALSE(settings.boolValue("number"));
    EXPECT_FALSE(settings.stringValue("number"));
    EXPECT_FALSE(settings.stringListValue("number"));
}

TEST(Settings, ChangesFromAnotherWriterAreSeen)
{
    TemporaryHome home;
    FileSettings reader(FileSettings::defaultPath());
    EXPECT_FALSE(reader.contains("websiteNames"));
    {
        FileSettings writer(FileSettings::defaultPath());
        writer.setValue("websiteNames", true);
    }
    EXPECT_EQ(reader.boolValue("websiteNames"), true);
}

TEST(Settings, DamagedFileReadsAsEmpty)
{
    TemporaryHome home;
    ASSERT_TRUE(writeTextFile(FileSettings::defaultPath(), "{not json"));
    FileSettings settings(FileSettings::defaultPath());
    EXPECT_FALSE(settings.contains("paused"));
}

// A settings file that does not read as settings is kept aside under a name
// of its own, never written over, and the settings start from their defaults.
TEST(Settings, UnreadableFileIsKeptAsideAndTheSettingsStartAfresh)
{
    const struct {
        const char* name;
        QByteArray content;
        bool keptAside;
    } cases[] = {
        { "garbage", QByteArray("\x89PNG\r\n\x1a\n{\"onboarded\": tr", 20), true },
        { "cut short", R"({"onboarded": true, "printMinutes": 11)", true },
        { "a list", R"([{"onboarded": true}])", true },
        { "a bare number", "42", true },
        // Far larger than settings come: refused before it is read.
        { "huge", "{\"x\": \"" + QByteArray(2 * 1024 * 1024, 'a') + "\"}", true },
        { "empty", "", false },
        { "settings", R"({"onboarded": true})", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryHome home;
        const QString path = FileSettings::defaultPath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        FileSettings settings(path);
        const std::optional<QString> kept = settings.setAsidePath();
        ASSERT_EQ(kept.has_value(), c.keptAside);
        if (!c.keptAside)
            continue;
        EXPECT_TRUE(kept->startsWith(path + ".unreadable-")) << kept->toStdString();
        QFile old(*kept);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), c.content);
        EXPECT_FALSE(settings.contains("onboarded"));
        settings.setValue("paused", true);
        // A start that shows no window (the MCP server) may be the one that
        // moved it: every later start still knows, until the user is told.
        FileSettings again(path);
        EXPECT_EQ(again.boolValue("paused"), true);
        EXPECT_EQ(again.setAsidePath(), kept);
        again.reset(SettingKeys::unreadableSettingsKeptAt);
        again.sync();
        FileSettings told(path);
        EXPECT_EQ(told.setAsidePath(), std::nullopt);
        EXPECT_EQ(told.boolValue("paused"), true);
    }
}
