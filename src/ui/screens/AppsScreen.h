#pragma once

#include "core/app/StoreWorker.h"
#include "ui/screens/AppsRows.h"
#include "ui/screens/AppsSortBarView.h"
#include "ui/screens/ScreenServices.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppsButton;
class AppsInspector;
class AppsListRow;
struct AppsListRowInput;
class AppsTreemapView;
class FlowLayout;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class RollingFigure;
class ThemedText;

// Every app and site with recorded time: a treemap and a ranked list over
// today, the last seven logical days or all time, narrowed by category chips
// and a search; a selected item opens the inspector beside the list. The
// screen reads the store once per model revision (and after an edit or a
// filing run); range, category and search only filter again.
class AppsScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppsScreen(const ScreenServices& services, QWidget* parent = nullptr);

    void setRange(AppsRange range);
    void setFilter(const std::optional<ItemCategory>& category);
    void setSearch(const QString& text);
    void toggleSelection(const QString& key);
    void clearSelection();
    // Reads the rows anew and filters them.
    void load();
    // Hands the candidates in Other to the sorter.
    void sortWithAI();

    const AppsFilter& filter() const { return filter_; }
    const QList<AppsRow>& rows() const { return data_.rows; }
    const QStringList& sparkLabels() const { return data_.sparkLabels; }
    const QList<AppsRow>& inRange() const { return filtered_.inRange; }
    const QList<AppsRow>& visible() const { return filtered_.visible; }
    const std::optional<QString>& selection() const { return selection_; }
    // The inspected row: the selection when it names a loaded row.
    std::optional<AppsRow> selectedRow() const;
    QString countLine() const;
    AppsSortBar sortBar() const;
    // Nothing in range once the rows have come; until then the screen shows
    // its frame and says nothing of them.
    bool showsEmptyState() const { return loaded_ && filtered_.inRange.isEmpty(); }
    bool loaded() const { return loaded_; }

    AppsInspector* inspector() const { return inspector_; }
    // Whether the item panel is open (or opening); it slides out when not.
    bool inspectorOpen() const;
    // The item panel's opacity: it fades in as it slides in, and out.
    double inspectorOpacity() const;
    AppsTreemapView* treemap() const { return treemap_; }
    QLineEdit* searchField() const { return search_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QList<AppsListRow*> listRows() const;
    AppsSortBarView* sortBarView() const { return sortBar_; }
    // The chip buttons, "All" first.
    QList<AppsButton*> chipButtons() const { return chipButtons_; }

private:
    void applyFilters();
    void rebuildBody();
    void rebuildControls();
    void updateInspector();
    // Keeps the row of the item `key` (or the treemap) where it stands in
    // the view while the item panel opens or closes beside the list.
    void holdInView(const QString& key);
    // Puts the chips' figures into the buttons on screen when the same
    // chips show, else builds the buttons anew.
    void updateChips();
    QWidget* buildList(QWidget* parent);
    // Builds the list's rows up to `count` (of the visible ones) and leaves
    // the rest for the event loop's next turn.
    void addListRows(int count);
    // The figures of the list's row at an index of the visible rows.
    AppsListRowInput listRowInput(int index) const;
    // Puts new figures into the rows on screen when they stand for the same
    // items in the same order; false when the list must be built anew.
    bool updateListInPlace();

    ScreenServices services_;
    AppModel& model_;
    AppsFilter filter_;
    // The rows' reads: a newer one drops what an older one brings.
    StoreReads reads_;
    AppsData data_;
    // The first rows have come.
    bool loaded_ = false;
    AppsFiltered filtered_;
    std::optional<QString> selection_;
    // The next rebuild follows a new range or category: the tiles move.
    bool moveTiles_ = false;

    QScrollArea* scroll_;
    QVBoxLayout* column_;
    RollingFigure* countLine_;
    QWidget* segments_;
    QLineEdit* search_;
    AppsTreemapView* treemap_;
    QPointer<QWidget> body_;
    QWidget* chipRow_;
    FlowLayout* chipBox_;
    QList<AppsChip> chips_;
    QList<AppsButton*> chipButtons_;
    AppsSortBarView* sortBar_;
    QPointer<QWidget> list_;
    // The rows of the list built so far, and whether more are coming.
    int listBuilt_ = 0;
    bool listPending_ = false;
    // The range the list on screen was built for (its column title).
    AppsRange listRange_ = AppsRange::today;
    QWidget* slot_;
    AppsInspector* inspector_;
};
