#pragma once

#include "core/app/Paper.h"

struct DaySummary;

// What the model needs of the printer that feeds cards out at the top of the
// screen. Main thread only.
class CardPrinter {
public:
    virtual ~CardPrinter() = default;
    // True while a card is being printed, until it is torn off or filed.
    virtual bool isPrinting() const = 0;
    // Prints the card, or queues it behind the one being printed.
    virtual void print(const DaySummary& summary, Paper paper) = 0;
};
