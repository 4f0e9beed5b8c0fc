#include "ui/screens/CardsScreen.h"

#include "core/app/AppModelTestSupport.h"
#include "core/base/Formatters.h"
#include "core/theme/Animation.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Theme.h"
#include "ui/screens/CardsCalendarDays.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

namespace {

class CardsScreenTest : public AppModelFixture {
protected:
    CardsScreenTest()
        : animation(desk.clock)
    {
        at(2026, 3, 20, 12);
    }

    void card(int day, double seconds)
    {
        record("org.example.Editor", localTime(2026, 3, day, 9), seconds);
        db->saveCard(model->summary(localTime(2026, 3, day), now()), localTime(2026, 3, day, 18));
        model->refresh();
    }

    std::unique_ptr<CardsScreen> open()
    {
        auto screen = std::make_unique<CardsScreen>(services);
        screen->resize(1100, 900);
        return screen;
    }

    AnimationDriver animation;
    ScreenServices services { *model, desk.clock, animation };
};

TEST_F(CardsScreenTest, ThePrintButtonFitsTheDayInView)
{
    auto screen = open();
    AdaptiveButton* button = screen->printButton();
    EXPECT_TRUE(button->isHidden()); // nothing in view

    record("org.example.Editor", localTime(2026, 3, 11, 9), 59);
    record("org.example.Editor", localTime(2026, 3, 12, 9), 60);
    screen->archive().show(localTime(2026, 3, 11));
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), "Print this day");
    EXPECT_FALSE(button->isEnabled());
    screen->archive().show(localTime(2026, 3, 12));
    EXPECT_TRUE(button->isEnabled());

    card(2, 3600);
    screen->archive().show(localTime(2026, 3, 2));
    EXPECT_EQ(button->text(), "Reprint");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(printer.days(), QStringList { "2026-03-02" });
}

// The store's worker reads the cards: until they come, the screen does not
// say there are none.
TEST_F(CardsScreenTest, TheEmptyNoteWaitsForTheCardsToBeRead)
{
    model->startStoreWorker();
    model->refresh();
    auto screen = open();
    auto* note = screen->findChild<EmptyNote*>();
    ASSERT_TRUE(note);
    EXPECT_FALSE(model->cardsRead()) << "what the worker read comes through the event loop";
    EXPECT_FALSE(note->isVisibleTo(screen.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->cardsRead(); }, 10000));
    EXPECT_TRUE(note->isVisibleTo(screen.get())) << "read: there are none";
}

TEST_F(CardsScreenTest, TheStackAndThePagerFollowTheCards)
{
    auto screen = open();
    CardsLayout l = screen->currentLayout();
    EXPECT_TRUE(l.empty);
    EXPECT_FALSE(l.pager);

    card(2, 3600);
    l = screen->currentLayout();
    EXPECT_FALSE(l.empty);
    EXPECT_FALSE(l.pager); // one card: no pager row
    EXPECT_TRUE(l.tonight);
    EXPECT_TRUE(l.olderPeek.isEmpty());

    card(3, 1800);
    card(4, 600);
    l = screen->currentLayout();
    EXPECT_TRUE(l.pager);
    ASSERT_EQ(l.thumbnails.size(), 3);
    // The oldest on the left, the newest on the right.
    EXPECT_LT(l.thumbnails[2].left(), l.thumbnails[0].left());
    EXPECT_FALSE(l.olderPeek.isEmpty());

    // Left Arrow starts the turn towards the older card.
    QTest::keyClick(screen.get(), Qt::Key_Left);
    desk.clock.advance(1);
    EXPECT_DOUBLE_EQ(screen->archive().dragX(), -700);
}

