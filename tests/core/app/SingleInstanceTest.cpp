#include "core/app/SingleInstance.h"

#include "TestSupport.h"
#include "core/app/Relaunch.h"
#include "core/seams/DataFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QProcessEnvironment childEnvironment(const TemporaryHome& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.dataHome());
    env.insert("XDG_CONFIG_HOME", home.configHome());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

} // namespace

TEST(SingleInstance, ASecondWindowedStartAsksTheFirstToShowAndExits)
{
    TemporaryHome home;
    SingleInstance first(dataFolder());
    ASSERT_TRUE(first.acquire());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QProcess second;
    second.setProcessEnvironment(childEnvironment(home));
    second.start(QUORLANE_BINARY, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QByteArray out = second.readAllStandardOutput();
    EXPECT_TRUE(out.contains("already running")) << out.constData();
    EXPECT_FALSE(out.contains("keeps its record in")) << "the second start must not open the store";

    EXPECT_TRUE(shows.wait(5000));
    EXPECT_EQ(shows.count(), 1);
    EXPECT_TRUE(first.isPrimary()) << "the first keeps its lock";
}

TEST(SingleInstance, McpProcessesAreNotCounted)
{
    TemporaryHome home;
    SingleInstance first(dataFolder());
    ASSERT_TRUE(first.acquire());
    QSignalSpy shows(&first, &SingleInstance::showRequested);

    QProcess mcp;
    mcp.setProcessEnvironment(childEnvironment(home));
    mcp.start(QUORLANE_BINARY, { "--mcp" });
    mcp.closeWriteChannel();
    ASSERT_TRUE(mcp.waitForFinished(30000));
    EXPECT_EQ(mcp.exitCode(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shows.count(), 0);
    EXPECT_FALSE(mcp.readAllStandardOutput().contains("already running"));
}

TEST(SingleInstance, TheLockPassesOnOnlyWhenTheHolderIsGone)
{
    TemporaryHome home;
    {
        SingleInstance first(dataFolder());
        ASSERT_TRUE(first.acquire());
        EXPECT_TRUE(QFileInfo::exists(first.pipePath()));
        EXPECT_TRUE(first.askRunningToShow());
    }
    SingleInstance next(dataFolder());
    EXPECT_FALSE(next.askRunningToShow()) << "nobody is listening any more";
    EXPECT_TRUE(next.acquire());
    EXPECT_TRUE(next.isPrimary());
}

TEST(SingleInstance, ALockLeftByADeadProcessIsTakenOver)
{
    TemporaryHome home;
    SingleInstance probe(dataFolder());
    // A process that takes the lock and dies without letting go of it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* lock = new QLockFile(probe.lockPath());
        _exit(lock->tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFileInfo::exists(probe.lockPath()));

    EXPECT_TRUE(probe.acquire());
}

TEST(SingleInstance, ARelaunchWaitsForTheProcessItReplaces)
{
    TemporaryHome home;
    auto first = std::make_unique<SingleInstance>(dataFolder());
    ASSERT_TRUE(first->acquire());

    QProcess relaunched;
    QProcessEnvironment env = childEnvironment(home);
    env.insert(relaunchMarker().section('=', 0, 0), "1");
    relaunched.setProcessEnvironment(env);
    relaunched.start(QUORLANE_BINARY, {});
    ASSERT_TRUE(relaunched.waitForStarted());
    // Still waiting while the first holds the lock.
    EXPECT_FALSE(relaunched.waitForFinished(300));
    first.reset();
    // Once the first has let go, the relaunched process takes the lock and
    // runs as the one instance.
    const QString lock = SingleInstance(dataFolder()).lockPath();
    const auto holder = [&] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder() == relaunched.processId(); }, 30000));
    // Started: the launcher script is written once the recorder runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(home.path() + "/.quorlane/mcp"); }, 30000));
    EXPECT_EQ(relaunched.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(relaunched.processId()), SIGTERM);
    ASSERT_TRUE(relaunched.waitForFinished(30000));
    EXPECT_EQ(relaunched.exitCode(), 0);
    const QByteArray out = relaunched.readAllStandardOutput();
    EXPECT_FALSE(out.contains("already running")) << out.constData();
}

