#pragma once

#include "core/app/StoreWorker.h"
#include "core/daymodel/DaySummary.h"
#include "core/daymodel/RangeData.h"
#include "core/theme/Animation.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/ScreenToolbarItem.h"
#include "ui/screens/TodayFigures.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class CardView;
class DateFilterBar;
class LiveDot;
class AdaptiveButton;
class BriefCard;
class ShareButton;
class ShareComposer;
class QScrollArea;
class QVBoxLayout;
class ThemedText;

// The right-hand column while today is shown: today's card as it would
// print now, when it prints by itself, and a button that prints it at once.
class LiveCardColumn : public QWidget {
    Q_OBJECT
public:
    LiveCardColumn(AppModel& model, const Clock& clock, QWidget* parent = nullptr);

    void setSummary(const DaySummary& summary);
    QString schedule() const;
    AdaptiveButton* printButton() const { return print_; }
    ShareButton* shareButton() const { return share_; }
    // The composer the Share button opens; none: no Share button.
    void setShareComposer(ShareComposer* composer);
    CardView* preview() const { return preview_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshCard();

    AppModel& model_;
    const Clock& clock_;
    DaySummary summary_;
    ThemedText* schedule_;
    AdaptiveButton* print_;
    ShareButton* share_;
    CardView* preview_;
    QVBoxLayout* pageLayout_;
    QWidget* unreadable_ = nullptr;
};

// The screen a user opens most: today (live), one past day or a period of
// several days, chosen with the filter bar in its header. It reads the
// shared model and writes only the live card setting and, through "Show
// all", the model's current screen.
class TodayScreen : public QWidget, public ScreenToolbarItem {
    Q_OBJECT
public:
    explicit TodayScreen(const ScreenServices& services, QWidget* parent = nullptr);
    ~TodayScreen() override;

    static constexpr const char* liveCardKey = "showLiveCard";
    // Starts making the live card of the model's today on another thread,
    // at `scale` pixels per point, while the window that shows it is built.
    static void makeLiveCardAhead(const AppModel& model, qreal scale);

    const PeriodChoice& choice() const { return choice_; }
    // A new period: the header follows and the screen reloads.
    void setChoice(const PeriodChoice& choice);
    // Turns the screen to one day of a range.
    void openDay(double dayStart);
    // The Apps & Sites screen.
    void showAll();
    void toggleLiveCard();

    // The chosen period at the current moment.
    TodayPlace place() const;
    QString title() const;
    QString subtitle() const;
    // The day shown: today's live summary, or the loaded past day.
    const DaySummary& summary() const;
    const std::optional<DaySummary>& pastDay() const { return pastDay_; }
    const std::optional<RangeData>& range() const { return range_; }
    // The day panel's comparison, worked out when the data or the period
    // changed (never while painting).
    const std::optional<ComparisonChip>& comparison() const { return comparison_; }
    bool showsLiveCard() const;
    LiveCardColumn* liveColumn() const { return live_; }
    // The divider and the live card column, as far as the column has slid
    // in (0 out of sight, 1 in place).
    QWidget* liveSlot() const { return liveSlot_; }
    double liveShown() const { return liveShown_.value(); }
    // How far the sections of a day opened from a range have faded in.
    double dayOpening() const { return opening_.value(); }
    // The brief at the top of the sections; none when the app has no
    // writer of briefs.
    BriefCard* brief() const { return brief_; }
    DateFilterBar* filterBar() const { return bar_; }
    AdaptiveButton* liveCardButton() const;
    // The live card button goes in the window's toolbar strip.
    QWidget* toolbarItem() const override;
    // The section column as built now: built anew for another period or
    // when the parts change, updated in place by a refresh of the same view.
    QWidget* sections() const { return sections_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    // Reads what the period shows besides today's live summary: a range, a
    // past day, the comparison with the week before. `samePeriod`: a
    // refresh, whose figures replace those shown when they come; otherwise
    // the old ones go at once.
    void reload(bool samePeriod = false);
    // A read came back after the reload that asked for it.
    void readArrived();
    void rebuild();
    // The same view with fresh figures: the sections on screen take them
    // where they can (the same parts), so the place, the hover and the tips
    // stay; otherwise they are built anew, settled.
    void refreshSections();
    // What the sections for the data now would be built of.
    QString sectionsShape() const;
    void updateDay(const DaySummary& day, bool isToday);
    void updateRange(const RangeData& range);
    void updateTopApps(const QList<Line>& lines, const QSet<QString>& hidden, double total);
    void updateHeader();
    void updateLivePill();
    void modelRefreshed();
    void todayChanged();
    void placeLive();
    void applyOpening();
    // Puts the brief card first in `column` for a shown total, or parks it
    // when nothing is briefed (no total, or under a minute).
    void placeBrief(QVBoxLayout* column, std::optional<double> total);
    void setBriefInputs(double total);
    QWidget* buildDay(const DaySummary& day, bool isToday);
    QWidget* buildRange(const RangeData& range);
    QWidget* buildTopApps(const QList<Line>& lines, const QSet<QString>& hidden, double total);

    ScreenServices services_;
    AppModel& model_;
    PeriodChoice choice_;
    std::optional<DaySummary> pastDay_;
    std::optional<RangeData> range_;
    std::optional<ComparisonChip> comparison_;
    // The range's and the comparison's reads: a newer one drops what an
    // older one brings, so nothing read for another period lands.
    StoreReads reads_;
    bool reloading_ = false;

    QScrollArea* scroll_;
    QVBoxLayout* stack_;
    ThemedText* title_;
    ThemedText* subtitle_;
    QWidget* livePill_;
    LiveDot* liveDot_;
    ThemedText* liveText_;
    DateFilterBar* bar_;
    QPointer<AdaptiveButton> liveButton_;
    QPointer<QWidget> sections_;
    // Handles on the parts of the sections as built, and what they were
    // built of.
    struct Parts;
    std::unique_ptr<Parts> parts_;
    QWidget* liveSlot_;
    LiveCardColumn* live_;
    AnimatedValue liveShown_;
    AnimatedValue opening_ { 1 };
    QWidget* parking_ = nullptr;
    BriefCard* brief_ = nullptr;
};