TEST_F(CardsScreenTest, TheStripAndTheRaisedThumbnailFollowTheCardWithSprings)
{
    for (int day = 2; day <= 14; ++day)
        card(day, 600 * day);
    auto screen = open();
    screen->show();
    ASSERT_TRUE(screen->currentLayout().pager);
    // It opens on the newest card, at the right-hand end, without motion.
    const double start = screen->stripScroll();
    EXPECT_GT(start, 0);
    EXPECT_DOUBLE_EQ(start, screen->stripScrollTarget());
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(0), 8);

    // A calendar day with a card: the strip glides to the oldest.
    screen->archive().show(localTime(2026, 3, 2));
    ASSERT_EQ(screen->archive().index(), 12);
    EXPECT_DOUBLE_EQ(screen->stripScrollTarget(), 0);
    EXPECT_DOUBLE_EQ(screen->stripScroll(), start);
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(12), 0);
    desk.clock.advance(0.12);
    EXPECT_GT(screen->stripScroll(), 0);
    EXPECT_LT(screen->stripScroll(), start);
    EXPECT_GT(screen->thumbnailLift(12), 0);
    EXPECT_LT(screen->thumbnailLift(0), 8);
    desk.clock.advance(2);
    EXPECT_NEAR(screen->stripScroll(), 0, 1e-6);
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(12), 8);
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(0), 0);

    // A preview lowers the raised one; reduced motion moves at once.
    animation.setReduceMotion(true);
    screen->archive().show(localTime(2026, 3, 18));
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(12), 0);
    screen->archive().show(localTime(2026, 3, 14));
    EXPECT_DOUBLE_EQ(screen->stripScroll(), start);
    EXPECT_DOUBLE_EQ(screen->thumbnailLift(0), 8);
}

TEST_F(CardsScreenTest, HoverHelpNamesButtonsNeighboursAndThumbnails)
{
    card(2, 3600);
    card(3, 1800);
    card(4, 600);
    // Page turns finish at once.
    CardsScreen turning(services, [](double, std::function<void()> job) { job(); });
    turning.resize(1100, 900);
    auto* screen = &turning;
    screen->archive().arrowKey(-1);
    ASSERT_EQ(screen->archive().index(), 1);
    const CardsLayout l = screen->currentLayout();
    EXPECT_EQ(screen->helpAt(l.olderButton.center()), "Older");
    EXPECT_EQ(screen->helpAt(l.newerButton.center()), "Newer");
    EXPECT_EQ(screen->helpAt(l.thumbnails[2].center()), formatLongDay(QDate(2026, 3, 2)));
    // The neighbours' inner halves, turned towards the front card.
    EXPECT_EQ(screen->helpAt(l.olderPeek.topRight() + QPointF(-80, 40)), "Older card");
    EXPECT_EQ(screen->helpAt(l.newerPeek.topLeft() + QPointF(80, 40)), "Newer card");
    EXPECT_EQ(screen->helpAt(l.front.center()), "");

    // The newer neighbour reaches under the side column: a day clicked
    // there is the calendar's, not a page turn.
    const QRectF day18 = l.dayCells[17];
    ASSERT_GT(day18.center().x(), l.newerPeek.left());
    ASSERT_LT(day18.center().x(), l.newerPeek.right());
    ASSERT_GT(day18.center().y(), l.newerPeek.top());
    EXPECT_EQ(screen->helpAt(day18.center()), "");
    QTest::mouseClick(screen, Qt::LeftButton, {}, day18.center().toPoint());
    ASSERT_TRUE(screen->archive().preview());
    EXPECT_EQ(screen->archive().preview()->day, "2026-03-18");
    EXPECT_EQ(screen->archive().index(), 1);
}

TEST_F(CardsScreenTest, ThePagerButtonsAreRoundGlass)
{
    const ScopedAppearance light(Appearance::light);
    card(2, 3600);
    card(3, 1800);
    auto screen = open();
    screen->show();
    QImage picture(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&picture);
    const CardsLayout l = screen->currentLayout();
    ASSERT_TRUE(l.pager);
    // Inside the circle, clear of the chevron, the glass; the ground beside
    // it is another tone, and the corner of the button's square is ground.
    const QPoint glass = l.olderButton.center().toPoint() + QPoint(-9, -6);
    const QPoint corner = l.olderButton.topLeft().toPoint() + QPoint(1, 1);
    const QPoint beside = l.olderButton.center().toPoint() - QPoint(30, 0);
    EXPECT_NE(picture.pixelColor(glass).rgb(), picture.pixelColor(beside).rgb());
    EXPECT_NE(picture.pixelColor(glass).rgb(), picture.pixelColor(corner).rgb());
}

