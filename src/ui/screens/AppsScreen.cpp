#include "ui/screens/AppsScreen.h"

#include "core/app/AppModel.h"
#include "core/ask/AISorter.h"
#include "core/base/Formatters.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/FlowLayout.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/RollingFigure.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AppsInspector.h"
#include "ui/screens/AppsListRow.h"
#include "ui/screens/AppsParts.h"
#include "ui/screens/AppsTreemapView.h"
#include "ui/screens/FitRows.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsParts.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int columnMaximum = 1100;
// Between the title and the controls when they share a line, and the room
// kept there for the count line ("128 items · 1,204h 10m").
constexpr int headerGap = 16;
constexpr int countLineRoom = 150;
// The list's rows are built this many at a time, the first ones at once
// and the rest on later turns of the event loop: "All time" lists every
// item ever seen, hundreds after a year, and built in one go they held the
// window's thread for a tenth of a second. A slice more than fills the
// tallest window, so what shows is whole from the first frame.
constexpr int listSlice = 40;

// A capsule of glass holding a row of controls: the range segments, the
// sorting bar's pill.
class GlassCapsule : public QWidget {
public:
    explicit GlassCapsule(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintGlassBackground(p, capsulePath(QRectF(rect())));
    }
};

// The place of the item panel beside the list: it opens by growing from
// the trailing edge to the panel's width, the panel sliding in with it and
// fading in, and closes the same way back, on the selection's spring.
class InspectorSlot : public QWidget {
public:
    InspectorSlot(QWidget* divider, QWidget* panel, AnimationDriver& driver, QWidget* parent)
        : QWidget(parent)
        , divider_(divider)
        , panel_(panel)
        , driver_(driver)
        , fadeEffect_(new QGraphicsOpacityEffect(panel))
    {
        divider_->setParent(this);
        panel_->setParent(this);
        // Drawn through the effect only while it fades: at rest the panel
        // paints straight to the window.
        fadeEffect_->setEnabled(false);
        panel_->setGraphicsEffect(fadeEffect_);
        setFixedWidth(0);
        hide();
        connect(&driver_, &AnimationDriver::frame, this, &InspectorSlot::follow);
    }

