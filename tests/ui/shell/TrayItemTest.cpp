#include "ui/shell/TrayItem.h"

#include "core/app/AppModelTestSupport.h"
#include "core/app/Updater.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Timers.h"
#include "core/seams/UpdateFeed.h"
#include "platform/fake/FakeStatusItem.h"
#include "ui/kit/AppIcons.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/Theme.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/TrayIcons.h"

#include <QAction>
#include <QPainter>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace {

class TrayItemHostTest : public AppModelFixture {
protected:
    class NoFeed final : public UpdateFeed {
    public:
        void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
    };

    TrayItem::Services services(std::function<std::optional<Appearance>(const QRect&)> look = {})
    {
        TrayItem::Services s;
        s.statusItem = &host;
        s.iconFolder = QStringLiteral("/run/icons");
        s.trayLook = std::move(look);
        s.timers = &timers;
        return s;
    }

    NoFeed feed;
    Updater updater { feed, settings, "1.0" };
    int shows = 0;
    AppActions actions { *model, updater, [this] { ++shows; }, [] { return nullptr; } };
    FakeStatusItem host;
    FakeTimers timers { desk.clock };
};

TEST_F(TrayItemHostTest, TheServedItemCarriesTodaysTimeAndItsOwnGlyphWhilePaused)
{
    at(2026, 3, 10, 12);
    record(QStringLiteral("org.example.Editor"), localTime(2026, 3, 10, 9), 65 * 60);
    model->refresh();
    TrayItem tray(*model, actions, services());
    host.setShown(true);

    StatusItemState state = host.state();
    EXPECT_EQ(state.label, QStringLiteral("1h 05m"));
    EXPECT_EQ(state.iconName, TrayIcons::recordingName());
    EXPECT_EQ(state.iconThemePath, QStringLiteral("/run/icons"));
    EXPECT_FALSE(state.labelGuide.isEmpty());
    EXPECT_EQ(state.toolTip, QStringLiteral("Quorlane \u00B7 1h 05m on screen today"));

    model->tracker().setPaused(true);
    state = host.state();
    EXPECT_EQ(state.label, QStringLiteral("Paused"));
    EXPECT_EQ(state.iconName, TrayIcons::pausedName());
    EXPECT_NE(TrayIcons::pausedName(), TrayIcons::recordingName());
}

TEST_F(TrayItemHostTest, OneItemStandsInTheTrayWhicheverTheHostShows)
{
    TrayItem tray(*model, actions, services());
    EXPECT_FALSE(tray.icon().isVisible()) << "waits for a host before it shows the toolkit's icon";
    timers.advance(1.5);
    EXPECT_TRUE(tray.icon().isVisible()) << "no host took the served item";
    host.setShown(true);
    EXPECT_FALSE(tray.icon().isVisible());
    EXPECT_TRUE(tray.servedItemShown());
    host.setShown(false);
    EXPECT_TRUE(tray.icon().isVisible()) << "the host went away";
}

TEST_F(TrayItemHostTest, TheServedMenuMirrorsTheTrayMenuAndRunsItsCommands)
{
    TrayItem tray(*model, actions, services());
    const QList<StatusMenuEntry> menu = host.state().menu;
    ASSERT_EQ(menu.size(), 6);
    EXPECT_EQ(menu[0].label, actions.openWindow()->text().remove(QLatin1Char('&')));
    EXPECT_TRUE(menu[2].separator);
    EXPECT_TRUE(menu[4].separator);
    host.pick(menu[0].id);
    EXPECT_EQ(shows, 1) << "the first entry opens the window";
    host.click();
    EXPECT_EQ(shows, 2) << "without a panel a click opens the window";
}

// The symbolic icons a host recolours: one colour, the holes (or the pause
// bars) see-through, and the two states told apart.
TEST(TrayIconsTest, TheSymbolicGlyphsKeepTheirHolesAndDiffer)
{
    QImage pictures[2];
    const QPainterPath glyphs[] = { punchedCardGlyph(), pausedCardGlyph() };
    for (int i = 0; i < 2; ++i) {
        QSvgRenderer svg(AppIcons::symbolicSvg(glyphs[i]));
        ASSERT_TRUE(svg.isValid());
        pictures[i] = QImage(160, 160, QImage::Format_ARGB32_Premultiplied);
        pictures[i].fill(Qt::transparent);
        QPainter painter(&pictures[i]);
        svg.render(&painter);
    }
    // The card's bottom-left hole (design 3.1, 4.5 upward) and its paper
    // beside it, in the 16-point icon scaled by 10, the glyph moved 2 across.
    const QPoint hole(int((2 + 0.5 + 2.6 + 0.9) * 10), int((16 - 1.5 - 3.0 - 0.9) * 10));
    const QPoint paper(int((2 + 0.5 + 1.2) * 10), int((16 - 1.5 - 3.0 - 0.9) * 10));
    EXPECT_EQ(qAlpha(pictures[0].pixel(hole)), 0) << "a hole";
    EXPECT_EQ(qAlpha(pictures[0].pixel(paper)), 255) << "the card";
    EXPECT_EQ(QColor(pictures[0].pixel(paper)), QColor(0xbe, 0xbe, 0xbe)) << "the grey hosts replace";
    EXPECT_NE(pictures[0], pictures[1]) << "paused has its own glyph";
}

} // namespace