TEST_F(CardsScreenTest, TheFrontCardAndTheCalendarArePainted)
{
    const ScopedAppearance light(Appearance::light);
    card(2, 3600);
    card(3, 1800);
    auto screen = open();
    QImage picture(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&picture);
    const CardsLayout l = screen->currentLayout();
    // The card's paper, not the screen's ground, in the middle of the front card.
    const QColor ground = picture.pixelColor(int(l.main.left() + 10), int(l.main.bottom() - 10));
    const QColor paper = picture.pixelColor(l.front.center().toPoint());
    EXPECT_NE(paper, ground);
    // 2 March had an hour, the busiest day: its tile is the full accent.
    const QColor busiest = picture.pixelColor(l.dayCells[1].topLeft().toPoint() + QPoint(4, 4));
    EXPECT_EQ(busiest.rgb(), Theme::color(ThemeColor::accent).rgb());
}

} // namespace

namespace {

// The calendar's days from the keyboard: Tab reaches them, the arrows move
// a day or a week (into the month before at the first day, never past this
// month), Return and Space bring the day into view, and the screen's own
// arrows (turning cards) are not taken from it meanwhile.
TEST_F(CardsScreenTest, TheCalendarDaysTakeTheArrowsAndReturnPicks)
{
    card(2, 3600);
    card(3, 1800);
    auto screen = open();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    CardsCalendarDays* days = screen->calendarDays();
    KeyboardFocus::focusByKey(days);
    ASSERT_TRUE(days->hasFocus());
    // The day in view is where the keyboard starts.
    EXPECT_EQ(days->focusedDate(), QDate(2026, 3, 3));
    EXPECT_TRUE(KeyboardFocus::shows(days));

    const struct {
        Qt::Key key;
        QDate date;
    } steps[] = {
        { Qt::Key_Right, QDate(2026, 3, 4) },
        { Qt::Key_Down, QDate(2026, 3, 11) },
        { Qt::Key_Left, QDate(2026, 3, 10) },
        { Qt::Key_Up, QDate(2026, 3, 3) },
        { Qt::Key_End, QDate(2026, 3, 31) },
        // This is the last month there is: the focus stays.
        { Qt::Key_Right, QDate(2026, 3, 31) },
        { Qt::Key_Home, QDate(2026, 3, 1) },
        // Into February, whose calendar comes with it.
        { Qt::Key_Left, QDate(2026, 2, 28) },
        { Qt::Key_Down, QDate(2026, 3, 7) },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.date.toString(Qt::ISODate).toStdString());
        QTest::keyClick(days, step.key);
        EXPECT_EQ(days->focusedDate(), step.date);
        EXPECT_EQ(screen->archive().month().month(), step.date.month());
        EXPECT_TRUE(days->hasFocus());
    }

    // Return brings the day into view: its card, else a preview of it.
    QTest::keyClick(days, Qt::Key_Home);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    ASSERT_TRUE(screen->archive().current());
    EXPECT_EQ(screen->archive().current()->day, "2026-03-02");
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Space);
    ASSERT_TRUE(screen->archive().preview());
    EXPECT_EQ(screen->archive().preview()->dayStart, localTime(2026, 3, 4));
    // A day still to come shows nothing.
    QTest::keyClick(days, Qt::Key_End);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_EQ(screen->archive().preview()->dayStart, localTime(2026, 3, 4));
}

