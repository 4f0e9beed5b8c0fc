#include "ui/card/ShareButton.h"

#include "ui/card/ShareComposer.h"

ShareButton::ShareButton(ShareComposer* composer, QWidget* parent)
    : AdaptiveButton(QStringLiteral("Share"), false, parent)
{
    setSymbol(QStringLiteral("square.and.arrow.up"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setComposer(composer);
    // Each press opens the composer again, on a copy of the day as it is
    // now; the composer closes any one already open.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (composer_)
            composer_->open(summary_);
    });
}

void ShareButton::setComposer(ShareComposer* composer)
{
    composer_ = composer;
    // Shown only inside its row: a button without a parent would come up
    // as a window of its own.
    if (!composer_)
        hide();
    else if (parentWidget())
        show();
}
