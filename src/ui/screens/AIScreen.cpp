#include "ui/screens/AIScreen.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/base/LinuxWording.h"
#include "core/seams/Clock.h"
#include "core/theme/Animation.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"
#include "ui/kit/DateFilterBar.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/RangePicker.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Sparkline.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AITiles.h"
#include "ui/screens/FitRows.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsParts.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr int columnMaximum = 1100;
constexpr int contentMargin = 28;

// The title block and the controls side by side while both fit, else the
// controls under the title.
class AIHeader : public QWidget {
public:
    explicit AIHeader(QWidget* parent)
        : QWidget(parent)
        , title_(new QWidget(this))
        , controls_(new QWidget(this))
        , box_(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(16);
        // Its own width decides the direction: the side-by-side minimum must
        // not hold it wide.
        box_->setSizeConstraint(QLayout::SetNoConstraint);
        box_->addWidget(title_, 1, Qt::AlignVCenter);
        box_->addWidget(controls_, 0, Qt::AlignVCenter | Qt::AlignLeft);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    QWidget* title() const { return title_; }
    QWidget* controls() const { return controls_; }
    QSize minimumSizeHint() const override { return QSize(0, box_->minimumSize().height()); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        const int wide = title_->sizeHint().width() + 16 + controls_->sizeHint().width();
        const auto direction = width() >= wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (box_->direction() != direction) {
            box_->setDirection(direction);
            box_->setSpacing(direction == QBoxLayout::LeftToRight ? 16 : 14);
            // The column around must hear of the new height.
            updateGeometry();
        }
        QWidget::resizeEvent(event);
    }

private:
    QWidget* title_;
    QWidget* controls_;
    QBoxLayout* box_;
};

// The closing note, wrapped to the column. A scroll area's page does not
// hand its width down for height-for-width, so the note asks for the height
// of its lines at each new width itself.
class AIFootnote : public ThemedText {
public:
    AIFootnote(const QString& text, QWidget* parent)
        : ThemedText(text, systemFont(11), ThemeColor::muted, parent)
    {
        setWrapping(true);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ThemedText::resizeEvent(event);
        const int lines = heightForWidth(width());
        if (minimumHeight() != lines)
            setMinimumHeight(lines);
    }
};

// The sources strip: its chips scroll sideways when they do not fit. Most
// wheels turn only up and down, so that turn moves the strip too, until
// its end, where the page takes the wheel again.
class SidewaysStrip : public ScrollPage {
public:
    using ScrollPage::ScrollPage;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        QScrollBar* bar = horizontalScrollBar();
        const QPoint angle = event->angleDelta();
        if (angle.x() != 0 || angle.y() == 0 || bar->maximum() <= 0)
            return QScrollArea::wheelEvent(event);
        const int pixels = event->pixelDelta().y();
        const int step = pixels != 0 ? pixels : int(std::lround(angle.y() / 120.0 * 48));
        const int before = bar->value();
        bar->setValue(before - step);
        if (bar->value() == before)
            event->ignore();
        else
            event->accept();
    }
};

QWidget* inPanel(QWidget* content, QWidget* parent, qreal radius = 20, int padding = 20)
{
    auto* panel = new PaperPanel(radius, padding, parent);
    content->setParent(panel);
    panel->contentLayout()->addWidget(content);
    return panel;
}

} // namespace

// --- Screen -------------------------------------------------------------------

