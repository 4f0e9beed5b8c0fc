#include "ui/screens/TodayScreen.h"

#include "core/app/AppModel.h"
#include "core/ask/ScreenFacts.h"
#include "core/base/Formatters.h"
#include "core/base/LinuxWording.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"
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
#include "ui/kit/Fonts.h"
#include "ui/kit/HourlyChart.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsParts.h"
#include "ui/screens/TodayParts.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr double shownMinimum = 60;
constexpr int liveColumnWidth = 384;
constexpr int columnMaximum = 1000;
constexpr double wideDial = 260;
constexpr double narrowDial = 280;
// The live card column's toggle and a day opened from a range.
const Animation liveSpring = Animation::springy(0.5, 0.85);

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

QVBoxLayout* headed(const QString& title, const QString& line, QWidget* parent)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(2);
    block->addWidget(heading(title, parent));
    block->addWidget(note(line, parent));
    return block;
}

PaperPanel* emptyPanel(const QString& symbol, const QString& title, const QString& message, QWidget* parent)
{
    auto* panel = new PaperPanel(16, 18, parent);
    panel->contentLayout()->addWidget(new EmptyNote(symbol, title, message, panel));
    return panel;
}

// Tiles in one row while four fit at 190, else two by two.
class TileRow : public QWidget {
public:
    TileRow(const QList<QWidget*>& tiles, QWidget* parent)
        : QWidget(parent)
        , tiles_(tiles)
    {
        for (QWidget* tile : tiles_)
            tile->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool wide() const { return width() >= 4 * 190 + 3 * 14; }
    QSize sizeHint() const override { return QSize(4 * 190 + 3 * 14, tileHeight()); }
    QSize minimumSizeHint() const override { return QSize(2 * 120 + 14, 2 * tileHeight() + 14); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return width >= 4 * 190 + 3 * 14 ? tileHeight() : 2 * tileHeight() + 14;
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const int h = tileHeight();
        if (wide()) {
            const double w = (width() - 3 * 14) / 4.0;
            for (int i = 0; i < tiles_.size(); ++i)
                tiles_[i]->setGeometry(int(i * (w + 14)), 0, int(w), h);
            return;
        }
        const double w = (width() - 14) / 2.0;
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setGeometry(int((i % 2) * (w + 14)), (i / 2) * (h + 14), int(w), h);
    }

private:
    int tileHeight() const { return tiles_.isEmpty() ? 0 : tiles_.first()->sizeHint().height(); }
    QList<QWidget*> tiles_;
};

// A row that stands its parts one above the other when the width it gets
// is under what they need side by side.
class FitRow : public QWidget {
public:
    FitRow(int wideWidth, int spacing, int narrowSpacing, QWidget* parent)
        : QWidget(parent)
        , wideWidth_(wideWidth)
        , spacing_(spacing)
        , narrowSpacing_(narrowSpacing)
        , box_(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(spacing);
        // Its own width decides the direction, so the side-by-side minimum
        // must not hold it wide.
        box_->setSizeConstraint(QLayout::SetNoConstraint);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QBoxLayout* box() const { return box_; }
    // Called when the row turns from side by side to stacked, or back.
    void onTurn(std::function<void(bool wide)> turned) { turned_ = std::move(turned); }
    QSize minimumSizeHint() const override { return QSize(0, box_->minimumSize().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const bool wide = width() >= wideWidth_;
        const auto direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box_->direction() != direction) {
            box_->setDirection(direction);
            box_->setSpacing(wide ? spacing_ : narrowSpacing_);
            if (turned_)
                turned_(wide);
            // Stacked, the row needs another height: tell the layout above.
            updateGeometry();
        }
        QWidget::resizeEvent(event);
    }

private:
    std::function<void(bool)> turned_;
    int wideWidth_;
    int spacing_;
    int narrowSpacing_;
    QBoxLayout* box_;
};

// Draws a widget at an opacity. The fade goes through an offscreen layer,
// so it is there only while the widget is partly faded.
void fadeWidget(QWidget* widget, double opacity)
{
    if (opacity < 1) {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(fade);
        }
        fade->setOpacity(opacity);
    } else if (widget->graphicsEffect()) {
        widget->setGraphicsEffect(nullptr);
    }
}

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
    {
        setFixedSize(36, 36);
        auto* ring = new ProgressRing(this);
        ring->setProgress(progress);
        ring->setColor(ThemeColor::accent);
        ring->setLineWidth(5);
        ring->setGeometry(rect());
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
};

} // namespace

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

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 12, 0, 40);
    preview_ = new CardView(page);
    pageLayout->addWidget(preview_, 0, Qt::AlignHCenter | Qt::AlignTop);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);

    connect(&model_, &AppModel::printMinutesChanged, this, [this] { schedule_->setText(schedule()); });
    connect(&model_, &AppModel::paperChanged, this, &LiveCardColumn::refreshCard);
}

