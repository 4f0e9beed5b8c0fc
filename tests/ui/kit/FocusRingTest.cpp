#include "ui/kit/FocusRing.h"
#include "PixelProbe.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window that keeps the arrow keys its children pass on.
class Host : public QWidget {
public:
    QList<int> arrows;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        arrows.append(event->key());
        event->accept();
    }
};

void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

int accentPixels(const QImage& image)
{
    const QRgb accent = Theme::color(ThemeColor::accent).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += pixelAt(image, x, y).rgb() == accent;
    return n;
}

QImage rendered(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(ThemeColor::surface));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct ControlCase {
    const char* name;
    std::function<QAbstractButton*(QWidget*)> make;
};

} // namespace

TEST(KeyboardFocus, ControlsComeByTabNotByClickPressOnReturnAndPassArrowsOn)
{
    const ControlCase cases[] = {
        { "button", [](QWidget* p) { return new AdaptiveButton(QStringLiteral("Reprint"), true, p); } },
        { "switch", [](QWidget* p) { return new Switch(p); } },
        { "painted",
            [](QWidget* p) {
                auto* b = new PaintedButton(p);
                b->setFixedSize(24, 24);
                return b;
            } },
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto* layout = new QVBoxLayout(&host);
        auto* field = new QLineEdit(&host);
        layout->addWidget(field);
        QAbstractButton* control = c.make(&host);
        layout->addWidget(control);
        activate(host);
        field->setFocus(Qt::OtherFocusReason);

        // A click leaves the focus where it was.
        QSignalSpy clicked(control, &QAbstractButton::clicked);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_FALSE(KeyboardFocus::shows(control));

        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_TRUE(KeyboardFocus::shows(control));

        for (Qt::Key key : { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down })
            QTest::keyClick(control, key);
        EXPECT_EQ(host.arrows, (QList<int> { Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down }));
        EXPECT_TRUE(control->hasFocus()) << "arrows never move the focus between buttons";

        QTest::keyClick(control, Qt::Key_Return);
        QTest::keyClick(control, Qt::Key_Space);
        EXPECT_EQ(clicked.count(), 3);

        // Focus that a program gives (a click on the screen behind) shows
        // no ring.
        field->setFocus(Qt::OtherFocusReason);
        control->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(KeyboardFocus::shows(control));
    }
}

TEST(KeyboardFocus, TheRingIsTheAccentOnlyForKeyboardFocusInBothAppearances)
{
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        ScopedAppearance scoped(appearance);
        for (bool prominent : { false, true }) {
            SCOPED_TRACE(prominent ? "prominent" : "plain");
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* field = new QLineEdit(&window);
            layout->addWidget(field);
            auto* button = new AdaptiveButton(QStringLiteral("Print this day"), prominent, &window);
            layout->addWidget(button);
            activate(window);
            field->setFocus(Qt::OtherFocusReason);
            const QImage before = rendered(*button);
            button->setFocus(Qt::MouseFocusReason);
            EXPECT_EQ(rendered(*button), before);
            field->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(field, Qt::Key_Tab);
            ASSERT_TRUE(KeyboardFocus::shows(button));
            const QImage focused = rendered(*button);
            EXPECT_NE(focused, before);
            EXPECT_GT(accentPixels(focused), 2 * button->width());
            // Along the top edge: the accent, then a line of the window's
            // colour that keeps the ring apart from an accent face.
            const int x = button->width() / 2;
            const int top = (button->height() - int(buttonMetrics(ControlSize::regular).height)) / 2;
            EXPECT_EQ(pixelAt(focused, x, top).rgb(), Theme::color(ThemeColor::accent).rgb());
            EXPECT_EQ(pixelAt(focused, x, top + 2).rgb(), Theme::color(ThemeColor::surface).rgb());
        }
    }
}

