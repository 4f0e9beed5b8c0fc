#pragma once

#include "core/app/Paper.h"

#include <QImage>

struct DaySummary;

// The card as the printer feeds it out: the whole card drawn once, at the
// screen's pixel ratio, so that every frame of a feed only places this
// picture. The picture's size divided by its pixel ratio is the card's size
// in points.
QImage printedCardImage(const DaySummary& summary, Paper paper, qreal pixelRatio);
