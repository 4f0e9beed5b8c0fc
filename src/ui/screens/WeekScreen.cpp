#include "ui/screens/WeekScreen.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/seams/Clock.h"
#include "core/theme/StretchTexts.h"
#include "ui/ask/BriefCard.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsParts.h"
#include "ui/screens/TodayParts.h"
#include "ui/screens/WeekChartView.h"
#include "ui/screens/WeekParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnMaximum = 1100;
// Where the rebuilt sections stand in the column: after the header and the
// brief, around the chart panel.
constexpr int totalsIndex = 2;
constexpr int mostUsedIndex = 4;
constexpr int awardsIndex = 5;

ThemedText* capsLabel(const QString& text, QWidget* parent)
{
    return new ThemedText(text.toUpper(), trackedFont(Theme::labelFont(), 0.66), ThemeColor::muted, parent);
}

// The legend's key for last week's ghost bars: a dashed outline.
void paintLastWeekKey(QPainter& painter, const QRectF& rect)
{
    QPen pen(Theme::color(ThemeColor::faint), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({ 2, 2 });
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 1.5));
}

QWidget* legendEntry(SwatchPainter swatch, const QString& name, const QString& help, QWidget* parent)
{
    auto* entry = new QWidget(parent);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* key = new SwatchView(std::move(swatch), entry);
    key->setFixedSize(8, 8);
    row->addWidget(key, 0, Qt::AlignVCenter);
    row->addWidget(new ThemedText(name, systemFont(11), ThemeColor::muted, entry), 0, Qt::AlignVCenter);
    entry->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!help.isEmpty())
        entry->setToolTip(help);
    return entry;
}

} // namespace

WeekScreen::WeekScreen(const ScreenServices& services, QWidget* parent, std::optional<Qt::DayOfWeek> firstWeekday)
    : QWidget(parent)
    , services_(services)
    , model_(services.model)
    , firstWeekday_(firstWeekday.value_or(QLocale().firstDayOfWeek()))
{
    // The window's bloom stands behind the scroll view, still while the
    // column scrolls over it: nothing here paints over it.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The column at most 1100 pt wide, centred; the screen's bloom shows
    // through it.
    const ScreenColumn content = makeScreenColumn(this, { columnMaximum, QMargins(32, 6, 32, 40), 20 });
    scroll_ = content.scroll;
    auto* column = content.column;
    stack_ = content.stack;
    // The arrow keys turn the weeks, as they turn the printed cards.
    scroll_->setFocusPolicy(Qt::NoFocus);
    // Not a stop for Tab: its controls are; the page's keys reach it from
    // them.
    setFocusPolicy(Qt::ClickFocus);
    outer->addWidget(scroll_);

    pager_ = new WeekPagerView(column);
    header_ = new ScreenHeader(QStringLiteral("Week"), QString(), pager_, column);
    stack_->addWidget(header_);
    connect(pager_, &WeekPagerView::back, this, &WeekScreen::back);
    connect(pager_, &WeekPagerView::forward, this, &WeekScreen::forward);
    connect(pager_, &WeekPagerView::thisWeek, this, &WeekScreen::thisWeek);

    briefHost_ = new QWidget(column);
    auto* briefRow = new QVBoxLayout(briefHost_);
    briefRow->setContentsMargins(0, 0, 0, 0);
    if (services.briefs && services.ask) {
        brief_ = new BriefCard(*services.briefs, *services.ask, services.animation, briefHost_);
        briefRow->addWidget(brief_);
        // The card shows and hides itself (no model, nothing written yet);
        // its host follows, so no empty gap stands under the header.
        brief_->installEventFilter(this);
    }
    briefHost_->hide();
    stack_->addWidget(briefHost_);

    // The chart panel stays for the life of the screen: its hover and its
    // one growth survive reloads; only its days and legend change.
    auto* chartPanel = new PaperPanel(20, 22, column);
    chartPanel_ = chartPanel;
    chartPanel->contentLayout()->setSpacing(18);
    auto* chartHeader = new QHBoxLayout;
    chartHeader->addWidget(new ThemedText(QStringLiteral("By day"), Theme::headingFont(), ThemeColor::ink, chartPanel));
    chartHeader->addStretch(1);
    legend_ = new QHBoxLayout;
    legend_->setSpacing(14);
    chartHeader->addLayout(legend_);
    chartPanel->contentLayout()->addLayout(chartHeader);
    chart_ = new WeekChartView(services.animation, chartPanel);
    chartPanel->contentLayout()->addWidget(chart_);
    connect(chart_, &WeekChartView::open, this, &WeekScreen::openDay);
    chartPanel_->hide();
    stack_->addWidget(chartPanel_);
    stack_->addStretch(1);

    connect(&model_, &AppModel::revisionChanged, this, &WeekScreen::reload);
    reload();
}

