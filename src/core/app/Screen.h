#pragma once

#include <QList>
#include <QString>

#include <optional>

// The six screens of the main window, in sidebar order (and in the order of
// the Card menu's Ctrl+1 to Ctrl+6).
enum class Screen { today, week, apps, ai, cards, settings };

namespace Screens {

// Every screen, in sidebar order.
const QList<Screen>& all();

// The stored and identifying text ("today", "week", ...).
QString rawValue(Screen screen);
// The screen named by a raw text; none for any other text.
std::optional<Screen> fromRaw(const QString& raw);

// The sidebar title ("Today", "Apps & Sites", "Quorlanes", ...).
QString title(Screen screen);
// The icon's symbol name ("sun.max", ...); "ask.dial" is the app's own Ask
// mark.
QString icon(Screen screen);

} // namespace Screens