// Every part of the screen a pointer uses is a named stop for Tab, in the
// order they stand (pager, month buttons, days, print and share); Space
// presses it, and the arrows on any of them still turn the cards.
TEST_F(CardsScreenTest, TabReachesThePagerAndTheMonthButtons)
{
    card(2, 3600);
    card(3, 1800);
    // A page turn finishes at once.
    auto screen = std::make_unique<CardsScreen>(services, [](double, std::function<void()> job) { job(); });
    screen->resize(1100, 900);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));

    const auto nameOf = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return face ? face->text(QAccessible::Name) : QString();
    };
    QStringList stops;
    QWidget* first = nullptr;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.get(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (focus == first)
            break;
        if (!first)
            first = focus;
        EXPECT_TRUE(KeyboardFocus::shows(focus)) << nameOf(focus).toStdString();
        stops.append(nameOf(focus));
    }
    // The newest card is in view: Newer has nowhere to go.
    // This month is the last there is: Next month has nowhere to go either
    // (and with no composer there is no Share).
    const QStringList expected = { "Older", "Tuesday 3 March", "Previous month", "March 2026", "Reprint" };
    QStringList named;
    for (const QString& stop : stops)
        if (expected.contains(stop))
            named.append(stop);
    EXPECT_EQ(named, expected) << stops.join(" | ").toStdString();
    EXPECT_FALSE(stops.contains(QString())) << stops.join(" | ").toStdString();

    const auto stop = [&](const QString& name) -> QAbstractButton* {
        for (auto* button : screen->findChildren<QAbstractButton*>())
            if (button->accessibleName() == name && button->isVisible())
                return button;
        return nullptr;
    };
    QAbstractButton* back = stop("Previous month");
    ASSERT_NE(back, nullptr);
    KeyboardFocus::focusByKey(back);
    QTest::keyClick(back, Qt::Key_Space);
    EXPECT_EQ(screen->archive().month().month(), 2);
    QTest::keyClick(back, Qt::Key_Left);
    ASSERT_TRUE(screen->archive().current());
    EXPECT_EQ(screen->archive().current()->day, "2026-03-02");
    QAbstractButton* newer = stop("Newer");
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(newer->isEnabled());
    KeyboardFocus::focusByKey(newer);
    QTest::keyClick(newer, Qt::Key_Space);
    EXPECT_EQ(screen->archive().current()->day, "2026-03-03");
}

TEST(CardsLayoutTest, TheSideColumnScrollsWhereTheWindowIsTooShortForTheDetailsButtons)
{
    const struct {
        const char* name;
        QSizeF size;
    } sizes[] = {
        { "the design's window", QSizeF(1100, 860) },
        { "the least window", QSizeF(880, 680) },
        { "960 x 540 points", QSizeF(760, 470) },
        { "1280 x 720 over a 36-point panel", QSizeF(1080, 600) },
    };
    for (const auto& size : sizes) {
        for (const double scroll : { 0.0, 120.0, 10000.0 }) {
            for (const int blanks : { 0, 6 }) {
                SCOPED_TRACE(testing::Message() << size.name << ", scrolled " << scroll << ", " << blanks << " blanks");
                CardsLayoutInput in;
                in.size = size.size;
                in.leadingBlanks = blanks;
                in.days = 31;
                in.sideScroll = scroll;
                in.figuresHeight = 44;
                in.actionsHeight = 28;
                const CardsLayout l = layoutCards(in);
                const double most = std::max(0.0, l.sideContentHeight - l.side.height());
                EXPECT_DOUBLE_EQ(l.sideScroll, std::min(scroll, most));
                // In order down the column, whatever the scroll.
                EXPECT_LT(l.monthTitle.bottom(), l.dayCells.first().top());
                EXPECT_LT(l.dayCells.last().bottom(), l.divider.top());
                EXPECT_LE(l.divider.bottom(), l.detail.top());
                EXPECT_LE(l.detail.top(), l.figures.top());
                EXPECT_LE(l.figures.bottom(), l.actions.top());
                EXPECT_LE(l.actions.bottom(), l.detail.bottom());
                // Scrolled to its end, the buttons are on screen; unscrolled, the
                // month's title is.
                if (l.sideScroll == most) {
                    EXPECT_LE(l.actions.bottom(), l.side.bottom()) << "the buttons in the window";
                }
                if (l.sideScroll == 0) {
                    EXPECT_GE(l.monthTitle.top(), l.side.top());
                }
                // A column that fits does not scroll at all.
                if (l.sideContentHeight <= l.side.height()) {
                    EXPECT_EQ(l.sideScroll, 0);
                    EXPECT_LE(l.actions.bottom(), l.side.bottom());
                }
            }
        }
    }
}

