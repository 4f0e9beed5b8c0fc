#pragma once

#include "core/theme/Animation.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/screens/AIScreenModel.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AreaHoverTip;
class PaintedButton;
class Clock;
class ProgressRing;
class QPainter;
class Settings;

// The AI screen's painted tiles. Each draws values the screen's report
// already holds (AIScreenModel.h); hovering, the limits' clock and the
// grow-in animations only repaint.

// The five tools as chips: icon, name, the period's figure and a dot in the
// tool's colour when used. Tools not found are grey and half transparent.
class AISourcesStrip : public QWidget {
    Q_OBJECT
public:
    explicit AISourcesStrip(QList<AISourceChip> chips, QWidget* parent = nullptr);

    const QList<AISourceChip>& chips() const { return chips_; }
    // New figures for the same strip: it keeps its place and its tip.
    void setChips(QList<AISourceChip> chips);
    // The chips' rectangles, left to right.
    QList<QRectF> chipRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AISourceChip> chips_;
    AreaHoverTip* tip_;
    QList<QImage> greyIcons_; // for the tools not found, made once
};

// One plan limit: a ring of the used share in the level's colour, the
// tool, the limit's name, when it resets and how old the figure is. The
// texts are worded against the clock whenever the card is drawn.
class AILimitCard : public QWidget {
    Q_OBJECT
public:
    AILimitCard(AILimit limit, const Clock& clock, AnimationDriver& driver, QWidget* parent = nullptr);

    const AILimit& limit() const { return limit_; }
    // A newer figure of the same limit: the ring springs to it.
    void setLimit(AILimit limit);
    AILimitFace face() const;
    ProgressRing* ring() const { return ring_; }
    // The clock moved on: the texts, and the ring when the limit has reset.
    void tick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followFace();

    AILimit limit_;
    const Clock& clock_;
    ProgressRing* ring_;
    bool appeared_ = false;
    bool swept_ = false;
};

// The limit cards in a grid of columns at least 230 wide, redrawn every 30
// seconds so reset times and ages stay current.
class AILimitsRow : public QWidget {
    Q_OBJECT
public:
    AILimitsRow(const QList<AILimit>& limits, const Clock& clock, AnimationDriver& driver, QWidget* parent = nullptr);

    const QList<AILimitCard*>& cards() const { return cards_; }
    // The limits of a newer read: a card whose limit is still there keeps
    // its ring (and its animation), new ones sweep in, gone ones leave.
    void setLimits(const QList<AILimit>& limits);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    const Clock& clock_;
    AnimationDriver& driver_;
    QList<AILimitCard*> cards_;
};

// The width from which a headline tile shows a large figure whole beside
// its sparkline: four stand in one row while each gets this much.
inline constexpr int aiStatTileWideWidth = 220;

// A headline figure: the label and a symbol badge, the value with an
// optional accessory beside it, and a one-line note.
class AIStatTile : public QWidget {
    Q_OBJECT
public:
    AIStatTile(const AIHeadlineTile& tile, QWidget* accessory, QWidget* parent = nullptr);

    const AIHeadlineTile& tile() const { return tile_; }
    void setTile(const AIHeadlineTile& tile);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void describe();

    AIHeadlineTile tile_;
    QWidget* accessory_;
};

// Tokens (or time) by day, one stacked column per day, with a measure
// toggle, a legend, a hover card per day and a grow-in. Both measures are
// worked out before; switching only picks the other.
class AITokensChart : public QWidget {
    Q_OBJECT
public:
    AITokensChart(AIChart tokens, AIChart time, Settings& settings, AnimationDriver& driver, QWidget* parent = nullptr);

    AIMetric metric() const;
    void setMetric(AIMetric metric);
    // Newer figures: the columns change in place, the pointed day keeps its
    // card (with the new figures) and the grow-in is not played again.
    void setCharts(AIChart tokens, AIChart time);
    const AIChart& chart() const;
    std::optional<int> hover() const { return hover_; }
    void setHover(int index, bool inside);
    std::optional<ChartTooltip> tooltip() const;
    double growth() const { return grown_.value(); }

    // Where the parts go at the current width.
    QRectF barArea() const;
    QRectF toggleRect(AIMetric metric) const;
    QList<AIChartColumnGeometry> columns() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // Whether the legend stands on a line under the title at that width.
    bool legendOnItsOwnRow(int width) const;
    // The toggle's two options for the keyboard.
    PaintedButton* toggleButton(AIMetric metric) const;

