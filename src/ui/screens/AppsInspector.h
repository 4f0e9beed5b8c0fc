#pragma once

#include "ui/screens/AppsInspectorData.h"

#include <QPointer>
#include <QWidget>

class AnimationDriver;
class AppModel;
class QScrollArea;
class QVBoxLayout;
class Switch;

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
// inspected key changes, never on a reload of the same item.
class AppsInspector : public QWidget {
    Q_OBJECT
public:
    explicit AppsInspector(AppModel& model, AnimationDriver* animation = nullptr, QWidget* parent = nullptr);

    // The inspected row; a new key reads its history anew.
    void setRow(const AppsRow& row, double now);
    const AppsRow& row() const { return row_; }
    const QList<ItemHistoryDay>& history() const { return history_; }
    ItemHistoryChart* chart() const { return chart_; }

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
    QScrollArea* scroll_;
    QPointer<QWidget> page_;
    ItemHistoryChart* chart_ = nullptr;
};