    bool open() const { return open_; }
    double opacity() const { return std::clamp(fade_.value(), 0.0, 1.0); }
    void setOpen(bool open)
    {
        if (open == open_)
            return;
        open_ = open;
        if (open_)
            show();
        const Animation spring = Animation::springy(0.5, 0.85);
        driver_.animate(width_, open_ ? fullWidth() : 0, spring);
        driver_.animate(fade_, open_ ? 1 : 0, spring);
        follow();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    int fullWidth() const { return 1 + AppsInspector::columnWidth; }
    void follow()
    {
        const int w = std::clamp(int(std::lround(width_.value())), 0, fullWidth());
        if (w != width())
            setFixedWidth(w);
        place();
        const bool fading = fade_.isAnimating() && opacity() < 1;
        fadeEffect_->setOpacity(opacity());
        fadeEffect_->setEnabled(fading);
        if (!open_ && !width_.isAnimating() && !fade_.isAnimating())
            hide();
    }
    void place()
    {
        const int x = width() - fullWidth();
        divider_->setGeometry(x, 0, 1, height());
        panel_->setGeometry(x + 1, 0, AppsInspector::columnWidth, height());
    }

    QWidget* divider_;
    QWidget* panel_;
    AnimationDriver& driver_;
    QGraphicsOpacityEffect* fadeEffect_;
    AnimatedValue width_ { 0 };
    AnimatedValue fade_ { 0 };
    bool open_ = false;
};

// The list's column titles, placed where the rows put their columns.
class ListHeader : public QWidget {
public:
    ListHeader(AppsRange range, QWidget* parent)
        : QWidget(parent)
        , range_(range)
    {
        setFixedHeight(22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const AppsListHeaderLayout header = layoutAppsListHeader(range_, width());
        p.setFont(trackedFont(Theme::labelFont(), 0.66));
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(header.rank, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("#"));
        p.drawText(header.name, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NAME"));
        p.drawText(header.spark, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("14 DAYS"));
        p.drawText(header.visits, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("VISITS"));
        p.drawText(header.time, Qt::AlignRight | Qt::AlignVCenter, header.timeTitle);
    }

private:
    AppsRange range_;
};

} // namespace

AppsScreen::AppsScreen(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , model_(services.model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The glow lies behind the scroll area, at its size: under the
    // scrolling column, a column of 400 rows would make its picture
    // hundreds of megabytes.
    auto* main = new QWidget(this);
    main->setMinimumWidth(520);
    auto* layers = new QStackedLayout(main);
    layers->setStackingMode(QStackedLayout::StackAll);
    // The column is clear: the glow layer under it shows through.
    const ScreenColumn content = makeScreenColumn(main, { columnMaximum, QMargins(32, 6, 32, 40), 18 });
    scroll_ = content.scroll;
    auto* column = content.column;
    column_ = content.stack;
    layers->addWidget(scroll_);
    layers->addWidget(new ScreenBloom(main));
    layers->setCurrentWidget(scroll_);
    row->addWidget(main, 1);

    inspector_ = new AppsInspector(model_, &services.animation, this);
    slot_ = new InspectorSlot(new VerticalRule(this), inspector_, services.animation, this);
    row->addWidget(slot_);
    connect(inspector_, &AppsInspector::closeRequested, this, &AppsScreen::clearSelection);
    connect(inspector_, &AppsInspector::changed, this, &AppsScreen::load);

    // The header: title and count line, then the search field (the window
    // has no toolbar to hold it) and the range segments. Beside the open
    // inspector the column may be too narrow for both on one line: the
    // controls then stand under the title.
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(3);
    auto* title = new ThemedText(
        QStringLiteral("Apps & Sites"), trackedFont(Theme::titleFont(), -0.3), ThemeColor::ink, column);
    titleBlock->addWidget(title);
    countLine_ = new RollingFigure(services.animation, Theme::bodyFont(), ThemeColor::muted, column);
    titleBlock->addWidget(countLine_);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    search_ = new SettingField(QStringLiteral("Search apps and sites"), 200, column);
    search_->setFont(systemFont(12));
    search_->setClearButtonEnabled(true);
    search_->setAccessibleName(search_->placeholderText());
    connect(search_, &QLineEdit::textChanged, this, &AppsScreen::setSearch);
    controls->addWidget(search_, 0, Qt::AlignVCenter);
    segments_ = new GlassCapsule(column);
    auto* segments = new QHBoxLayout(segments_);
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    for (AppsRange range : appsRanges) {
        const QString title = appsRangeTitle(range);
        const int width = 24 + textWidth(systemFont(12, QFont::DemiBold), title);
        auto* segment = new AppsButton(
            QSize(width, 28),
            [this, range, title](QPainter& p, const QRectF& r, bool) {
                const bool selected = filter_.range == range;
                if (selected)
                    p.fillPath(
                        capsulePath(r), colourGradient(Theme::color(ThemeColor::accent), r.topLeft(), r.bottomLeft()));
                p.setFont(systemFont(12, selected ? QFont::DemiBold : QFont::Medium));
                p.setPen(Theme::color(selected ? ThemeColor::white : ThemeColor::muted));
                p.drawText(r, Qt::AlignCenter, title);
            },
            segments_);
        segment->setAccessibleName(title);
        segment->setProperty("appsRange", int(range));
        Accessible::setChosen(segment, filter_.range == range);
        KeyboardFocus::joinGroup(segment);
        connect(segment, &QAbstractButton::clicked, this, [this, range] { setRange(range); });
        segments->addWidget(segment);
    }
    controls->addWidget(segments_, 0, Qt::AlignVCenter);
    controls->addStretch(1);
    const int titleWidth = std::max(title->sizeHint().width(), countLineRoom);
    const int controlsWidth = search_->sizeHint().width() + controls->spacing() + segments_->sizeHint().width();
    auto* header = new FitRow(titleWidth + headerGap + controlsWidth, headerGap, 12, column);
    header->box()->addLayout(titleBlock, 1);
    header->box()->addLayout(controls);
    column_->addWidget(header);

    auto* empty = new PaperPanel(16, 18, column);
    empty->setObjectName(QStringLiteral("appsEmpty"));
    empty->contentLayout()->addWidget(new EmptyNote(QStringLiteral("square.grid.2x2"), QStringLiteral("Nothing yet"),
        QStringLiteral("Apps and sites appear here once they've been in front for a moment."), empty));
    column_->addWidget(empty);
    treemap_ = new AppsTreemapView(&services.animation, column);
    connect(treemap_, &AppsTreemapView::tileClicked, this, &AppsScreen::toggleSelection);
    column_->addWidget(treemap_);
    // The chip row lives as long as the screen: a refresh puts new figures
    // into its chips and the sorter's progress into its bar.
    chipRow_ = new QWidget(column);
    auto* chipLine = new QHBoxLayout(chipRow_);
    chipLine->setContentsMargins(0, 0, 0, 0);
    chipLine->setSpacing(8);
    // The chips wrap onto a second line where the column is narrow (beside
    // the open inspector); the sorting bar keeps the line's far end.
    chipBox_ = new FlowLayout(nullptr, 8);
    chipLine->addLayout(chipBox_, 1);
    sortBar_ = new AppsSortBarView(services.animation, chipRow_);
    connect(sortBar_, &AppsSortBarView::sortRequested, this, &AppsScreen::sortWithAI);
    chipLine->addWidget(sortBar_);
    column_->addWidget(chipRow_);
    column_->addStretch(1);

    connect(&model_, &AppModel::revisionChanged, this, &AppsScreen::load);
    connect(&model_, &AppModel::budgetsChanged, this, &AppsScreen::rebuildBody);
    if (AISorter* sorter = services_.sorter) {
        connect(sorter, &AISorter::progressChanged, this, &AppsScreen::rebuildControls);
        connect(sorter, &AISorter::resultChanged, this, &AppsScreen::rebuildControls);
        // The offer to sort goes as soon as the model does, not at the
        // next refresh; and while the screen shows, the model is asked
        // now and then, since nothing else may be asking it.
        connect(sorter, &AISorter::modelAvailabilityChanged, this, &AppsScreen::rebuildControls);
        constexpr int modelRecheckMs = 5000;
        auto* recheck = new QTimer(this);
        recheck->setInterval(modelRecheckMs);
        connect(recheck, &QTimer::timeout, this, [this, sorter] {
            if (isVisible())
                sorter->modelAvailable();
        });
        recheck->start();
    }
    // The screen shows its frame at once and its rows when the store's
    // worker brings them (at once without one).
    applyFilters();
    load();
}

void AppsScreen::load()
{
    // All time walks the whole record: with the store's worker the reading
    // runs there and the rows come in when it is done, into the screen as
    // it stands then. The recorder's held time is counted here, on its
    // thread, when they come.
    const AppsWindows windows = appsWindows(services_.clock.now(), model_.dayEndsAt());
    reads_.read<AppsReading>(
        model_.storeWorker(), model_.db(), [windows](const Database& db) { return readAppsStore(db, windows); },
        [this](AppsReading reading) {
            data_ = assembleAppsData(std::move(reading), model_.heldTime());
            loaded_ = true;
            applyFilters();
        });
}

void AppsScreen::setRange(AppsRange range)
{
    filter_.range = range;
    moveTiles_ = true;
    applyFilters();
}

void AppsScreen::setFilter(const std::optional<ItemCategory>& category)
{
    filter_.category = category;
    moveTiles_ = true;
    applyFilters();
}

void AppsScreen::setSearch(const QString& text)
{
    if (text == filter_.search)
        return;
    filter_.search = text;
    if (search_->text() != text)
        search_->setText(text);
    applyFilters();
}

void AppsScreen::toggleSelection(const QString& key)
{
    holdInView(key);
    selection_ = toggledSelection(selection_, key);
    updateInspector();
    rebuildBody();
}

void AppsScreen::clearSelection()
{
    if (selection_)
        holdInView(*selection_);
    selection_.reset();
    updateInspector();
    rebuildBody();
}

void AppsScreen::holdInView(const QString& key)
{
    // The item panel narrows the list as it opens: the chips wrap onto
    // another line and push the rows down, and as it closes they come back
    // up. The item's row (its tile, when the list has no row for it) stays
    // where it stood in the view, under the pointer that chose it.
    QWidget* anchor = treemap_->isVisible() ? treemap_ : nullptr;
    for (AppsListRow* row : listRows()) {
        if (row->input().row.key == key && row->isVisible())
            anchor = row;
    }
    if (anchor)
        PagePlace::keepInView(anchor);
}

bool AppsScreen::inspectorOpen() const
{
    return static_cast<InspectorSlot*>(slot_)->open();
}

double AppsScreen::inspectorOpacity() const
{
    return static_cast<InspectorSlot*>(slot_)->opacity();
}

std::optional<AppsRow> AppsScreen::selectedRow() const
{
    if (!selection_)
        return std::nullopt;
    for (const AppsRow& row : data_.rows)
        if (row.key == *selection_)
            return row;
    return std::nullopt;
}

QString AppsScreen::countLine() const
{
    return appsCountLine(filtered_.visible, filter_.range);
}

AppsSortBar AppsScreen::sortBar() const
{
    AppsSortBar bar;
    bar.candidates = int(appsSortCandidates(data_.rows, AISorter::maxItems).size());
    const AISorter* sorter = services_.sorter;
    if (!sorter)
        return bar;
    if (const auto& progress = sorter->progress()) {
        bar.state = AppsSortBar::State::sorting;
        bar.text = QStringLiteral("Sorting %1 of %2\u2026").arg(progress->done).arg(progress->total);
    } else if (const auto& result = sorter->result()) {
        bar.state = AppsSortBar::State::result;
        bar.text = *result;
    } else if (bar.candidates > 0 && sorter->modelAvailable()) {
        bar.state = AppsSortBar::State::ready;
        bar.text = QStringLiteral("Sort %1 with AI").arg(bar.candidates);
    }
    return bar;
}

void AppsScreen::sortWithAI()
{
    AISorter* sorter = services_.sorter;
    if (!sorter)
        return;
    QList<AISorter::Item> items;
    for (const AppsRow& row : appsSortCandidates(data_.rows, AISorter::maxItems))
        items.append(AISorter::Item { row.key, row.name, row.kind });
    sorter->run(items, [screen = QPointer<AppsScreen>(this)] {
        if (screen)
            screen->load();
    });
}

QList<AppsListRow*> AppsScreen::listRows() const
{
    return list_ ? list_->findChildren<AppsListRow*>() : QList<AppsListRow*>();
}

void AppsScreen::applyFilters()
{
    filtered_ = applyAppsFilters(data_.rows, filter_);
    countLine_->setText(loaded_ ? countLine() : QString());
    segments_->update();
    for (QWidget* segment : segments_->findChildren<QWidget*>()) {
        Accessible::setChosen(segment, segment->property("appsRange").toInt() == int(filter_.range));
        segment->update();
    }
    updateInspector();
    rebuildBody();
}

void AppsScreen::updateInspector()
{
    const std::optional<AppsRow> row = selectedRow();
    auto* slot = static_cast<InspectorSlot*>(slot_);
    // A panel that opens (again) reads its item's history afresh; one that
    // stays open on the same item keeps its page.
    if (row)
        inspector_->setRow(*row, services_.clock.now(), !slot->open());
    slot->setOpen(row.has_value());
}

void AppsScreen::rebuildBody()
{
    const bool empty = showsEmptyState();
    const bool rows = loaded_ && !empty;
    QWidget* column = column_->parentWidget();
    column->findChild<QWidget*>(QStringLiteral("appsEmpty"))->setVisible(empty);
    treemap_->setVisible(rows);
    treemap_->setRows(filtered_.visible, filter_.range, selection_, std::exchange(moveTiles_, false));
    // A refresh while the user works (every 30 s) mostly changes figures:
    // rows rebuilt each time would drop the pointer's hover and any tip.
    if (rows && updateListInPlace()) {
        rebuildControls();
        return;
    }
    // A list rebuilt under the keyboard keeps its place: the focus goes to
    // the same item's new row, or the row now at its place, before the old
    // list hides (a hidden focus widget hands the focus to the window's next
    // control, the item panel's Close when it is open).
    QString focusedKey;
    int focusedIndex = -1;
    bool byKeyboard = false;
    if (auto* row = qobject_cast<AppsListRow*>(QApplication::focusWidget()); row && list_ && list_->isAncestorOf(row)) {
        focusedKey = row->input().row.key;
        focusedIndex = int(listRows().indexOf(row));
        byKeyboard = KeyboardFocus::shows(row);
    }
    // The page stays where the user put it while the list is built anew
    // (a refresh that changed the order, a chip, another range): the rows
    // come in slices, and the page takes its place back as they come.
    PagePlace::keep(column);
    // The old list may hold the row whose click led here.
    QWidget* old = std::exchange(list_, nullptr);
    rebuildControls();
    if (rows) {
        list_ = buildList(column);
        column_->insertWidget(column_->indexOf(chipRow_) + 1, list_);
        // At once, not on the layout's later turn: the focus can only move
        // to a row that shows.
        list_->show();
        if (focusedIndex >= 0) {
            // The row the keyboard goes back to is built now, however far
            // down it stands.
            const auto same = std::find_if(filtered_.visible.begin(), filtered_.visible.end(),
                [&](const AppsRow& r) { return r.key == focusedKey; });
            addListRows(same != filtered_.visible.end() ? int(same - filtered_.visible.begin()) + 1 : focusedIndex + 1);
        }
        const QList<AppsListRow*> fresh = listRows();
        if (focusedIndex >= 0 && !fresh.isEmpty()) {
            const auto same = std::find_if(
                fresh.begin(), fresh.end(), [&](AppsListRow* r) { return r->input().row.key == focusedKey; });
            AppsListRow* next = same != fresh.end() ? *same : fresh.at(std::min(focusedIndex, int(fresh.size()) - 1));
            // The page stays where the user put it: the keyboard did not
            // move, the list was built again around it.
            if (byKeyboard)
                KeyboardFocus::passKeyboard(next);
            else
                next->setFocus(Qt::OtherFocusReason);
        }
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void AppsScreen::rebuildControls()
{
    const bool rows = loaded_ && !showsEmptyState();
    chipRow_->setVisible(rows);
    if (!rows)
        return;
    updateChips();
    sortBar_->setBar(sortBar());
}

namespace {

// A chip is read as it shows: its name and its time.
QString chipName(const AppsChip& chip)
{
    return chip.name + QStringLiteral(", ") + formatDuration(chip.seconds);
}

} // namespace

void AppsScreen::updateChips()
{
    const QList<AppsChip> chips = appsChips(filtered_.inRange, filter_);
    const QFont nameFont = systemFont(12, QFont::DemiBold);
    const QFont figureFont = monoDigitFont(11);
    const auto chipWidth = [&](const AppsChip& chip) {
        return 24 + (chip.category ? 16 : 0) + textWidth(nameFont, chip.name) + 7
            + textWidth(figureFont, formatDuration(chip.seconds));
    };
    bool same = chips.size() == chips_.size();
    for (qsizetype i = 0; same && i < chips.size(); ++i)
        same = chips[i].category == chips_[i].category;
    chips_ = chips;
    if (same) {
        for (qsizetype i = 0; i < chips_.size(); ++i) {
            chipButtons_[i]->setFixedWidth(chipWidth(chips_[i]));
            chipButtons_[i]->setAccessibleName(chipName(chips_[i]));
            Accessible::setChosen(chipButtons_[i], chips_[i].selected);
            chipButtons_[i]->update();
        }
        return;
    }
    // The old buttons may hold the click that led here.
    for (AppsButton* button : std::as_const(chipButtons_)) {
        button->hide();
        button->deleteLater();
    }
    chipButtons_.clear();
    for (qsizetype i = 0; i < chips_.size(); ++i) {
        const AppsChip& chip = chips_[i];
        auto* button = new AppsButton(
            QSize(chipWidth(chip), 30),
            [this, i, nameFont, figureFont](QPainter& p, const QRectF& r, bool) {
                if (i >= chips_.size())
                    return;
                const AppsChip& chip = chips_[i];
                const QPainterPath shape = capsulePath(r);
                if (chip.selected)
                    p.fillPath(shape, Theme::color(ThemeColor::track));
                p.setPen(Qt::NoPen);
                p.setBrush(chip.selected ? Theme::color(ThemeColor::faint, 0.5) : Theme::color(ThemeColor::hairline));
                p.drawPath(shape.subtracted(capsulePath(r.adjusted(1, 1, -1, -1))));
                double x = r.left() + 12;
                if (chip.category) {
                    p.setBrush(Theme::color(categoryThemeColor(*chip.category)));
                    p.drawPath(continuousRoundedRect(QRectF(x, r.center().y() - 4.5, 9, 9), 2.5));
                    x += 16;
                }
                const QColor ink = Theme::color(chip.selected ? ThemeColor::ink : ThemeColor::muted);
                p.setFont(nameFont);
                p.setPen(ink);
                p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, chip.name);
                x += textWidth(nameFont, chip.name) + 7;
                QColor faded = ink;
                faded.setAlphaF(0.7);
                p.setFont(figureFont);
                p.setPen(faded);
                p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    formatDuration(chip.seconds));
            },
            chipRow_);
        button->setToolTip(chip.tooltip);
        button->setAccessibleName(chipName(chip));
        Accessible::setChosen(button, chip.selected);
        KeyboardFocus::joinGroup(button);
        connect(button, &QAbstractButton::clicked, this, [this, category = chip.category] { setFilter(category); });
        chipBox_->addWidget(button);
        chipButtons_.append(button);
    }
}

QWidget* AppsScreen::buildList(QWidget* parent)
{
    listBuilt_ = 0;
    listPending_ = false;
    auto* panel = new PaperPanel(20, 10, parent);
    QVBoxLayout* list = panel->contentLayout();
    list->setSpacing(2);
    auto* header = new ListHeader(filter_.range, panel);
    header->setContentsMargins(0, 0, 0, 8);
    list->addWidget(header);
    if (filtered_.visible.isEmpty()) {
        auto* none = new ThemedText(QStringLiteral("No matches"), Theme::bodyFont(), ThemeColor::muted, panel);
        list->addSpacing(30);
        list->addWidget(none, 0, Qt::AlignHCenter);
        list->addSpacing(30);
        return panel;
    }
    listRange_ = filter_.range;
    list_ = panel;
    addListRows(listSlice);
    return panel;
}

void AppsScreen::addListRows(int count)
{
    auto* panel = qobject_cast<PaperPanel*>(list_.data());
    if (!panel)
        return;
    // Each row shown on a list on screen would lay out the whole list (Qt
    // lays out a visible parent's layout as a child shows): the list's
    // layout waits until the slice is in, then lays out once. A row added
    // before the list shows comes with it.
    QVBoxLayout* list = panel->contentLayout();
    const bool shown = panel->isVisible();
    list->setEnabled(!shown);
    for (const int end = std::min(count, int(filtered_.visible.size())); listBuilt_ < end; ++listBuilt_) {
        auto* line = new AppsListRow(listRowInput(listBuilt_), data_.sparkLabels, panel);
        connect(line, &AppsListRow::clicked, this, &AppsScreen::toggleSelection);
        list->addWidget(line);
        if (shown)
            line->show();
    }
    if (shown) {
        list->setEnabled(true);
        list->activate();
    }
    if (listBuilt_ < filtered_.visible.size() && !listPending_) {
        listPending_ = true;
        // The list is the context: a list replaced meanwhile builds no more.
        QTimer::singleShot(0, panel, [this, panel] {
            if (list_ != panel)
                return;
            listPending_ = false;
            addListRows(listBuilt_ + listSlice);
        });
    }
}

AppsListRowInput AppsScreen::listRowInput(int index) const
{
    const AppsRow& row = filtered_.visible[index];
    AppsListRowInput input;
    input.row = row;
    input.rank = index + 1;
    input.top = filtered_.visible.first().seconds(filter_.range);
    input.range = filter_.range;
    const BudgetTable& budgets = model_.budgets();
    if (const auto limit = budgets.constFind(row.key); limit != budgets.cend())
        input.limit = *limit;
    input.selected = selection_ == row.key;
    return input;
}

bool AppsScreen::updateListInPlace()
{
    if (!list_ || filtered_.visible.isEmpty() || listRange_ != filter_.range)
        return false;
    // A list still being built is compared by the rows it has so far; the
    // rest come with the new figures.
    const QList<AppsListRow*> rows = listRows();
    const bool whole = rows.size() == filtered_.visible.size();
    if (!whole && !(listPending_ && !rows.isEmpty() && rows.size() < filtered_.visible.size()))
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i]->input().row.key != filtered_.visible[i].key)
            return false;
    }
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setInput(listRowInput(i), data_.sparkLabels);
    return true;
}
