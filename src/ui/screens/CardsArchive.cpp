#include "ui/screens/CardsArchive.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"

#include <QTimer>

#include <algorithm>

namespace {

const QString openingDay = QStringLiteral("opening");

const Animation settleSpring = Animation::springy(0.35, 0.8);
const Animation failSpring = Animation::springy(0.3, 0.6);
const Animation releaseSpring = Animation::springy(0.3, 0.7);
// A day brought into view from the calendar or another screen.
const Animation showSpring = Animation::springy(0.35, 0.85);

} // namespace

CardsArchive::CardsArchive(AppModel& model, AnimationDriver& animation, Later later, QObject* parent)
    : QObject(parent)
    , model_(model)
    , animation_(animation)
    , later_(std::move(later))
    , month_(defaultMonth(model.settings(), model.clock().now(), model.dayEndsAt()))
{
    if (!later_)
        later_ = [this](double seconds, std::function<void()> job) {
            QTimer::singleShot(qRound(seconds * 1000), this, std::move(job));
        };
    seen_ = model_.cards();
    connect(&model_, &AppModel::cardsChanged, this, &CardsArchive::followCards);
}

void CardsArchive::followCards()
{
    const CardList& cards = model_.cards();
    // The newest card in front stays the newest: tonight's card, once
    // printed, comes to the front. An older card stays in front, wherever
    // the new list puts it.
    if (index_ > 0 && index_ < seen_.size()) {
        const CardEntry& front = seen_[index_];
        for (int i = 0; i < cards.size(); ++i) {
            if (cards[i].day == front.day && cards[i].number == front.number) {
                if (i != index_) {
                    const int from = index_;
                    index_ = i;
                    Q_EMIT frontMoved(from, i);
                }
                break;
            }
        }
    }
    seen_ = cards;
    Q_EMIT changed();
}

void CardsArchive::refresh()
{
    if (preview_) {
        DaySummary again = model_.summary(preview_->dayStart, model_.clock().now());
        if (!(again == *preview_))
            preview_ = std::move(again);
    }
    loadMonthTotals();
}

QDate CardsArchive::defaultMonth(const Settings& settings, double now, int dayEndsAt)
{
    Q_UNUSED(dayEndsAt);
    return localDateTime(now).date().addMonths(-settings.get(SettingKeys::debugMonthsBack));
}

std::optional<CardRecord> CardsArchive::current() const
{
    const std::optional<CardEntry> entry = currentEntry();
    return entry ? model_.card(*entry) : std::nullopt;
}

std::optional<CardEntry> CardsArchive::currentEntry() const
{
    const CardList& cards = model_.cards();
    if (index_ < 0 || index_ >= cards.size())
        return std::nullopt;
    return cards[index_];
}

std::optional<double> CardsArchive::selectedDay() const
{
    if (preview_)
        return preview_->dayStart;
    const std::optional<CardEntry> card = currentEntry();
    if (!card || card->day == openingDay)
        return std::nullopt;
    const QDate date = dateOfDayKey(card->day);
    if (!date.isValid())
        return std::nullopt;
    return LogicalDay::startOfDate(date, model_.dayEndsAt());
}

void CardsArchive::step(int delta, int target, bool relative)
{
    endFade();
    preview_.reset();
    const int t = relative ? (delta < 0 ? index_ + 1 : index_ - 1) : target;
    if (t < 0 || t >= model_.cards().size()) {
        springBack(failSpring);
        Q_EMIT changed();
        return;
    }
    animation_.animate(dragX_, delta * 700.0, Animation::easeIn(slideOutSeconds));
    Q_EMIT changed();
    later_(slideOutSeconds, [this, t, delta] { finishStep(t, delta); });
}

void CardsArchive::finishStep(int target, int delta)
{
    index_ = target;
    dragX_.set(delta * -40.0);
    animation_.animate(dragX_, 0, settleSpring);
    Q_EMIT changed();
}

void CardsArchive::endFade()
{
    faceIn_.set(1);
    leaving_.reset();
}