QString LiveCardColumn::schedule() const
{
    return printScheduleText(model_.printMinutes());
}

void LiveCardColumn::setSummary(const DaySummary& summary)
{
    summary_ = summary;
    share_->setSummary(summary_);
    print_->setEnabled(summary_.total >= shownMinimum);
    refreshCard();
}

void LiveCardColumn::setShareComposer(ShareComposer* composer)
{
    share_->setComposer(composer);
}

void LiveCardColumn::refreshCard()
{
    preview_->setCard(summary_, CardOptions { model_.paper(), false, false });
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
    scroll_->setMinimumWidth(520);
    auto* column = content.column;
    stack_ = content.stack;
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
    livePill_ = new QWidget(column);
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
    // The window has no toolbar: the live card button ends the title row.
    liveButton_ = new AdaptiveButton(QStringLiteral("Live card"), false, column);
    titleRow->addWidget(liveButton_, 0, Qt::AlignVCenter);
    titleBlock->addLayout(titleRow);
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
    connect(&model_, &AppModel::blindnessChanged, this, &TodayScreen::updateLivePill);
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

void TodayScreen::reload()
{
    const TodayPlace now = place();
    const double moment = services_.clock.now();
    if (now.isRange) {
        range_ = RangeData::load(now.period, model_.db(), model_.items(), model_.dayEndsAt(), moment, model_.userName(),
            model_.machineName());
        pastDay_.reset();
    } else if (now.isToday) {
        pastDay_.reset();
        range_.reset();
    } else {
        pastDay_ = model_.summary(now.period.start, moment);
        range_.reset();
    }
    // The comparison reads the store: once per change, never per paint.
    comparison_.reset();
    if (!now.isRange)
        comparison_ = dayComparison(summary(), now.isToday, moment, model_.dayEndsAt(), model_.db());
}

void TodayScreen::modelRefreshed()
{
    // Today follows the live summary; past days and ranges read anew.
    if (place().isToday)
        return;
    reload();
    refreshSections();
}

void TodayScreen::todayChanged()
{
    if (!place().isToday)
        return;
    reload();
    refreshSections();
}

void TodayScreen::refreshSections()
{
    // Fresh figures of the view already shown: the sections come back as
    // they stood, without making their entrance again every refresh.
    const AnimationDriver::Settled settled(services_.animation);
    rebuild();
    if (sections_ && isVisible())
        sections_->show();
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
    // The facts read the store: the card builds them only when its key or
    // stamp is new, for the period shown when it does.
    brief_->setInputs({ todayBriefBase(place()), BriefCard::stampFor(*total), [this]() -> std::optional<QString> {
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
    if (sections_)
        delete sections_;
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
}

QWidget* TodayScreen::buildDay(const DaySummary& day, bool isToday)
{
    auto* host = new QWidget(stack_->parentWidget());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    if (day.total < shownMinimum) {
        column->addSpacing(20);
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
    dial->setSummary(day);
    dial->setPrintMinutes(model_.printMinutes());
    dial->setToday(isToday);
    dial->setDialSize(wideDial);
    fit->onTurn([dial](bool wide) { dial->setDialSize(wide ? wideDial : narrowDial); });
    dialRow->addWidget(dial, 0, Qt::AlignCenter);
    auto* details = new QVBoxLayout;
    details->setSpacing(16);
    if (comparison_)
        details->addWidget(new ComparisonChipView(comparison_->text, comparison_->up, dialPanel), 0, Qt::AlignLeft);
    details->addLayout(headed(QStringLiteral("Where your time went"), dayShareLine(day), dialPanel));
    const double clock = std::max(day.onClock, day.total);
    for (const BreakdownFigure& row : breakdownFigures(day.categories))
        details->addWidget(new BreakdownRow(row.title, row.subtitle, row.seconds, clock, false,
            colourSwatch(categoryThemeColor(row.category)), &services_.animation, dialPanel));
    const double away = day.onClock - day.total;
    if (away >= shownMinimum)
        details->addWidget(new BreakdownRow(QStringLiteral("Away"),
            linuxWording(QStringLiteral("No input for 3+ minutes, or the Mac was asleep")), std::max(away, 0.0), clock,
            true, hatchSwatch(), &services_.animation, dialPanel));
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
    new HoverTip(ring, false, [t] { return makeTipView(stampProgressTip(t)); });
    column->addWidget(new TileRow(
        {
            new StatTile(t.clock.label, t.clock.value, t.clock.note,
                sparkline(t.sparkValues, t.sparkLabels.isEmpty() ? std::nullopt : std::optional(t.sparkLabels))),
            new StatTile(t.deepWork.label, t.deepWork.value, t.deepWork.note, ring),
            new StatTile(t.switches.label, t.switches.value, t.switches.note,
                new SymbolBadge(QStringLiteral("arrow.left.arrow.right"))),
            new StatTile(t.away.label, t.away.value, t.away.note, new SymbolBadge(QString())),
        },
        host));

    // Hour by hour.
    auto* hours = new PaperPanel(20, 22, host);
    hours->contentLayout()->setSpacing(16);
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(heading(QStringLiteral("Hour by hour"), hours));
    headingRow->addStretch(1);
    for (const BreakdownFigure& row : breakdownFigures(day.categories)) {
        auto* entry = new QHBoxLayout;
        entry->setSpacing(5);
        auto* swatch = new SwatchView(colourSwatch(categoryThemeColor(row.category)), hours);
        swatch->setFixedSize(8, 8);
        auto* label = note(row.title, hours, 11);
        label->setToolTip(row.subtitle);
        entry->addWidget(swatch);
        entry->addWidget(label);
        headingRow->addLayout(entry);
        headingRow->addSpacing(9);
    }
    hours->contentLayout()->addLayout(headingRow);
    auto* chart = new HourlyChart(hours, &services_.animation);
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
    figure->addWidget(new ThemedText(
        formatDuration(summary.total), tracked(monoDigitFont(46, QFont::Medium), -1.6), ThemeColor::ink, total));
    headline->addLayout(figure);
    headline->addStretch(1);
    if (const auto chip = rangeComparison(range))
        headline->addWidget(new ComparisonChipView(chip->text, chip->up, total), 0, Qt::AlignBottom);
    total->contentLayout()->addLayout(headline);
    auto* bars = new DailyBarsChart(total, &services_.animation);
    bars->setDays(range.days);
    bars->setAverage(figures.average);
    bars->setPlotHeight(190);
    connect(bars, &DailyBarsChart::open, this, &TodayScreen::openDay);
    total->contentLayout()->addWidget(bars);
    column->addWidget(total);

    const RangeTiles t = rangeTiles(range);
    column->addWidget(new TileRow(
        {
            new StatTile(t.average.label, t.average.value, t.average.note, sparkline(t.sparkValues, t.sparkLabels)),
            new StatTile(t.deepWork.label, t.deepWork.value, t.deepWork.note,
                new RingFigure(t.deepProgress, QString::number(figures.deepDays), 10)),
            new StatTile(
                t.busiest.label, t.busiest.value, t.busiest.note, new SymbolBadge(QStringLiteral("flame.fill"))),
            new StatTile(t.switches.label, t.switches.value, t.switches.note,
                new SymbolBadge(QStringLiteral("arrow.left.arrow.right"))),
        },
        host));

    auto* panels = new QHBoxLayout;
    panels->setSpacing(16);
    auto* where = new PaperPanel(20, 22, host);
    where->contentLayout()->setSpacing(16);
    where->contentLayout()->addLayout(headed(QStringLiteral("Where your time went"),
        QStringLiteral("Share of ") + formatDuration(summary.total) + QStringLiteral(" of screen time"), where));
    for (const BreakdownFigure& row : breakdownFigures(summary.categories)) {
        where->contentLayout()->addWidget(new BreakdownRow(row.title, row.subtitle, row.seconds, summary.total, false,
            colourSwatch(categoryThemeColor(row.category)), &services_.animation, where));
        where->contentLayout()->addSpacing(14);
    }
    where->contentLayout()->addStretch(1);
    panels->addWidget(where, 1);
    auto* typical = new PaperPanel(20, 22, host);
    typical->contentLayout()->setSpacing(16);
    typical->contentLayout()->addLayout(
        headed(QStringLiteral("A typical day"), typicalDayNote(figures.activeDays), typical));
    auto* chart = new HourlyChart(typical, &services_.animation);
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
    connect(all, &QAbstractButton::clicked, this, &TodayScreen::showAll);
    header->addWidget(all);
    column->addLayout(header);

    const TopAppsSlice slice = sliceTopApps(lines, total);
    auto* heroes = new QHBoxLayout;
    heroes->setSpacing(14);
    for (int i = 0; i < slice.heroes.size(); ++i)
        heroes->addWidget(new AppHeroTile(slice.heroes[i], i + 1, slice.total, &services_.animation, host), 1);
    column->addLayout(heroes);
    if (!slice.list.isEmpty()) {
        auto* list = new PaperPanel(16, 8, host);
        list->contentLayout()->setSpacing(2);
        for (const Line& line : slice.list) {
            auto* row = new AppRow(line, slice.listScale, list);
            row->setHidden(hidden.contains(line.key));
            list->contentLayout()->addWidget(row);
        }
        column->addWidget(list);
    }
    return host;
}