AIScreen::AIScreen(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , choice_ { DatePreset::week, 0, std::nullopt }
    , reread_(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    const ScreenColumn content = makeScreenColumn(this,
        { columnMaximum, QMargins(contentMargin, contentMargin, contentMargin, contentMargin), 18,
            ScreenColumnBackground::bloom, Qt::ScrollBarAlwaysOff });
    auto* scroll = content.scroll;
    scroll_ = scroll;
    scroll->setMinimumWidth(480);
    auto* column = content.column;
    stack_ = content.stack;
    row->addWidget(scroll, 1);

    if (services_.ask) {
        row->addWidget(new VerticalRule(this));
        ask_ = new AskPanel(*services_.ask, services_.animation, askSuggestions(Screen::ai), this);
        ask_->setFixedWidth(askWidth);
        row->addWidget(ask_);
    }

    // The header: the title block, then the spinner and the filter bar.
    auto* header = new AIHeader(column);
    auto* titleBlock = new QVBoxLayout(header->title());
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(4);
    titleBlock->addWidget(
        new ThemedText(QStringLiteral("AI"), trackedFont(Theme::titleFont(), -0.22), ThemeColor::ink, header->title()));
    subtitle_ = new ThemedText(QString(), Theme::bodyFont(), ThemeColor::muted, header->title());
    titleBlock->addWidget(subtitle_);
    auto* controls = new QHBoxLayout(header->controls());
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    spinner_ = new Spinner(services_.animation, 16, header->controls());
    controls->addWidget(spinner_, 0, Qt::AlignVCenter);
    bar_ = new DateFilterBar(rangePickerSource(services_.model), header->controls(), &services_.animation);
    controls->addWidget(bar_, 0, Qt::AlignVCenter);
    stack_->addWidget(header);
    stack_->addStretch(1);

    connect(bar_, &DateFilterBar::choiceChanged, this, &AIScreen::setChoice);
    AppModel& model = services_.model;
    connect(&model, &AppModel::dayEndsAtChanged, this, &AIScreen::recompute);
    connect(&model, &AppModel::todayChanged, this, &AIScreen::dayMayHaveChanged);
    // The agents' card reads the recorded sessions: a revision may change
    // it and nothing else.
    connect(&model, &AppModel::revisionChanged, this, [this] {
        if (!report_) {
            dayMayHaveChanged();
            return;
        }
        if (services_.model.dayStart(services_.clock.now()) != computedDay_) {
            recompute();
            return;
        }
        AIUsageStore* store = services_.aiUsage;
        std::optional<AgentQuorlane> agents = AgentQuorlane::compute(
            store->sessions(), report_->period, services_.model.dayEndsAt(), services_.model.db());
        // An unchanged card leaves the body as it is.
        if (agents == report_->agents)
            return;
        report_->agents = std::move(agents);
        ++computations_;
        updateReport();
    });
    if (AIUsageStore* store = services_.aiUsage) {
        for (auto signal : { &AIUsageStore::sessionsChanged, &AIUsageStore::limitsChanged,
                 &AIUsageStore::installedChanged, &AIUsageStore::plansChanged, &AIUsageStore::loadedOnceChanged })
            connect(store, signal, this, &AIScreen::storeChanged);
        connect(store, &AIUsageStore::loadingChanged, this, &AIScreen::updateHeader);
    }

    // The re-read every minute runs only while the screen is shown.
    reread_->setInterval(rereadSeconds * 1000);
    connect(reread_, &QTimer::timeout, this, [this] {
        if (services_.aiUsage && !services_.aiUsage->loading())
            services_.aiUsage->refresh();
    });

    recompute();
}

Period AIScreen::period() const
{
    return choice_.resolve(services_.clock.now(), services_.model.dayEndsAt());
}

void AIScreen::setChoice(const PeriodChoice& choice)
{
    if (choice == choice_)
        return;
    choice_ = choice;
    recompute();
}

AIBody AIScreen::body() const
{
    const AIUsageStore* store = services_.aiUsage;
    if (!store)
        return AIBody::empty;
    return aiBody(store->loadedOnce(), store->sessions().isEmpty(), store->limits().isEmpty());
}

QString AIScreen::subtitle() const
{
    const int installed = services_.aiUsage ? static_cast<int>(services_.aiUsage->installed().size()) : 0;
    return aiSubtitle(period(), installed, services_.model.dayEndsAt());
}

bool AIScreen::showsSpinner() const
{
    return !spinner_->isHidden();
}

bool AIScreen::rereads() const
{
    return reread_->isActive();
}

void AIScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (services_.aiUsage)
        services_.aiUsage->refresh();
    reread_->start();
}

void AIScreen::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        reread_->stop();
}

void AIScreen::storeChanged()
{
    if (pending_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        recompute();
    });
}

void AIScreen::dayMayHaveChanged()
{
    if (services_.model.dayStart(services_.clock.now()) != computedDay_)
        recompute();
}