void CardsArchive::springBack(const Animation& animation)
{
    animation_.animate(dragX_, 0, animation);
}

void CardsArchive::dragChanged(double translation)
{
    dragX_.set(translation);
    Q_EMIT changed();
}

void CardsArchive::dragEnded(double translation, double predictedEndTranslation)
{
    const double p = translation + 0.2 * predictedEndTranslation;
    if (p < -pageThreshold)
        step(-1, 0, true);
    else if (p > pageThreshold)
        step(+1, 0, true);
    else {
        springBack(releaseSpring);
        Q_EMIT changed();
    }
}

double CardsArchive::predictedEnd(double translation, double velocity)
{
    // A throw decelerating as a scrolled list does (0.998 of its speed kept
    // per millisecond) travels about half a second's worth of its speed.
    constexpr double keep = 0.998;
    return translation + velocity / 1000 * keep / (1 - keep);
}

void CardsArchive::selectThumbnail(int i)
{
    if (i == index_ && !preview_)
        return;
    step(index_ < i ? -1 : +1, i, false);
}

void CardsArchive::show(double day)
{
    const QString key = formatDayKey(day);
    month_ = LogicalDay::dateOf(day, model_.dayEndsAt());
    const CardList& cards = model_.cards();
    for (int i = 0; i < cards.size(); ++i) {
        if (cards[i].day == key) {
            if (i != index_ || preview_) {
                // The face in front gives way to the day's card.
                leaving_ = preview_ ? preview_ : (current() ? std::optional(current()->summary) : std::nullopt);
                faceIn_.set(0);
                animation_.animate(faceIn_, 1, showSpring);
            }
            preview_.reset();
            index_ = i;
            dragX_.set(0);
            Q_EMIT changed();
            loadMonthTotals();
            return;
        }
    }
    endFade();
    preview_ = model_.summary(day, model_.clock().now());
    Q_EMIT changed();
    loadMonthTotals();
}

void CardsArchive::appear()
{
    if (const std::optional<double> day = model_.focusDay()) {
        show(*day);
        model_.setFocusDay(std::nullopt);
    }
}

void CardsArchive::loadMonthTotals()
{
    const RangeMonth month = rangeMonth(month_, Qt::Monday);
    const int hour = model_.dayEndsAt();
    const double first = LogicalDay::startOfDate(month.first, hour);
    const int days = month.days;
    totalReads_.read<QList<QPair<double, double>>>(
        model_.storeWorker(), model_.db(),
        [hour, first, days](const Database& db) { return AppModel::dayTotals(db, hour, first, days); },
        [this](QList<QPair<double, double>> totals) {
            // Keyed by calendar date: a day of 23 or 25 hours still finds its
            // cell.
            totals_ = foldDayTotals(totals, model_.dayEndsAt());
            Q_EMIT changed();
        });
    const qsizetype count = model_.cards().size();
    if (index_ >= count)
        index_ = count > 0 ? int(count - 1) : 0;
    Q_EMIT changed();
}

void CardsArchive::changeMonth(int n)
{
    month_ = month_.addMonths(n);
    loadMonthTotals();
}

bool CardsArchive::canGoForward() const
{
    const QDate today = localDateTime(model_.clock().now()).date();
    return month_.year() != today.year() || month_.month() != today.month();
}

void CardsArchive::printDay()
{
    if (!preview_)
        return;
    model_.printCard(preview_->dayStart);
    preview_.reset();
    index_ = 0;
    dragX_.set(0);
    loadMonthTotals();
}

void CardsArchive::reprintCard()
{
    if (const std::optional<CardRecord> card = current())
        model_.reprint(*card);
}

