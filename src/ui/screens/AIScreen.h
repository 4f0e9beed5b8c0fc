#pragma once

#include "ui/kit/DateFilterBarLayout.h"
#include "ui/screens/AIScreenModel.h"
#include "ui/screens/ScreenServices.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>

class AIAgentsCard;
class AILimitsRow;
class AIModelsTile;
class AIProjectsTile;
class AISessionsTile;
class AISourcesStrip;
class AIStatTile;
class AITokensChart;
class AskPanel;
class DateFilterBar;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class Spinner;
class Sparkline;
class ThemedText;

// What the user's AI coding tools did in a chosen period, read from the
// shared AI usage store, with Ask docked at the side. The report is worked
// out once per store publish, period change, model revision or new day and
// kept; the tiles draw it. A new report of the same kind of body updates
// the tiles in place, so the scroll position, a pointed day, its tip and a
// running animation stay. While the screen is shown the store re-reads on
// appearing and every minute (on its worker thread).
class AIScreen : public QWidget {
    Q_OBJECT
public:
    explicit AIScreen(const ScreenServices& services, QWidget* parent = nullptr);

    const PeriodChoice& choice() const { return choice_; }
    void setChoice(const PeriodChoice& choice);
    Period period() const;

    AIBody body() const;
    // The report of the period; none before the first read or without a
    // store.
    const std::optional<AIReport>& report() const { return report_; }
    // How many times the report was worked out, for checking what causes it.
    int computations() const { return computations_; }
    QString subtitle() const;

    DateFilterBar* filterBar() const { return bar_; }
    AskPanel* askPanel() const { return ask_; }
    // The body as built now: made anew only when the screen moves between
    // loading, empty and the report.
    QWidget* bodyWidget() const { return body_; }
    // The scroll area of the content column.
    QScrollArea* scrollArea() const { return scroll_; }
    bool showsSpinner() const;
    bool rereads() const;

    static constexpr int askWidth = 360;
    static constexpr int rereadSeconds = 60;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Store signals arrive in a burst per publish: one computation after.
    void storeChanged();
    void recompute();
    void rebuild();
    void updateHeader();
    void dayMayHaveChanged();
    QWidget* buildReport();
    // Hands a new report to the tiles of the report on screen.
    void updateReport();
    void placeLimitsRow();
    void placeAgentsCard();

    // The report's parts, while the body is the report.
    struct ReportParts {
        QVBoxLayout* column = nullptr;
        QScrollArea* strip = nullptr;
        AISourcesStrip* chips = nullptr;
        AILimitsRow* limits = nullptr;
        QList<AIStatTile*> tiles;
        Sparkline* spark = nullptr;
        AIAgentsCard* agents = nullptr;
        AITokensChart* chart = nullptr;
        AIProjectsTile* projects = nullptr;
        AIModelsTile* models = nullptr;
        AISessionsTile* sessions = nullptr;
    };
    ReportParts parts_;

    ScreenServices services_;
    PeriodChoice choice_;
    std::optional<AIReport> report_;
    // What the body was built from, besides the report.
    AIBody builtBody_ = AIBody::loading;
    QList<AILimit> builtLimits_;
    std::set<AITool> builtInstalled_;
    double computedDay_ = 0;
    int computations_ = 0;
    bool pending_ = false;

    QVBoxLayout* stack_;
    QScrollArea* scroll_;
    ThemedText* subtitle_;
    Spinner* spinner_;
    DateFilterBar* bar_;
    QPointer<QWidget> body_;
    AskPanel* ask_ = nullptr;
    QTimer* reread_;
};
