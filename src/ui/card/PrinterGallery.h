#pragma once

#include "core/app/Paper.h"
#include "core/daymodel/DaySummary.h"

#include <memory>
#include <optional>

// A print stopped at one moment, for looking at the printer as a person
// does: a real panel at the top centre of the primary screen, its clock
// virtual, moved to `moment` seconds after the print began and held there.
// With `tearAt`, the card is pulled off at that moment of its life and the
// picture held `moment` seconds after the pull instead.
class PrinterGallery {
public:
    PrinterGallery(const DaySummary& summary, Paper paper, double moment, std::optional<double> tearAt = std::nullopt);
    ~PrinterGallery();
    PrinterGallery(const PrinterGallery&) = delete;
    PrinterGallery& operator=(const PrinterGallery&) = delete;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
