#include "core/mcp/MCPLauncher.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QFileDevice::Permissions mode0755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

// A stand-in for the app: prints its own path and arguments.
void writeFakeApp(const QString& path)
{
    ASSERT_TRUE(writeTextFile(path, "#!/bin/sh\necho \"$0 $*\"\n"));
    ASSERT_TRUE(QFile::setPermissions(path, mode0755));
}

int fileMode(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

struct ScriptRun {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

ScriptRun runScript(const QString& script, const QString& home)
{
    QProcess process;
    QProcessEnvironment environment;
    environment.insert("HOME", home);
    environment.insert("PATH", "/usr/bin:/bin");
    process.setProcessEnvironment(environment);
    process.start(script, {});
    EXPECT_TRUE(process.waitForFinished(10000));
    return { process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode() };
}

} // namespace

struct MCPLauncher : ::testing::Test {
    TemporaryHome home;
};

TEST_F(MCPLauncher, ScriptRunsAnOddlyNamedExecutableLiterally)
{
    const QString folder = home.path() + "/we\"ird $HOME `x` \\dir";
    const QString exe = folder + "/quorlane";
    writeFakeApp(exe);

    const MCPServer::LaunchCommand launch = MCPServer::installLauncher(exe);
    EXPECT_EQ(launch.command, home.path() + "/.quorlane/mcp");
    EXPECT_TRUE(launch.args.isEmpty());
    EXPECT_EQ(fileMode(launch.command), 0755);

    QFile file(launch.command);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.at(0), "#!/bin/sh");
    EXPECT_EQ(
        lines.at(2), "  \"" + QFile::encodeName(home.path()) + "/we\\\"ird \\$HOME \\`x\\` \\\\dir/quorlane\" \\");
    EXPECT_EQ(lines.at(3), "  \"/usr/bin/quorlane\" \\");
    EXPECT_EQ(lines.at(4), "  \"/usr/local/bin/quorlane\" \\");
    EXPECT_EQ(lines.at(10), "exit 1");

    const ScriptRun run = runScript(launch.command, home.path());
    EXPECT_EQ(run.out, QFile::encodeName(exe) + " --mcp\n");
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(MCPLauncher, FallsBackToTheUsersOwnCopyThenGivesUp)
{
    const QString gone = home.path() + "/gone/quorlane";
    const QString script = MCPServer::installLauncher(gone).command;
    for (const char* installed : { "/usr/bin/quorlane", "/usr/local/bin/quorlane" }) {
        if (QFileInfo(QString::fromLatin1(installed)).isExecutable())
            GTEST_SKIP() << installed << " would answer first";
    }

    ScriptRun run = runScript(script, home.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Quorlane is not installed. Install it and open it once so agents can read your time.\n");
    EXPECT_TRUE(run.out.isEmpty());

    const QString own = home.path() + "/.local/bin/quorlane";
    writeFakeApp(own);
    run = runScript(script, home.path());
    EXPECT_EQ(run.out, QFile::encodeName(own) + " --mcp\n");
    EXPECT_EQ(run.exitCode, 0);
}

// An installed copy is itself one of the places the script looks: it is
// named once, first.
TEST_F(MCPLauncher, AnInstalledCopyIsListedOnce)
{
    const QString own = home.path() + "/.local/bin/quorlane";
    const struct {
        QString executable;
        QStringList candidates;
    } cases[] = {
        { "/usr/bin/quorlane", { "/usr/bin/quorlane", "/usr/local/bin/quorlane", "$HOME/.local/bin/quorlane" } },
        { "/usr/local/bin/quorlane", { "/usr/local/bin/quorlane", "/usr/bin/quorlane", "$HOME/.local/bin/quorlane" } },
        { own, { own, "/usr/bin/quorlane", "/usr/local/bin/quorlane" } },
        { "/opt/q/quorlane",
            { "/opt/q/quorlane", "/usr/bin/quorlane", "/usr/local/bin/quorlane", "$HOME/.local/bin/quorlane" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable.toStdString());
        const QStringList lines = MCPServer::launcherScript(c.executable).split('\n');
        ASSERT_EQ(lines.at(1), "for bin in \\");
        QStringList candidates;
        for (qsizetype i = 2; i < lines.size() && lines.at(i) != "do"; ++i) {
            QString word = lines.at(i).trimmed();
            if (word.endsWith(" \\"))
                word.chop(2);
            candidates << word.mid(1, word.size() - 2);
        }
        EXPECT_EQ(candidates, c.candidates);
        EXPECT_EQ(lines.at(2 + candidates.size()), "do");
    }
}

TEST_F(MCPLauncher, EveryCallRewritesTheScriptWithItsMode)
{
    const QString script = MCPServer::installLauncher("/opt/old/quorlane").command;
    ASSERT_TRUE(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(MCPServer::installLauncher("/opt/new/quorlane").command, script);
    EXPECT_EQ(fileMode(script), 0755);
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\"/opt/new/quorlane\""));
    EXPECT_FALSE(text.contains("/opt/old/"));
}

TEST_F(MCPLauncher, SnippetsNameTheLauncher)
{
    const QString json = MCPServer::configJSON("/opt/q/quorlane");
    const QString script = home.path() + "/.quorlane/mcp";
    EXPECT_TRUE(json.contains(script)) << json.toStdString();
    EXPECT_LT(json.indexOf("\"mcpServers\""), json.indexOf("\"quorlane\""));
    EXPECT_EQ(QJsonDocument::fromJson(json.toUtf8()).object(),
        QJsonObject({ { "mcpServers", QJsonObject { { "quorlane", QJsonObject { { "command", script } } } } } }));

    EXPECT_EQ(
        MCPServer::configTOML("/opt/q/quorlane"), "[mcp_servers.quorlane]\ncommand = " + MCPServer::tomlString(script));
}

TEST_F(MCPLauncher, WithoutALauncherTheSnippetsStartTheAppWithTheSwitch)
{
    // A plain file where the launcher's folder should be.
    ASSERT_TRUE(writeTextFile(home.path() + "/.quorlane", "not a folder"));
    const QString exe = "/opt/my \"apps\"/quorlane";

    const MCPServer::LaunchCommand launch = MCPServer::installLauncher(exe);
    EXPECT_EQ(launch.command, exe);
    EXPECT_EQ(launch.args, QStringList { "--mcp" });

    EXPECT_EQ(QJsonDocument::fromJson(MCPServer::configJSON(exe).toUtf8()).object(),
        QJsonObject({ { "mcpServers",
            QJsonObject {
                { "quorlane", QJsonObject { { "command", exe }, { "args", QJsonArray { "--mcp" } } } } } } }));
    EXPECT_EQ(MCPServer::configTOML(exe),
        "[mcp_servers.quorlane]\ncommand = \"/opt/my \\\"apps\\\"/quorlane\"\nargs = [\"--mcp\"]");
}

TEST(MCPLauncherText, TomlStringsEscapeWhatTomlRequires)
{
    EXPECT_EQ(MCPServer::tomlString("C:\\bin\\q"), "\"C:\\\\bin\\\\q\"");
    EXPECT_EQ(MCPServer::tomlString("a\tb\nc\x01"), "\"a\\tb\\nc\\u0001\"");
    EXPECT_EQ(MCPServer::tomlString("/home/zoë/q"), "\"/home/zoë/q\"");
}