void AIScreen::recompute()
{
    const double now = services_.clock.now();
    computedDay_ = services_.model.dayStart(now);
    std::optional<AIReport> report;
    const AIBody shown = body();
    if (shown == AIBody::report) {
        const AIUsageStore& store = *services_.aiUsage;
        report = computeAIReport({ store.sessions(), store.plans(), period(), services_.model.dayEndsAt(), now,
            services_.model.settings(), services_.model.db() });
        ++computations_;
    }
    // A read that found what is shown (every visit and every minute while
    // nothing changes) leaves the tiles alone; new figures go into the
    // tiles on screen, and only a move between loading, empty and the
    // report builds the body anew.
    const QList<AILimit> limits = services_.aiUsage ? services_.aiUsage->limits() : QList<AILimit>();
    const std::set<AITool> installed = services_.aiUsage ? services_.aiUsage->installed() : std::set<AITool>();
    if (body_ && shown == builtBody_ && report == report_ && limits == builtLimits_ && installed == builtInstalled_) {
        updateHeader();
        return;
    }
    const bool sameBody = body_ && shown == builtBody_;
    report_ = std::move(report);
    builtBody_ = shown;
    builtLimits_ = limits;
    builtInstalled_ = installed;
    if (!sameBody)
        rebuild();
    else if (shown == AIBody::report)
        updateReport();
    else
        updateHeader();
}

void AIScreen::updateHeader()
{
    subtitle_->setText(subtitle());
    spinner_->setVisible(services_.aiUsage && services_.aiUsage->loading());
    const Period shown = period();
    bar_->setChoice(choice_);
    bar_->setPeriod(shown);
    bar_->setCanGoForward(canStepForward(shown, services_.clock.now(), services_.model.dayEndsAt()));
}

void AIScreen::rebuild()
{
    updateHeader();
    if (body_)
        delete body_;
    parts_ = {};
    QWidget* parent = stack_->parentWidget();
    switch (body()) {
    case AIBody::loading: {
        auto* note = new QWidget(parent);
        auto* column = new QVBoxLayout(note);
        column->setContentsMargins(0, 80, 0, 80);
        column->setSpacing(12);
        column->addWidget(new Spinner(services_.animation, 20, note), 0, Qt::AlignHCenter);
        auto* title = new ThemedText(
            QStringLiteral("Reading your AI history\u2026"), Theme::headingFont(), ThemeColor::ink, note);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto* line
            = new ThemedText(QStringLiteral("The first read takes a moment. After that only new sessions are read."),
                Theme::bodyFont(), ThemeColor::muted, note);
        column->addWidget(line, 0, Qt::AlignHCenter);
        body_ = note;
        break;
    }
    case AIBody::empty:
        body_ = new EmptyNote(QStringLiteral("terminal"), QStringLiteral("No AI coding history yet"),
            linuxWording(
                QStringLiteral("Quorlane reads the history Claude Code, Codex, Cursor, opencode and Gemini CLI "
                               "keep on this Mac. Use any of them and it shows up here.")),
            parent);
        break;
    case AIBody::report:
        body_ = buildReport();
        break;
    }
    stack_->insertWidget(1, body_);
}

