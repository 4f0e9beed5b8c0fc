#include "ui/kit/FontsReadAhead.h"

#include "platform/linux/SystemFonts.h"
#include "ui/kit/Symbols.h"

#include <QFontDatabase>

FontsReadAhead::FontsReadAhead()
{
    thread_ = std::thread([this] {
        loadSystemFonts();
        {
            const std::lock_guard lock(mutex_);
            systemLoaded_ = true;
            changed_.notify_all();
        }
        // While the application object is made: which file the symbols are
        // drawn from, found in the fonts just loaded.
        symbolFontFile();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return applicationReady_ || ending_; });
        if (ending_)
            return;
        lock.unlock();
        // Fills the database (under the toolkit's own lock).
        QFontDatabase::families();
    });
}

FontsReadAhead::~FontsReadAhead()
{
    finish();
}

void FontsReadAhead::applicationMade()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return systemLoaded_; });
    applicationReady_ = true;
    changed_.notify_all();
}

void FontsReadAhead::finish()
{
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}
