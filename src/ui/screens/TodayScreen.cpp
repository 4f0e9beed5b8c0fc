#include "ui/screens/TodayScreen.h"

#include "core/ask/AnswerParts.h"

#include "core/app/AppModel.h"
#include "core/ask/ScreenFacts.h"
#include "core/base/Formatters.h"
#include "core/base/LinuxWording.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/HeldTime.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "core/seams/Settings.h"
#include "core/theme/Animation.h"
#include "core/theme/ThemePalette.h"
#include "ui/ask/BriefCard.h"
#include "ui/card/CardView.h"
#include "ui/card/ShareButton.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/AppRow.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/DailyBarsChart.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/DayDial.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HourlyChart.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/WidgetFade.h"
#include "ui/screens/FitRows.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsParts.h"
#include "ui/screens/TodayParts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// How the live card is drawn: in the app's paper, as the day stands.
CardOptions liveCardOptions(const AppModel& model)
{
    return CardOptions { model.paper(), false, false };
}

constexpr double shownMinimum = 60;
constexpr int liveColumnWidth = 384;
constexpr int columnMaximum = 1000;
constexpr double wideDial = 260;
constexpr double narrowDial = 280;
// The live card column's toggle and a day opened from a range.
const Animation liveSpring = Animation::springy(0.5, 0.85);

// The column's sides are 32 points; beside the widest sidebar at the
// window's smallest size that leaves the rows of apps less than they need,
// so the sides give up what the sections lack, down to 20.
class SideRoom final : public QObject {
public:
    SideRoom(QScrollArea* scroll, QBoxLayout* stack)
        : QObject(scroll)
        , scroll_(scroll)
        , stack_(stack)
    {
        scroll->viewport()->installEventFilter(this);
        stack->parentWidget()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            fit();
        return false;
    }

private:
    static constexpr int wideSide = 32;
    static constexpr int narrowSide = 20;

    void fit()
    {
        const QMargins margins = stack_->contentsMargins();
        const int inner = stack_->minimumSize().width() - margins.left() - margins.right();
        const int side = std::clamp((scroll_->viewport()->width() - inner) / 2, narrowSide, wideSide);
        if (side != margins.left())
            stack_->setContentsMargins(side, margins.top(), side, margins.bottom());
    }

    QScrollArea* scroll_;
    QBoxLayout* stack_;
};

// The hover shadows of the first and the last of the top three reach past
// the row's outer ends into the column's sides, where the row cannot paint:
// this layer under the sections draws those outer parts.
class HeroOverhang final : public QWidget {
public:
    HeroOverhang(QWidget* column, AnimationDriver& driver, std::function<QList<AppHeroTile*>()> tiles)
        : QWidget(column)
        , tiles_(std::move(tiles))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        column->installEventFilter(this);
        setGeometry(column->rect());
        lower();
        repaintWhileMoving(
            driver, this,
            [this] {
                const QList<AppHeroTile*> tiles = tiles_();
                return std::any_of(tiles.cbegin(), tiles.cend(), [](AppHeroTile* t) { return t->hoverMoving(); });
            },
            [this] { update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        const QList<AppHeroTile*> tiles = tiles_();
        if (tiles.isEmpty() || !tiles.first()->parentWidget()->isVisibleTo(parentWidget()))
            return;
        const QWidget* row = tiles.first()->parentWidget();
        const QPoint rowAt = row->mapTo(parentWidget(), QPoint(0, 0));
        QPainter painter(this);
        painter.setClipRegion(QRegion(rect()) - QRegion(rowAt.x(), 0, row->width(), height()));
        for (AppHeroTile* tile : { tiles.first(), tiles.last() })
            tile->paintHoverShadow(painter, tile->mapTo(parentWidget(), QPoint(0, 0)));
    }

private:
    std::function<QList<AppHeroTile*>()> tiles_;
};

QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

ThemedText* heading(const QString& text, QWidget* parent)
{
    return new ThemedText(text, Theme::headingFont(), ThemeColor::ink, parent);
}

ThemedText* note(const QString& text, QWidget* parent, qreal size = 11.5)
{
    return new ThemedText(text, systemFont(size), ThemeColor::muted, parent);
}

QVBoxLayout* headed(const QString& title, const QString& line, QWidget* parent, ThemedText** lineText = nullptr)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    block->addWidget(heading(title, parent));
    ThemedText* text = note(line, parent);
    block->addWidget(text);
    if (lineText)
        *lineText = text;
    return block;
}

