#pragma once

#include "DayModel/DaySummary.h"
#include "DayModel/RangeData.h"
#include "Screens/ScreenServices.h"
#include "Screens/TodayFigures.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CardView;
class DateFilterBar;
class LiveDot;
class AdaptiveButton;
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
};

// The screen a user opens most: today (live), one past day or a period of
// several days, chosen with the filter bar in its header. It reads the
// shared model and writes only the live card setting and, through "Show
// all", the model's current screen.
class TodayScreen : public QWidget {
    Q_OBJECT
public:
    explicit TodayScreen(const ScreenServices& services, QWidget* parent = nullptr);

    static constexpr const char* liveCardKey = "showLiveCard";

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
    DateFilterBar* filterBar() const { return bar_; }
    AdaptiveButton* liveCardButton() const { return liveButton_; }
    // The section column as built now (rebuilt on each change).
    QWidget* sections() const { return sections_; }

private:
    void reload();
    void rebuild();
    void updateHeader();
    void updateLivePill();
    void modelRefreshed();
    void todayChanged();
    QWidget* buildDay(const DaySummary& day, bool isToday);
    QWidget* buildRange(const RangeData& range);
    QWidget* buildTopApps(const QList<Line>& lines, const QSet<QString>& hidden, double total);

    ScreenServices services_;
    AppModel& model_;
    PeriodChoice choice_;
    std::optional<DaySummary> pastDay_;
    std::optional<RangeData> range_;
    std::optional<ComparisonChip> comparison_;

    QScrollArea* scroll_;
    QVBoxLayout* stack_;
    ThemedText* title_;
    ThemedText* subtitle_;
    QWidget* livePill_;
    LiveDot* liveDot_;
    ThemedText* liveText_;
    DateFilterBar* bar_;
    AdaptiveButton* liveButton_;
    QPointer<QWidget> sections_;
    QWidget* divider_;
    LiveCardColumn* live_;
};
