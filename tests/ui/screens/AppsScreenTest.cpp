#include "ui/screens/AppsScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/app/StoreWorker.h"
#include "core/ask/AISorter.h"
#include "core/recording/ActivityTracker.h"
#include "core/recording/Database.h"
#include "core/recording/OtherProgram.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Spinner.h"
#include "ui/screens/AppsInspector.h"
#include "ui/screens/AppsListRow.h"
#include "ui/screens/AppsParts.h"
#include "ui/screens/AppsTreemapView.h"
#include "ui/screens/ScreenViews.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsEffect>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// Monday 14 December 2026, 10:00; everything recorded lies before today
// except what a test adds.
class AppsScreenTest : public AppModelFixture {
protected:
    AppsScreenTest()
    {
        at(2026, 12, 14, 10, 0);
        file("org.example.Editor", "Editor", ItemCategory::make);
        record("org.example.Editor", localTime(2026, 12, 10, 9), 7200);
        visit("news.example", localTime(2026, 12, 11, 20), 1800);
        record("org.example.Tool", localTime(2026, 12, 12, 20), 600);
        model->refresh();
    }

    std::unique_ptr<AppsScreen> open()
    {
        auto screen = std::make_unique<AppsScreen>(services);
        screen->resize(1400, 900);
        screen->show();
        return screen;
    }

    // Sites of the four categories in turn, before today, each a little
    // longer than the one before.
    void sites(int count)
    {
        const ItemCategory kinds[]
            = { ItemCategory::make, ItemCategory::talk, ItemCategory::scroll, ItemCategory::other };
        for (int i = 0; i < count; ++i) {
            const QString key = QStringLiteral("site%1.example").arg(i, 2, 10, QLatin1Char('0'));
            file(key, QStringLiteral("Site %1").arg(i), kinds[i % 4]);
            record(key, localTime(2026, 12, 8, 8) + i * 120, 600 + i * 10);
        }
        model->refresh();
    }

    static QStringList keys(const QList<AppsRow>& rows)
    {
        QStringList out;
        for (const AppsRow& row : rows)
            out.append(row.key);
        return out;
    }

    AnimationDriver animation { desk.clock };
    FakeTimers timers { desk.clock };
    FakeLanguageModel language;
    AISorter sorter { { language, *db, timers, [this] { model->refresh(); }, [](const QString&) {} } };
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(AppsScreenTest, TodayWithoutTimeShowsTheEmptyStateAndAllTimeTheSections)
{
    auto screen = open();
    EXPECT_EQ(screen->rows().size(), 3);
    EXPECT_TRUE(screen->showsEmptyState());
    EXPECT_FALSE(screen->treemap()->isVisible());
    EXPECT_EQ(screen->countLine(), "0 items \u00B7 0m");
    EXPECT_TRUE(screen->listRows().isEmpty());

    screen->setRange(AppsRange::all);
    EXPECT_FALSE(screen->showsEmptyState());
    EXPECT_TRUE(screen->treemap()->isVisible());
    EXPECT_EQ(keys(screen->visible()), QStringList({ "org.example.Editor", "news.example", "org.example.Tool" }));
    EXPECT_EQ(screen->countLine(), "3 items \u00B7 2h 40m");
    const QList<AppsListRow*> rows = screen->listRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->input().rank, 1);
    EXPECT_EQ(rows[0]->input().top, 7200);
    EXPECT_EQ(screen->treemap()->section().tiles.size(), 3);
}