namespace CardsTexts {

QString printedCount(const CardList& cards)
{
    const auto printed = std::count_if(cards.begin(), cards.end(), [](const CardEntry& c) { return !c.isUnprinted(); });
    return QString::number(printed) + QStringLiteral(" printed");
}

QString cardCaption(const CardEntry& card)
{
    const QString number = QStringLiteral("Card #") + formatPattern("%04lld", static_cast<long long>(card.number));
    if (card.isUnprinted())
        return number;
    return number + QStringLiteral(" \u00b7 printed");
}

QString detailTitle(const DaySummary& summary, int dayEndsAt)
{
    if (summary.number == 0)
        return QStringLiteral("Opening Day");
    return formatLongDay(LogicalDay::dateOf(summary.dayStart, dayEndsAt));
}

QString detailSubtitle(const std::optional<DaySummary>& preview, const std::optional<CardEntry>& card)
{
    if (preview)
        return preview->total < AppModel::printableTotal ? QStringLiteral("Nothing recorded this day")
                                                         : QStringLiteral("No card printed for this day");
    if (!card)
        return {};
    QString text = cardCaption(*card);
    if (card->printedAt) {
        const QDate printed = localDateTime(*card->printedAt).date();
        text += QLatin1Char(' ') + formatShortDay(printed) + QLatin1Char(' ') + formatClock(*card->printedAt);
    }
    return text;
}

QString printTime(int minutes)
{
    return formatPattern("%02d:%02d", minutes / 60, minutes % 60);
}

QString neighbourLabel(const CardEntry& card, int dayEndsAt)
{
    if (card.day == openingDay)
        return QStringLiteral("FIRST CARD");
    return formatShortDay(LogicalDay::dateOf(card.dayStart, dayEndsAt)).toUpper();
}

QString thumbnailHelp(const CardEntry& card, int dayEndsAt)
{
    if (card.day == openingDay)
        return QStringLiteral("Your first card");
    return formatLongDay(LogicalDay::dateOf(card.dayStart, dayEndsAt));
}

} // namespace CardsTexts

double cardsHeat(double seconds, double scale)
{
    if (seconds < 60 || scale <= 0)
        return 0;
    return std::min(seconds / scale, 1.0) * 0.88 + 0.12;
}

CardsMonthGrid cardsMonthGrid(const CardsArchive& archive, double now, Qt::DayOfWeek firstWeekday)
{
    const AppModel& model = archive.model();
    const RangeMonth month = rangeMonth(archive.month(), firstWeekday);
    const int dayEndsAt = model.dayEndsAt();
    const double scale = rangeHeatScale(archive.totals());
    // Days are matched by calendar date, never by instant: on a day of 23
    // or 25 hours two ways of reaching its start may differ by an hour.
    const QDate today = LogicalDay::dateOf(now, dayEndsAt);
    const std::optional<double> selectedDay = archive.selectedDay();
    const QDate selected = selectedDay ? LogicalDay::dateOf(*selectedDay, dayEndsAt) : QDate();

    CardsMonthGrid grid;
    grid.title = formatMonthYear(month.first);
    grid.weekdays = month.weekdays;
    grid.leadingBlanks = month.leadingBlanks;
    for (int n = 1; n <= month.days; ++n) {
        CardsDayCell cell;
        cell.number = n;
        cell.date = month.first.addDays(n - 1);
        cell.day = rangeDayStart(month, n, dayEndsAt);
        cell.seconds = archive.totals().value(cell.date, 0);
        cell.heat = cardsHeat(cell.seconds, scale);
        const QString key = formatDayKey(cell.date);
        for (const CardEntry& card : model.cards()) {
            if (card.day == key) {
                cell.card = card;
                break;
            }
        }
        cell.selected = cell.date == selected;
        cell.today = cell.date == today;
        cell.future = cell.date > today;
        cell.helpTitle = formatLongDay(cell.date);
        cell.helpValue = cell.seconds >= 60 ? formatDuration(cell.seconds) : QStringLiteral("Nothing recorded");
        if (cell.card)
            cell.helpCaption = CardsTexts::cardCaption(*cell.card);
        else if (cell.seconds >= 60)
            cell.helpCaption = QStringLiteral("No card yet \u00b7 click to preview");
        grid.cells.append(cell);
    }
    return grid;
}
