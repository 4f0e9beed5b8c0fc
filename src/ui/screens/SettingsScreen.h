#pragma once

#include "core/recording/Database.h"
#include "ui/kit/ScrollPage.h"
#include "ui/screens/ScreenServices.h"

#include <functional>

class AICard;
class AboutBlock;
class AgentsCard;
class GeneralCard;
class HiddenCard;
class HistoryCard;
class PaperCard;
class PrinterCard;
class PrivacyCard;
class TrackingCard;

// Everything the user can set, on one scrolling page of cards: the printer
// and paper; tracking, history and general options on the left, hidden
// items, AI and privacy on the right; the agents' connection; about. The
// page keeps nothing of its own beyond view state: controls write settings
// or go through the model, the tracker and the store, and the cards read
// their figures again whenever the model changes.
class SettingsScreen : public ScrollPage {
    Q_OBJECT
public:
    explicit SettingsScreen(const ScreenServices& services, QWidget* parent = nullptr);

    // What asks the user before everything is deleted; true: go ahead. A
    // dialog unless replaced.
    void setConfirmation(std::function<bool()> confirm) { confirm_ = std::move(confirm); }
    // "Delete all data": asks, then begins the erase; its end says how it
    // went.
    void deleteEverything();

    PrinterCard* printerCard() const { return printer_; }
    PaperCard* paperCard() const { return paper_; }
    TrackingCard* trackingCard() const { return tracking_; }
    HistoryCard* historyCard() const { return history_; }
    GeneralCard* generalCard() const { return general_; }
    HiddenCard* hiddenCard() const { return hidden_; }
    AICard* aiCard() const { return ai_; }
    PrivacyCard* privacyCard() const { return privacy_; }
    AgentsCard* agentsCard() const { return agents_; }
    AboutBlock* aboutBlock() const { return about_; }
    // The column of cards, at most 1000 points wide and centred.
    QWidget* column() const { return column_; }

    static constexpr int maximumColumn = 1000;

private:
    void refresh();
    bool askToDelete();

    const ScreenServices& services_;
    std::function<bool()> confirm_;
    QWidget* column_;
    PrinterCard* printer_;
    PaperCard* paper_;
    TrackingCard* tracking_;
    HistoryCard* history_;
    GeneralCard* general_;
    HiddenCard* hidden_;
    AICard* ai_;
    PrivacyCard* privacy_;
    AgentsCard* agents_;
    AboutBlock* about_;
};