PaperPanel* emptyPanel(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
{
    auto* panel = new PaperPanel(16, 18, parent);
    panel->contentLayout()->addWidget(new EmptyNote(symbol, title, message, panel));
    return panel;
}

// A store that cannot be read gave nothing, which is not an empty day: its
// own reason stands where the figures would.
PaperPanel* unreadableStorePanel(const QString& failure, QWidget* parent)
{
    return emptyPanel(QStringLiteral("exclamationmark.triangle"), cannotReadStoreTitle(),
        failure.at(0).toUpper() + failure.mid(1) + (failure.endsWith(QLatin1Char('.')) ? "" : "."), parent);
}

// The live status pill's glass capsule.
class GlassCapsule : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGlassBackground(painter, capsulePath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

// The divider and the live card column. It is as wide as the column has
// slid in, so the scroll column gives way as the card comes; the column
// moves in from the trailing edge, fading in, and out the same way.
class LiveSlot : public QWidget {
public:
    LiveSlot(LiveCardColumn* column, QWidget* parent)
        : QWidget(parent)
        , column_(column)
    {
        column_->setParent(this);
        column_->setFixedWidth(liveColumnWidth);
        setFixedWidth(0);
    }

    void place(double shown)
    {
        const double s = std::clamp(shown, 0.0, 1.0);
        setFixedWidth(qRound(s * (1 + liveColumnWidth)));
        setVisible(s > 0);
        column_->setGeometry(1 + qRound((1 - s) * liveColumnWidth), 0, liveColumnWidth, height());
        fadeWidget(column_, s > 0 ? s : 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override { column_->resize(liveColumnWidth, height()); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, 1, height()), Theme::color(ThemeColor::hairline));
    }

private:
    LiveCardColumn* column_;
};

Sparkline* sparkline(const QList<double>& values, const std::optional<QStringList>& labels)
{
    auto* line = new Sparkline;
    line->setValues(values);
    line->setColor(ThemeColor::accentText);
    line->setLabels(labels);
    line->setFormat(formatDuration);
    line->setSpokenName(QStringLiteral("Daily time"));
    line->setFixedSize(60, 28);
    return line;
}

// A ring with a figure in its middle.
class RingFigure : public QWidget {
public:
    RingFigure(double progress, const QString& figure, qreal textSize)
        : figure_(figure)
        , textSize_(textSize)
        , ring_(new ProgressRing(this))
    {
        setFixedSize(36, 36);
        ring_->setProgress(progress);
        ring_->setColor(ThemeColor::accent);
        ring_->setLineWidth(5);
        ring_->setGeometry(rect());
    }
    void set(double progress, const QString& figure)
    {
        ring_->setProgress(progress);
        if (figure != figure_) {
            figure_ = figure;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(monoDigitFont(textSize_, QFont::DemiBold));
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(rect(), Qt::AlignCenter, figure_);
    }

private:
    QString figure_;
    qreal textSize_;
    ProgressRing* ring_;
};

// The top three apps and sites side by side, 14 pt apart. Each tile's
// widget reaches past its tile for its hover shadow, into the gaps and
// below the row, so a shadow is not cut at its neighbour's edge.
class HeroRow : public QWidget {
public:
    HeroRow(const QList<AppHeroTile*>& tiles, QWidget* parent)
        : QWidget(parent)
        , tiles_(tiles)
    {
        for (AppHeroTile* tile : tiles_)
            tile->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(3 * 220 + 2 * 14, rowHeight(tiles_)); }
    QSize minimumSizeHint() const override { return QSize(3 * 120 + 2 * 14, rowHeight(tiles_)); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const QMargins room = AppHeroTile::shadowRoom();
        const int n = int(tiles_.size());
        if (n == 0)
            return;
        const double w = (width() - (n - 1) * 14.0) / n;
        for (int i = 0; i < n; ++i) {
            const QRect tile(int(std::round(i * (w + 14))), 0, int(std::round(w)), height() - room.bottom());
            tiles_[i]->setGeometry(tile.marginsAdded(room));
        }
        // Later tiles stand over their neighbours' shadows.
        for (AppHeroTile* tile : tiles_)
            tile->raise();
    }

private:
    static int rowHeight(const QList<AppHeroTile*>& tiles)
    {
        if (tiles.isEmpty())
            return 0;
        return tiles.first()->sizeHint().height() - AppHeroTile::shadowRoom().top();
    }
    QList<AppHeroTile*> tiles_;
};

} // namespace

struct TodayScreen::Parts {
    QString shape;
    DayDial* dial = nullptr;
    ComparisonChipView* chip = nullptr;
    ThemedText* shareLine = nullptr;
    QList<BreakdownRow*> rows;
    QList<StatTile*> tiles;
    RingFigure* ring = nullptr;
    Sparkline* spark = nullptr;
    HourlyChart* hours = nullptr;
    RollingFigure* total = nullptr;
    DailyBarsChart* bars = nullptr;
    ThemedText* typicalNote = nullptr;
    QList<AppHeroTile*> heroes;
    QList<AppRow*> list;
};

LiveCardColumn::LiveCardColumn(AppModel& model, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clock_(clock)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 16, 24, 16);
    header->setSpacing(10);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(
        new ThemedText(QStringLiteral("SO FAR TODAY"), tracked(Theme::labelFont(), 0.66), ThemeColor::muted, this));
    schedule_ = new ThemedText(schedule(), systemFont(12), ThemeColor::muted, this);
    words->addWidget(schedule_);
    header->addLayout(words);
    header->addStretch(1);
    share_ = new ShareButton(nullptr, this);
    header->addWidget(share_);
    print_ = new AdaptiveButton(QStringLiteral("Print now"), true, this);
    connect(print_, &QAbstractButton::clicked, this, [this] { model_.printCard(model_.dayStart(clock_.now())); });
    header->addWidget(print_);
    column->addLayout(header);

    auto* scroll = new ScrollPage(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    pageLayout_ = new QVBoxLayout(page);
    pageLayout_->setContentsMargins(0, 12, 0, 40);
    preview_ = new CardView(page);
    pageLayout_->addWidget(preview_, 0, Qt::AlignHCenter | Qt::AlignTop);
    pageLayout_->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);

    connect(&model_, &AppModel::printMinutesChanged, this, [this] { schedule_->setText(schedule()); });
    connect(&model_, &AppModel::paperChanged, this, &LiveCardColumn::refreshCard);
    connect(&model_, &AppModel::readProblemChanged, this, &LiveCardColumn::refreshCard);
}

QString LiveCardColumn::schedule() const
{
    return printScheduleText(model_.printMinutes());
}

void LiveCardColumn::setSummary(const DaySummary& summary)
{
    summary_ = summary;
    share_->setSummary(summary_);
    refreshCard();
}

void LiveCardColumn::setShareComposer(ShareComposer* composer)
{
    share_->setComposer(composer);
}

void LiveCardColumn::refreshCard()
{
    // A card of zeros from a store that cannot be read would print a day
    // that did not happen: the reason stands in its place.
    const std::optional<QString>& failure = model_.readFailure();
    delete unreadable_;
    unreadable_ = nullptr;
    if (failure) {
        unreadable_ = new QWidget(pageLayout_->parentWidget());
        auto* inset = new QVBoxLayout(unreadable_);
        inset->setContentsMargins(24, 0, 24, 0);
        inset->addWidget(unreadableStorePanel(*failure, unreadable_));
        pageLayout_->insertWidget(0, unreadable_);
    }
    preview_->setVisible(!failure);
    print_->setEnabled(!failure && summary_.total >= shownMinimum);
    share_->setEnabled(!failure);
    preview_->setCard(summary_, liveCardOptions(model_));
}

void LiveCardColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::surface));
}