double WeekScreen::weekStart() const
{
    return Week::weekStart(offset_, services_.clock.now(), model_.dayEndsAt(), firstWeekday_);
}

QString WeekScreen::datesText() const
{
    return Week::datesLine(Week::firstDate(offset_, services_.clock.now(), model_.dayEndsAt(), firstWeekday_));
}

void WeekScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    KeyboardFocus::takeOnAppearing(this);
}

void WeekScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        back();
        event->accept();
    } else if (event->key() == Qt::Key_Right) {
        forward();
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void WeekScreen::back()
{
    setOffset(offset_ - 1);
}

void WeekScreen::forward()
{
    if (offset_ < 0)
        setOffset(offset_ + 1);
}

void WeekScreen::thisWeek()
{
    setOffset(0);
}

void WeekScreen::setOffset(int offset)
{
    if (offset == offset_)
        return;
    offset_ = offset;
    // The dates change at once; the sections when the new week is loaded.
    updateHeader();
    reload();
}

void WeekScreen::openDay(double date)
{
    model_.setFocusDay(date);
    if (model_.screen() != Screen::cards)
        model_.setScreen(Screen::cards);
}

void WeekScreen::updateHeader()
{
    header_->setSubtitle(datesText());
    Accessible::describe(this, QAccessible::Pane, QStringLiteral("Week of ") + datesText(),
        QStringLiteral("Left and Right Arrow turn the weeks"));
    pager_->setOffset(offset_);
}

void WeekScreen::reload()
{
    // The store's part (seven days' sessions and the week before) is read on
    // the store's worker where there is one; the week is made from it here,
    // when it comes, where the model and the recorder's held time are. A week
    // read for a page since turned is dropped.
    const Week::WeekPlan week = Week::plan(offset_, services_.clock.now(), model_.dayEndsAt(), firstWeekday_);
    reads_.read<Week::WeekReading>(
        model_.storeWorker(), model_.db(), [week](const Database& db) { return Week::read(db, week); },
        [this, week](Week::WeekReading reading) { showWeek(Week::assemble(model_, week, std::move(reading))); });
}

void WeekScreen::showWeek(WeekData data)
{
    data_ = std::move(data);
    updateHeader();
    rebuild();
    if (!grown_) {
        grown_ = true;
        chart_->growIn();
    }
}

void WeekScreen::rebuild()
{
    const WeekData& data = *data_;
    if (brief_) {
        const int offset = offset_;
        const double start = weekStart();
        const WeekData shown = data;
        brief_->setInputs({ Week::briefBase(offset), BriefCard::stampFor(data.total), [this, shown, offset, start] {
                               return Week::briefFacts(
                                   shown, offset, start, model_.db(), model_.dayEndsAt(), services_.clock.now());
                           } });
    }
    placeBrief();

    chart_->setDays(data.days, Week::dailyAverage(data));
    updateLegend();
    chartPanel_->show();
    if (updateSections())
        return;
    place(totals_, buildTotals(), totalsIndex);
    place(mostUsed_, buildMostUsed(), mostUsedIndex);
    place(awards_, buildAwards(), awardsIndex);
}

bool WeekScreen::updateSections()
{
    const WeekData& data = *data_;
    const auto chip = Week::comparison(data.total, data.lastTotal);
    const QList<Week::FigureText> tiles = Week::figureTiles(data);
    const QList<Week::AwardText> awards = Week::awardTexts(Week::awardsPick(data.days));
    if (!totals_ || !mostUsed_ || !awards_ || bool(chip) != bool(chip_) || itemCards_.size() != data.top.size()
        || figureCards_.size() != tiles.size() || awardCards_.size() != awards.size())
        return false;
    totalTitle_->setText(Week::totalTitle(offset_).toUpper());
    total_->setText(formatDuration(data.total));
    if (chip)
        chip_->setComparison(chip->text, chip->up);
    for (int i = 0; i < tiles.size(); ++i)
        figureCards_[i]->setText(tiles[i]);
    const double first = data.top.isEmpty() ? 0 : data.top.first().seconds;
    for (int i = 0; i < data.top.size(); ++i)
        itemCards_[i]->setItem(data.top[i], first);
    for (int i = 0; i < awards.size(); ++i)
        awardCards_[i]->setText(awards[i].text);
    return true;
}

void WeekScreen::placeBrief()
{
    briefHost_->setVisible(data_ && data_->total >= Week::activeMinimum && brief_ && !brief_->isHidden());
}

bool WeekScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == brief_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        placeBrief();
    return QWidget::eventFilter(watched, event);
}

