#include "core/app/Screen.h"

namespace {

struct ScreenRow {
    Screen screen;
    const char* raw;
    const char* title;
    const char* icon;
};

// Icon names are the symbol names the interface kit draws; the AI screen uses
// the app's own Ask mark.
constexpr ScreenRow screenTable[] = {
    { Screen::today, "today", "Today", "sun.max" },
    { Screen::week, "week", "Week", "chart.bar.xaxis" },
    { Screen::apps, "apps", "Apps & Sites", "square.grid.2x2" },
    { Screen::ai, "ai", "AI", "ask.dial" },
    { Screen::cards, "cards", "Quorlanes", "rectangle.stack" },
    { Screen::settings, "settings", "Settings", "gearshape" },
};

const ScreenRow& rowOf(Screen screen)
{
    return screenTable[static_cast<int>(screen)];
}

} // namespace

const QList<Screen>& Screens::all()
{
    static const QList<Screen> screens = [] {
        QList<Screen> list;
        for (const ScreenRow& row : screenTable)
            list.append(row.screen);
        return list;
    }();
    return screens;
}

QString Screens::rawValue(Screen screen)
{
    return QString::fromLatin1(rowOf(screen).raw);
}

std::optional<Screen> Screens::fromRaw(const QString& raw)
{
    for (const ScreenRow& row : screenTable) {
        if (raw == QLatin1String(row.raw))
            return row.screen;
    }
    return std::nullopt;
}

QString Screens::title(Screen screen)
{
    return QString::fromUtf8(rowOf(screen).title);
}

QString Screens::icon(Screen screen)
{
    return QString::fromLatin1(rowOf(screen).icon);
}