TEST_F(AppsScreenTest, ARefreshWithTheSameItemsUpdatesTheRowsInPlace)
{
    auto screen = open();
    screen->setRange(AppsRange::all);
    const QList<AppsListRow*> before = screen->listRows();
    ASSERT_EQ(before.size(), 3);
    const QPointer<AppsListRow> first = before[0];

    // More time for the top item: same items, same order, new figures.
    record("org.example.Editor", localTime(2026, 12, 13, 9), 600);
    model->refresh();
    QApplication::processEvents();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(screen->listRows(), before);
    EXPECT_EQ(first->input().row.all, 7800);
    EXPECT_EQ(first->input().top, 7800);

    // A selection only marks its row.
    screen->toggleSelection("news.example");
    EXPECT_EQ(screen->listRows(), before);
    EXPECT_TRUE(before[1]->input().selected);

    // A new order, or another range, builds the list anew; the keyboard
    // stays on its item's row, not thrown to the open panel's Close.
    KeyboardFocus::focusByKey(before[1]);
    ASSERT_TRUE(KeyboardFocus::shows(before[1]));
    record("org.example.Tool", localTime(2026, 12, 13, 12), 9000);
    model->refresh();
    QApplication::processEvents();
    const QList<AppsListRow*> reordered = screen->listRows();
    ASSERT_EQ(reordered.size(), 3);
    EXPECT_EQ(reordered[0]->input().row.key, "org.example.Tool");
    auto* focused = qobject_cast<AppsListRow*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(reordered.contains(focused));
    EXPECT_EQ(focused->input().row.key, "news.example");
    EXPECT_TRUE(KeyboardFocus::shows(focused));
    EXPECT_TRUE(focused->focusPolicy() & Qt::TabFocus);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

// The figures a row shows, in an order that does not depend on the hash.
QStringList figures(QList<AppsRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const AppsRow& a, const AppsRow& b) { return a.key < b.key; });
    QStringList out;
    for (const AppsRow& row : rows) {
        QStringList spark;
        for (double day : row.spark)
            spark.append(QString::number(day));
        out.append(QStringLiteral("%1 %2 %3 %4 %5 %6 %7/%8/%9 [%10]")
                       .arg(row.key, row.name, row.category.rawValue())
                       .arg(row.today)
                       .arg(row.week)
                       .arg(row.all)
                       .arg(row.qty[0])
                       .arg(row.qty[1])
                       .arg(row.qty[2])
                       .arg(spark.join(QLatin1Char(','))));
    }
    return out;
}

const AppsRow* rowOf(const AppsScreen& screen, const QString& key)
{
    for (const AppsRow& row : screen.rows())
        if (row.key == key)
            return &row;
    return nullptr;
}

// With the store's worker a refresh reads there: right after it the rows
// are still those read before, and the new ones come through the event loop
// into the screen as it stands (the list rows, the selection, the search and
// the scroll stay). Time the recorder holds while another program locks the
// store is counted, the figures the same as a read on the window's thread.
TEST_F(AppsScreenTest, WithTheStoreWorkerARefreshReadsOffTheWindowsThreadAndKeepsThePlace)
{
    auto screen = open();
    // Short enough that the column scrolls.
    screen->resize(1400, 200);
    screen->setRange(AppsRange::all);
    screen->setSearch("example");
    screen->toggleSelection("news.example");
    QApplication::processEvents();
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    const QList<AppsListRow*> listed = screen->listRows();
    ASSERT_EQ(listed.size(), 3);

    model->startStoreWorker();
    StoreWorker& worker = *model->storeWorker();
    ASSERT_NE(worker.readingThread(), QThread::currentThread());
    record("org.example.Editor", localTime(2026, 12, 13, 9), 600);
    const quint64 jobs = worker.jobsRun();
    model->refresh();
    EXPECT_EQ(rowOf(*screen, "org.example.Editor")->all, 7200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(*screen, "org.example.Editor")->all == 7800; }, 10000));
    EXPECT_GT(worker.jobsRun(), jobs);
    EXPECT_EQ(screen->listRows(), listed);
    EXPECT_EQ(listed[0]->input().row.all, 7800);
    EXPECT_EQ(screen->selection(), "news.example");
    EXPECT_TRUE(screen->inspectorOpen());
    EXPECT_EQ(screen->filter().search, "example");
    EXPECT_EQ(screen->filter().range, AppsRange::all);
    EXPECT_EQ(bar->value(), place);

    // Another program holds the store while the editor is in front: the
    // recorder keeps the five minutes, and the rows count them.
    db->setBusyTimeout(Database::windowBusyTimeoutMs);
    desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
    model->tracker().start();
    OtherProgram other(dir.filePath("quorlane.sqlite"));
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    for (int i = 0; i < 60; ++i) {
        desk.clock.advance(ActivityTracker::tickInterval);
        desk.idle.input();
        model->tracker().tick();
    }
    ASSERT_TRUE(model->tracker().saveProblem());
    ASSERT_FALSE(model->heldTime().isEmpty());
    model->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(*screen, "org.example.Editor")->today == 300; }, 10000));
    const QStringList onTheWorker = figures(screen->rows());
    EXPECT_EQ(onTheWorker, figures(loadAppsData(*model, now()).rows));
    EXPECT_EQ(rowOf(*screen, "org.example.Editor")->all, 8100);
    EXPECT_EQ(screen->listRows(), listed);
    EXPECT_EQ(bar->value(), place);
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
}