TEST_F(CardsScreenTest, InAShortWindowTabAndTheWheelBringTheDetailsButtonsIntoView)
{
    card(2, 3600);
    card(3, 1800);
    auto screen = std::make_unique<CardsScreen>(services, [](double, std::function<void()> job) { job(); });
    screen->resize(760, 470);
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    AdaptiveButton* reprint = screen->printButton();
    ASSERT_TRUE(reprint->isVisible());
    EXPECT_GT(reprint->geometry().bottom(), screen->height()) << "the test's window is short enough";

    for (int i = 0; i < 12 && QApplication::focusWidget() != reprint; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), reprint);
    EXPECT_TRUE(screen->rect().contains(reprint->geometry())) << "Tab scrolled the side column";
    EXPECT_GT(screen->sideScroll(), 0);

    // The wheel over the side column takes it back to the month.
    const QPointF over(screen->width() - 100, 200);
    QWheelEvent up(over, screen->mapToGlobal(over), QPoint(), QPoint(0, 1200), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(screen.get(), &up);
    EXPECT_EQ(screen->sideScroll(), 0);
    EXPECT_GE(screen->currentLayout().monthTitle.top(), 0);
    QWheelEvent down(over, screen->mapToGlobal(over), QPoint(), QPoint(0, -1200), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(screen.get(), &down);
    EXPECT_TRUE(screen->rect().contains(reprint->geometry())) << "the wheel scrolled to the end";
}

// A screen reader finds the month as a list of its days, each with its date,
// its time and its card, the day in view selected, the days to come
// unavailable, and the focused day followed.
TEST_F(CardsScreenTest, EachCalendarDayIsAnAccessibleChild)
{
    card(2, 3600);
    auto screen = open();
    screen->show();
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    CardsCalendarDays* days = screen->calendarDays();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(days);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "March 2026");
    ASSERT_EQ(list->childCount(), 31);

    QAccessibleInterface* second = list->child(1);
    EXPECT_EQ(second->role(), QAccessible::ListItem);
    EXPECT_EQ(second->text(QAccessible::Name),
        formatLongDay(QDate(2026, 3, 2)) + ", 1h 00m, " + CardsTexts::cardCaption(*screen->archive().currentEntry()));
    EXPECT_TRUE(second->state().selected);
    EXPECT_EQ(list->indexOfChild(second), 1);
    EXPECT_EQ(second->parent(), list);
    EXPECT_EQ(list->childAt(second->rect().center().x(), second->rect().center().y()), second);
    EXPECT_EQ(
        list->child(19)->text(QAccessible::Name), formatLongDay(QDate(2026, 3, 20)) + ", Nothing recorded, Today");
    EXPECT_FALSE(list->child(19)->state().disabled);
    EXPECT_TRUE(list->child(20)->state().disabled) << "the 21st is still to come";

    KeyboardFocus::focusByKey(days);
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(list->focusChild(), list->child(2));
    EXPECT_TRUE(list->child(2)->state().focused);
    EXPECT_FALSE(second->state().focused);

    // Pressing a day through its action brings it into view.
    list->child(6)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(screen->archive().preview());
    EXPECT_EQ(screen->archive().preview()->dayStart, localTime(2026, 3, 7));
}