TEST(SingleInstance, ALockFileThatCannotBeMadeIsNotAnotherInstance)
{
    TemporaryHome home;
    // Others may pass through to a folder that nobody may write.
    ::chmod(QFile::encodeName(home.path()).constData(), 0711);
    const QString folder = home.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const std::optional<QByteArray> seen = runUnprivileged([&folder] {
        SingleInstance instance(folder);
        const bool acquired = instance.acquire();
        return QByteArray(acquired ? "acquired" : "refused") + '\n'
            + (instance.failure() ? instance.failure()->toUtf8() : QByteArray("no failure"));
    });
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (!seen)
        GTEST_SKIP() << "no user whom permission bits bind to run as";
    EXPECT_EQ(*seen,
        "refused\nQuorlane cannot create its lock file " + QFile::encodeName(folder)
            + "/quorlane.lock: permission denied.");

    // A lock held by another instance is no failure.
    SingleInstance first(home.path());
    ASSERT_TRUE(first.acquire());
    EXPECT_EQ(first.failure(), std::nullopt);
    EXPECT_EQ(QFileInfo(first.lockPath()).permissions() & 0x0077, 0) << "the lock is private to the user";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance second(home.path());
        _exit(!second.acquire() && !second.failure() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A data folder that cannot be made (its parent is a plain file, which stops
// root too) is no other instance: the windowed start says why on standard
// error and keeps its window up for the user instead of leaving quietly.
TEST(SingleInstance, UnwritableDataFolderIsSaidAndNotTakenForAnotherInstance)
{
    TemporaryHome home;
    const QString blocker = home.path() + "/not-a-folder";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    QProcess app;
    QProcessEnvironment env = childEnvironment(home);
    env.insert("XDG_DATA_HOME", blocker);
    app.setProcessEnvironment(env);
    app.start(QUORLANE_BINARY, {});
    ASSERT_TRUE(app.waitForStarted());
    QByteArray err;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            err += app.readAllStandardError();
            return err.contains("lock file") || app.state() != QProcess::Running;
        },
        30000));
    EXPECT_TRUE(err.contains("Quorlane cannot create its lock file " + QFile::encodeName(blocker)
        + "/Quorlane/quorlane.lock: the file system refused it.\n"))
        << err.constData();
    // The reason waits in its window for the user.
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_FALSE(app.readAllStandardOutput().contains("already running"));
    app.kill();
    app.waitForFinished(30000);
}

namespace {

// mkfifo(2) as exFAT through FUSE answers it: an input/output error, with
// an empty file left at the path.
int pipeRefusedLeavingAFile(const char* path, mode_t mode)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
        ::close(fd);
    errno = EIO;
    return -1;
}

int pipeRefused(const char*, mode_t)
{
    errno = EIO;
    return -1;
}

} // namespace

// A data folder that takes no pipe still holds the lock: the instance runs
// without requests from later starts and leaves nothing at the pipe's path,
// where a later start would take a plain file for the pipe.
TEST(SingleInstance, APipeTheFolderRefusesLeavesNoFileBehind)
{
    for (const SingleInstance::MakePipe makePipe : { &pipeRefusedLeavingAFile, &pipeRefused }) {
        TemporaryHome home;
        const QString folder = home.path() + "/data";
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            SingleInstance first(folder, nullptr, makePipe);
            ASSERT_TRUE(first.acquire());
            EXPECT_TRUE(first.isPrimary());
            EXPECT_EQ(first.failure(), std::nullopt);
            EXPECT_FALSE(QFileInfo::exists(first.pipePath()));
            SingleInstance later(folder);
            EXPECT_FALSE(later.askRunningToShow());
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }
}
