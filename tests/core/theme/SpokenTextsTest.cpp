#include "core/theme/SpokenTexts.h"

#include <gtest/gtest.h>

TEST(SpokenTexts, TheDialSaysTheTotalThenTheCategoriesWithTimeInDisplayOrder)
{
    const struct {
        const char* name;
        double total;
        CategorySeconds categories;
        const char* spoken;
    } rows[] = {
        { "empty day", 0, {}, "On the clock 0m" },
        { "under a minute per category is left out", 50, { { ItemCategory::talk, 50 } }, "On the clock <1m" },
        { "display order, not insertion order", 6 * 3600 + 12 * 60,
            { { ItemCategory::other, 3000 }, { ItemCategory::make, 3 * 3600 + 40 * 60 },
                { ItemCategory::talk, 62 * 60 }, { ItemCategory::scroll, 0 } },
            "On the clock 6h 12m; Productivity 3h 40m, Social 1h 02m, Other 50m" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DaySummary summary;
        summary.total = row.total;
        summary.categories = row.categories;
        EXPECT_EQ(spokenDial(summary), QString::fromUtf8(row.spoken));
    }
}

TEST(SpokenTexts, ColumnsNameTheBusiestOnlyWhenOneHasTime)
{
    using Columns = QList<std::pair<QString, double>>;
    EXPECT_EQ(spokenColumns(Columns {}), QString());
    EXPECT_EQ(spokenColumns(Columns { { QStringLiteral("Mon"), 0 }, { QStringLiteral("Tue"), 30 } }),
        QStringLiteral("Mon 0m, Tue <1m"));
    // A tie goes to the first column.
    EXPECT_EQ(spokenColumns(Columns {
                  { QStringLiteral("Mon"), 3600 }, { QStringLiteral("Tue"), 7500 }, { QStringLiteral("Wed"), 7500 } }),
        QStringLiteral("Mon 1h 00m, Tue 2h 05m, Wed 2h 05m; busiest Tue"));
    EXPECT_EQ(spokenColumns(Columns { { QStringLiteral("Mon"), 3600 } }, false), QStringLiteral("Mon 1h 00m"));
    // A column with no figure yet is read as still to come, never as the busiest.
    using Figures = QList<std::pair<QString, std::optional<double>>>;
    EXPECT_EQ(spokenColumns(Figures { { QStringLiteral("Mon"), 120 }, { QStringLiteral("Tue"), std::nullopt } }),
        QStringLiteral("Mon 2m, Tue still to come; busiest Mon"));
    EXPECT_EQ(spokenColumns(Figures { { QStringLiteral("Sun"), std::nullopt } }), QStringLiteral("Sun still to come"));
}
