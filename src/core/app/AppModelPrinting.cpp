// The evening print schedule and card printing.
#include "core/app/AppModel.h"

#include "core/app/CardPrinter.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"

void AppModel::checkPrint()
{
    // A card of days being erased is never printed.
    if (!onboarded() || !printer_ || printer_->isPrinting() || erase_)
        return;

    double now = clock_.now();
    const double today = dayStart(now);
    // Right after midnight (a wake, say) `today` may still be the day before;
    // deciding on it would store a near-empty card for the new day.
    if (today_.day != dayKey(today)) {
        refresh();
        now = clock_.now();
    }
    // The print time is a time on the clock of the date the logical day
    // starts on (18:00 stays 18:00 on a daylight-saving day).
    const double printAt = LogicalDay::atMinutes(LogicalDay::dateOf(today, 0), printMinutes());
    const double yesterday = addDays(today, -1);

    // Whether a day has its card is asked of the store, by the day's key:
    // the model's list may still be on its way from the store's worker.
    if (yesterday >= installedAt() && !db_.card(dayKey(yesterday))) {
        if (summary(yesterday, clock_.now()).total >= printableTotal) {
            printDay(yesterday, false);
            return;
        }
    }
    if (now >= printAt && !db_.card(dayKey(today)) && today_.total >= printableTotal)
        printDay(today, false);
}

void AppModel::printCard(double day)
{
    printDay(day, true);
}

void AppModel::printDay(double day, bool asked)
{
    if (!printer_)
        return;
    // The open session's end is written once a minute; the card holds it up
    // to now (and what the store refuses is counted as held).
    tracker_->flush();
    refresh();
    const DaySummary s = summary(day, clock_.now());
    const std::optional<CardRecord> existing = db_.card(s.day);
    if (!existing || !existing->printedAt) {
        // A card the store refused is not printed: the evening's check finds
        // the day still without a card and tries again, every time, and says
        // so once a day; one the user asked for is said at once.
        if (!db_.saveCard(s, clock_.now())) {
            const QString title = QStringLiteral("Quorlane couldn't print the card for ")
                + formatLongDay(LogicalDay::dateOf(day, dayEndsAt()));
            if (asked)
                tellNotSaved(title, QStringLiteral("Nothing was printed."));
            else
                tellNotSaved(
                    title, QStringLiteral("It prints once the store takes it."), QStringLiteral("print-") + s.day);
            return;
        }
        printer_->print(s, paper());
        refresh();
    } else {
        // Printed before: the day's present state prints under its number,
        // and the stored card stays as it was.
        printer_->print(s, paper());
    }
}

void AppModel::reprint(const CardRecord& card)
{
    if (!printer_)
        return;
    // The card may be one the model keeps decoded, which the refresh below
    // can drop: what prints is copied first.
    const DaySummary summary = card.summary;
    if (!card.printedAt) {
        // Unmarked, the card would still wait to print: nothing prints.
        if (!db_.markPrinted(card.day, clock_.now())) {
            tellNotSaved(
                QStringLiteral("Quorlane couldn't print the card for ") + formatLongDay(dateOfDayKey(card.day)),
                QStringLiteral("Nothing was printed."));
            return;
        }
        refresh();
    }
    printer_->print(summary, paper());
}

void AppModel::printOpeningCard()
{
    if (!printer_)
        return;
    const double now = clock_.now();
    const double day = dayStart(now);
    const DaySummary s = build(QStringLiteral("opening"), day, sessions(day), 0, 0, now);
    if (!db_.saveCard(s, clock_.now())) {
        tellNotSaved(
            QStringLiteral("Quorlane couldn't print the opening card"), QStringLiteral("Nothing was printed."));
        return;
    }
    refresh();
    printer_->print(s, paper());
}

void AppModel::printTest()
{
    if (!printer_)
        return;
    printer_->print(today_, paper());
}
