#include "platform/fake/FakeDesktopAppearance.h"

void FakeDesktopAppearance::setColorScheme(ColorSchemePreference scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    Q_EMIT changed();
}

void FakeDesktopAppearance::setAnimationsEnabled(std::optional<bool> enabled)
{
    if (enabled == animations_)
        return;
    animations_ = enabled;
    Q_EMIT changed();
}