TEST(KeyboardFocus, ABusyButtonHandsTheFocusOnWithoutScrollingThePage)
{
    QWidget window;
    window.resize(300, 200);
    auto* outer = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea(&window);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* again = new AdaptiveButton(QStringLiteral("Write it again"), false, page);
    column->addWidget(again);
    column->addSpacing(900);
    auto* below = new AdaptiveButton(QStringLiteral("Far below"), false, page);
    column->addWidget(below);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    activate(window);
    KeyboardFocus::focusByKey(again);
    ASSERT_TRUE(again->hasFocus());
    scroll->verticalScrollBar()->setValue(40);

    again->setEnabled(false);
    EXPECT_FALSE(again->hasFocus());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 40);

    // Tab still brings the next control into view.
    again->setEnabled(true);
    KeyboardFocus::focusByKey(again);
    QTest::keyClick(again, Qt::Key_Tab);
    EXPECT_TRUE(below->hasFocus());
    EXPECT_GT(scroll->verticalScrollBar()->value(), 40);
}

// A control that goes, or is disabled, while it holds the keyboard hands it
// to the next stop of its own view in reading order, ring and all (the
// window's chain, in the order things were made, would reach another view
// first); the last stop hands it back to the one before. A view left with
// no stop keeps the keys itself and gives them back to the control once it
// is enabled again.
TEST(KeyboardFocus, AControlThatGoesOrIsDisabledHandsTheKeyboardOnWithinItsView)
{
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* view = new QWidget(&window);
    KeyboardFocus::followReadingOrder(view);
    auto* column = new QVBoxLayout(view);
    auto* card = new QWidget(view);
    auto* cardRow = new QHBoxLayout(card);
    auto* ask = new AdaptiveButton(QStringLiteral("Ask"), false, card);
    auto* again = new AdaptiveButton(QStringLiteral("Again"), false, card);
    cardRow->addWidget(ask);
    cardRow->addWidget(again);
    auto* sidebar = new AdaptiveButton(QStringLiteral("Sidebar"), false, &window);
    auto* below = new AdaptiveButton(QStringLiteral("Below"), false, view);
    auto* last = new AdaptiveButton(QStringLiteral("Last"), false, view);
    column->addWidget(card);
    column->addWidget(below);
    column->addWidget(last);
    row->addWidget(sidebar);
    row->addWidget(view);
    auto* lonely = new QWidget(&window);
    lonely->setFocusPolicy(Qt::ClickFocus);
    KeyboardFocus::followReadingOrder(lonely);
    auto* punch = new AdaptiveButton(QStringLiteral("Punch in"), true, lonely);
    auto* lonelyColumn = new QVBoxLayout(lonely);
    lonelyColumn->addWidget(punch);
    row->addWidget(lonely);
    activate(window);
    const auto heldBy
        = [](QWidget* control) { return QApplication::focusWidget() == control && KeyboardFocus::shows(control); };

    KeyboardFocus::focusByKey(again);
    card->hide();
    EXPECT_TRUE(heldBy(below)) << "the card went: the stop after it";
    KeyboardFocus::focusByKey(below);
    below->setEnabled(false);
    EXPECT_TRUE(heldBy(last)) << "disabled: the stop after it";
    below->setEnabled(true);
    EXPECT_TRUE(heldBy(last)) << "a control enabled again takes nothing back from a stop";
    last->hide();
    EXPECT_TRUE(heldBy(below)) << "the last stop: the one before it";
    card->show();
    below->setEnabled(false);
    EXPECT_TRUE(heldBy(again));

    // A view with no other stop.
    KeyboardFocus::focusByKey(punch);
    punch->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), lonely) << "the view keeps the keys";
    punch->setEnabled(true);
    EXPECT_TRUE(heldBy(punch)) << "given back, ring and all";
    punch->setEnabled(false);
    KeyboardFocus::focusByKey(ask);
    punch->setEnabled(true);
    EXPECT_TRUE(heldBy(ask)) << "the user moved on meanwhile";
}

