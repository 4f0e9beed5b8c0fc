#include "ui/screens/AppsInspector.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "core/recording/Database.h"
#include "platform/fake/FakeNotifications.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/screens/AppsParts.h"
#include "ui/screens/SettingsParts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QTest>

#include <cmath>

namespace {

// Tuesday 27 October 2026, noon in Berlin: two days after the clocks went
// back, so the window holds a 25-hour day.
class AppsInspectorTest : public AppModelFixture {
protected:
    AppsInspectorTest() { at(2026, 10, 27, 12); }

    AppsRow rowOf(const QString& key, const QString& name = QStringLiteral("Chat"), ItemKind kind = ItemKind::app) const
    {
        AppsRow row;
        row.key = key;
        row.name = name;
        row.kind = kind;
        row.category = ItemCategory::defaultFor(key, kind);
        return row;
    }
};

TEST_F(AppsInspectorTest, HistoryGroupsByCalendarDateAcrossDaylightSaving)
{
    const QString key = "org.example.Chat";
    // Late on the 25-hour day: counting 24-hour steps would put it on the
    // 26th.
    record(key, localTime(2026, 10, 25, 23, 30), 600);
    // 23:30 to 01:00 counts wholly toward the day it started.
    record(key, localTime(2026, 10, 26, 23, 30), 5400);
    record(key, localTime(2026, 10, 27, 10), 600);
    // Began before the window: counted from the window's start.
    record(key, localTime(2026, 9, 27, 23), 7200);
    record("org.example.Other", localTime(2026, 10, 27, 9), 600);

    const QList<ItemHistoryDay> history = readItemHistory(*db, key, model->dayEndsAt(), now());
    ASSERT_EQ(history.size(), 30);
    EXPECT_EQ(history.first().date, QDate(2026, 9, 28));
    EXPECT_EQ(history.last().date, QDate(2026, 10, 27));
    EXPECT_EQ(history[27].date, QDate(2026, 10, 25));
    EXPECT_EQ(history[27].seconds, 600);
    EXPECT_EQ(history[28].seconds, 5400);
    EXPECT_EQ(history[29].seconds, 600);
    EXPECT_EQ(history[0].seconds, 3600);
    double total = 0;
    for (const ItemHistoryDay& day : history)
        total += day.seconds;
    EXPECT_EQ(total, 10200);

    const ItemHistorySummary summary = summarizeHistory(history);
    EXPECT_EQ(summary.activeDays, 4);
    EXPECT_EQ(summary.scale, 5400);
    EXPECT_EQ(historySummaryLine(summary), "4 days \u00B7 avg 42m");
}

TEST_F(AppsInspectorTest, TheDayEndHourMovesEarlyHoursBack)
{
    model->setDayEndsAt(4);
    record("org.example.Chat", localTime(2026, 10, 27, 3), 600);
    const QList<ItemHistoryDay> history = readItemHistory(*db, "org.example.Chat", model->dayEndsAt(), now());
    EXPECT_EQ(history[28].seconds, 600);
    EXPECT_EQ(history[29].seconds, 0);
}

TEST(ItemHistory, BarsHoverAndTip)
{
    QList<ItemHistoryDay> history;
    for (int i = 0; i < 30; ++i)
        history.append({ QDate(2026, 10, 1).addDays(i), 0 });
    history[3].seconds = 0.5;
    history[29].seconds = 40;
    const ItemHistorySummary summary = summarizeHistory(history);
    EXPECT_EQ(summary.scale, 60);
    EXPECT_EQ(summary.activeDays, 0);
    EXPECT_EQ(historySummaryLine(summary), "0 days \u00B7 avg 0m");

    const double width = 260;
    const QList<ItemHistoryBar> bars = layoutHistoryBars(history, summary.scale, width);
    ASSERT_EQ(bars.size(), 30);
    EXPECT_DOUBLE_EQ(bars[0].rect.height(), 3);
    EXPECT_FALSE(bars[3].used);
    EXPECT_DOUBLE_EQ(bars[3].rect.height(), 3);
    EXPECT_TRUE(bars[29].used);
    EXPECT_NEAR(bars[29].rect.height(), 40.0 / 60 * 70, 1e-9);
    EXPECT_DOUBLE_EQ(bars[29].rect.bottom(), 70);
    EXPECT_NEAR(bars[29].rect.right(), width, 1e-9);

    EXPECT_EQ(historyBarAt(30, width, 0), 0);
    EXPECT_EQ(historyBarAt(30, width, width + 40), 29);
    EXPECT_EQ(historyBarAt(30, width, -5), 0);
    EXPECT_FALSE(historyBarAt(0, width, 10));

    // The first bar: the card stops at the chart's left edge and its caret
    // stays 14 pt inside the card.
    const ItemHistoryTipPlace first = placeHistoryTip(0, 30, 0, 60, width);
    EXPECT_DOUBLE_EQ(first.width, 200);
    EXPECT_DOUBLE_EQ(first.offset.x(), 100 - width / 2);
    EXPECT_DOUBLE_EQ(first.offset.y(), 67);
    EXPECT_DOUBLE_EQ(first.caretX, -86);
    const ItemHistoryTipPlace last = placeHistoryTip(29, 30, 40, 60, width);
    EXPECT_DOUBLE_EQ(last.offset.x(), width - 100 - width / 2);
    EXPECT_DOUBLE_EQ(last.caretX, 86);

    const ChartTooltip unused = historyTip(history[3], first, Qt::red);
    EXPECT_EQ(unused.title, formatLongDay(QDate(2026, 10, 4)));
    EXPECT_EQ(unused.value, "Not used");
    EXPECT_EQ(historyTip(history[29], last, Qt::red).value, "<1m");
}

TEST(ItemLimit, StatusByShareOfTheLimit)
{
    struct Case {
        const char* name;
        qint64 minutes;
        double used;
        ThemeColor level;
        ThemeColor text;
        const char* line;
        double fraction;
    };
    const Case cases[] = {
        { "exactly at the limit", 30, 1800, ThemeColor::alert, ThemeColor::alert, "Over by 0m today", 1 },
        { "over never overfills", 30, 2700, ThemeColor::alert, ThemeColor::alert, "Over by 15m today", 1 },
        { "at eighty percent", 30, 1440, ThemeColor::warning, ThemeColor::muted, "6m left today \u00B7 24m used", 0.8 },
        { "just under", 30, 1439, ThemeColor::accentText, ThemeColor::muted, "6m left today \u00B7 23m used",
            1439.0 / 1800 },
        { "nothing used", 15, 0, ThemeColor::accentText, ThemeColor::muted, "15m left today \u00B7 0m used", 0 },
    };
    for (const Case& c : cases) {
        const ItemLimitStatus status = itemLimitStatus(c.minutes, c.used);
        EXPECT_EQ(status.level, c.level) << c.name;
        EXPECT_EQ(status.textColor, c.text) << c.name;
        EXPECT_EQ(status.text, c.line) << c.name;
        EXPECT_DOUBLE_EQ(status.fraction, c.fraction) << c.name;
    }
    QStringList labels;
    for (int minutes : itemLimitChoices)
        labels.append(formatDuration(minutes * 60.0));
    EXPECT_EQ(labels, QStringList({ "15m", "30m", "45m", "1h 00m", "1h 30m", "2h 00m", "3h 00m", "4h 00m" }));
}

TEST_F(AppsInspectorTest, FilingAndHidingAnUnknownItemCreatesItsRow)
{
    const AppsRow site = rowOf("news.example", "News", ItemKind::website);
    const qint64 before = model->revision();
    ItemEdits::setCategory(*model, site, ItemCategory::scroll);
    EXPECT_EQ(db->items().value("news.example").category, ItemCategory::scroll);
    EXPECT_EQ(db->items().value("news.example").name, "News");
    EXPECT_EQ(model->items().value("news.example").category, ItemCategory::scroll);
    EXPECT_EQ(model->revision(), before + 1);
    // The same category again still writes and reloads.
    ItemEdits::setCategory(*model, site, ItemCategory::scroll);
    EXPECT_EQ(model->revision(), before + 2);

    const AppsRow tool = rowOf("org.example.Tool", "Tool");
    ItemEdits::setHidden(*model, tool, true);
    const ItemInfo info = db->items().value("org.example.Tool");
    EXPECT_TRUE(info.hidden);
    EXPECT_EQ(info.category, ItemCategory::defaultFor("org.example.Tool", ItemKind::app));
    ItemEdits::setHidden(*model, tool, false);
    EXPECT_FALSE(db->items().value("org.example.Tool").hidden);

    // The row a hide writes starts in the built-in category of what the key
    // names: a window class spelt like a chat site's host is an app, filed
    // nowhere by that host's row; the host itself is the site.
    ItemEdits::setHidden(*model, rowOf("web.whatsapp.com", "WhatsApp"), true);
    ItemEdits::setHidden(*model, rowOf("web.telegram.org", "Telegram", ItemKind::website), true);
    EXPECT_EQ(db->items().value("web.whatsapp.com").category, ItemCategory::other);
    EXPECT_EQ(db->items().value("web.telegram.org").category, ItemCategory::talk);
}

TEST_F(AppsInspectorTest, LimitsReplaceClearAndRaiseNotices)
{
    const QString key = "org.example.Chat";
    record(key, localTime(2026, 10, 27, 10), 1800);
    const AppsRow chat = rowOf(key);
    ItemEdits::setLimit(*model, chat, 60);
    EXPECT_EQ(db->budgets(), (QHash<QString, qint64> { { key, 60 } }));
    // Setting a limit files nothing.
    EXPECT_FALSE(db->items().contains(key));
    EXPECT_TRUE(shown.shown().isEmpty());

    // 30 minutes used against a new 30-minute limit: the notice goes out
    // through the model's notifier.
    ItemEdits::setLimit(*model, chat, 30);
    EXPECT_EQ(db->budgets(), (QHash<QString, qint64> { { key, 30 } }));
    EXPECT_EQ(model->budgets().value(key), 30);
    ASSERT_EQ(shown.shown().size(), 1);
    EXPECT_EQ(shown.shown().first().title, "org.example.Chat: daily limit reached");

    const qint64 before = model->revision();
    ItemEdits::clearLimit(*model, chat);
    EXPECT_TRUE(db->budgets().isEmpty());
    EXPECT_TRUE(model->budgets().isEmpty());
    ItemEdits::clearLimit(*model, chat);
    EXPECT_EQ(model->revision(), before + 2);
}

TEST_F(AppsInspectorTest, TheWidgetEditsAndReloadsHistoryOnlyForANewKey)
{
    record("org.example.Chat", localTime(2026, 10, 27, 10), 600);
    AppsInspector inspector(*model);
    int changes = 0;
    QObject::connect(&inspector, &AppsInspector::changed, [&] { ++changes; });
    inspector.setRow(rowOf("org.example.Chat"), now());
    EXPECT_EQ(inspector.history().last().seconds, 600);

    record("org.example.Chat", localTime(2026, 10, 27, 11), 600);
    inspector.setRow(rowOf("org.example.Chat"), now());
    EXPECT_EQ(inspector.history().last().seconds, 600);
    inspector.setRow(rowOf("org.example.Other"), now());
    inspector.setRow(rowOf("org.example.Chat"), now());
    EXPECT_EQ(inspector.history().last().seconds, 1200);

    inspector.setCategory(ItemCategory::talk);
    inspector.setLimit(45);
    inspector.setHidden(true);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(db->items().value("org.example.Chat").category, ItemCategory::talk);
    EXPECT_TRUE(db->items().value("org.example.Chat").hidden);
    EXPECT_EQ(db->budgets().value("org.example.Chat"), 45);
}

// With the store's worker the page opens at once: its figures come with
// the row, the month's chart when the worker has read it. A read for an item
// no longer inspected is dropped.
TEST_F(AppsInspectorTest, WithTheStoreWorkerTheHistoryComesAfterThePage)
{
    record("org.example.Chat", localTime(2026, 10, 27, 10), 600);
    record("org.example.Other", localTime(2026, 10, 27, 11), 900);
    model->startStoreWorker();
    AppsInspector inspector(*model);
    AppsRow row = rowOf("org.example.Chat");
    row.today = 600;
    inspector.setRow(row, now());
    EXPECT_TRUE(inspector.history().isEmpty());
    EXPECT_EQ(inspector.figures().value(0), "10m");
    ASSERT_NE(inspector.chart(), nullptr);
    inspector.chart()->setHoverAt(10);
    EXPECT_FALSE(inspector.chart()->hoverBar()) << "no bars yet";
    inspector.setRow(rowOf("org.example.Other"), now());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector.history().isEmpty(); }, 10000));
    ASSERT_EQ(inspector.history().size(), itemHistoryDays);
    EXPECT_EQ(inspector.history().last().seconds, 900);
    inspector.chart()->setHoverAt(10);
    EXPECT_TRUE(inspector.chart()->hoverBar()) << "the bars came";
}

