#include "core/app/LoginItem.h"

#include "core/seams/ApplicationId.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// A plain string value read back: its escapes only, no quoting.
QString stringValue(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            out += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next == 's' ? QChar(' ') : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Reads an Exec value back the way a session starter does: string escapes
// first, then the quoting rules and field codes. Returns the argument vector.
QStringList parseExec(const QString& value)
{
    const QString unescaped = stringValue(value);
    QStringList args;
    QString current;
    bool inQuotes = false, started = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            if (c == '\\' && i + 1 < unescaped.size() && QStringLiteral("\"`$\\").contains(unescaped[i + 1]))
                current += unescaped[++i];
            else if (c == '"')
                inQuotes = false;
            else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%')
                current += unescaped[++i];
            else
                current += c;
        } else if (c == '"') {
            inQuotes = started = true;
        } else if (c == ' ') {
            if (started)
                args << current;
            current.clear();
            started = false;
        } else {
            // Outside quotes no reserved character may appear.
            EXPECT_FALSE(QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c)) << "unquoted reserved character";
            if (c == '%') {
                EXPECT_TRUE(i + 1 < unescaped.size() && unescaped[i + 1] == '%') << "field code in a path";
                ++i;
            }
            current += c;
            started = true;
        }
    }
    EXPECT_FALSE(inQuotes);
    if (started)
        args << current;
    return args;
}

QString entryValue(const QByteArray& entry, const QByteArray& key)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return {};
}

QString execLine(const QByteArray& entry)
{
    return entryValue(entry, "Exec");
}

} // namespace

TEST(LoginItem, ExecLineQuotesEveryAwkwardPath)
{
    const QStringList paths = {
        "/usr/bin/quorlane",
        "/home/ann/My Apps/quorlane",
        "/home/ann/\"quoted\"/quorlane",
        "/home/ann/$HOME/quorlane",
        "/home/ann/100% sure/quorlane",
        "/home/ann/50%/quorlane",
        "/home/ann/back\\slash/quorlane",
        "/home/ann/`cmd`;rm -rf ~/quorlane",
        "/home/ann/it's/quorlane",
        "/home/ann/tab\there/quorlane",
        "/opt/Quorlane (beta)/quorlane",
    };
    for (const QString& path : paths) {
        const QByteArray entry = LoginItem::desktopEntry(path);
        ASSERT_FALSE(entry.isEmpty()) << path.toStdString();
        const QString exec = execLine(entry);
        EXPECT_FALSE(exec.contains('\n'));
        EXPECT_EQ(parseExec(exec), QStringList { path }) << exec.toStdString();
        EXPECT_EQ(LoginItem::execArguments(exec), QStringList { path }) << exec.toStdString();
        // Once the program is gone, the session starter skips the entry.
        EXPECT_EQ(stringValue(entryValue(entry, "TryExec")), path) << entry.toStdString();
    }
    // What a person may have written by hand reads too; a field code or an
    // open quote names no program.
    EXPECT_EQ(LoginItem::execArguments("  /opt/q/quorlane   --flag "), (QStringList { "/opt/q/quorlane", "--flag" }));
    EXPECT_EQ(LoginItem::execArguments("\"/opt/My\\sApps/quorlane\""), QStringList { "/opt/My Apps/quorlane" });
    EXPECT_FALSE(LoginItem::execArguments("quorlane %U").has_value());
    EXPECT_FALSE(LoginItem::execArguments("\"/opt/q/quorlane").has_value());
    EXPECT_EQ(*LoginItem::execValue({ "/usr/bin/quorlane" }), "/usr/bin/quorlane");
    EXPECT_EQ(*LoginItem::execValue({ "/a b/q" }), "\"/a b/q\"");
    EXPECT_EQ(*LoginItem::execValue({ "/a$b/q" }), "\"/a\\\\$b/q\"");
    EXPECT_EQ(*LoginItem::execValue({ "/a\\b/q" }), "\"/a\\\\\\\\b/q\"");
    EXPECT_EQ(*LoginItem::execValue({ "/100%/q" }), "/100%%/q");
    EXPECT_FALSE(LoginItem::execValue({ QString("/a\rb/q") }).has_value());
    EXPECT_TRUE(LoginItem::desktopEntry(QString("/a\x01/q")).isEmpty());
}