    static constexpr double barHeight = 150;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void describe();
    void publishTip();
    void placeTip();
    QList<AIChartColumnGeometry> columns(const AIChart& of) const;
    void paintBars(QPainter& p, const AIChart& of, double fade) const;
    static qreal legendWidth(const AIChart& of);
    qreal headerHeight(int width) const;

    AIChart tokens_;
    AIChart time_;
    Settings& settings_;
    AnimationDriver& driver_;
    std::optional<int> hover_;
    AnimatedValue grown_;
    // How far a new measure has faded in over the old one.
    AnimatedValue switching_ { 1 };
    bool shown_ = false;
    bool legendRow_ = false;
    TipViewPtr tipView_;
    PaintedButton* tokensButton_ = nullptr;
    PaintedButton* timeButton_ = nullptr;
};

// The projects the tools worked on: name, tools, time, tokens and a bar of
// the time against the busiest.
class AIProjectsTile : public QWidget {
    Q_OBJECT
public:
    explicit AIProjectsTile(AIProjects projects, QWidget* parent = nullptr);

    const AIProjects& projects() const { return projects_; }
    void setProjects(AIProjects projects);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QPair<QRectF, QString>> iconTips() const;
    AIProjects projects_;
    AreaHoverTip* tip_;
};

// How the tokens split across models: a share bar and up to five rows.
class AIModelsTile : public QWidget {
    Q_OBJECT
public:
    explicit AIModelsTile(QList<AIModelRow> rows, QWidget* parent = nullptr);

    const QList<AIModelRow>& rows() const { return rows_; }
    void setRows(QList<AIModelRow> rows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AIModelRow> rows_;
};

// The period's most recent sessions, worded against the clock when drawn.
class AISessionsTile : public QWidget {
    Q_OBJECT
public:
    AISessionsTile(QList<AISession> sessions, const Clock& clock, QWidget* parent = nullptr);

    QList<AISessionRow> rows() const;
    void setSessions(QList<AISession> sessions);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AISession> sessions_;
    const Clock& clock_;
};

// The agents' card: a header with its legend, three figures and a chart of
// the day's lanes (one day) or a pair of bars per day.
class AIAgentsCard : public QWidget {
    Q_OBJECT
public:
    AIAgentsCard(AgentQuorlane card, Period period, QWidget* parent = nullptr);

    const QList<AIAgentsColumn>& figures() const { return figures_; }
    // Newer figures: the chart keeps its pointed day unless the period
    // changes between one day (lanes) and several (pairs).
    void setCard(AgentQuorlane card, Period period);
    // The chart under the figures: lanes for one day, pairs otherwise.
    QWidget* chart() const { return chart_; }

    static QString help();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double chartTop() const;
    void placeChart();

    AgentQuorlane card_;
    Period period_;
    QList<AIAgentsColumn> figures_;
    QWidget* chart_;
    AreaHoverTip* tip_;
};

// One day as two lanes: the user's time on screen and the agents' time,
// with the stretches while the user was away picked out.
class AIDayLanes : public QWidget {
    Q_OBJECT
public:
    AIDayLanes(QList<AISpan> you, QList<AISpan> agents, double dayStart, QWidget* parent = nullptr);
    void setSpans(QList<AISpan> you, QList<AISpan> agents, double dayStart);

    // The lanes' bar width (the widget less the label column).
    double laneWidth() const;
    QList<AISpan> awaySpans() const { return away_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AISpan> you_;
    QList<AISpan> agents_;
    QList<AISpan> away_;
    double dayStart_;
};

// A pair of bars per day: the user's time beside the agents', the away
// share at the bottom of the agents' bar; pointing at a day fades the rest.
class AIDayPairs : public QWidget {
    Q_OBJECT
public:
    // The days, each named from its start by the day-end hour.
    AIDayPairs(QList<AgentQuorlane::Day> days, int dayEndsAt, QWidget* parent = nullptr);
    void setDays(QList<AgentQuorlane::Day> days, int dayEndsAt);

    std::optional<int> hover() const { return hover_; }
    void setHover(int index, bool inside);
    QList<AIDayPairGeometry> pairs() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<int> pairAt(const QPointF& point) const;
    QList<AgentQuorlane::Day> days_;
    int dayEndsAt_ = 0;
    AreaHoverTip* tip_;
    std::optional<int> hover_;
};
