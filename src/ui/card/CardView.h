#pragma once

#include "ui/card/QuorlaneCard.h"

#include <QWidget>

#include <optional>

// A card as a widget: the card with its shadows, centred at the top of the
// widget, which asks for the card's size plus the shadows' reach. It takes
// no input of its own. A new card made over turns (CardTurns) takes the
// place of the one before once it is whole.
class CardView : public QWidget {
    Q_OBJECT
public:
    explicit CardView(QWidget* parent = nullptr);

    void setCard(const DaySummary& summary, const CardOptions& options);
    const std::optional<QuorlaneCard>& card() const { return card_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QuorlaneCard> card_;
    // The last card painted whole, while the new one is being made.
    std::optional<QuorlaneCard> previous_;
};
