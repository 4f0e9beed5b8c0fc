#include "core/app/LoginItem.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

// Reads an Exec value back the way a session starter does: string escapes
// first, then the quoting rules and field codes. Returns the argument vector.
QStringList parseExec(const QString& value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            unescaped += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next == 's' ? QChar(' ') : next;
        } else {
            unescaped += value[i];
        }
    }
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

QString execLine(const QByteArray& entry)
{
    for (const QByteArray& line : entry.split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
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
    }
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
    const QString path = home.configHome() + "/autostart/quorlane.desktop";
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
    const QString path = home.configHome() + "/autostart/quorlane.desktop";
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
