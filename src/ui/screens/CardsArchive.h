#pragma once

#include "core/app/CardEntries.h"
#include "core/app/StoreWorker.h"
#include "core/daymodel/DaySummary.h"
#include "core/recording/Database.h"
#include "core/theme/Animation.h"
#include "ui/kit/RangePickerLayout.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class Settings;

// The printed cards screen's state and every operation that changes it,
// apart from any widget: which card is in front, how far it is dragged,
// the preview of a day without a card, the month the calendar shows and
// that month's totals. The screen paints from it; tests drive it directly.
//
// A page turn has two phases: the front card flies out (0.18 s, the index
// still the old one), then the new card is put in place 40 pt to the other
// side and springs to the centre. The new index is decided when the turn
// starts, so a second turn during the first starts from the same index.
class CardsArchive : public QObject {
    Q_OBJECT
public:
    // Runs `job` after `seconds`; the screen hands over a timer, tests
    // collect the jobs and run them when they choose.
    using Later = std::function<void(double seconds, std::function<void()> job)>;

    CardsArchive(AppModel& model, AnimationDriver& animation, Later later = {}, QObject* parent = nullptr);

    AppModel& model() const { return model_; }

    // --- State.
    int index() const { return index_; }
    double dragX() const { return dragX_.value(); }
    bool dragMoving() const { return dragX_.isAnimating(); }
    // Anything of the stack in motion: the drag's spring or a face fading.
    bool moving() const { return dragX_.isAnimating() || faceIn_.isAnimating(); }
    // When a day is brought into view the card in front changes under a
    // spring: the new face fades in (0 to 1) while the one it replaces,
    // kept here, fades out.
    double faceIn() const { return faceIn_.value(); }
    const std::optional<DaySummary>& leavingFace() const { return leaving_; }
    const std::optional<DaySummary>& preview() const { return preview_; }
    QDate month() const { return month_; }
    const RangeTotals& totals() const { return totals_; }

    // The calendar's first month: the current one, or as many months back as
    // the "debugMonthsBack" setting says (a value out of range reads as 0).
    static QDate defaultMonth(const Settings& settings, double now, int dayEndsAt);

    // The card at the index, decoded; none when the index lies outside the
    // cards.
    std::optional<CardRecord> current() const;
    // Its entry: what the strip and the captions show.
    std::optional<CardEntry> currentEntry() const;
    // The logical day in view: the preview's, else the front card's; none
    // for the opening card or a key that does not read as a date.
    std::optional<double> selectedDay() const;

    // --- Paging.
    // delta −1 goes older, +1 newer; relative steps one card from the
    // index, otherwise to `target`. Always drops the preview.
    void step(int delta, int target, bool relative);
    void arrowKey(int delta) { step(delta, 0, true); }
    void dragChanged(double translation);
    // Pages when the release point, helped by where the throw would carry
    // the card, lies more than 120 pt to a side; otherwise springs back.
    void dragEnded(double translation, double predictedEndTranslation);
    // Where a throw released at `velocity` (pt/s) would come to rest.
    static double predictedEnd(double translation, double velocity);
    static constexpr double pageThreshold = 120;
    static constexpr double slideOutSeconds = 0.18;

    // A thumbnail click: nothing on the card already in front, else a turn
    // towards it.
    void selectThumbnail(int i);

    // --- Days and months.
    // Brings a day into view: its card, else a preview of it.
    void show(double day);
    // The screen opened: the day the model asks for, once.
    void appear();
    // A model refresh: the month's totals again, and a preview's figures
    // when its day gained time. The day in view stays.
    void refresh();
    // The shown month's day totals, read on the store's worker where there
    // is one: the calendar keeps the totals it has until they come.
    void loadMonthTotals();
    void changeMonth(int n);
    bool canGoForward() const;

    // --- Printing.
    void printDay();
    void reprintCard();

Q_SIGNALS:
    void changed();
    // The cards changed under the card in front, which now stands at `to`.
    void frontMoved(int from, int to);

private:
    // The cards changed (a print, a reprint): an older card in front stays
    // in front, wherever the change put it in the list.
    void followCards();
    void finishStep(int target, int delta);
    void springBack(const Animation& animation);
    void endFade();

    AppModel& model_;
    AnimationDriver& animation_;
    Later later_;
    int index_ = 0;
    AnimatedValue dragX_;
    AnimatedValue faceIn_ { 1 };
    std::optional<DaySummary> leaving_;
    std::optional<DaySummary> preview_;
    QDate month_;
    RangeTotals totals_;
    StoreReads totalReads_;
    // The cards as last seen, to find the card in front again.
    CardList seen_;
};

// The words of the screen, from the state.
namespace CardsTexts {
// "12 printed": only cards with a print time count.
QString printedCount(const CardList& cards);
// "Card #0042 · printed", or just "Card #0042" for a card never printed.
QString cardCaption(const CardEntry& card);
// The day detail's title: "Opening Day" or the long date.
QString detailTitle(const DaySummary& summary, int dayEndsAt);
// The day detail's subtitle for a preview or a card.
QString detailSubtitle(const std::optional<DaySummary>& preview, const std::optional<CardEntry>& card);
// "18:00" from minutes after midnight.
QString printTime(int minutes);
// A thumbnail's or neighbour's day label.
QString neighbourLabel(const CardEntry& card, int dayEndsAt);
// A thumbnail's hover help: "Your first card" or the long date.
QString thumbnailHelp(const CardEntry& card, int dayEndsAt);
} // namespace CardsTexts

// One day tile of the month calendar.
struct CardsDayCell {
    int number = 0;
    QDate date;
    double day = 0; // its logical start
    double seconds = 0;
    double heat = 0;
    std::optional<CardEntry> card;
    bool selected = false;
    bool today = false;
    bool future = false;
    // The hover tip.
    QString helpTitle;
    QString helpValue;
    QString helpCaption;
};

struct CardsMonthGrid {
    QString title; // "March 2026"
    QStringList weekdays;
    int leadingBlanks = 0;
    QList<CardsDayCell> cells;
};

// 0 under a minute, else 0.12 to 1 of the scale.
double cardsHeat(double seconds, double scale);
CardsMonthGrid cardsMonthGrid(const CardsArchive& archive, double now, Qt::DayOfWeek firstWeekday);
