#include "ui/card/ShareButton.h"
#include "ui/card/ShareComposer.h"
#include "ui/screens/CardsScreen.h"
#include "ui/screens/TodayScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/theme/Animation.h"
#include "ui/kit/AdaptiveButton.h"

#include <QApplication>
#include <QHBoxLayout>

namespace {

class ShareButtonsTest : public AppModelFixture {
protected:
    ShareButtonsTest()
        : animation(desk.clock)
    {
        at(2026, 3, 20, 12);
        ShareComposerServices sharing;
        sharing.settings = &shareSettings;
        composer = std::make_unique<ShareComposer>(sharing);
        services.share = composer.get();
    }

    int openComposers() const
    {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            open += qobject_cast<ShareComposerWindow*>(w) && w->isVisible();
        return open;
    }

    AnimationDriver animation;
    MemorySettings shareSettings;
    std::unique_ptr<ShareComposer> composer;
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(ShareButtonsTest, TheButtonKeepsItsSizeAndEveryPressOpensOneComposer)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    auto* button = new ShareButton(composer.get(), &row);
    layout->addWidget(button);
    row.resize(900, 200);
    row.show();
    EXPECT_EQ(button->text(), QStringLiteral("Share"));
    EXPECT_EQ(button->symbol(), QStringLiteral("square.and.arrow.up"));
    EXPECT_EQ(button->size(), button->sizeHint()) << "no stretching in a wide row";

    DaySummary day = model->summary(localTime(2026, 3, 19), now());
    button->setSummary(day);
    button->click();
    button->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openComposers(), 1);
    ASSERT_NE(composer->window(), nullptr);
    EXPECT_EQ(composer->window()->summary().day, QStringLiteral("2026-03-19"));

    // Without a composer there is nothing to open: no button.
    ShareButton none(nullptr, &row);
    EXPECT_TRUE(none.isHidden());
}

TEST_F(ShareButtonsTest, TheLiveCardSharesTodayBeforePrintNow)
{
    LiveCardColumn column(*model, desk.clock);
    column.setShareComposer(composer.get());
    column.resize(440, 800);
    column.show();
    column.setSummary(model->summary(localTime(2026, 3, 20), now()));
    ShareButton* share = column.shareButton();
    ASSERT_TRUE(share->isVisible());
    EXPECT_LT(share->geometry().right(), column.printButton()->geometry().left()) << "before Print now";
    share->click();
    ASSERT_NE(composer->window(), nullptr);
    EXPECT_EQ(composer->window()->summary().day, QStringLiteral("2026-03-20"));
}

TEST_F(ShareButtonsTest, TheArchiveSharesTheDayInViewBesideItsPrintButton)
{
    CardsScreen screen(services);
    screen.resize(1100, 900);
    screen.show();
    EXPECT_TRUE(screen.shareButton()->isHidden()) << "nothing in view";

    // A day with too little to print still shares.
    record("org.example.Editor", localTime(2026, 3, 11, 9), 59);
    screen.archive().show(localTime(2026, 3, 11));
    ASSERT_TRUE(screen.shareButton()->isVisible());
    EXPECT_FALSE(screen.printButton()->isEnabled());
    const QRect print = screen.printButton()->geometry(), share = screen.shareButton()->geometry();
    EXPECT_EQ(share.left(), print.right() + 1 + 8);
    EXPECT_NEAR(share.center().y(), print.center().y(), 1);
    screen.shareButton()->click();
    ASSERT_NE(composer->window(), nullptr);
    EXPECT_EQ(composer->window()->summary().day, QStringLiteral("2026-03-11"));
}

} // namespace
