#pragma once

#include "core/daymodel/ItemCategory.h"

#include <QString>

#include <optional>

// The words the day's charts use for a stretch of time: what a category
// means, what an uncovered stretch is called, and a stretch's clock span.

// "Coding, design, writing and docs" and the like: what a category holds.
QString categoryBlurb(ItemCategory category);

// The legend's word for time inside the punch span that no segment covers.
QString awayLabel();

// A hover card's caption for a stretch: the category's name, " · " and its
// blurb; for an away stretch (no category) the away caption.
QString stretchCaption(std::optional<ItemCategory> category);

// "09:05–10:40": both ends in "HH:mm", an en dash without spaces.
QString formatClockSpan(double start, double end);
