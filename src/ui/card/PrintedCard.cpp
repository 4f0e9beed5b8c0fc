#include "ui/card/PrintedCard.h"

#include "core/daymodel/DaySummary.h"
#include "ui/card/QuorlaneCard.h"

#include <cmath>

QImage printedCardImage(const DaySummary& summary, Paper paper, qreal pixelRatio)
{
    const qreal ratio = pixelRatio > 0 && std::isfinite(pixelRatio) ? pixelRatio : 1;
    return QuorlaneCard(summary, CardOptions { paper }).image(ratio);
}
