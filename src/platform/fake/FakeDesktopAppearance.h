#pragma once

#include "core/seams/DesktopAppearance.h"

// A desktop whose look the test sets; `changed` fires only on a real change.
class FakeDesktopAppearance final : public DesktopAppearance {
    Q_OBJECT
public:
    using DesktopAppearance::DesktopAppearance;

    ColorSchemePreference colorScheme() const override { return scheme_; }
    std::optional<bool> animationsEnabled() const override { return animations_; }

    void setColorScheme(ColorSchemePreference scheme);
    void setAnimationsEnabled(std::optional<bool> enabled);

private:
    ColorSchemePreference scheme_ = ColorSchemePreference::noPreference;
    std::optional<bool> animations_;
};
