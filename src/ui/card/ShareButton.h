#pragma once

#include "core/daymodel/DaySummary.h"
#include "ui/kit/AdaptiveButton.h"

class ShareComposer;

// "Share" with the share symbol: opens the share composer on its day. It
// keeps its natural size whatever room its row offers. Without a composer
// (a view made for a picture) it is not shown.
class ShareButton : public AdaptiveButton {
    Q_OBJECT
public:
    explicit ShareButton(ShareComposer* composer, QWidget* parent = nullptr);

    // The day the next press shares.
    void setSummary(const DaySummary& summary) { summary_ = summary; }
    const DaySummary& summary() const { return summary_; }
    void setComposer(ShareComposer* composer);

private:
    ShareComposer* composer_ = nullptr;
    DaySummary summary_;
};
