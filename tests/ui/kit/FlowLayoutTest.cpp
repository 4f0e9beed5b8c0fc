#include "ui/kit/FlowLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <optional>

namespace {

struct WrapCase {
    const char* name;
    QList<QSizeF> sizes;
    qreal width;
    qreal spacing;
    std::optional<qreal> lineSpacing;
    QSizeF size;
    QList<QPointF> origins;
};

class FlowWrapping : public ::testing::TestWithParam<WrapCase> { };

} // namespace

TEST_P(FlowWrapping, PlacesAndSizes)
{
    const WrapCase& c = GetParam();
    const FlowPlacement placed = flowLayout(c.sizes, c.width, c.spacing, c.lineSpacing);
    EXPECT_EQ(placed.size, c.size);
    ASSERT_EQ(placed.frames.size(), c.origins.size());
    for (qsizetype i = 0; i < c.origins.size(); ++i) {
        EXPECT_EQ(placed.frames.at(i).topLeft(), c.origins.at(i)) << "item " << i;
        EXPECT_EQ(placed.frames.at(i).size(), c.sizes.at(i)) << "never shrunk or stretched";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlowWrapping,
    ::testing::Values(WrapCase { "empty", {}, 200, 6, {}, { 200, 0 }, {} },
        WrapCase { "emptyUnbounded", {}, unboundedWidth, 6, {}, { 0, 0 }, {} },
        WrapCase { "oneLine", { { 40, 20 }, { 50, 20 }, { 30, 20 } }, 200, 6, {}, { 200, 20 },
            { { 0, 0 }, { 46, 0 }, { 102, 0 } } },
        // 40 + 6 + 50 + 6 + 98 ends exactly at 200: it stays.
        WrapCase { "endsExactlyAtTheEdge", { { 40, 20 }, { 50, 20 }, { 98, 20 } }, 200, 6, {}, { 200, 20 },
            { { 0, 0 }, { 46, 0 }, { 102, 0 } } },
        WrapCase { "onePastTheEdgeWraps", { { 40, 20 }, { 50, 20 }, { 99, 20 } }, 200, 6, {}, { 200, 46 },
            { { 0, 0 }, { 46, 0 }, { 0, 26 } } },
        // Too wide for any line: first on its own line, running past; the
        // next one starts a new line.
        WrapCase { "tooWideFirst", { { 300, 20 }, { 40, 20 } }, 200, 6, {}, { 200, 46 }, { { 0, 0 }, { 0, 26 } } },
        WrapCase { "tooWideInTheMiddle", { { 40, 20 }, { 300, 30 }, { 40, 20 } }, 200, 6, {}, { 200, 82 },
            { { 0, 0 }, { 0, 26 }, { 0, 62 } } },
        // The gap between lines is measured from the tallest item of a line.
        WrapCase { "tallAndShort", { { 80, 40 }, { 80, 10 }, { 80, 20 } }, 170, 6, {}, { 170, 66 },
            { { 0, 0 }, { 86, 0 }, { 0, 46 } } },
        WrapCase { "lineSpacingOfItsOwn", { { 80, 20 }, { 80, 20 }, { 80, 20 } }, 170, 6, 12.0, { 170, 52 },
            { { 0, 0 }, { 86, 0 }, { 0, 32 } } },
        // No width: one line, one trailing gap included in the width.
        WrapCase { "unbounded", { { 40, 20 }, { 50, 24 }, { 300, 10 } }, unboundedWidth, 6, {}, { 408, 24 },
            { { 0, 0 }, { 46, 0 }, { 102, 0 } } },
        WrapCase { "zeroWidthEveryItemOnItsOwnLine", { { 10, 10 }, { 10, 10 } }, 0, 6, {}, { 0, 26 },
            { { 0, 0 }, { 0, 16 } } }),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(FlowLayoutWidget, HeightFollowsTheWidthAndWidgetsKeepTheirSizes)
{
    QWidget host;
    auto* layout = new FlowLayout(&host, 6);
    layout->setContentsMargins(4, 4, 4, 4);
    QList<QWidget*> chips;
    for (int w : { 60, 80, 40, 70 }) {
        auto* chip = new QWidget;
        chip->setFixedSize(w, 24);
        layout->addWidget(chip);
        chips.append(chip);
    }
    auto* hidden = new QWidget;
    hidden->setFixedSize(500, 500);
    layout->addWidget(hidden);
    hidden->hide();

    // Unbounded: 60+80+40+70 and four gaps, plus margins; the hidden one
    // takes no part.
    EXPECT_EQ(layout->sizeHint(), QSize(250 + 24 + 8, 24 + 8));
    EXPECT_EQ(layout->minimumSize(), QSize(80 + 8, 24 + 8));
    EXPECT_TRUE(layout->hasHeightForWidth());
    EXPECT_EQ(layout->heightForWidth(500), 24 + 8);
    EXPECT_EQ(layout->heightForWidth(160), 24 + 6 + 24 + 8);
    EXPECT_EQ(layout->heightForWidth(88), 4 * 24 + 3 * 6 + 8);

    layout->setGeometry(QRect(0, 0, 160, 100));
    EXPECT_EQ(chips[0]->geometry(), QRect(4, 4, 60, 24));
    EXPECT_EQ(chips[1]->geometry(), QRect(70, 4, 80, 24));
    EXPECT_EQ(chips[2]->geometry(), QRect(4, 34, 40, 24));
    EXPECT_EQ(chips[3]->geometry(), QRect(50, 34, 70, 24));
}