TEST(LoginItem, EnableWritesTheAutostartFileAndDisableRemovesIt)
{
    TemporaryHome home;
    const QString path = home.configHome() + "/autostart/" + applicationId + ".desktop";
    EXPECT_EQ(LoginItem::autostartPath(), path);
    EXPECT_FALSE(LoginItem::isEnabled());

    QString error;
    ASSERT_TRUE(LoginItem::setEnabled(true, "/home/ann/My Apps/quorlane", &error)) << error.toStdString();
    EXPECT_TRUE(LoginItem::isEnabled());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray entry = file.readAll();
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_EQ(parseExec(execLine(entry)), QStringList { "/home/ann/My Apps/quorlane" });

    // Enabling again rewrites the file in place.
    EXPECT_TRUE(LoginItem::setEnabled(true, "/usr/bin/quorlane"));
    EXPECT_TRUE(LoginItem::isEnabled());

    EXPECT_TRUE(LoginItem::setEnabled(false, "/usr/bin/quorlane"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_TRUE(LoginItem::setEnabled(false, "/usr/bin/quorlane")) << "disabling twice is fine";
}

TEST(LoginItem, AnEntryTurnedOffByTheDesktopReadsDisabled)
{
    TemporaryHome home;
    const QString path = LoginItem::autostartPath();
    const QByteArray base = "[Desktop Entry]\nType=Application\nName=Quorlane\nExec=/usr/bin/quorlane\n";
    const struct {
        QByteArray extra;
        bool enabled;
    } cases[] = {
        { "", true },
        { "Hidden=true\n", false },
        { "Hidden=false\n", true },
        { "X-GNOME-Autostart-enabled=false\n", false },
        { "X-GNOME-Autostart-enabled=true\n", true },
        // Keys of another group do not count.
        { "[Desktop Action x]\nHidden=true\n", true },
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeTextFile(path, base + c.extra));
        EXPECT_EQ(LoginItem::isEnabled(), c.enabled) << c.extra.constData();
    }
    ASSERT_TRUE(writeTextFile(path, "[Desktop Entry]\nType=Application\n"));
    EXPECT_FALSE(LoginItem::isEnabled()) << "an entry that starts nothing";

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(makeFifo(path));
    bool enabled = true;
    EXPECT_TRUE(finishesWithoutWaitingOn({ path }, [&] { enabled = LoginItem::isEnabled(); })) << "a FIFO is no entry";
    EXPECT_FALSE(enabled);
}

TEST(LoginItem, AFailedWriteIsReportedAndChangesNothing)
{
    TemporaryHome home;
    // A file where the autostart folder should be.
    ASSERT_TRUE(writeTextFile(home.configHome() + "/autostart", "not a folder"));
    QString error;
    EXPECT_FALSE(LoginItem::setEnabled(true, "/usr/bin/quorlane", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(LoginItem::isEnabled());
}

// A start keeps the entry on the binary that runs, except that a copy in a
// build folder leaves an installed copy in charge. Installed copies sit in a
// prefix's bin folder beside the prefix's desktop entry.
TEST(LoginItem, TheEntryFollowsTheRunningCopy)
{
    TemporaryHome home;
    const QString root = home.path() + "/copies";
    const auto binary = [&](const QString& path) {
        EXPECT_TRUE(writeTextFile(root + path, "#!/bin/sh\n"));
        EXPECT_TRUE(QFile::setPermissions(root + path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return root + path;
    };
    const auto prefix = [&](const QString& name) {
        EXPECT_TRUE(
            writeTextFile(root + name + "/share/applications/" + applicationId + ".desktop", "[Desktop Entry]\n"));
        return binary(name + "/bin/quorlane");
    };
    const QString build = binary("/work/build/src/quorlane");
    const QString otherBuild = binary("/old/build/src/quorlane");
    const QString usr = prefix("/usr");
    const QString local = prefix("/usr/local");
    const QString gone = root + "/cleaned/build/src/quorlane";
    // A binary in a bin folder whose prefix has no desktop entry.
    const QString bare = binary("/bare/bin/quorlane");
    EXPECT_TRUE(LoginItem::isInstalledCopy(usr));
    EXPECT_FALSE(LoginItem::isInstalledCopy(build));
    EXPECT_FALSE(LoginItem::isInstalledCopy(bare));
    EXPECT_FALSE(LoginItem::isInstalledCopy(gone));

    using LoginItem::Follow;
    const struct {
        const char* name;
        QString named;
        QString running;
        Follow outcome;
        QString after;
    } rows[] = {
        { "already this copy", build, build, Follow::current, build },
        { "the named build folder was cleaned", gone, build, Follow::rewritten, build },
        { "another build copy", otherBuild, build, Follow::rewritten, build },
        { "a build copy while one is installed", usr, build, Follow::keptInstalled, usr },
        { "the installed copy replaces a build copy", build, usr, Follow::rewritten, usr },
        { "the installed copy moved", local, usr, Follow::rewritten, usr },
        { "an installed copy that was removed", gone, local, Follow::rewritten, local },
        { "a bin folder is no install by itself", bare, build, Follow::rewritten, build },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(LoginItem::setEnabled(true, row.named));
        const LoginItem::FollowResult result = LoginItem::followRunningCopy(row.running);
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.executable, row.after);
        EXPECT_EQ(LoginItem::registeredExecutable(), row.after);
        EXPECT_TRUE(LoginItem::isEnabled());
    }

    // Off stays off: no entry appears, and one the desktop turned off is left alone.
    ASSERT_TRUE(LoginItem::setEnabled(false, build));
    EXPECT_EQ(LoginItem::followRunningCopy(build).outcome, Follow::off);
    EXPECT_FALSE(QFileInfo::exists(LoginItem::autostartPath()));
    const QByteArray hidden = "[Desktop Entry]\nType=Application\nExec=" + gone.toUtf8() + "\nHidden=true\n";
    ASSERT_TRUE(writeTextFile(LoginItem::autostartPath(), hidden));
    EXPECT_EQ(LoginItem::followRunningCopy(build).outcome, Follow::off);
    EXPECT_EQ(LoginItem::registeredExecutable(), gone);
}

// Earlier versions wrote the entry as quorlane.desktop: it still counts, a
// start moves it to the id's name, and turning the login off removes it.
TEST(LoginItem, AnEntryUnderTheEarlierNameMovesToTheIdsName)
{
    TemporaryHome home;
    const QString legacy = home.configHome() + "/autostart/quorlane.desktop";
    ASSERT_TRUE(writeTextFile(legacy, "[Desktop Entry]\nType=Application\nExec=/gone/quorlane\n"));
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_EQ(LoginItem::registeredExecutable(), QString("/gone/quorlane"));

    const QString running = home.path() + "/build/src/quorlane";
    ASSERT_TRUE(writeTextFile(running, "#!/bin/sh\n"));
    EXPECT_EQ(LoginItem::followRunningCopy(running).outcome, LoginItem::Follow::rewritten);
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_EQ(LoginItem::registeredExecutable(), running);

    ASSERT_TRUE(writeTextFile(legacy, "[Desktop Entry]\nType=Application\nExec=/gone/quorlane\n"));
    EXPECT_TRUE(LoginItem::setEnabled(false, running));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    EXPECT_FALSE(LoginItem::isEnabled());
}