TEST_F(AppsInspectorTest, NamesAndCategoryLabelsFitTheColumn)
{
    AppsInspector inspector(*model);
    AppsRow row
        = rowOf("org.example.Long", QStringLiteral("A Very Long Application Name That Keeps On Going Past Any Column"));
    row.category = ItemCategory::scroll;
    inspector.setRow(row, now());
    inspector.resize(AppsInspector::columnWidth, 900);
    inspector.show();
    QCoreApplication::processEvents();

    // The name ends in an ellipsis inside the column; a screen reader
    // still reads it whole.
    ThemedText* name = nullptr;
    for (ThemedText* text : inspector.findChildren<ThemedText*>())
        if (text->accessibleName() == row.name)
            name = text;
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().endsWith(QChar(0x2026))) << name->text().toStdString();
    EXPECT_LE(name->sizeHint().width(), AppsInspector::columnWidth - 32);
    EXPECT_LE(inspector.scrollArea()->widget()->width(), AppsInspector::columnWidth);

    // Every category's name shows whole in its cell, selected (beside the
    // checkmark) or not, shrinking to no less than 85 % of its size.
    int cells = 0;
    for (AppsButton* cell : inspector.findChildren<AppsButton*>()) {
        for (ItemCategory category : ItemCategory::allCases) {
            if (cell->accessibleName() != category.displayName())
                continue;
            ++cells;
            for (bool selected : { false, true }) {
                SCOPED_TRACE(category.displayName().toStdString() + (selected ? " selected" : ""));
                const CategoryCellLabel label = categoryCellLabel(category, selected, QRectF(cell->rect()));
                EXPECT_EQ(label.text, category.displayName());
                EXPECT_GE(label.font.pixelSize(), std::ceil(12 * 0.85));
                EXPECT_LE(QFontMetricsF(label.font).horizontalAdvance(label.text), label.rect.width());
            }
        }
    }
    EXPECT_EQ(cells, 4);

    // Past 85 % the label is cut, with an ellipsis.
    const CategoryCellLabel narrow = categoryCellLabel(ItemCategory::scroll, true, QRectF(0, 0, 90, 34));
    EXPECT_TRUE(narrow.text.endsWith(QChar(0x2026)));
    EXPECT_EQ(narrow.font.pixelSize(), 11);
}

TEST(ElidedSelection, CopiesWhatTheSelectionStandsForInTheWholeText)
{
    const QString full = "org.example.LongName.Helper";
    const QString elided = "org.ex\u2026.Helper";
    struct Case {
        const char* name;
        qsizetype start;
        qsizetype length;
        QString copied;
    };
    const Case cases[] = {
        { "everything", 0, elided.size(), full },
        { "before the ellipsis", 0, 3, "org" },
        { "after the ellipsis", 8, 6, "Helper" },
        { "the ellipsis alone", 6, 1, "ample.LongName" },
        { "across the ellipsis", 4, 6, "example.LongName.He" },
        { "nothing", 3, 0, "" },
        { "past the end", 10, 40, "lper" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(elidedSelectionSource(full, elided, c.start, c.length), c.copied) << c.name;
    // A text that fits is copied as it is.
    EXPECT_EQ(elidedSelectionSource("news.example", "news.example", 5, 7), "example");
    // A text with an ellipsis of its own that was not cut.
    EXPECT_EQ(elidedSelectionSource("wait\u2026", "wait\u2026", 0, 5), "wait\u2026");
}

} // namespace