// A refresh keeps the user's place: the card in front (even when a new card
// comes in before it), the scroll of the stack and of the strip, the raised
// thumbnail and the day tip under the pointer, whose figure follows the
// day's new time; a preview of today follows today's time.
TEST_F(CardsScreenTest, ARefreshKeepsThePlaceAndUpdatesTheFigures)
{
    for (int day = 2; day <= 14; ++day)
        card(day, 600 * day);
    CardsScreen screen(services, [](double, std::function<void()> job) { job(); });
    // Short enough that the card is taller than its area.
    screen.resize(1100, 520);
    FloatingTipHost host(&screen, &animation);
    animation.setReduceMotion(true);
    screen.show();
    for (int i = 0; i < 3; ++i)
        screen.archive().arrowKey(-1);
    ASSERT_EQ(screen.archive().index(), 3);
    EXPECT_EQ(screen.archive().current()->day, "2026-03-11");

    // The card is taller than its area: scrolled down a little.
    CardsLayout l = screen.currentLayout();
    const QPointF inStack = l.stackArea.center();
    QWheelEvent wheel(inStack, screen.mapToGlobal(inStack), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&screen, &wheel);
    const double scrolled = screen.stackScroll();
    ASSERT_GT(scrolled, 0);
    const double strip = screen.stripScroll();

    // Pointing at 11 March in the calendar.
    l = screen.currentLayout();
    const QPointF day11 = l.dayCells[10].center();
    QMouseEvent move(QEvent::MouseMove, day11, screen.mapToGlobal(day11), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&screen, &move);
    ASSERT_EQ(host.placedTips().size(), 1);
    const TipViewPtr before = host.placedTips().first().view;
    EXPECT_EQ(screen.monthGrid().cells[10].helpValue, "1h 50m");

    // More time on the 11th, then tonight's card of the 15th comes in at the
    // front of the list.
    record("org.example.Editor", localTime(2026, 3, 11, 20), 600);
    model->refresh();
    EXPECT_EQ(screen.monthGrid().cells[10].helpValue, "2h 00m");
    ASSERT_EQ(host.placedTips().size(), 1);
    EXPECT_NE(host.placedTips().first().view, before) << "the tip shows the new figure";
    card(15, 900);
    ASSERT_EQ(screen.archive().index(), 4);
    EXPECT_EQ(screen.archive().current()->day, "2026-03-11");
    EXPECT_DOUBLE_EQ(screen.stackScroll(), scrolled);
    EXPECT_DOUBLE_EQ(screen.stripScroll(), strip);
    EXPECT_DOUBLE_EQ(screen.thumbnailLift(4), 8);
    EXPECT_DOUBLE_EQ(screen.thumbnailLift(3), 0);
    EXPECT_EQ(host.placedTips().size(), 1);

    // Today's preview gains today's new time at the next refresh.
    screen.archive().show(localTime(2026, 3, 20));
    ASSERT_TRUE(screen.archive().preview());
    const double today = screen.archive().preview()->total;
    record("org.example.Editor", localTime(2026, 3, 20, 10), 1200);
    model->refresh();
    ASSERT_TRUE(screen.archive().preview());
    EXPECT_DOUBLE_EQ(screen.archive().preview()->total, today + 1200);
}

// The selected thumbnail stands on the accent, with the accent's shadow
// under it; the others lie flat.
TEST_F(CardsScreenTest, TheSelectedThumbnailHasTheAccentsShadow)
{
    const ScopedAppearance light(Appearance::light);
    card(2, 3600);
    card(3, 1800);
    auto screen = open();
    animation.setReduceMotion(true);
    screen->show();
    QImage picture(screen->size(), QImage::Format_ARGB32_Premultiplied);
    screen->render(&picture);
    const CardsLayout l = screen->currentLayout();
    ASSERT_TRUE(l.pager);
    // The newest (index 0) is selected and raised 8 pt.
    const QRectF selected = l.thumbnails[0].translated(0, -8);
    const QRectF other = l.thumbnails[1];
    const QColor below = picture.pixelColor(QPointF(selected.center().x(), selected.bottom() + 5).toPoint());
    const QColor belowOther = picture.pixelColor(QPointF(other.center().x(), other.bottom() + 5).toPoint());
    EXPECT_NE(below.rgb(), belowOther.rgb()) << "a tinted shadow under the selected one";
    EXPECT_GT(below.blueF() - below.redF(), belowOther.blueF() - belowOther.redF());
}

} // namespace
