#pragma once

#include "ui/kit/DateFilterBarLayout.h"
#include "ui/screens/AIScreenModel.h"
#include "ui/screens/ScreenServices.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AskPanel;
class DateFilterBar;
class QTimer;
class QVBoxLayout;
class Spinner;
class ThemedText;

// What the user's AI coding tools did in a chosen period, read from the
// shared AI usage store, with Ask docked at the side. The report is worked
// out once per store publish, period change, model revision or new day and
// kept; the tiles draw it. While the screen is shown the store re-reads on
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
    // The body as built now (rebuilt after each computation).
    QWidget* bodyWidget() const { return body_; }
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

    ScreenServices services_;
    PeriodChoice choice_;
    std::optional<AIReport> report_;
    // What the body was built from, besides the report.
    AIBody builtBody_ = AIBody::loading;
    QList<AILimit> builtLimits_;
    double computedDay_ = 0;
    int computations_ = 0;
    bool pending_ = false;

    QVBoxLayout* stack_;
    ThemedText* subtitle_;
    Spinner* spinner_;
    DateFilterBar* bar_;
    QPointer<QWidget> body_;
    AskPanel* ask_ = nullptr;
    QTimer* reread_;
};
