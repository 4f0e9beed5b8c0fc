#include "ui/card/PrinterGallery.h"

#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "ui/card/NotchPrinter.h"
#include "ui/card/PrintJob.h"
#include "ui/card/PrintSounds.h"
#include "ui/card/PrinterView.h"

struct PrinterGallery::Parts {
    FakeClock clock { 0 };
    FakeTimers timers { clock };
    AnimationDriver driver { clock };
    MemorySettings settings;
    PrintSounds sounds { SoundVoiceMaker() };
    std::unique_ptr<NotchPrinter> printer;
};

PrinterGallery::PrinterGallery(const DaySummary& summary, Paper paper, double moment, std::optional<double> tearAt)
    : d(std::make_unique<Parts>())
{
    NotchPrinter::Services services;
    services.timers = &d->timers;
    services.driver = &d->driver;
    services.settings = &d->settings;
    services.sounds = &d->sounds;
    // Cut to shape whatever the desktop: the picture shows what a desktop
    // without a compositing manager shows.
    d->printer = std::make_unique<NotchPrinter>(services);
    d->printer->print(summary, paper);
    if (tearAt) {
        d->timers.advance(*tearAt);
        if (PrinterView* panel = d->printer->panel()) {
            panel->dragChanged(60);
            panel->dragChanged(0.45 * panel->job().cardSize().height() / 0.85 + 60);
        }
    }
    d->timers.advance(moment);
    d->driver.tick();
}

PrinterGallery::~PrinterGallery() = default;
