#include "core/app/Relaunch.h"

#include "core/seams/Settings.h"

#include <gtest/gtest.h>

namespace {

struct Start {
    QString program;
    QStringList arguments;
    QStringList environment;
};

class FakeStarter final : public ProcessStarter {
public:
    bool fail = false;
    QList<Start> starts;

    bool startDetached(
        const QString& program, const QStringList& arguments, const QStringList& environment, QString* error) override
    {
        starts.append({ program, arguments, environment });
        if (fail && error)
            *error = QStringLiteral("No such file or directory");
        return !fail;
    }
};

// Settings that remember whether they were written to disk.
class SyncCounting final : public Settings {
public:
    int syncs = 0;
    QVariant value(const QString& key) const override { return memory.value(key); }
    void setValue(const QString& key, const QVariant& value) override { memory.setValue(key, value); }
    void remove(const QString& key) override { memory.remove(key); }
    QStringList keys() const override { return memory.keys(); }
    void sync() override { ++syncs; }
    MemorySettings memory;
};

} // namespace

TEST(Relaunch, SyncsSettingsStartsOurBinaryAgainAndQuits)
{
    SyncCounting settings;
    FakeStarter starter;
    int quits = 0;
    QString error;
    EXPECT_TRUE(relaunchApp(
        settings, starter, "/opt/Quorlane (beta)/quorlane", { "--verbose" }, [&] { ++quits; }, &error));
    EXPECT_EQ(settings.syncs, 1);
    ASSERT_EQ(starter.starts.size(), 1);
    EXPECT_EQ(starter.starts[0].program, "/opt/Quorlane (beta)/quorlane");
    EXPECT_EQ(starter.starts[0].arguments, QStringList { "--verbose" });
    EXPECT_EQ(starter.starts[0].environment, QStringList { relaunchMarker() });
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(error.isEmpty());
}

TEST(Relaunch, AFailedStartKeepsTheAppRunningAndSaysWhy)
{
    SyncCounting settings;
    FakeStarter starter;
    starter.fail = true;
    int quits = 0;
    QString error;
    EXPECT_FALSE(relaunchApp(
        settings, starter, "/usr/bin/quorlane", {}, [&] { ++quits; }, &error));
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(settings.syncs, 1) << "settings are on disk whatever happens next";

    EXPECT_FALSE(relaunchApp(
        settings, starter, "", {}, [&] { ++quits; }, &error));
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Relaunch, TheMarkerIsTakenOnce)
{
    const QString marker = relaunchMarker();
    const QByteArray name = marker.section('=', 0, 0).toLatin1();
    qputenv(name.constData(), "1");
    EXPECT_TRUE(takeRelaunchMarker());
    EXPECT_FALSE(qEnvironmentVariableIsSet(name.constData()));
    EXPECT_FALSE(takeRelaunchMarker());
}

TEST(Relaunch, TheSystemStarterReportsAProgramThatCannotStart)
{
    QString error;
    EXPECT_FALSE(ProcessStarter::system().startDetached("/nonexistent/quorlane", {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}
