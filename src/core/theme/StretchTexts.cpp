#include "core/theme/StretchTexts.h"

#include "core/base/Formatters.h"
#include "core/base/LinuxWording.h"

QString categoryBlurb(ItemCategory category)
{
    switch (category) {
    case ItemCategory::make:
        return QStringLiteral("Coding, design, writing and docs");
    case ItemCategory::talk:
        return QStringLiteral("Messages, email and calls");
    case ItemCategory::scroll:
        return QStringLiteral("Video, music, feeds and news");
    case ItemCategory::other:
        break;
    }
    return QStringLiteral("Not sorted yet. File it in Apps & Sites");
}

QString awayLabel()
{
    return QStringLiteral("Away");
}

QString stretchCaption(std::optional<ItemCategory> category)
{
    if (!category)
        return linuxWording(QStringLiteral("Away from the Mac"));
    return category->displayName() + QStringLiteral(" · ") + categoryBlurb(*category);
}

QString formatClockSpan(double start, double end)
{
    return formatClock(start) + QChar(0x2013) + formatClock(end);
}
