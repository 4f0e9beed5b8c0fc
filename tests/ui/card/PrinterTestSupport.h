#pragma once

#include "core/daymodel/DaySummary.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "ui/card/NotchPrinter.h"
#include "ui/card/PrintSounds.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// What the printer's sounds did: which voice played, in order, and which
// sounds were made.
struct SoundLog {
    // Per play: the voice's serial number (in the order voices were made)
    // and the sound's bytes' size (tick, rip and thump differ).
    struct Play {
        int voice = 0;
        qsizetype bytes = 0;
        double volume = 0;
    };
    std::vector<Play> plays;
    int voicesMade = 0;
    // How many of the next voices the maker refuses.
    int refuseNext = 0;

    int count(const QByteArray& sound) const;
    SoundVoiceMaker maker();
};

// Virtual time for one printer: clock, timers and animation driver on it,
// settings in memory and sounds that only log.
struct PrinterWorld {
    FakeClock clock { 1'000'000 };
    FakeTimers timers { clock };
    AnimationDriver driver { clock };
    MemorySettings settings;
    SoundLog log;
    PrintSounds sounds { log.maker() };

    // Panels a printer closed are deleted later, by the event loop a test
    // may never run again: they go here, while the driver they read lives.
    ~PrinterWorld();

    // Moves time on, running what falls due and a frame of the driver.
    void advance(double seconds);
    // A printer's services in this world; the picture, refresh, screen and
    // compositing are the test's.
    NotchPrinter::Services printerServices();
};

// A plain day summary for the day key.
DaySummary summaryOf(const QString& day);
// A plain card picture of a size in points.
QImage plainCard(QSizeF size, qreal pixelRatio = 1);
