#include "ui/kit/Accessible.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FocusRing.h"

#include <gtest/gtest.h>

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

QAccessibleInterface* of(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Three painted parts: two options and a button; the keyboard stands on
// one of them.
class Segments : public QWidget, public PaintedParts {
public:
    int chosen = 0;
    int key = -1;
    QList<int> pressed;

    QList<PaintedPart> accessibleParts() const override
    {
        return {
            { QStringLiteral("Today"), QAccessible::RadioButton, QRect(0, 0, 40, 20), true, chosen == 0 },
            { QStringLiteral("7 days"), QAccessible::RadioButton, QRect(40, 0, 40, 20), true, chosen == 1 },
            { QStringLiteral("Next period"), QAccessible::Button, QRect(80, 0, 20, 20), false, std::nullopt },
        };
    }
    int focusedPart() const override { return key; }
    void pressPart(int index) override { pressed.append(index); }
};

} // namespace

TEST(Accessible, AChosenOptionIsACheckedRadioButtonThatStillPresses)
{
    AdaptiveButton option(QStringLiteral("Post"), false);
    Accessible::setChosen(&option, false);
    QAccessibleInterface* read = of(&option);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::RadioButton);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Post")) << "named by its words";
    EXPECT_TRUE(read->state().checkable);
    EXPECT_FALSE(read->state().checked);

    Accessible::setChosen(&option, true);
    EXPECT_TRUE(of(&option)->state().checked);
    EXPECT_TRUE(Accessible::isChosen(&option));

    QSignalSpy clicked(&option, &QAbstractButton::clicked);
    QAccessibleActionInterface* actions = of(&option)->actionInterface();
    ASSERT_TRUE(actions);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicked.count(), 1);

    // A name of its own wins over the words.
    option.setAccessibleName(QStringLiteral("Post, 4:5"));
    EXPECT_EQ(of(&option)->text(QAccessible::Name), QStringLiteral("Post, 4:5"));
}

TEST(Accessible, APaintedViewsPartsAreItsChildrenWithTheirStates)
{
    Segments view;
    view.resize(100, 20);
    auto* child = new AdaptiveButton(QStringLiteral("Range"), false, &view);
    Accessible::describe(&view, QAccessible::ToolBar, QStringLiteral("Period: Today"));
    QAccessibleInterface* bar = of(&view);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->role(), QAccessible::ToolBar);
    ASSERT_EQ(bar->childCount(), 4) << "the three parts, then the child widget";
    EXPECT_EQ(bar->child(3), of(child));
    EXPECT_EQ(bar->indexOfChild(of(child)), 3);

    const struct {
        const char* name;
        QAccessible::Role role;
        bool checkable;
        bool checked;
        bool disabled;
    } expected[] = {
        { "Today", QAccessible::RadioButton, true, true, false },
        { "7 days", QAccessible::RadioButton, true, false, false },
        { "Next period", QAccessible::Button, false, false, true },
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        QAccessibleInterface* part = bar->child(i);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->text(QAccessible::Name), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(part->role(), expected[i].role);
        EXPECT_EQ(bool(part->state().checkable), expected[i].checkable);
        EXPECT_EQ(bool(part->state().checked), expected[i].checked);
        EXPECT_EQ(bool(part->state().disabled), expected[i].disabled);
        EXPECT_EQ(bar->indexOfChild(part), i);
        EXPECT_EQ(part->parent(), bar);
        EXPECT_EQ(bar->child(i), part) << "the same interface every time";
    }
    EXPECT_EQ(bar->child(1)->rect().size(), QSize(40, 20));

    view.chosen = 1;
    EXPECT_FALSE(bar->child(0)->state().checked);
    EXPECT_TRUE(bar->child(1)->state().checked);

    // Pressing a part presses it in the view; a disabled one is not pressed.
    bar->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    bar->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(view.pressed, QList<int> { 1 });
}

TEST(Accessible, TheFocusedPartIsTheFocusChildWhileTheViewHasTheFocus)
{
    Segments view;
    view.resize(100, 20);
    view.setFocusPolicy(Qt::StrongFocus);
    Accessible::describe(&view, QAccessible::ToolBar, QStringLiteral("Period: Today"));
    view.key = 1;
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QAccessibleInterface* bar = of(&view);
    view.clearFocus();
    EXPECT_EQ(bar->focusChild(), nullptr);
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view.hasFocus());
    EXPECT_EQ(bar->focusChild(), bar->child(1));
    EXPECT_TRUE(bar->child(1)->state().focused);
    EXPECT_FALSE(bar->child(0)->state().focused);
}

TEST(Accessible, AListedPopupIsAmongTheApplicationsWindowsWhileItShows)
{
    QWidget popup(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popup.setWindowTitle(QStringLiteral("Ask Quorlane"));
    popup.resize(100, 100);
    Accessible::listWindow(&popup);
    QAccessibleInterface* app = of(qApp);
    ASSERT_TRUE(app);
    const auto listed = [&] {
        for (int i = 0; i < app->childCount(); ++i) {
            if (app->child(i) && app->child(i)->object() == &popup)
                return i;
        }
        return -1;
    };
    EXPECT_EQ(listed(), -1) << "not while hidden";
    popup.show();
    const int at = listed();
    ASSERT_GE(at, 0);
    QAccessibleInterface* window = app->child(at);
    EXPECT_EQ(app->indexOfChild(window), at);
    EXPECT_EQ(window->parent(), app);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Ask Quorlane"));
    popup.hide();
    EXPECT_EQ(listed(), -1);
}