TEST(KeyboardFocus, ASymbolOnlyControlIsNamedByItsTipUntilGivenAName)
{
    PaintedButton button;
    button.setToolTip(QStringLiteral("Pause tracking"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Pause tracking"));
    button.setToolTip(QStringLiteral("Resume <b>tracking</b>"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Resume tracking"));
    button.setAccessibleName(QStringLiteral("Recording"));
    button.setToolTip(QStringLiteral("Pause tracking"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Recording"));
}

TEST(KeyboardFocus, ArrowsMoveWithinAGroupAndStopAtItsEnds)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    layout->addWidget(field);
    QList<AdaptiveButton*> segments;
    for (const char* title : { "Today", "This week", "Hidden", "All time" }) {
        auto* segment = new AdaptiveButton(QString::fromUtf8(title), false, &window);
        KeyboardFocus::joinGroup(segment);
        layout->addWidget(segment);
        segments.append(segment);
    }
    segments[2]->hide(); // a hidden member is stepped over
    activate(window);
    KeyboardFocus::focusByKey(segments[0]);

    const struct {
        Qt::Key key;
        int focused;
    } steps[] = {
        { Qt::Key_Left, 0 }, // the first stays
        { Qt::Key_Right, 1 },
        { Qt::Key_Right, 3 },
        { Qt::Key_Down, 3 }, // the last stays
        { Qt::Key_Up, 1 },
    };
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), segments[step.focused]) << QTest::toString(step.key);
        EXPECT_TRUE(KeyboardFocus::shows(segments[step.focused]));
    }
    QSignalSpy clicked(segments[1], &QAbstractButton::clicked);
    QTest::keyClick(segments[1], Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

// Every way the focus can move, from every place the page can stand: the
// keyboard's moves bring the control into view, whole with room for its
// ring; a window, popup or dialog that gives the focus back, a click and a
// move the program makes on its own (a screen built anew) leave the page
// where the user put it.
TEST(KeyboardFocus, OnlyTheKeyboardBringsTheFocusIntoView)
{
    QWidget window;
    window.resize(300, 240);
    auto* outer = new QVBoxLayout(&window);
    auto* outside = new AdaptiveButton(QStringLiteral("Print now"), false, &window);
    outer->addWidget(outside);
    auto* scroll = new ScrollPage(&window);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addSpacing(900);
    auto* field = new QLineEdit(page);
    KeyboardFocus::installField(field);
    auto* offers = new QCompleter(QStringList { "qwen3", "llama3" }, field);
    offers->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    field->setCompleter(offers);
    column->addWidget(field);
    auto* far = new AdaptiveButton(QStringLiteral("Far below"), false, page);
    column->addWidget(far);
    auto* after = new AdaptiveButton(QStringLiteral("After"), false, page);
    column->addWidget(after);
    column->addSpacing(900);
    auto* tall = new PaintedButton(page);
    tall->setFixedSize(60, 700);
    column->addWidget(tall);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    activate(window);
    QWidget other;
    other.resize(100, 100);
    QScrollBar* bar = scroll->verticalScrollBar();
    const auto seen = [&](QWidget* w) {
        const QRect box(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        return scroll->viewport()->rect().intersected(box);
    };

    struct Way {
        const char* name;
        QWidget* target;
        bool keyboard;
        std::function<void()> before; // where the focus is before the move
        std::function<void()> move;
        // The control on the page the places are taken around, when the
        // focus leaves the page.
        QWidget* left = nullptr;
    };
    const auto elsewhere = [&] { outside->setFocus(Qt::OtherFocusReason); };
    const Way ways[] = {
        { "Tab", far, true, [&] { field->setFocus(Qt::OtherFocusReason); },
            [&] { QTest::keyClick(field, Qt::Key_Tab); } },
        { "Shift+Tab", far, true, [&] { after->setFocus(Qt::OtherFocusReason); },
            [&] { QTest::keyClick(after, Qt::Key_Backtab); } },
        // The page is the keyboard's no longer: it stays where the wheel
        // put it, not brought back to the control Tab left.
        { "Tab out of the page", outside, false, [&] { KeyboardFocus::focusByKey(tall); },
            [&] { QTest::keyClick(tall, Qt::Key_Tab); }, tall },
        { "a shortcut (a label's mnemonic)", far, true, elsewhere, [&] { far->setFocus(Qt::ShortcutFocusReason); } },
        { "a key the app acts on (F6, a group's arrows)", far, true, elsewhere,
            [&] { KeyboardFocus::focusByKey(far); } },
        { "Tab while the field's offers were open", far, true,
            [&] {
                KeyboardFocus::focusByKey(field);
                offers->complete();
            },
            [&] {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(offers->popup()));
                QTest::keyClick(offers->popup(), Qt::Key_Tab);
            } },
        { "the window made active again", far, false, [&] { far->setFocus(Qt::OtherFocusReason); },
            [&] {
                activate(other);
                activate(window);
            } },
        { "a popup that closes", far, false, [&] { far->setFocus(Qt::OtherFocusReason); },
            [&] {
                QWidget popup(&window, Qt::Popup);
                popup.resize(80, 40);
                popup.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
                popup.close();
            } },
        { "a popover that held the keyboard gives it back", far, false, [&] { far->setFocus(Qt::OtherFocusReason); },
            [&] {
                QWidget popover(&window, Qt::Popup);
                auto* inside = new AdaptiveButton(QStringLiteral("Send"), false, &popover);
                popover.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
                KeyboardFocus::focusByKey(inside);
                popover.close();
                // As the Ask button takes the keys back from its panel.
                far->setFocus(Qt::PopupFocusReason);
            } },
        { "a dialog that closes", far, false, [&] { far->setFocus(Qt::OtherFocusReason); },
            [&] {
                QDialog dialog(&window);
                QTimer::singleShot(0, &dialog, &QDialog::reject);
                dialog.exec();
                activate(window);
            } },
        { "a click", field, false, elsewhere,
            [&] { QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center()); } },
        { "a screen built anew", far, false, elsewhere, [&] { far->setFocus(Qt::OtherFocusReason); } },
        { "the keyboard passed on by the program", far, false, elsewhere, [&] { KeyboardFocus::passKeyboard(far); } },
    };
    for (const Way& way : ways) {
        QWidget* near = way.left ? way.left : way.target;
        const int top = near->mapTo(page, QPoint(0, 0)).y();
        const int height = scroll->viewport()->height();
        const struct {
            const char* name;
            int value;
        } places[] = {
            { "the page at its top", 0 },
            { "the page at its end", bar->maximum() },
            { "the control cut by the page's foot", top - height + near->height() / 2 },
            { "the control cut by the page's head", top + near->height() / 2 },
        };
        for (const auto& place : places) {
            SCOPED_TRACE(testing::Message() << way.name << ", " << place.name);
            activate(window);
            way.before();
            bar->setValue(place.value);
            const int value = bar->value();
            way.move();
            ASSERT_EQ(QApplication::focusWidget(), way.target);
            if (way.keyboard) {
                EXPECT_EQ(seen(way.target).size(), way.target->size()) << "whole";
                EXPECT_GE(seen(way.target).top(), 2) << "with room for its ring";
                EXPECT_LE(seen(way.target).bottom(), height - 3) << "with room for its ring";
            } else {
                EXPECT_EQ(bar->value(), value) << "the page stays";
            }
        }
    }

    // A control taller than the area shows from its start.
    bar->setValue(0);
    KeyboardFocus::focusByKey(tall);
    EXPECT_EQ(seen(tall).top(), tall->mapTo(scroll->viewport(), QPoint(0, 0)).y());
    EXPECT_GT(seen(tall).height(), 0);
}

TEST(KeyboardFocus, TabFollowsTheLayoutsNotTheOrderControlsWereMade)
{
    QWidget window;
    KeyboardFocus::followReadingOrder(&window);
    auto* column = new QVBoxLayout(&window);
    auto* top = new AdaptiveButton(QStringLiteral("Top"), false, &window);
    column->addWidget(top);
    auto* rowHost = new QWidget(&window);
    auto* row = new QHBoxLayout(rowHost);
    column->addWidget(rowHost);
    auto* bottom = new AdaptiveButton(QStringLiteral("Bottom"), false, &window);
    column->addWidget(bottom);
    // Made last, laid out between the others: a row's left end and the
    // chips a refresh builds anew.
    auto* right = new AdaptiveButton(QStringLiteral("Right"), false, rowHost);
    row->addWidget(right);
    auto* left = new AdaptiveButton(QStringLiteral("Left"), false, rowHost);
    row->insertWidget(0, left);
    activate(window);

    KeyboardFocus::focusByKey(top);
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << static_cast<QAbstractButton*>(QApplication::focusWidget())->text();
    }
    EXPECT_EQ(order, (QStringList { "Left", "Right", "Bottom", "Top" }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), bottom);
    EXPECT_EQ(KeyboardFocus::firstStop(rowHost), left);
}

// A click on one of a group while another of it holds the keyboard takes
// the keyboard along, so the ring never stays on the choice the click
// left; a click from outside the group leaves the focus where it was.
TEST(KeyboardFocus, AClickInAGroupTakesTheKeyboardFromTheControlItLeft)
{
    for (const auto stops : { KeyboardFocus::GroupStops::each, KeyboardFocus::GroupStops::one }) {
        SCOPED_TRACE(stops == KeyboardFocus::GroupStops::one ? "one stop" : "a stop each");
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(field);
        QList<PaintedButton*> segments;
        for (int i = 0; i < 3; ++i) {
            auto* segment = new PaintedButton(&window);
            segment->setFixedSize(60, 28);
            KeyboardFocus::joinGroup(segment, stops);
            layout->addWidget(segment);
            segments.append(segment);
        }
        auto* after = new AdaptiveButton(QStringLiteral("After"), false, &window);
        layout->addWidget(after);
        activate(window);

        field->setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(segments[1], Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), field) << "the arrows keep their use";

        KeyboardFocus::focusByKey(segments[0]);
        QSignalSpy clicked(segments[2], &QAbstractButton::clicked);
        QTest::mouseClick(segments[2], Qt::LeftButton);
        EXPECT_EQ(clicked.count(), 1);
        EXPECT_EQ(QApplication::focusWidget(), segments[2]);
        EXPECT_TRUE(KeyboardFocus::shows(segments[2]));
        EXPECT_FALSE(KeyboardFocus::shows(segments[0]));
        // Tab leaves the group and comes back to where the click put it.
        QTest::keyClick(segments[2], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), after);
        QTest::keyClick(after, Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), segments[2]);
    }
}