// Opening the screen reads nothing on the window's thread: its frame shows
// at once, neither rows nor the empty state, and the rows when the worker
// brings them.
TEST_F(AppsScreenTest, WithTheStoreWorkerTheScreenOpensBeforeItsRows)
{
    model->startStoreWorker();
    auto screen = open();
    screen->setRange(AppsRange::all);
    EXPECT_FALSE(screen->loaded());
    EXPECT_TRUE(screen->rows().isEmpty());
    EXPECT_FALSE(screen->showsEmptyState());
    EXPECT_FALSE(screen->treemap()->isVisible());
    EXPECT_TRUE(screen->listRows().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->loaded(); }, 10000));
    EXPECT_EQ(keys(screen->visible()), (QStringList { "org.example.Editor", "news.example", "org.example.Tool" }));
    EXPECT_TRUE(screen->treemap()->isVisible());
    EXPECT_EQ(screen->listRows().size(), 3);
    EXPECT_EQ(screen->countLine(), "3 items · 2h 40m");
}

TEST_F(AppsScreenTest, ASearchThatMatchesNothingKeepsTheSections)
{
    auto screen = open();
    screen->setRange(AppsRange::all);
    screen->searchField()->setText("zzz");
    EXPECT_EQ(screen->filter().search, "zzz");
    EXPECT_TRUE(screen->visible().isEmpty());
    EXPECT_EQ(screen->inRange().size(), 3);
    EXPECT_FALSE(screen->showsEmptyState());
    EXPECT_TRUE(screen->listRows().isEmpty());
    EXPECT_TRUE(screen->treemap()->section().tiles.isEmpty());

    // Ranks follow the filtered list.
    screen->setSearch("tool");
    ASSERT_EQ(screen->listRows().size(), 1);
    EXPECT_EQ(screen->listRows()[0]->input().rank, 1);
}

TEST_F(AppsScreenTest, TheInspectorFollowsTheSelectionAndItsEditsReload)
{
    auto screen = open();
    screen->setRange(AppsRange::all);
    screen->toggleSelection("news.example");
    ASSERT_TRUE(screen->inspectorOpen());
    EXPECT_EQ(screen->inspector()->row().key, "news.example");
    // Filtered out of the list, it stays open.
    screen->setSearch("edit");
    EXPECT_TRUE(screen->inspectorOpen());

    screen->inspector()->setCategory(ItemCategory::talk);
    EXPECT_EQ(screen->selectedRow()->category, ItemCategory::talk);
    EXPECT_EQ(screen->inspector()->row().category, ItemCategory::talk);

    screen->toggleSelection("news.example");
    EXPECT_FALSE(screen->inspectorOpen());
    screen->toggleSelection("org.example.Tool");
    screen->inspector()->closeRequested();
    EXPECT_FALSE(screen->selection());
    EXPECT_FALSE(screen->inspectorOpen());
}

// The list and the inspector call only a browser tab's host a website: a
// program's window whose class reads like a host (a Wine program, a chat
// site's own window) is an app.
TEST_F(AppsScreenTest, OnlyATabsHostIsCalledAWebsite)
{
    record("notepad.exe", localTime(2026, 12, 13, 9), 900);
    record("web.whatsapp.com", localTime(2026, 12, 13, 10), 800);
    visit("github.com", localTime(2026, 12, 13, 11), 700);
    model->refresh();
    auto screen = open();
    screen->setRange(AppsRange::all);
    const QHash<QString, QString> expected {
        { "org.example.Editor", "Productivity" },
        { "news.example", "Other \u00B7 Website" },
        { "org.example.Tool", "Other" },
        { "notepad.exe", "Other" },
        { "web.whatsapp.com", "Other" },
        { "github.com", "Productivity \u00B7 Website" },
    };
    QHash<QString, QString> shown;
    for (const AppsListRow* row : screen->listRows())
        shown.insert(row->input().row.key, row->currentLayout().categoryText);
    EXPECT_EQ(shown, expected);

    for (const auto& [key, kind] : { std::pair { "web.whatsapp.com", "App" }, std::pair { "github.com", "Website" } }) {
        screen->toggleSelection(key);
        ASSERT_TRUE(screen->inspectorOpen());
        EXPECT_EQ(screen->inspector()->row().key, key);
        EXPECT_EQ(appsKindName(screen->inspector()->row().kind), kind);
    }
}

