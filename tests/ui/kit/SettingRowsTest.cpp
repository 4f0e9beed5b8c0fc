#include "ui/kit/SettingRows.h"
#include "PixelProbe.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TEST(CardTitle, TileThenTextCentredOnIt)
{
    // Without a subtitle the title sits on the tile's middle.
    const CardTitleGeometry alone = cardTitleLayout(QSizeF(90, 17), std::nullopt);
    EXPECT_EQ(alone.size, QSizeF(32 + 11 + 90, 32));
    EXPECT_EQ(alone.tile, QRectF(0, 0, 32, 32));
    EXPECT_DOUBLE_EQ(alone.title.center().y(), alone.tile.center().y());
    EXPECT_DOUBLE_EQ(alone.title.x(), 43);
    EXPECT_TRUE(alone.subtitle.isEmpty());

    // With one, title and subtitle 2 apart, the pair centred on the tile.
    const CardTitleGeometry both = cardTitleLayout(QSizeF(90, 17), QSizeF(160, 14));
    EXPECT_EQ(both.size, QSizeF(32 + 11 + 160, 33));
    EXPECT_DOUBLE_EQ(both.subtitle.top(), both.title.bottom() + 2);
    EXPECT_DOUBLE_EQ((both.title.top() + both.subtitle.bottom()) / 2, both.tile.center().y());
}

TEST(SettingRow, ControlAtTheTrailingEdgeTextSqueezedFirst)
{
    const QSizeF symbol(20, 14), title(120, 16), subtitle(200, 14), toggle(38, 22);
    const struct {
        const char* name;
        std::optional<qreal> width;
        QSizeF trailing;
        qreal rowWidth;
        qreal textWidth;
    } cases[] = {
        // 20 + 11, text 200, 11 + 8 + 11, control 38.
        { "natural", std::nullopt, toggle, 31 + 200 + 30 + 38, 200 },
        { "wide", 500.0, toggle, 500, 200 },
        { "narrow", 200.0, toggle, 200, 200 - 31 - 30 - 38 },
        { "tooNarrowForAnyText", 90.0, toggle, 90, 0 },
        // No control: the 8-point room stays after the stack's spacing.
        { "noControl", std::nullopt, QSizeF(), 31 + 200 + 19, 200 },
        { "noControlNarrow", 150.0, QSizeF(), 150, 150 - 31 - 19 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingRowGeometry g = settingRowLayout(c.width, symbol, title, subtitle, c.trailing);
        EXPECT_DOUBLE_EQ(g.size.width(), c.rowWidth);
        EXPECT_DOUBLE_EQ(std::max(g.title.width(), g.subtitle.width()), c.textWidth);
        EXPECT_DOUBLE_EQ(g.title.x(), 31);
        EXPECT_DOUBLE_EQ(g.subtitle.top(), g.title.bottom() + 1);
        EXPECT_DOUBLE_EQ(g.size.height(), 31);
        if (c.trailing.isEmpty()) {
            EXPECT_TRUE(g.trailing.isEmpty());
        } else {
            EXPECT_DOUBLE_EQ(g.trailing.right(), c.rowWidth);
            EXPECT_EQ(g.trailing.size(), c.trailing);
            EXPECT_DOUBLE_EQ(g.trailing.center().y(), g.size.height() / 2);
            // Never closer to the text than spacing, room and spacing, as
            // long as any text fits.
            if (c.textWidth > 0) {
                EXPECT_GE(g.trailing.left() - std::max(g.title.right(), g.subtitle.right()), 30 - 1e-9);
            }
        }
    }
}

TEST(SettingRow, WidgetPlacesItsControlAndPaints)
{
    ScopedAppearance light(Appearance::light);
    auto* toggle = new QCheckBox;
    SettingRow row(QStringLiteral("power"), QStringLiteral("Start at login"),
        QStringLiteral("So no part of the day goes unrecorded"), toggle);
    EXPECT_EQ(toggle->parentWidget(), &row);
    row.resize(420, row.sizeHint().height());
    row.show();
    EXPECT_EQ(toggle->geometry().right() + 1, 420);
    EXPECT_NEAR(toggle->geometry().center().y(), row.height() / 2.0, 1);

    QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(ThemeColor::surface));
    row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Some ink for the title in the text column, the muted symbol before it.
    int inked = 0, symbolInk = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 31; x < 200; ++x)
            inked += pixelAt(image, x, y).rgb() == Theme::color(ThemeColor::ink).rgb();
        for (int x = 0; x < 20; ++x)
            symbolInk += pixelAt(image, x, y).rgb() != Theme::color(ThemeColor::surface).rgb();
    }
    EXPECT_GT(inked, 10);
    EXPECT_GT(symbolInk, 10);
}

