#include "ui/kit/FocusRing.h"
#include "PixelProbe.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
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