// A long list (every item ever seen) shows its first rows at once and the
// rest on the next turns of the event loop; the whole list then reads, walks
// and selects as one built in a go, and a rebuild under the keyboard keeps it
// on its item however far down.
TEST_F(AppsScreenTest, ALongListComesInTurnsAndKeepsKeyboardAndSelection)
{
    constexpr int extra = 150;
    for (int i = 0; i < extra; ++i)
        record(QStringLiteral("site%1.example").arg(i, 3, 10, QLatin1Char('0')), localTime(2026, 12, 8, 8) + i * 60,
            30 + i * 0.1);
    model->refresh();
    auto screen = open();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->setRange(AppsRange::all);
    const int total = int(screen->visible().size());
    ASSERT_EQ(total, extra + 3);
    const QList<AppsListRow*> first = screen->listRows();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LT(first.size(), total) << "not all in one go";
    EXPECT_TRUE(first.last()->isVisible());

    // A selection made while rows are still coming marks its row when it
    // comes.
    const QString far = screen->visible()[total - 5].key;
    screen->toggleSelection(far);
    const auto settle = [&] {
        for (int turn = 0; turn < total && screen->listRows().size() < total; ++turn)
            QApplication::processEvents();
    };
    settle();
    const QList<AppsListRow*> rows = screen->listRows();
    ASSERT_EQ(rows.size(), total);
    for (int i = 0; i < total; ++i) {
        EXPECT_EQ(rows[i]->input().rank, i + 1);
        EXPECT_EQ(rows[i]->input().row.key, screen->visible()[i].key);
        EXPECT_TRUE(rows[i]->isVisible()) << i;
        EXPECT_EQ(rows[i]->input().selected, rows[i]->input().row.key == far) << i;
    }
    EXPECT_TRUE(rows[total - 1]->accessibleName().startsWith(QString::number(total) + QStringLiteral(". ")))
        << rows[total - 1]->accessibleName().toStdString();
    screen->clearSelection();

    // The arrows walk across the rows that came later, one Tab stop still.
    KeyboardFocus::focusByKey(rows[first.size() - 2]);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(rows[first.size() + 2]->hasFocus());
    int stops = 0;
    for (AppsListRow* row : screen->listRows())
        stops += row->focusPolicy() & Qt::TabFocus ? 1 : 0;
    EXPECT_EQ(stops, 1);

    // A new order rebuilds the list: the keyboard stays on its item's row,
    // built at once, far down as it is.
    const QString focusedKey = rows[total - 2]->input().row.key;
    KeyboardFocus::focusByKey(rows[total - 2]);
    record("org.example.Tool", localTime(2026, 12, 13, 12), 9000);
    model->refresh();
    QApplication::processEvents();
    auto* focused = qobject_cast<AppsListRow*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->input().row.key, focusedKey);
    EXPECT_TRUE(KeyboardFocus::shows(focused));
    settle();
    ASSERT_EQ(screen->listRows().size(), total);
    EXPECT_EQ(screen->listRows()[0]->input().row.key, "org.example.Tool");
}