TEST(KeyboardFocus, AGroupWithOneStopMovesItsStopWithTheArrows)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new AdaptiveButton(QStringLiteral("Before"), false, &window);
    layout->addWidget(before);
    QList<PaintedButton*> days;
    for (int i = 0; i < 3; ++i) {
        auto* day = new PaintedButton(&window);
        day->setFixedSize(30, 30);
        KeyboardFocus::joinGroup(day, KeyboardFocus::GroupStops::one);
        layout->addWidget(day);
        days.append(day);
    }
    auto* after = new AdaptiveButton(QStringLiteral("After"), false, &window);
    layout->addWidget(after);
    activate(window);

    KeyboardFocus::focusByKey(before);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), days[0]);
    QTest::keyClick(days[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after) << "the group is one stop";
    QTest::keyClick(after, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), days[0]);
    QTest::keyClick(days[0], Qt::Key_Right);
    QTest::keyClick(days[1], Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), days[2]);
    // The stop is where the arrows left it.
    QTest::keyClick(days[2], Qt::Key_Tab);
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), days[2]);
}

TEST(KeyboardFocus, ATextFieldRingsItsFaceWhenTheKeyboardBroughtIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new AdaptiveButton(QStringLiteral("Before"), false, &window);
    layout->addWidget(button);
    auto* face = new QWidget(&window);
    face->setFixedSize(200, 40);
    auto* inside = new QVBoxLayout(face);
    inside->setContentsMargins(12, 8, 12, 8);
    auto* field = new QLineEdit(face);
    field->setFrame(false);
    inside->addWidget(field);
    layout->addWidget(face);
    KeyboardFocus::installField(field, face);
    activate(window);

    field->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(accentPixels(rendered(*face)), 0) << "a click shows the caret alone";
    KeyboardFocus::focusByKey(button);
    QTest::keyClick(button, Qt::Key_Tab);
    ASSERT_TRUE(field->hasFocus());
    const QImage ringed = rendered(*face);
    EXPECT_GT(accentPixels(ringed), face->width());
    EXPECT_EQ(pixelAt(ringed, face->width() / 2, 0).rgb(), Theme::color(ThemeColor::accent).rgb());
    // The field keeps its arrows and its words.
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 1);
}
