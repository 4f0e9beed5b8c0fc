#include "ui/card/PaperStyle.h"

PaperStyle PaperStyle::of(Paper paper)
{
    if (paper == Paper::classic) {
        return { QColor(247, 244, 236), QColor(29, 28, 26), QColor(103, 99, 91), QColor(35, 64, 214),
            QColor(195, 41, 31), QColor(90, 74, 42) };
    }
    return { QColor(21, 21, 23), QColor(236, 235, 230), QColor(157, 154, 146), QColor(138, 160, 255),
        QColor(255, 123, 110), QColor(255, 255, 255) };
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QString cardLabel(ItemCategory category)
{
    switch (category) {
    case ItemCategory::make:
        return QStringLiteral("WORK");
    case ItemCategory::talk:
        return QStringLiteral("SOCIAL");
    case ItemCategory::scroll:
        return QStringLiteral("FUN");
    case ItemCategory::other:
        break;
    }
    return QStringLiteral("OTHER");
}

qreal cardOpacity(ItemCategory category)
{
    switch (category) {
    case ItemCategory::make:
        return 1.0;
    case ItemCategory::talk:
        return 0.58;
    case ItemCategory::scroll:
        return 0.3;
    case ItemCategory::other:
        break;
    }
    return 0.16;
}