// The keyboard alone opens an item: Tab reaches the treemap's tiles and
// the list's rows (one stop), the arrows go from row to row and scroll the
// list after the focus, and Return or Space opens the inspector.
TEST_F(AppsScreenTest, TheKeyboardReachesTilesAndRowsAndOpensTheInspector)
{
    for (int i = 0; i < 20; ++i)
        record(QStringLiteral("site%1.example").arg(i), localTime(2026, 12, 9, 8) + i * 120, 60 + i);
    model->refresh();
    auto screen = open();
    screen->resize(1100, 600);
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->setRange(AppsRange::all);
    QCoreApplication::processEvents();

    const QList<PaintedButton*> tiles = screen->treemap()->tileButtons();
    ASSERT_FALSE(tiles.isEmpty());
    EXPECT_EQ(tiles.first()->accessibleName(), "Editor, 2h 00m");
    KeyboardFocus::focusByKey(tiles.first());
    QTest::keyClick(tiles.first(), Qt::Key_Space);
    EXPECT_EQ(screen->selection(), "org.example.Editor");
    screen->clearSelection();

    const QList<AppsListRow*> rows = screen->listRows();
    ASSERT_EQ(rows.size(), 23);
    int stops = 0;
    for (AppsListRow* row : rows)
        stops += row->focusPolicy() & Qt::TabFocus ? 1 : 0;
    EXPECT_EQ(stops, 1);
    KeyboardFocus::focusByKey(rows.first());
    ASSERT_TRUE(rows.first()->hasFocus());
    for (int i = 0; i < 22; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    AppsListRow* last = rows.last();
    EXPECT_TRUE(last->hasFocus());
    EXPECT_TRUE(KeyboardFocus::shows(last));
    // Scrolled into sight.
    QWidget* viewport = last->parentWidget();
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget()))
        viewport = viewport->parentWidget();
    ASSERT_NE(viewport, nullptr);
    const QRect shown(last->mapTo(viewport, QPoint(0, 0)), last->size());
    EXPECT_TRUE(viewport->rect().contains(shown)) << shown.y() << " in " << viewport->height();
    // The row the keyboard is on is the list's stop now.
    EXPECT_TRUE(last->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(rows.first()->focusPolicy() & Qt::TabFocus);

    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(screen->selection(), last->input().row.key);
    EXPECT_TRUE(screen->inspectorOpen());
    QTest::keyClick(last, Qt::Key_Space);
    EXPECT_FALSE(screen->inspectorOpen());
}

TEST_F(AppsScreenTest, TheItemPanelSlidesInAndOut)
{
    auto screen = open();
    screen->setRange(AppsRange::all);
    const int listWidth = screen->treemap()->width();
    screen->toggleSelection("news.example");
    ASSERT_TRUE(screen->inspectorOpen());
    EXPECT_TRUE(screen->inspector()->isVisible());
    desk.clock.advance(0.1);
    animation.tick();
    const int partWay = screen->inspector()->parentWidget()->width();
    EXPECT_GT(partWay, 0);
    EXPECT_LT(partWay, 321);
    // It fades in as it slides.
    EXPECT_GT(screen->inspectorOpacity(), 0);
    EXPECT_LT(screen->inspectorOpacity(), 1);
    desk.clock.advance(5);
    animation.tick();
    EXPECT_EQ(screen->inspector()->parentWidget()->width(), 321);
    EXPECT_EQ(screen->inspectorOpacity(), 1);
    EXPECT_FALSE(screen->inspector()->graphicsEffect()->isEnabled());
    QApplication::processEvents();
    EXPECT_LT(screen->treemap()->width(), listWidth);

    screen->clearSelection();
    EXPECT_TRUE(screen->inspector()->isVisible());
    desk.clock.advance(0.1);
    animation.tick();
    EXPECT_LT(screen->inspectorOpacity(), 1);
    desk.clock.advance(5);
    animation.tick();
    EXPECT_FALSE(screen->inspector()->isVisible());
    EXPECT_EQ(screen->inspectorOpacity(), 0);

    // With motion reduced it is there, whole, at once.
    animation.setReduceMotion(true);
    screen->toggleSelection("news.example");
    EXPECT_EQ(screen->inspector()->parentWidget()->width(), 321);
    EXPECT_EQ(screen->inspectorOpacity(), 1);
}