TEST(SettingRow, ACutNoteKeepsItsWholeTextInTheTip)
{
    const QString note = QStringLiteral("After 3 minutes without input. Video and calls keep counting.");
    SettingRow row(QStringLiteral("moon"), QStringLiteral("Breaks"), note, new QCheckBox);
    row.resize(row.sizeHint().width() + 20, row.sizeHint().height());
    row.show();
    EXPECT_TRUE(row.toolTip().isEmpty()) << "nothing is cut at its natural width";

    row.resize(260, row.height());
    EXPECT_EQ(row.toolTip(), QStringLiteral("Breaks\n") + note);
    row.resize(row.sizeHint().width() + 20, row.height());
    EXPECT_TRUE(row.toolTip().isEmpty());
}

TEST(CardTitle, TileIsTheSoftAccent)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        CardTitle title(QStringLiteral("gearshape.fill"), QStringLiteral("General"));
        title.resize(title.sizeHint());
        QImage image(title.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Theme::color(ThemeColor::surface));
        title.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(pixelAt(image, 4, 16).rgb(), Theme::color(ThemeColor::accentSoft).rgb());
        EXPECT_EQ(pixelAt(image, 0, 0).rgb(), Theme::color(ThemeColor::surface).rgb()); // rounded corner
        int symbol = 0;
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                symbol += pixelAt(image, x, y).rgb() == Theme::color(ThemeColor::accentText).rgb();
        EXPECT_GT(symbol, 5);
    }
}

TEST(FlowChips, WrapsItsChipsInTheWidthItGets)
{
    QList<QWidget*> chips;
    for (int i = 0; i < 6; ++i) {
        auto* chip = new QLabel(QStringLiteral("chip"));
        chip->setFixedSize(60, 24);
        chips.append(chip);
    }
    FlowChips flow(chips);
    EXPECT_TRUE(flow.sizePolicy().hasHeightForWidth());
    EXPECT_EQ(flow.heightForWidth(200), 24 + 6 + 24);
    flow.resize(200, flow.heightForWidth(200));
    flow.layout()->activate();
    EXPECT_EQ(chips[3]->geometry(), QRect(0, 30, 60, 24));

    QPointer<QWidget> old = chips[0];
    flow.setChips({ new QLabel(QStringLiteral("one")) });
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(flow.layout()->count(), 1);
}

// The texts are measured once; a new subtitle is measured again, at every
// width asked before it too.
TEST(CardTitle, ANewSubtitleIsMeasuredAgain)
{
    CardTitle title(QStringLiteral("printer.fill"), QStringLiteral("The printer"), QStringLiteral("Short"));
    SettingRow row(QStringLiteral("speaker.wave.2"), QStringLiteral("Printer sound"), QStringLiteral("Short"));
    const int narrow = 220;
    const int oneLine = title.heightForWidth(narrow);
    const int rowWidth = row.sizeHint().width();
    const QString longer
        = QStringLiteral("Your day prints out of the top centre of the screen, every evening, at the time set below");
    title.setSubtitle(longer);
    row.setSubtitle(longer);
    const int wrapped = title.heightForWidth(narrow);
    EXPECT_GT(wrapped, oneLine) << "wrapped onto more lines";
    EXPECT_GT(row.sizeHint().width(), rowWidth);
    title.setSubtitle(longer + QLatin1Char(' ') + longer);
    EXPECT_GT(title.heightForWidth(narrow), wrapped) << "a longer one wraps onto more again";
    title.setSubtitle(QStringLiteral("Short"));
    row.setSubtitle(QStringLiteral("Short"));
    EXPECT_EQ(title.heightForWidth(narrow), oneLine);
    EXPECT_EQ(row.sizeHint().width(), rowWidth);
}
