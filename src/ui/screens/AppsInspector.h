#pragma once

#include "core/app/StoreWorker.h"
#include "ui/screens/AppsInspectorData.h"

#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class AnimationDriver;
class AppModel;
class AppsButton;
class AppsPainted;
class ElidedSelectableText;
class QScrollArea;
class QVBoxLayout;
class Switch;
class ThemedText;

// The label of a "Filed under" cell in the cell's rectangle: its font,
// shrunk to fit down to 85 % of its size, and its text, cut with an
// ellipsis only when it is still too wide.
struct CategoryCellLabel {
    QFont font;
    QString text;
    QRectF rect;
};
CategoryCellLabel categoryCellLabel(ItemCategory category, bool selected, const QRectF& cell);

// The item's last 30 days as bars, with a hover card for the day under the
// pointer.
class ItemHistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit ItemHistoryChart(QWidget* parent = nullptr);

    void setHistory(const QList<ItemHistoryDay>& history, const QColor& tint);
    std::optional<int> hoverBar() const { return hover_; }
    void setHoverAt(std::optional<double> x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void publishTip();

    QList<ItemHistoryDay> history_;
    ItemHistorySummary summary_;
    QColor tint_;
    std::optional<int> hover_;
};

// The side column for the selected row: the item's header with a close
// button, four figures, the last 30 days, and the three edits (category,
// daily limit, hiding). Its history is read when it is shown and when the
// inspected key changes, never on a reload of the same item: a reload puts
// the new figures into the page on screen, which keeps its scroll place,
// the pointer's hover and the chart's tip.
class AppsInspector : public QWidget {
    Q_OBJECT
public:
    explicit AppsInspector(AppModel& model, AnimationDriver* animation = nullptr, QWidget* parent = nullptr);

    // The inspected row. A new key, or `reopened` (the panel opens again
    // on the item it last showed), reads the history anew on a new page;
    // the same key updates the page in place.
    void setRow(const AppsRow& row, double now, bool reopened = false);
    const AppsRow& row() const { return row_; }
    // The last 30 days, read on the store's worker where there is one: a
    // new page shows its chart empty until they come.
    const QList<ItemHistoryDay>& history() const { return history_; }
    ItemHistoryChart* chart() const { return chart_; }
    QScrollArea* scrollArea() const { return scroll_; }
    ElidedSelectableText* keyText() const { return key_; }
    // The figure tiles' values: today, this week, all time, visits.
    QStringList figures() const;

    // The edits; each tells `changed` once the store and the model have it.
    void setCategory(ItemCategory category);
    void setLimit(int minutes);
    void clearLimit();
    void setHidden(bool hidden);

    static constexpr int columnWidth = 320;

Q_SIGNALS:
    void closeRequested();
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void showHistory(QList<ItemHistoryDay> history);
    // Puts the history into the chart and its captions.
    void fillHistory();
    // Puts the row's and the limit's current values into the page.
    void refresh();
    void refreshLimit();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildFigures(QWidget* parent);
    QWidget* buildHistory(QWidget* parent);
    QWidget* buildCategory(QWidget* parent);
    QWidget* buildLimit(QWidget* parent);
    QWidget* buildHide(QWidget* parent);

    AppModel& model_;
    AnimationDriver* animation_;
    AppsRow row_;
    QList<ItemHistoryDay> history_;
    StoreReads historyReads_;
    QScrollArea* scroll_;
    QPointer<QWidget> page_;
    ItemHistoryChart* chart_ = nullptr;
    ThemedText* historyLine_ = nullptr;
    ThemedText* historyFrom_ = nullptr;
    // The parts of the page that a reload of the same item updates.
    ThemedText* name_ = nullptr;
    AppsPainted* categoryTag_ = nullptr;
    AppsPainted* kindTag_ = nullptr;
    ElidedSelectableText* key_ = nullptr;
    QList<ThemedText*> figures_;
    QList<AppsButton*> categoryCells_;
    ThemedText* blurb_ = nullptr;
    AppsButton* limitMenu_ = nullptr;
    ThemedText* limitHint_ = nullptr;
    AppsPainted* limitBar_ = nullptr;
    ThemedText* limitStatus_ = nullptr;
    AppsPainted* hideIcon_ = nullptr;
    Switch* hideSwitch_ = nullptr;
    std::optional<qint64> limit_;
    ItemLimitStatus status_;
};