TEST_F(AppsScreenTest, TheItemPanelKeepsItsPlaceAndTipThroughARefresh)
{
    auto screen = open();
    // Short enough that the panel scrolls.
    screen->resize(1400, 420);
    FloatingTipHost tips(screen.get(), &animation);
    screen->setRange(AppsRange::all);
    screen->toggleSelection("org.example.Editor");
    desk.clock.advance(5);
    animation.tick();
    QApplication::processEvents();
    AppsInspector* inspector = screen->inspector();
    QScrollBar* bar = inspector->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int place = bar->value();
    ItemHistoryChart* chart = inspector->chart();
    chart->setHoverAt(chart->width() - 1.0);
    ASSERT_EQ(chart->hoverBar(), 29);
    desk.clock.advance(1);
    animation.tick();
    ASSERT_EQ(tips.placedTips().size(), 1);
    EXPECT_EQ(tips.placedTips()[0].publisher, chart);
    EXPECT_EQ(inspector->figures()[2], "2h 00m");

    // The 30-second refresh brings the same item with new figures.
    record("org.example.Editor", localTime(2026, 12, 13, 9), 600);
    model->refresh();
    QApplication::processEvents();
    EXPECT_EQ(inspector->figures()[2], "2h 10m");
    EXPECT_EQ(inspector->chart(), chart);
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(chart->hoverBar(), 29);
    ASSERT_EQ(tips.placedTips().size(), 1);
    EXPECT_EQ(tips.placedTips()[0].publisher, chart);
    EXPECT_EQ(tips.placedTips()[0].opacity, 1);

    // So do a search keystroke and an edit of the item.
    screen->setSearch("e");
    inspector->setCategory(ItemCategory::talk);
    QApplication::processEvents();
    EXPECT_EQ(inspector->row().category, ItemCategory::talk);
    EXPECT_EQ(inspector->chart(), chart);
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(tips.placedTips().size(), 1);

    // Another item is a new page from its top.
    screen->toggleSelection("news.example");
    EXPECT_NE(inspector->chart(), chart);
    EXPECT_EQ(inspector->row().key, "news.example");
    EXPECT_EQ(inspector->scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(AppsScreenTest, ReopeningAnItemReadsItsHistoryAgain)
{
    record("org.example.Editor", localTime(2026, 12, 14, 9), 600);
    model->refresh();
    auto screen = open();
    screen->toggleSelection("org.example.Editor");
    EXPECT_EQ(screen->inspector()->history().last().seconds, 600);

    // Recorded while the panel stays open: the history waits for a reopen.
    record("org.example.Editor", localTime(2026, 12, 14, 9, 30), 600);
    model->refresh();
    EXPECT_EQ(screen->inspector()->history().last().seconds, 600);
    screen->toggleSelection("org.example.Editor");
    screen->toggleSelection("org.example.Editor");
    EXPECT_EQ(screen->inspector()->history().last().seconds, 1200);
}

TEST_F(AppsScreenTest, CopyingTheItemsKeyCopiesTheWholeKey)
{
    const QString key = "org.example.AVeryLongApplicationIdentifierThatCannotFitInTheNarrowPanelColumn.Helper";
    record(key, localTime(2026, 12, 13, 9), 60);
    model->refresh();
    auto screen = open();
    screen->toggleSelection(key);
    ElidedSelectableText* label = screen->inspector()->keyText();
    ASSERT_NE(label->text(), key);
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    label->setFocus();
    label->setSelection(0, int(label->text().size()));
    QTest::keySequence(label, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), key);
}

TEST_F(AppsScreenTest, TheSorterFilesOtherItemsAndTheBarShowsItsRun)
{
    services.sorter = &sorter;
    auto screen = open();
    screen->setRange(AppsRange::all);
    const QStringList others = [&] {
        QStringList out;
        for (const AppsRow& row : screen->rows())
            if (row.category == ItemCategory::other)
                out.append(row.key);
        return out;
    }();
    ASSERT_FALSE(others.isEmpty());
    AppsSortBar bar = screen->sortBar();
    EXPECT_EQ(bar.state, AppsSortBar::State::ready);
    EXPECT_EQ(bar.text, QStringLiteral("Sort %1 with AI").arg(others.size()));

    AppsSortBarView* view = screen->sortBarView();
    EXPECT_EQ(view->shown().state, AppsSortBar::State::ready);
    QTest::mouseClick(view->sortButton(), Qt::LeftButton);
    EXPECT_EQ(screen->sortBar().text, QStringLiteral("Sorting 0 of %1\u2026").arg(others.size()));
    // The pill on screen turns its spinner beside the count.
    EXPECT_EQ(view->shown(), screen->sortBar());
    EXPECT_TRUE(view->spinner()->isVisible());
    EXPECT_FALSE(view->sortButton()->isVisible());
    for (qsizetype i = 0; i < others.size(); ++i) {
        language.last()->sayObject({ { "whatItIs", "a tool" }, { "category", "productivity" } });
        language.last()->finish();
        timers.runDue();
    }
    bar = screen->sortBar();
    EXPECT_EQ(bar.state, AppsSortBar::State::result);
    EXPECT_EQ(bar.text, QStringLiteral("Filed %1").arg(others.size()));
    for (const AppsRow& row : screen->rows())
        EXPECT_NE(row.category, ItemCategory::other) << row.key.toStdString();
    // The result fades in ...
    EXPECT_EQ(view->shown(), bar);
    EXPECT_FALSE(view->spinner()->isVisible());
    EXPECT_EQ(view->resultOpacity(), 0);
    desk.clock.advance(0.1);
    animation.tick();
    EXPECT_GT(view->resultOpacity(), 0);
    EXPECT_LT(view->resultOpacity(), 1);
    desk.clock.advance(5);
    animation.tick();
    EXPECT_EQ(view->resultOpacity(), 1);
    // ... and out, before the bar empties: the result goes 6 s after it
    // came.
    timers.advance(1);
    EXPECT_EQ(screen->sortBar().state, AppsSortBar::State::empty);
    EXPECT_EQ(view->shown().state, AppsSortBar::State::result);
    desk.clock.advance(0.05);
    animation.tick();
    EXPECT_EQ(view->shown().state, AppsSortBar::State::result);
    EXPECT_GT(view->resultOpacity(), 0);
    EXPECT_LT(view->resultOpacity(), 1);
    desk.clock.advance(5);
    animation.tick();
    EXPECT_EQ(view->shown().state, AppsSortBar::State::empty);
    EXPECT_FALSE(view->isVisible());

    language.setAvailability(ModelAvailability::unreachable);
    file("org.example.Tool", "Tool", ItemCategory::other);
    model->refresh();
    EXPECT_EQ(screen->sortBar().state, AppsSortBar::State::empty);
}

// The offer to sort goes when the model server goes, not at the next
// refresh, and comes back with it.
TEST_F(AppsScreenTest, TheOfferToSortFollowsTheModel)
{
    services.sorter = &sorter;
    auto screen = open();
    screen->setRange(AppsRange::all);
    AppsSortBarView* view = screen->sortBarView();
    ASSERT_EQ(view->shown().state, AppsSortBar::State::ready);
    for (const ModelAvailability gone : { ModelAvailability::unreachable, ModelAvailability::notSet }) {
        language.setAvailability(gone);
        EXPECT_EQ(view->shown().state, AppsSortBar::State::empty) << int(gone);
        EXPECT_FALSE(view->isVisible());
        language.setAvailability(ModelAvailability::available);
        EXPECT_EQ(view->shown().state, AppsSortBar::State::ready);
        EXPECT_TRUE(view->sortButton()->isVisible());
    }
}

// The page around a list row that holds the keyboard stays where the wheel
// put it, whatever gives the row the focus back or builds the list anew
// around it; the arrows alone bring a row into view.
TEST_F(AppsScreenTest, AFocusedRowLeavesThePageWhereTheUserPutIt)
{
    sites(60);
    auto screen = open();
    screen->resize(1100, 600);
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    screen->setRange(AppsRange::all);
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    const auto settle = [&] {
        for (int turn = 0; turn < 100; ++turn)
            QApplication::processEvents();
    };
    settle();
    QWidget other;
    other.resize(100, 100);
    const auto activate = [](QWidget& window) {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    };
    double overtaking = 0;

    struct Way {
        const char* name;
        std::function<void()> act;
    };
    const Way ways[] = {
        { "the window made active again",
            [&] {
                activate(other);
                activate(*screen);
            } },
        { "the tray panel opened and closed",
            [&] {
                QWidget panel(nullptr, Qt::Popup);
                panel.resize(340, 400);
                panel.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
                panel.close();
            } },
        { "a click on the chip Other",
            [&] {
                const QList<AppsButton*> chips = screen->chipButtons();
                const auto chip = std::find_if(chips.begin(), chips.end(),
                    [](AppsButton* b) { return b->accessibleName().startsWith(QStringLiteral("Other, ")); });
                ASSERT_NE(chip, chips.end());
                QTest::mouseClick(*chip, Qt::LeftButton, {}, (*chip)->rect().center());
                ASSERT_EQ(screen->filter().category, ItemCategory::other);
            } },
        { "a refresh that puts the items in another order",
            [&] {
                // The last item overtakes every other: the list is built
                // anew, its rows in slices again.
                const QString last = screen->visible().last().key;
                const double seconds = screen->visible().first().all + 3600;
                record(last, localTime(2026, 10, 1, 0) + overtaking, seconds);
                overtaking += seconds + 60;
                model->refresh();
                ASSERT_EQ(screen->visible().first().key, last);
            } },
    };
    for (const Way& way : ways) {
        // The page where the wheel leaves it: at its top, with the row cut
        // by the view's head, and at its end.
        for (const char* place : { "top", "row cut", "end" }) {
            SCOPED_TRACE(testing::Message() << way.name << ", the page at its " << place);
            screen->setFilter(std::nullopt);
            settle();
            activate(*screen);
            // The twentieth row, reached by Tab and the Down key.
            QList<AppsListRow*> rows = screen->listRows();
            ASSERT_GE(rows.size(), 20);
            KeyboardFocus::focusByKey(rows.first());
            for (int i = 0; i < 19; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            AppsListRow* twentieth = rows.at(19);
            ASSERT_TRUE(KeyboardFocus::shows(twentieth));
            const int rowTop = twentieth->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y();
            const int value = std::string_view(place) == "top" ? 0
                : std::string_view(place) == "end"             ? bar->maximum()
                                                               : rowTop + twentieth->height() / 2;
            bar->setValue(value);
            ASSERT_EQ(bar->value(), value);
            way.act();
            settle();
            EXPECT_EQ(bar->value(), std::min(value, bar->maximum())) << "the page stays";
            // The keyboard stays on a row of the list.
            auto* focused = qobject_cast<AppsListRow*>(QApplication::focusWidget());
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(screen->listRows().contains(focused));
        }
    }
}

// A click on a row opens the item panel, which narrows the list: the chips
// wrap onto a second line and push the rows down. The clicked row stays
// under the pointer as the panel opens, and as it closes again.
TEST_F(AppsScreenTest, TheClickedRowStaysUnderThePointerAsTheItemPanelOpensAndCloses)
{
    sites(30);
    auto screen = open();
    screen->resize(960, 600);
    screen->setRange(AppsRange::all);
    QApplication::processEvents();
    QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
    QWidget* view = screen->scrollArea()->viewport();
    QWidget* chipRow = screen->chipButtons().first()->parentWidget();
    const int chipsHigh = chipRow->height();
    const auto step = [&] {
        for (int frame = 0; frame < 120; ++frame) {
            desk.clock.advance(1.0 / 60);
            animation.tick();
            QApplication::processEvents();
        }
    };
    const auto inView = [&](QWidget* w) { return w->mapTo(view, QPoint(0, 0)).y(); };

    struct Case {
        const char* name;
        int row;
        bool pageAtItsEnd; // else the row in the middle of the view
    };
    const Case cases[] = {
        { "a row in the middle of the view", 8, false },
        { "a row near the page's end, the page at its end", 27, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppsListRow* row = screen->listRows().at(c.row);
        const int top = row->mapTo(screen->scrollArea()->widget(), QPoint(0, 0)).y();
        bar->setValue(c.pageAtItsEnd ? bar->maximum() : top - view->height() / 2);
        const int at = inView(row);
        ASSERT_GT(at, 0);
        ASSERT_LT(at + row->height(), view->height());
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        ASSERT_TRUE(screen->inspectorOpen());
        step();
        EXPECT_GT(chipRow->height(), chipsHigh) << "the chips wrap beside the panel";
        EXPECT_EQ(inView(row), at) << "opening";
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        ASSERT_FALSE(screen->inspectorOpen());
        step();
        EXPECT_EQ(chipRow->height(), chipsHigh);
        EXPECT_EQ(inView(row), at) << "closing";
    }
}

TEST_F(AppsScreenTest, TheMainWindowBuildsTheScreenForApps)
{
    std::unique_ptr<QWidget> view(makeScreenView(Screen::apps, services, nullptr));
    EXPECT_NE(dynamic_cast<AppsScreen*>(view.get()), nullptr);
}

} // namespace
