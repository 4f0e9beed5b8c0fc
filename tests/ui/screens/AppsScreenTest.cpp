#include "ui/screens/AppsScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/ask/AISorter.h"
#include "core/recording/Database.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/screens/AppsInspector.h"
#include "ui/screens/AppsListRow.h"
#include "ui/screens/AppsTreemapView.h"
#include "ui/screens/ScreenViews.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>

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
        record("news.example", localTime(2026, 12, 11, 20), 1800);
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

    // A new order, or another range, builds the list anew.
    record("org.example.Tool", localTime(2026, 12, 13, 12), 9000);
    model->refresh();
    QApplication::processEvents();
    const QList<AppsListRow*> reordered = screen->listRows();
    ASSERT_EQ(reordered.size(), 3);
    EXPECT_EQ(reordered[0]->input().row.key, "org.example.Tool");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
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
    desk.clock.advance(5);
    animation.tick();
    EXPECT_EQ(screen->inspector()->parentWidget()->width(), 321);
    QApplication::processEvents();
    EXPECT_LT(screen->treemap()->width(), listWidth);

    screen->clearSelection();
    EXPECT_TRUE(screen->inspector()->isVisible());
    desk.clock.advance(5);
    animation.tick();
    EXPECT_FALSE(screen->inspector()->isVisible());
}

TEST_F(AppsScreenTest, TheSorterFilesOtherItemsAndTheBarShowsItsRun)
{
    services.sorter = &sorter;
    auto screen = open();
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

    screen->sortWithAI();
    EXPECT_EQ(screen->sortBar().text, QStringLiteral("Sorting 0 of %1\u2026").arg(others.size()));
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
    timers.advance(6);
    EXPECT_EQ(screen->sortBar().state, AppsSortBar::State::empty);

    language.setAvailability(ModelAvailability::unreachable);
    file("org.example.Tool", "Tool", ItemCategory::other);
    model->refresh();
    EXPECT_EQ(screen->sortBar().state, AppsSortBar::State::empty);
}

TEST_F(AppsScreenTest, TheMainWindowBuildsTheScreenForApps)
{
    std::unique_ptr<QWidget> view(makeScreenView(Screen::apps, services, nullptr));
    EXPECT_NE(dynamic_cast<AppsScreen*>(view.get()), nullptr);
}

} // namespace