TodayScreen::TodayScreen(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , model_(services.model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const ScreenColumn content
        = makeScreenColumn(this, { columnMaximum, QMargins(32, 6, 32, 40), 20, ScreenColumnBackground::bloom });
    scroll_ = content.scroll;
    // At the window's smallest size the column and the live card column
    // (385) share what the sidebar leaves (880, or 840 with the sidebar at
    // its widest); a minimum of 520 would push the card column over the
    // sections. Every section fits 440 (they stack below 760, the filter
    // bar takes two rows), the column's sides narrowing where the rows of
    // apps need it.
    scroll_->setMinimumWidth(440);
    auto* column = content.column;
    stack_ = content.stack;
    new SideRoom(scroll_, stack_);
    new HeroOverhang(column, services.animation, [this] { return parts_ ? parts_->heroes : QList<AppHeroTile*>(); });
    row->addWidget(scroll_, 1);

    live_ = new LiveCardColumn(model_, services.clock, this);
    live_->setShareComposer(services.share);
    liveSlot_ = new LiveSlot(live_, this);
    row->addWidget(liveSlot_);

    // The header row: the title block, then the filter bar and the live
    // card button at the far end.
    auto* headerRow = new FitRow(760, 16, 10, column);
    QBoxLayout* header = headerRow->box();
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    title_ = new ThemedText(QString(), tracked(Theme::titleFont(), -0.3), ThemeColor::ink, column);
    titleRow->addWidget(title_);
    livePill_ = new GlassCapsule(column);
    auto* pill = new QHBoxLayout(livePill_);
    pill->setContentsMargins(8, 0, 8, 0);
    pill->setSpacing(6);
    liveDot_ = new LiveDot(services.animation, livePill_);
    liveText_ = new ThemedText(QString(), systemFont(11, QFont::Medium), ThemeColor::muted, livePill_);
    pill->addWidget(liveDot_);
    pill->addWidget(liveText_);
    livePill_->setFixedHeight(22);
    titleRow->addWidget(livePill_);
    titleRow->addStretch(1);
    titleBlock->addLayout(titleRow);
    // The live card button stands in the window's toolbar strip, beside
    // Ask; until the window takes it there it stays out of sight.
    liveButton_ = new AdaptiveButton(QStringLiteral("Live card"), false, this);
    liveButton_->hide();
    subtitle_ = new ThemedText(QString(), Theme::bodyFont(), ThemeColor::muted, column);
    titleBlock->addWidget(subtitle_);
    header->addLayout(titleBlock, 1);
    bar_ = new DateFilterBar(rangePickerSource(model_), column, &services.animation);
    header->addWidget(bar_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    stack_->addWidget(headerRow);
    stack_->addStretch(1);
    if (services.briefs && services.ask) {
        parking_ = new QWidget(this);
        parking_->hide();
        brief_ = new BriefCard(*services.briefs, *services.ask, services.animation, parking_);
        placeBrief(nullptr, std::nullopt);
    }

    connect(bar_, &DateFilterBar::choiceChanged, this, &TodayScreen::setChoice);
    connect(liveButton_, &QAbstractButton::clicked, this, &TodayScreen::toggleLiveCard);
    connect(&model_, &AppModel::revisionChanged, this, &TodayScreen::modelRefreshed);
    connect(&model_, &AppModel::todayChanged, this, &TodayScreen::todayChanged);
    connect(&model_, &AppModel::dayEndsAtChanged, this, [this] { setChoice(choice_); });
    connect(&model_, &AppModel::printMinutesChanged, this, [this] {
        if (place().isRange)
            return;
        refreshSections();
    });
    ActivityTracker& tracker = model_.tracker();
    connect(&tracker, &ActivityTracker::pausedChanged, this, &TodayScreen::updateLivePill);
    connect(&tracker, &ActivityTracker::isIdleChanged, this, &TodayScreen::updateLivePill);
    connect(&model_, &AppModel::blindnessChanged, this, [this] {
        updateLivePill();
        refreshSections();
    });
    connect(&model_, &AppModel::readProblemChanged, this, &TodayScreen::refreshSections);
    repaintWhileMoving(
        services.animation, this, [this] { return liveShown_.isAnimating(); }, [this] { placeLive(); });
    repaintWhileMoving(
        services.animation, this, [this] { return opening_.isAnimating(); }, [this] { applyOpening(); });

    reload();
    rebuild();
    // The screen opens with the column in place; later changes slide it.
    liveShown_.set(liveShown_.target());
    placeLive();
}

TodayScreen::~TodayScreen()
{
    // The window holds the button in its toolbar; it goes with the screen.
    delete liveButton_;
}

AdaptiveButton* TodayScreen::liveCardButton() const
{
    return liveButton_;
}

QWidget* TodayScreen::toolbarItem() const
{
    return liveButton_;
}

TodayPlace TodayScreen::place() const
{
    return resolveTodayPlace(choice_, services_.clock.now(), model_.dayEndsAt());
}

QString TodayScreen::title() const
{
    return todayTitle(place(), model_.dayEndsAt());
}

QString TodayScreen::subtitle() const
{
    return todaySubtitle(place(), services_.clock.now(), model_.dayEndsAt());
}

const DaySummary& TodayScreen::summary() const
{
    if (!place().isToday && pastDay_)
        return *pastDay_;
    return model_.today();
}

void TodayScreen::makeLiveCardAhead(const AppModel& model, qreal scale)
{
    if (model.settings().boolValue(QString::fromLatin1(liveCardKey)).value_or(true) && !model.readFailure())
        QuorlaneCard::makeAhead(model.today(), liveCardOptions(model), scale);
}

bool TodayScreen::showsLiveCard() const
{
    return model_.settings().boolValue(QString::fromLatin1(liveCardKey)).value_or(true);
}

void TodayScreen::setChoice(const PeriodChoice& choice)
{
    choice_ = choice;
    reload();
    rebuild();
}

void TodayScreen::openDay(double dayStart)
{
    setChoice(openDayChoice(dayStart));
    // The day's sections come in with a spring.
    opening_.set(0);
    services_.animation.animate(opening_, 1, liveSpring);
    applyOpening();
}

void TodayScreen::applyOpening()
{
    if (!sections_)
        return;
    fadeWidget(sections_, std::clamp(opening_.value(), 0.0, 1.0));
}

void TodayScreen::placeLive()
{
    static_cast<LiveSlot*>(liveSlot_)->place(liveShown_.value());
}

void TodayScreen::showAll()
{
    model_.setScreen(Screen::apps);
}

void TodayScreen::toggleLiveCard()
{
    model_.settings().setValue(QString::fromLatin1(liveCardKey), !showsLiveCard());
    updateHeader();
}

void TodayScreen::reload(bool samePeriod)
{
    const QScopedValueRollback<bool> reloading(reloading_, true);
    const TodayPlace now = place();
    const double moment = services_.clock.now();
    const int hour = model_.dayEndsAt();
    if (now.isRange) {
        pastDay_.reset();
        comparison_.reset();
        if (!samePeriod)
            range_.reset();
        // A range of weeks or months is read and summed day by day on the
        // store's worker where there is one; the recorder's held time goes
        // with the job, taken here where the recorder lives.
        reads_.read<RangeData>(
            model_.storeWorker(), model_.db(),
            [period = now.period, held = model_.heldTime(), items = model_.items(), hour, moment,
                user = model_.userName(), machine = model_.machineName()](const Database& db) {
                return RangeData::load(period, HeldSessionSource(db, held), items, hour, moment, user, machine);
            },
            [this](RangeData range) {
                range_ = std::move(range);
                readArrived();
            });
        return;
    }
    if (now.isToday)
        pastDay_.reset();
    else
        pastDay_ = model_.summary(now.period.start, moment);
    range_.reset();
    if (!samePeriod)
        comparison_.reset();
    // The comparison reads the store: once per change, never per paint.
    const WeekAgo span = weekAgoSpan(summary(), now.isToday, moment, hour);
    reads_.read<double>(
        model_.storeWorker(), model_.db(),
        [span](const Database& db) { return secondsOnScreen(db, span.from, span.to); },
        [this, span](double before) {
            std::optional<ComparisonChip> chip = dayComparison(summary(), span, before);
            if (!reloading_ && chip == comparison_)
                return;
            comparison_ = std::move(chip);
            readArrived();
        });
}

void TodayScreen::readArrived()
{
    // At once (no worker), the reload's caller puts it on screen.
    if (!reloading_)
        refreshSections();
}

void TodayScreen::modelRefreshed()
{
    // Today follows the live summary; past days and ranges read anew.
    if (place().isToday)
        return;
    reload(true);
    refreshSections();
}

void TodayScreen::todayChanged()
{
    if (!place().isToday)
        return;
    reload(true);
    refreshSections();
}

void TodayScreen::refreshSections()
{
    if (sections_ && parts_ && parts_->shape == sectionsShape()) {
        // The same parts with fresh figures: updated where they stand.
        updateHeader();
        const TodayPlace now = place();
        if (now.isRange) {
            // Still loading: nothing to put in yet.
            if (range_)
                updateRange(*range_);
        } else {
            updateDay(summary(), now.isToday);
        }
        return;
    }
    // Other parts for the same view: they come back as they stood, without
    // making their entrance again.
    const AnimationDriver::Settled settled(services_.animation);
    // The column takes its new height when its layout runs: the page takes
    // its place back then.
    PagePlace::keep(scroll_->widget());
    rebuild();
    if (sections_ && isVisible())
        sections_->show();
}

namespace {

QString categoriesShape(const CategorySeconds& categories)
{
    QString out;
    for (const BreakdownFigure& row : breakdownFigures(categories))
        out += row.category.rawValue() + QLatin1Char(',');
    return out;
}

QString topAppsShape(const QList<Line>& lines, double total)
{
    const TopAppsSlice slice = sliceTopApps(lines, total);
    return QString::number(slice.heroes.size()) + QLatin1Char('+') + QString::number(slice.list.size());
}

} // namespace

QString TodayScreen::sectionsShape() const
{
    const TodayPlace now = place();
    if (now.isRange) {
        if (!range_)
            return QStringLiteral("loading");
        const DaySummary& s = range_->summary;
        if (s.total < shownMinimum)
            return QStringLiteral("range empty");
        return QStringLiteral("range|") + (rangeComparison(*range_) ? QStringLiteral("chip|") : QString())
            + categoriesShape(s.categories) + QLatin1Char('|') + topAppsShape(s.lines, s.total);
    }
    const DaySummary& day = summary();
    if (model_.readFailure() && day.total < shownMinimum)
        return QStringLiteral("day unreadable|") + *model_.readFailure();
    if (day.total < shownMinimum) {
        // An empty today says why while the recorder cannot see the front
        // window, and says so no longer once it can.
        const bool blind = model_.blindness().has_value() && !model_.tracker().paused();
        return blind ? QStringLiteral("day empty blind") : QStringLiteral("day empty");
    }
    const bool away = day.onClock - day.total >= shownMinimum;
    return QStringLiteral("day|") + (comparison_ ? QStringLiteral("chip|") : QString())
        + categoriesShape(day.categories) + (away ? QStringLiteral("away|") : QStringLiteral("|"))
        + topAppsShape(day.lines, day.total);
}

void TodayScreen::updateLivePill()
{
    const ActivityTracker& tracker = model_.tracker();
    const bool blind = model_.blindness().has_value();
    liveText_->setText(liveStatusText(tracker.paused(), tracker.isIdle(), blind));
    liveDot_->setActive(!tracker.paused() && !tracker.isIdle() && !blind);
}

void TodayScreen::updateHeader()
{
    const TodayPlace now = place();
    title_->setText(todayTitle(now, model_.dayEndsAt()));
    subtitle_->setText(todaySubtitle(now, services_.clock.now(), model_.dayEndsAt()));
    livePill_->setVisible(now.isToday);
    updateLivePill();
    bar_->setChoice(choice_);
    bar_->setPeriod(now.period);
    bar_->setCanGoForward(now.canGoForward);

    const bool shown = showsLiveCard();
    liveButton_->setSymbol(shown ? QStringLiteral("sidebar.trailing") : QStringLiteral("doc.plaintext"));
    liveButton_->setToolTip(shown ? QStringLiteral("Hide today's card") : QStringLiteral("Show today's card"));
    const bool column = shown && now.isToday;
    if (column)
        live_->setSummary(model_.today());
    const double wanted = column ? 1 : 0;
    if (liveShown_.target() != wanted) {
        services_.animation.animate(liveShown_, wanted, liveSpring);
        placeLive();
    }
}

void TodayScreen::placeBrief(QVBoxLayout* column, std::optional<double> total)
{
    if (!brief_)
        return;
    if (!column || !total || *total < shownMinimum) {
        // Parked under a hidden widget: whatever the card decides to show
        // stays out of sight until it is placed again.
        brief_->setParent(parking_);
        return;
    }
    column->addWidget(brief_);
    setBriefInputs(*total);
}

void TodayScreen::setBriefInputs(double total)
{
    if (!brief_)
        return;
    // The facts read the store: the card builds them only when its key or
    // stamp is new, for the period shown when it does.
    brief_->setInputs({ todayBriefBase(place()), BriefCard::stampFor(total), [this]() -> std::optional<QString> {
                           const TodayPlace at = place();
                           return ScreenFacts::brief(at.period, todayBriefLabel(at, todayTitle(at, model_.dayEndsAt())),
                               model_.db(), model_.dayEndsAt(), services_.clock.now());
                       } });
}

void TodayScreen::rebuild()
{
    updateHeader();
    // The brief card outlives the sections, so a refresh of the same day
    // neither rebuilds its facts nor restarts it.
    placeBrief(nullptr, std::nullopt);
    // The keyboard on the sections that go (a day opened from the daily
    // bars) goes on to the new ones, ring and all, not nowhere.
    const QWidget* focus = QApplication::focusWidget();
    const bool keyboardWithin = sections_ && focus && sections_->isAncestorOf(focus);
    const bool ring = keyboardWithin && KeyboardFocus::shows(focus);
    if (sections_)
        delete sections_;
    parts_ = std::make_unique<Parts>();
    parts_->shape = sectionsShape();
    const TodayPlace now = place();
    QWidget* parent = stack_->parentWidget();
    if (now.isRange) {
        if (range_) {
            sections_ = buildRange(*range_);
        } else {
            sections_ = new QWidget(parent);
        }
    } else {
        sections_ = buildDay(summary(), now.isToday);
    }
    stack_->insertWidget(1, sections_);
    applyOpening();
    if (keyboardWithin) {
        // The layout would show the new sections a moment later.
        sections_->show();
        QWidget* first = KeyboardFocus::firstStop(sections_);
        if (!first)
            first = KeyboardFocus::firstStop(this);
        if (first && ring)
            KeyboardFocus::focusByKey(first);
        else if (first)
            first->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* TodayScreen::buildDay(const DaySummary& day, bool isToday)
{
    auto* host = new QWidget(stack_->parentWidget());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    if (day.total < shownMinimum) {
        column->addSpacing(20);
        if (const std::optional<QString>& failure = model_.readFailure()) {
            column->addWidget(unreadableStorePanel(*failure, host));
            return host;
        }
        // While the desktop hides the front window nothing is being
        // recorded: the empty day says why and what to do instead.
        const std::optional<QString>& blindness = model_.blindness();
        if (isToday && blindness && !model_.tracker().paused())
            column->addWidget(emptyPanel(QStringLiteral("eye.slash"), Workspace::blindnessTitle(), *blindness, host));
        else
            column->addWidget(emptyPanel(QStringLiteral("clock"), QStringLiteral("The clock is running"),
                QStringLiteral("Quorlane is tracking. Your first numbers appear after a minute in front of any app."),
                host));
        return host;
    }
    placeBrief(column, day.total);

    // The dial with its details: side by side when wide; stacked, the dial
    // is a little larger.
    auto* dialPanel = new PaperPanel(20, 24, host);
    auto* fit = new FitRow(int(wideDial) + 32 + 280, 32, 24, dialPanel);
    QBoxLayout* dialRow = fit->box();
    auto* dial = new DayDial(fit, &services_.animation);
    parts_->dial = dial;
    dial->setSummary(day);
    dial->setPrintMinutes(model_.printMinutes());
    dial->setToday(isToday);
    dial->setDialSize(wideDial);
    fit->onTurn([dial](bool wide) { dial->setDialSize(wide ? wideDial : narrowDial); });
    dialRow->addWidget(dial, 0, Qt::AlignCenter);
    auto* details = new QVBoxLayout;
    details->setSpacing(16);
    if (comparison_) {
        parts_->chip = new ComparisonChipView(comparison_->text, comparison_->up, dialPanel);
        details->addWidget(parts_->chip, 0, Qt::AlignLeft);
    }
    details->addLayout(
        headed(QStringLiteral("Where your time went"), dayShareLine(day), dialPanel, &parts_->shareLine));
    const double clock = std::max(day.onClock, day.total);
    for (const BreakdownFigure& row : breakdownFigures(day.categories)) {
        parts_->rows << new BreakdownRow(row.title, row.subtitle, row.seconds, clock, false,
            colourSwatch(categoryThemeColor(row.category)), &services_.animation, dialPanel);
        details->addWidget(parts_->rows.last());
    }
    const double away = day.onClock - day.total;
    if (away >= shownMinimum) {
        parts_->rows << new BreakdownRow(QStringLiteral("Away"),
            linuxWording(QStringLiteral("No input for 3+ minutes, or the Mac was asleep")), std::max(away, 0.0), clock,
            true, hatchSwatch(), &services_.animation, dialPanel);
        details->addWidget(parts_->rows.last());
    }
    details->addStretch(1);
    auto* detailsHost = new QWidget(fit);
    detailsHost->setLayout(details);
    details->setContentsMargins(0, 0, 0, 0);
    dialRow->addWidget(detailsHost, 1);
    dialPanel->contentLayout()->addWidget(fit);
    column->addWidget(dialPanel);

    // The four tiles.
    const DayTiles t = dayTiles(day, isToday, services_.clock.now());
    auto* ring = new RingFigure(t.deepShare, t.deepPercent, 9);
    parts_->ring = ring;
    // The card reads the figures shown when it opens, so it follows a
    // refresh of the day.
    new HoverTip(ring, false, [this] {
        const TodayPlace now = place();
        return makeTipView(stampProgressTip(dayTiles(summary(), now.isToday, services_.clock.now())));
    });
    parts_->spark = sparkline(t.sparkValues, t.sparkLabels.isEmpty() ? std::nullopt : std::optional(t.sparkLabels));
    AnimationDriver* driver = &services_.animation;
    parts_->tiles = {
        new StatTile(t.clock.label, t.clock.value, t.clock.note, parts_->spark, driver),
        new StatTile(t.deepWork.label, t.deepWork.value, t.deepWork.note, ring, driver),
        new StatTile(t.switches.label, t.switches.value, t.switches.note,
            new SymbolBadge(QStringLiteral("arrow.left.arrow.right")), driver),
        new StatTile(t.away.label, t.away.value, t.away.note, new SymbolBadge(QString()), driver),
    };
    column->addWidget(new TileRow({ parts_->tiles.begin(), parts_->tiles.end() }, host));

    // Hour by hour.
    auto* hours = new PaperPanel(20, 22, host);
    hours->contentLayout()->setSpacing(16);
    // The legend stands beside the heading while both fit, else under it.
    auto* legendBox = new QWidget(hours);
    auto* legend = new QHBoxLayout(legendBox);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(0);
    for (const BreakdownFigure& row : breakdownFigures(day.categories)) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(5);
        auto* swatch = new SwatchView(colourSwatch(categoryThemeColor(row.category)), hours);
        swatch->setFixedSize(8, 8);
        auto* label = note(row.title, hours, 11);
        // The help shows over the swatch as well as over the word.
        label->setToolTip(row.subtitle);
        swatch->setToolTip(row.subtitle);
        entry->addWidget(swatch);
        entry->addWidget(label);
        legend->addLayout(entry);
        legend->addSpacing(9);
    }
    ThemedText* hoursTitle = heading(QStringLiteral("Hour by hour"), hours);
    auto* headingRow = new FitRow(hoursTitle->sizeHint().width() + 16 + legendBox->sizeHint().width(), 0, 8, hours);
    hoursTitle->setParent(headingRow);
    legendBox->setParent(headingRow);
    headingRow->box()->addWidget(hoursTitle);
    headingRow->box()->addStretch(1);
    headingRow->box()->addWidget(legendBox, 0, Qt::AlignLeft);
    hours->contentLayout()->addWidget(headingRow);
    auto* chart = new HourlyChart(hours, &services_.animation);
    parts_->hours = chart;
    chart->setBuckets(day.hourly());
    chart->setDayStart(day.dayStart);
    chart->setToday(isToday);
    chart->setAveraged(false);
    chart->setColumnHeight(150);
    hours->contentLayout()->addWidget(chart);
    column->addWidget(hours);

    column->addWidget(buildTopApps(day.lines, day.hiddenKeys, day.total));
    return host;
}

QWidget* TodayScreen::buildRange(const RangeData& range)
{
    auto* host = new QWidget(stack_->parentWidget());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    const DaySummary& summary = range.summary;
    if (summary.total < shownMinimum) {
        column->addSpacing(20);
        column->addWidget(emptyPanel(QStringLiteral("calendar"), QStringLiteral("Nothing in this period"),
            QStringLiteral("No screen time was recorded on these days."), host));
        return host;
    }
    placeBrief(column, summary.total);
    const RangeFigures figures = rangeFigures(range);

    // Screen time: the headline and the daily bars.
    auto* total = new PaperPanel(20, 22, host);
    total->contentLayout()->setSpacing(20);
    auto* headline = new QHBoxLayout;
    auto* figure = new QVBoxLayout;
    figure->setSpacing(8);
    figure->addWidget(
        new ThemedText(QStringLiteral("SCREEN TIME"), tracked(Theme::labelFont(), 0.66), ThemeColor::muted, total));
    parts_->total = new RollingFigure(
        services_.animation, tracked(monoDigitFont(46, QFont::Medium), -1.6), ThemeColor::ink, total);
    parts_->total->setText(formatDuration(summary.total));
    figure->addWidget(parts_->total);
    headline->addLayout(figure);
    headline->addStretch(1);
    if (const auto chip = rangeComparison(range)) {
        parts_->chip = new ComparisonChipView(chip->text, chip->up, total);
        headline->addWidget(parts_->chip, 0, Qt::AlignBottom);
    }
    total->contentLayout()->addLayout(headline);
    auto* bars = new DailyBarsChart(total, &services_.animation);
    parts_->bars = bars;
    bars->setDays(range.days, model_.dayEndsAt());
    bars->setAverage(figures.average);
    bars->setPlotHeight(190);
    connect(bars, &DailyBarsChart::open, this, &TodayScreen::openDay);
    total->contentLayout()->addWidget(bars);
    column->addWidget(total);

    const RangeTiles t = rangeTiles(range, model_.dayEndsAt());
    AnimationDriver* driver = &services_.animation;
    parts_->spark = sparkline(t.sparkValues, t.sparkLabels);
    parts_->ring = new RingFigure(t.deepProgress, QString::number(figures.deepDays), 10);
    parts_->tiles = {
        new StatTile(t.average.label, t.average.value, t.average.note, parts_->spark, driver),
        new StatTile(t.deepWork.label, t.deepWork.value, t.deepWork.note, parts_->ring, driver),
        new StatTile(
            t.busiest.label, t.busiest.value, t.busiest.note, new SymbolBadge(QStringLiteral("flame.fill")), driver),
        new StatTile(t.switches.label, t.switches.value, t.switches.note,
            new SymbolBadge(QStringLiteral("arrow.left.arrow.right")), driver),
    };
    column->addWidget(new TileRow({ parts_->tiles.begin(), parts_->tiles.end() }, host));

    auto* panels = new QHBoxLayout;
    panels->setSpacing(16);
    auto* where = new PaperPanel(20, 22, host);
    where->contentLayout()->setSpacing(16);
    where->contentLayout()->addLayout(headed(QStringLiteral("Where your time went"),
        QStringLiteral("Share of ") + formatDuration(summary.total) + QStringLiteral(" of screen time"), where,
        &parts_->shareLine));
    // The rows stand 14 pt apart, as in the day's breakdown.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(14);
    for (const BreakdownFigure& row : breakdownFigures(summary.categories)) {
        parts_->rows << new BreakdownRow(row.title, row.subtitle, row.seconds, summary.total, false,
            colourSwatch(categoryThemeColor(row.category)), &services_.animation, where);
        rows->addWidget(parts_->rows.last());
    }
    where->contentLayout()->addLayout(rows);
    where->contentLayout()->addStretch(1);
    panels->addWidget(where, 1);
    auto* typical = new PaperPanel(20, 22, host);
    typical->contentLayout()->setSpacing(16);
    typical->contentLayout()->addLayout(
        headed(QStringLiteral("A typical day"), typicalDayNote(figures.activeDays), typical, &parts_->typicalNote));
    auto* chart = new HourlyChart(typical, &services_.animation);
    parts_->hours = chart;
    chart->setBuckets(range.hourProfile);
    chart->setDayStart(model_.dayStart(services_.clock.now()));
    chart->setToday(false);
    chart->setAveraged(true);
    chart->setColumnHeight(150);
    typical->contentLayout()->addWidget(chart);
    typical->contentLayout()->addStretch(1);
    panels->addWidget(typical, 1);
    column->addLayout(panels);

    column->addWidget(buildTopApps(summary.lines, summary.hiddenKeys, summary.total));
    return host;
}

QWidget* TodayScreen::buildTopApps(const QList<Line>& lines, const QSet<QString>& hidden, double total)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* header = new QHBoxLayout;
    header->addWidget(heading(QStringLiteral("Top apps and sites"), host));
    header->addStretch(1);
    auto* all = new TextButton(QStringLiteral("Show all"), QStringLiteral("chevron.right"),
        systemFont(12, QFont::Medium), ThemeColor::accentText, host);
    all->setSymbolAfter(9, 4);
    connect(all, &QAbstractButton::clicked, this, &TodayScreen::showAll);
    header->addWidget(all);
    column->addLayout(header);

    const TopAppsSlice slice = sliceTopApps(lines, total);
    for (int i = 0; i < slice.heroes.size(); ++i)
        parts_->heroes << new AppHeroTile(slice.heroes[i], i + 1, slice.total, &services_.animation);
    // The row ends with its tiles' shadow room, which stands for the gap
    // to the list.
    auto* lower = new QVBoxLayout;
    lower->setSpacing(0);
    lower->addWidget(new HeroRow(parts_->heroes, host));
    column->addLayout(lower);
    if (!slice.list.isEmpty()) {
        lower->addSpacing(std::max(0, 14 - AppHeroTile::shadowRoom().bottom()));
        auto* list = new PaperPanel(16, 8, host);
        list->contentLayout()->setSpacing(2);
        for (const Line& line : slice.list) {
            auto* row = new AppRow(line, slice.listScale, list);
            row->setHidden(hidden.contains(line.key));
            parts_->list << row;
            list->contentLayout()->addWidget(row);
        }
        lower->addWidget(list);
    }
    return host;
}

void TodayScreen::updateDay(const DaySummary& day, bool isToday)
{
    Parts& p = *parts_;
    if (day.total < shownMinimum)
        return;
    setBriefInputs(day.total);
    p.dial->setSummary(day);
    p.dial->setPrintMinutes(model_.printMinutes());
    p.dial->setToday(isToday);
    if (p.chip && comparison_)
        p.chip->setComparison(comparison_->text, comparison_->up);
    p.shareLine->setText(dayShareLine(day));
    const double clock = std::max(day.onClock, day.total);
    const QList<BreakdownFigure> rows = breakdownFigures(day.categories);
    for (int i = 0; i < rows.size() && i < p.rows.size(); ++i)
        p.rows[i]->setFigures(rows[i].seconds, clock);
    if (p.rows.size() > rows.size())
        p.rows.last()->setFigures(std::max(day.onClock - day.total, 0.0), clock);

    const DayTiles t = dayTiles(day, isToday, services_.clock.now());
    p.ring->set(t.deepShare, t.deepPercent);
    p.spark->setValues(t.sparkValues);
    p.spark->setLabels(t.sparkLabels.isEmpty() ? std::nullopt : std::optional(t.sparkLabels));
    const std::array figures { t.clock, t.deepWork, t.switches, t.away };
    for (int i = 0; i < p.tiles.size(); ++i)
        p.tiles[i]->setFigures(figures[i].value, figures[i].note);

    p.hours->setBuckets(day.hourly());
    p.hours->setDayStart(day.dayStart);
    p.hours->setToday(isToday);
    updateTopApps(day.lines, day.hiddenKeys, day.total);
}

void TodayScreen::updateRange(const RangeData& range)
{
    Parts& p = *parts_;
    const DaySummary& summary = range.summary;
    if (summary.total < shownMinimum)
        return;
    setBriefInputs(summary.total);
    const RangeFigures figures = rangeFigures(range);
    p.total->setText(formatDuration(summary.total));
    if (const auto chip = rangeComparison(range); chip && p.chip)
        p.chip->setComparison(chip->text, chip->up);
    p.bars->setDays(range.days, model_.dayEndsAt());
    p.bars->setAverage(figures.average);

    const RangeTiles t = rangeTiles(range, model_.dayEndsAt());
    p.spark->setValues(t.sparkValues);
    p.spark->setLabels(t.sparkLabels);
    p.ring->set(t.deepProgress, QString::number(figures.deepDays));
    const std::array tiles { t.average, t.deepWork, t.busiest, t.switches };
    for (int i = 0; i < p.tiles.size(); ++i)
        p.tiles[i]->setFigures(tiles[i].value, tiles[i].note);

    p.shareLine->setText(
        QStringLiteral("Share of ") + formatDuration(summary.total) + QStringLiteral(" of screen time"));
    const QList<BreakdownFigure> rows = breakdownFigures(summary.categories);
    for (int i = 0; i < rows.size() && i < p.rows.size(); ++i)
        p.rows[i]->setFigures(rows[i].seconds, summary.total);
    p.typicalNote->setText(typicalDayNote(figures.activeDays));
    p.hours->setBuckets(range.hourProfile);
    p.hours->setDayStart(model_.dayStart(services_.clock.now()));
    updateTopApps(summary.lines, summary.hiddenKeys, summary.total);
}

void TodayScreen::updateTopApps(const QList<Line>& lines, const QSet<QString>& hidden, double total)
{
    const TopAppsSlice slice = sliceTopApps(lines, total);
    for (int i = 0; i < slice.heroes.size() && i < parts_->heroes.size(); ++i)
        parts_->heroes[i]->setLine(slice.heroes[i], slice.total);
    for (int i = 0; i < slice.list.size() && i < parts_->list.size(); ++i) {
        parts_->list[i]->setLine(slice.list[i], slice.listScale);
        parts_->list[i]->setHidden(hidden.contains(slice.list[i].key));
    }
}
