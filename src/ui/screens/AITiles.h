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

class Clock;
class ProgressRing;
class QPainter;
class Settings;

// The AI screen's painted tiles. Each draws values the screen's report
// already holds (AIScreenModel.h); hovering, the limits' clock and the
// grow-in animations only repaint.

// Outside text (plan, project, model names) as a tooltip that shows it
// literally.
QString aiPlainTip(const QString& text);

// The five tools as chips: icon, name, the period's figure and a dot in the
// tool's colour when used. Tools not found are grey and half transparent.
class AISourcesStrip : public QWidget {
    Q_OBJECT
public:
    explicit AISourcesStrip(QList<AISourceChip> chips, QWidget* parent = nullptr);

    const QList<AISourceChip>& chips() const { return chips_; }
    // The chips' rectangles, left to right.
    QList<QRectF> chipRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<AISourceChip> chips_;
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
    AILimitFace face() const;
    ProgressRing* ring() const { return ring_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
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

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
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

    static constexpr double barHeight = 150;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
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
};

// The projects the tools worked on: name, tools, time, tokens and a bar of
// the time against the busiest.
class AIProjectsTile : public QWidget {
    Q_OBJECT
public:
    explicit AIProjectsTile(AIProjects projects, QWidget* parent = nullptr);

    const AIProjects& projects() const { return projects_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<QPair<QRectF, QString>> iconTips() const;
    AIProjects projects_;
};

// How the tokens split across models: a share bar and up to five rows.
class AIModelsTile : public QWidget {
    Q_OBJECT
public:
    explicit AIModelsTile(QList<AIModelRow> rows, QWidget* parent = nullptr);

    const QList<AIModelRow>& rows() const { return rows_; }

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
    // The chart under the figures: lanes for one day, pairs otherwise.
    QWidget* chart() const { return chart_; }

    static QString help();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double chartTop() const;

    AgentQuorlane card_;
    Period period_;
    QList<AIAgentsColumn> figures_;
    QWidget* chart_;
};

// One day as two lanes: the user's time on screen and the agents' time,
// with the stretches while the user was away picked out.
class AIDayLanes : public QWidget {
    Q_OBJECT
public:
    AIDayLanes(QList<AISpan> you, QList<AISpan> agents, double dayStart, QWidget* parent = nullptr);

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
    explicit AIDayPairs(QList<AgentQuorlane::Day> days, QWidget* parent = nullptr);

    std::optional<int> hover() const { return hover_; }
    void setHover(int index, bool inside);
    QList<AIDayPairGeometry> pairs() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<int> pairAt(const QPointF& point) const;
    QList<AgentQuorlane::Day> days_;
    std::optional<int> hover_;
};