void WeekScreen::place(QPointer<QWidget>& slot, QWidget* section, int index)
{
    if (slot)
        delete slot;
    slot = section;
    stack_->insertWidget(index, section);
}

void WeekScreen::updateLegend()
{
    while (QLayoutItem* item = legend_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* panel = chartPanel_;
    for (const ItemCategory category : WeekChart::legendCategories(data_->days))
        legend_->addWidget(legendEntry(
            colourSwatch(categoryThemeColor(category)), category.displayName(), categoryBlurb(category), panel));
    legend_->addWidget(legendEntry(paintLastWeekKey, QStringLiteral("Last week"), QString(), panel));
}

QWidget* WeekScreen::buildTotals()
{
    const WeekData& data = *data_;
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* total = new QVBoxLayout;
    total->setSpacing(10);
    totalTitle_ = capsLabel(Week::totalTitle(offset_), host);
    total->addWidget(totalTitle_);
    // The first week shows its figure at once; a new figure rolls in from
    // the one shown before it.
    const QString shown = total_ ? total_->text() : QString();
    total_ = new RollingFigure(services_.animation, weekTotalFont(), ThemeColor::ink, host);
    if (!shown.isEmpty())
        total_->setText(shown);
    total_->setText(formatDuration(data.total));
    total->addWidget(total_);
    chip_ = nullptr;
    if (const auto chip = Week::comparison(data.total, data.lastTotal)) {
        chip_ = new ComparisonChipView(chip->text, chip->up, host);
        total->addWidget(chip_, 0, Qt::AlignLeft);
    }
    row->addLayout(total);
    row->addSpacing(24);
    row->addStretch(1);

    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    figureCards_.clear();
    for (const Week::FigureText& tile : Week::figureTiles(data)) {
        figureCards_ << new WeekFigureCard(tile, QString(), host);
        tiles->addWidget(figureCards_.last());
    }
    row->addLayout(tiles);
    row->setAlignment(tiles, Qt::AlignBottom);
    row->setAlignment(total, Qt::AlignBottom);
    return host;
}

QWidget* WeekScreen::buildMostUsed()
{
    const WeekData& data = *data_;
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(
        new ThemedText(QStringLiteral("Most used this week"), Theme::headingFont(), ThemeColor::ink, host));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    const double first = data.top.isEmpty() ? 0 : data.top.first().seconds;
    itemCards_.clear();
    for (int i = 0; i < data.top.size(); ++i) {
        itemCards_ << new WeekItemCard(data.top[i], i, first, host);
        row->addWidget(itemCards_.last(), 1);
    }
    column->addLayout(row);
    return host;
}

QWidget* WeekScreen::buildAwards()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    awardCards_.clear();
    for (const Week::AwardText& award : Week::awardTexts(Week::awardsPick(data_->days))) {
        awardCards_ << new WeekFigureCard(award.text, award.symbol, host);
        row->addWidget(awardCards_.last(), 1);
    }
    return host;
}