QWidget* AIScreen::buildReport()
{
    const AIUsageStore& store = *services_.aiUsage;
    const AIReport& r = *report_;
    auto* host = new QWidget(stack_->parentWidget());
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    parts_.column = column;

    // The chips scroll sideways when they do not fit, without a bar.
    auto* strip = new SidewaysStrip(host);
    strip->setObjectName(QStringLiteral("sourcesStrip"));
    strip->setProperty("scrollsSideways", true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->viewport()->setAutoFillBackground(false);
    strip->setStyleSheet(QStringLiteral("background: transparent"));
    auto* chips = new AISourcesStrip(aiSourceChips(r.stats, store.installed(), store.notes()));
    strip->setWidget(chips);
    strip->setFixedHeight(chips->sizeHint().height());
    column->addWidget(strip);
    parts_.strip = strip;
    parts_.chips = chips;

    if (!store.limits().isEmpty()) {
        parts_.limits = new AILimitsRow(store.limits(), services_.clock, services_.animation, host);
        column->addWidget(parts_.limits);
    }

    QList<QWidget*> tiles;
    const QList<AIHeadlineTile> headline = aiHeadlineTiles(r);
    for (int i = 0; i < headline.size(); ++i) {
        QWidget* accessory = nullptr;
        if (i == 0) {
            auto* spark = new Sparkline;
            spark->setValues(aiSparkValues(r.stats));
            spark->setColor(ThemeColor::accentText);
            spark->setLabels(std::nullopt);
            spark->setFormat([](double v) {
                return formatTokens(static_cast<int64_t>(std::isfinite(v) ? std::clamp(v, 0.0, 9e18) : 0));
            });
            spark->setSpokenName(QStringLiteral("Tokens by day"));
            spark->setFixedSize(64, 22);
            accessory = spark;
            parts_.spark = spark;
        }
        parts_.tiles.append(new AIStatTile(headline[i], accessory, host));
        tiles << parts_.tiles.last();
    }
    // Four across while each tile holds its figure beside the sparkline,
    // else two by two.
    column->addWidget(new TileRow(tiles, host, aiStatTileWideWidth));

    if (aiShowsAgentsCard(r.agents)) {
        parts_.agents = new AIAgentsCard(*r.agents, r.period, host);
        column->addWidget(parts_.agents);
    }

    const bool endsToday = !r.canGoForward;
    const double now = services_.clock.now();
    auto* chart = new AITokensChart(
        aiChart(r.stats.daily, r.period.days, endsToday, AIMetric::tokens, now, services_.model.dayEndsAt()),
        aiChart(r.stats.daily, r.period.days, endsToday, AIMetric::time, now, services_.model.dayEndsAt()),
        services_.model.settings(), services_.animation);
    column->addWidget(inPanel(chart, host));
    parts_.chart = chart;

    // Projects beside the models while both fit, else the models under them.
    parts_.projects = new AIProjectsTile(aiProjects(r.stats), host);
    parts_.models = new AIModelsTile(aiModels(r.stats), host);
    auto* bottom = new FitRow(
        parts_.projects->minimumSizeHint().width() + 14 + parts_.models->minimumSizeHint().width(), 14, 14, host);
    parts_.projects->setParent(bottom);
    parts_.models->setParent(bottom);
    bottom->box()->addWidget(parts_.projects, 1, Qt::AlignTop);
    bottom->box()->addWidget(parts_.models, 0, Qt::AlignTop);
    column->addWidget(bottom);

    parts_.sessions = new AISessionsTile(r.stats.recent, services_.clock, host);
    column->addWidget(parts_.sessions);

    column->addSpacing(2);
    column->addWidget(
        new AIFootnote(linuxWording(QStringLiteral(
                           "Read from each tool's own history on this Mac. Nothing is sent anywhere. Cost is a "
                           "list-price estimate, not what your plan bills. Cursor no longer saves token counts "
                           "locally, so it shows time only.")),
            host));
    return host;
}

void AIScreen::updateReport()
{
    updateHeader();
    if (!parts_.column || !report_) {
        rebuild();
        return;
    }
    const AIUsageStore& store = *services_.aiUsage;
    const AIReport& r = *report_;
    parts_.chips->setChips(aiSourceChips(r.stats, store.installed(), store.notes()));
    parts_.strip->setFixedHeight(parts_.chips->sizeHint().height());
    placeLimitsRow();
    const QList<AIHeadlineTile> headline = aiHeadlineTiles(r);
    for (int i = 0; i < headline.size() && i < parts_.tiles.size(); ++i)
        parts_.tiles[i]->setTile(headline[i]);
    parts_.spark->setValues(aiSparkValues(r.stats));
    placeAgentsCard();
    const bool endsToday = !r.canGoForward;
    const double now = services_.clock.now();
    parts_.chart->setCharts(
        aiChart(r.stats.daily, r.period.days, endsToday, AIMetric::tokens, now, services_.model.dayEndsAt()),
        aiChart(r.stats.daily, r.period.days, endsToday, AIMetric::time, now, services_.model.dayEndsAt()));
    parts_.projects->setProjects(aiProjects(r.stats));
    parts_.models->setRows(aiModels(r.stats));
    parts_.sessions->setSessions(r.stats.recent);
}

void AIScreen::placeLimitsRow()
{
    const QList<AILimit>& limits = services_.aiUsage->limits();
    if (limits.isEmpty()) {
        delete parts_.limits;
        parts_.limits = nullptr;
    } else if (parts_.limits) {
        parts_.limits->setLimits(limits);
    } else {
        QWidget* host = parts_.column->parentWidget();
        parts_.limits = new AILimitsRow(limits, services_.clock, services_.animation, host);
        // Under the sources strip.
        parts_.column->insertWidget(parts_.column->indexOf(parts_.strip) + 1, parts_.limits);
    }
}

void AIScreen::placeAgentsCard()
{
    const AIReport& r = *report_;
    if (!aiShowsAgentsCard(r.agents)) {
        delete parts_.agents;
        parts_.agents = nullptr;
    } else if (parts_.agents) {
        parts_.agents->setCard(*r.agents, r.period);
    } else {
        QWidget* host = parts_.column->parentWidget();
        parts_.agents = new AIAgentsCard(*r.agents, r.period, host);
        // Between the headline tiles and the chart's panel.
        parts_.column->insertWidget(parts_.column->indexOf(parts_.chart->parentWidget()), parts_.agents);
    }
}
