// Seeds a home folder with a realistic week for looking at the app: a week of
// sessions up to now (apps and web hosts, a card for each earlier day) and
// the AI tools' histories of the last month, with onboarding done. The
// screenshot script runs it; it is not a benchmark.
//
//   SeedHome <home folder> [seed]

#include "data/AICorpus.h"
#include "data/YearData.h"

#include "core/base/Formatters.h"
#include "core/recording/Database.h"
#include "core/seams/DataFolder.h"
#include "core/seams/Settings.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: SeedHome <home folder> [seed]\n");
        return 2;
    }
    const QString home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 7;
    QDir().mkpath(home);
    setenv("HOME", home.toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit().constData(), 1);
    QCoreApplication app(argc, argv);

    const double now = double(QDateTime::currentSecsSinceEpoch());
    {
        Database db(Database::path());
        YearDataOptions week;
        week.days = 7;
        week.sessions = 7 * 380;
        week.apps = 36;
        week.hosts = 48;
        week.lastDay = QDate::currentDate();
        week.importedDays = 0;
        week.cards = true;
        generateYear(db, seed, week);
        // One program without a desktop file, recorded under its window
        // class as the recorder records it: a Wine program, whose class
        // reads like a host. It takes a made-up app's sessions, so every
        // figure of the week stays as it was.
        for (const char* sql : { "UPDATE session SET bundle_id = 'notepad.exe' WHERE bundle_id = 'org.example.app000'",
                 "UPDATE item SET key = 'notepad.exe', name = 'notepad.exe' WHERE key = 'org.example.app000'",
                 "UPDATE card SET summary = replace(replace(summary, '\"org.example.app000\"', '\"notepad.exe\"'), "
                 "'\"app000\"', '\"notepad.exe\"')" })
            db.prepare(sql).step();
        // Nothing after this moment; today's card is not printed yet.
        db.prepare("DELETE FROM session WHERE start >= ?", { now }).step();
        db.prepare("UPDATE session SET end = ? WHERE end > ?", { now, now }).step();
        db.prepare("DELETE FROM card WHERE day >= ?", { formatDayKey(QDate::currentDate()) }).step();
    }

    FileSettings settings(FileSettings::defaultPath());
    settings.setValue(QStringLiteral("onboarded"), true);
    settings.setValue(QStringLiteral("installedAt"), now - 9 * 86400.0);
    settings.setValue(QStringLiteral("websiteNames"), true);
    settings.sync();

    const AICorpusTotals totals = generateAICorpus(monthOfAIHistories(home.toStdString(), now, seed));

    std::printf("Seeded %s: a week of sessions in %s, a month of AI histories in %lld files\n",
        home.toUtf8().constData(), Database::path().toUtf8().constData(), static_cast<long long>(totals.allFiles));
    return 0;
}
