#include "ui/screens/OnboardingView.h"

#include "core/app/AppModelTestSupport.h"
#include "core/recording/ScreenTimeImporter.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"
#include "ui/screens/OnboardingBackdrop.h"
#include "ui/screens/OnboardingHeroes.h"
#include "ui/screens/ScreenServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>

#include <sys/stat.h>

namespace {

class OnboardingViewTest : public AppModelFixture {
protected:
    ~OnboardingViewTest() override { Theme::setAppearance(Appearance::light); }

    std::unique_ptr<OnboardingView> open(std::optional<int> step = std::nullopt)
    {
        if (step)
            settings.setValue(QStringLiteral("onboardingStep"), *step);
        auto view = std::make_unique<OnboardingView>(services);
        view->resize(1220, 800);
        view->show();
        view->settle();
        return view;
    }
    QColor pixel(const QImage& image, const QPointF& p) const
    {
        return image.pixelColor(int(p.x() * image.devicePixelRatio()), int(p.y() * image.devicePixelRatio()));
    }

    AnimationDriver animation { desk.clock };
    FakeTimers timers { desk.clock };
    ScreenServices services = [this] {
        ScreenServices s { *model, desk.clock, animation };
        s.timers = &timers;
        return s;
    }();
};

TEST_F(OnboardingViewTest, TheFrameStandsInTheMiddleWithItsDotsAndButton)
{
    const auto view = open(2);
    const OnboardingLayout& l = view->layout();
    EXPECT_EQ(l.frame, QRectF(320, 50, 580, 700));
    EXPECT_EQ(l.button.bottom(), l.frame.bottom() - 34);
    ASSERT_EQ(l.dots.size(), 5);
    EXPECT_EQ(l.dots[2].rect.size(), QSizeF(22, 7));
    EXPECT_EQ(l.dots[0].rect.size(), QSizeF(7, 7));
    EXPECT_EQ(l.dots[1].color, ThemeColor::accentText);
    EXPECT_EQ(l.dots[3].color, ThemeColor::hairline);
    QStringList links;
    for (const auto& link : l.links)
        links << link.title;
    EXPECT_EQ(links, (QStringList { "Back", "Skip" }));
    EXPECT_LT(l.links[0].rect.right(), l.links[1].rect.left());
    EXPECT_EQ(l.links[1].rect.right(), l.frame.right() - 20);
    ASSERT_TRUE(l.brand.has_value());
    EXPECT_FALSE(layoutOnboarding(QSizeF(1220, 800), OnboardingStep::punch).brand.has_value());

    // A long text wraps into lines 3 points apart and loses no word.
    const OnboardingLayout privacy = layoutOnboarding(QSizeF(1220, 800), OnboardingStep::privacy);
    ASSERT_GE(privacy.textLines.size(), 2);
    QStringList words;
    for (qsizetype i = 0; i < privacy.textLines.size(); ++i) {
        words << privacy.textLines[i].text;
        EXPECT_LE(privacy.textLines[i].rect.width(), 400);
        if (i > 0) {
            EXPECT_EQ(privacy.textLines[i].rect.top(), privacy.textLines[i - 1].rect.bottom() + 3);
        }
    }
    EXPECT_EQ(words.join(QLatin1Char(' ')), privacy.bodyText);
    EXPECT_EQ(privacy.controlsTop, privacy.textLines.last().rect.bottom() + 22);

    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        Theme::setAppearance(appearance);
        const QImage image = view->grab().toImage();
        EXPECT_EQ(pixel(image, l.dots[2].rect.center()), Theme::color(ThemeColor::accent, appearance));
        EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Continue"));
    }
}

TEST_F(OnboardingViewTest, TheWebsitesPageTurnsNamesOnAndShowsTheBadge)
{
    const auto view = open(2);
    ASSERT_TRUE(view->websitesButton()->isVisible());
    QTest::mouseClick(view->websitesButton(), Qt::LeftButton);
    EXPECT_TRUE(settings.get(SettingKeys::websiteNames));
    EXPECT_FALSE(view->websitesButton()->isVisible());
    EXPECT_EQ(view->controlsText(), QStringLiteral("Website names are on"));
}

TEST_F(OnboardingViewTest, TheHistoryPageWithoutAFileLetsTheUserOn)
{
    const auto view = open(3);
    EXPECT_TRUE(view->importButton()->isVisible());
    EXPECT_FALSE(view->importButton()->isEnabled()) << "nothing to import";
    EXPECT_TRUE(view->primaryButton()->isEnabled());
    EXPECT_TRUE(view->startAtLoginSwitch()->isVisible());
    view->flow().runImport();
    EXPECT_FALSE(view->importButton()->isVisible());
    EXPECT_TRUE(view->controlsText().startsWith(QStringLiteral("No Screen Time history")));
}

TEST_F(OnboardingViewTest, ReturnPressesTheMainButtonAndTheFinishRunsOnce)
{
    const auto view = open(4);
    QTest::keyClick(view.get(), Qt::Key_Return);
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_TRUE(model->onboarded());
    timers.advance(1);
    EXPECT_EQ(printer.prints.size(), 1);
    EXPECT_FALSE(view->primaryButton()->isEnabled());
}

// Back and Skip, painted as links, are stops for the keyboard with the
// focus ring and buttons for a screen reader; Space and Return follow them.
TEST_F(OnboardingViewTest, BackAndSkipAreKeyboardStops)
{
    auto view = open(int(OnboardingStep::websites));
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const QList<PaintedButton*> links = view->linkButtons();
    QStringList names;
    for (PaintedButton* link : links)
        names.append(link->accessibleName());
    EXPECT_EQ(names, QStringList({ "Back", "Skip" }));
    for (qsizetype i = 0; i < links.size() && i < view->layout().links.size(); ++i)
        EXPECT_TRUE(links[i]->geometry().contains(view->layout().links[i].rect.center().toPoint()));

    KeyboardFocus::focusByKey(links.first());
    EXPECT_TRUE(KeyboardFocus::shows(links.first()));
    const int step = int(view->flow().step());
    QTest::keyClick(links.first(), Qt::Key_Space);
    EXPECT_EQ(int(view->flow().step()), step - 1);
}

// Tab reads each page top down: Back and Skip, the page's own controls,
// then the main button. A control that goes or is disabled while it holds
// the keyboard hands it on with its ring: the website names button, once
// the names are on, to Continue; Punch in, disabled once punched on a page
// with no other stop, to the page, which gives it back to the main button
// as the next page enables it. Return on a switch is the main button's.
TEST_F(OnboardingViewTest, TabReadsThePageInOrderAndTheKeyboardIsNeverLostOnTheWay)
{
    const auto nameOf = [](QWidget* w) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        return button && !button->text().isEmpty() ? button->text() : w->accessibleName();
    };
    const auto heldBy
        = [](QWidget* control) { return QApplication::focusWidget() == control && KeyboardFocus::shows(control); };
    {
        auto view = open(int(OnboardingStep::websites));
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        KeyboardFocus::focusByKey(view->linkButtons().first());
        QStringList order { nameOf(QApplication::focusWidget()) };
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << nameOf(QApplication::focusWidget());
        }
        EXPECT_EQ(order, (QStringList { "Back", "Skip", "Turn on website names", "Continue", "Back" }));

        KeyboardFocus::focusByKey(view->websitesButton());
        QTest::keyClick(view->websitesButton(), Qt::Key_Return);
        ASSERT_TRUE(settings.get(SettingKeys::websiteNames));
        EXPECT_FALSE(view->websitesButton()->isVisible());
        EXPECT_TRUE(heldBy(view->primaryButton())) << nameOf(QApplication::focusWidget()).toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(view->flow().step(), OnboardingStep::history) << "Return moves on";
    }
    {
        auto view = open(int(OnboardingStep::punch));
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        KeyboardFocus::focusByKey(view->primaryButton());
        QTest::keyClick(view->primaryButton(), Qt::Key_Return);
        EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Punched in"));
        EXPECT_FALSE(view->primaryButton()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), view.get()) << "the page keeps the keys meanwhile";
        timers.advance(1.3);
        ASSERT_EQ(view->flow().step(), OnboardingStep::privacy);
        EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Continue"));
        EXPECT_TRUE(heldBy(view->primaryButton()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_NE(view->flow().step(), OnboardingStep::privacy) << "Return moves on without a Tab";
    }
    {
        // Space turns the start-at-login switch; Return stays the main
        // button's.
        auto view = open(int(OnboardingStep::history));
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        Switch* login = view->startAtLoginSwitch();
        KeyboardFocus::focusByKey(login);
        QTest::keyClick(login, Qt::Key_Space);
        EXPECT_TRUE(login->isChecked());
        QTest::keyClick(login, Qt::Key_Return);
        EXPECT_TRUE(login->isChecked());
        EXPECT_EQ(view->flow().step(), OnboardingStep::first);
    }
}

// At the design's size, and in a window short enough that the illustration
// is drawn smaller: the lines are where the pointer finds them.
TEST_F(OnboardingViewTest, APointerOnABlackedOutLineDrawsItsBarBack)
{
    for (const QSize size : { QSize(1220, 800), QSize(960, 490) }) {
        SCOPED_TRACE(size.height());
        const auto view = open(1);
        view->resize(size);
        view->settle();
        const OnboardingLayout& l = view->layout();
        EXPECT_EQ(l.heroScale < 1, size.height() < 700);
        desk.clock.advance(2); // the rows' entrance
        const RedactedHeroLayout hero = layoutRedactedHero(l.heroBox);
        const QRectF row = hero.never[1];
        // Past the label's words, where only the bar covers the card.
        const QPointF probe = l.heroToView.map(QPointF(row.left() + redactedNever()[1].barWidth - 4, row.center().y()));
        const QColor ink = Theme::color(ThemeColor::ink);
        EXPECT_EQ(pixel(view->grab().toImage(), probe), ink);

        QTest::mouseMove(view.get(), l.heroToView.map(row.center()).toPoint());
        desk.clock.advance(1);
        EXPECT_NE(pixel(view->grab().toImage(), probe), ink) << "drawn back";
        QTest::mouseMove(view.get(), l.heroToView.map(hero.never[2].center()).toPoint());
        desk.clock.advance(1);
        EXPECT_EQ(pixel(view->grab().toImage(), probe), ink) << "one line at a time";
    }
}

// A window too short for the 700-point frame (960 x 540 points leaves the
// first run about 490) lays each page out in the height it has, down to the
// least: the spacing tightens and the illustration is drawn smaller, so the
// main button and the dots stay in the window and nothing runs into
// anything. Where the page fits, it keeps the design.
TEST_F(OnboardingViewTest, AShortWindowKeepsEachPageWholeWithItsButtonAndDotsInside)
{
    const struct {
        const char* name;
        int step;
        std::function<void(OnboardingView&)> enter;
    } pages[] = {
        { "punch", 0, {} },
        { "privacy", 1, {} },
        { "websites", 2, {} },
        { "websites on", 2, [](OnboardingView& v) { v.flow().turnOnWebsiteNames(); } },
        { "history without a file", 3, {} },
        { "history unreadable", 3,
            [](OnboardingView& v) {
                // Root reads every file: a FIFO in its place cannot be read
                // either.
                const QString source = ScreenTimeImporter::sourcePath();
                ASSERT_TRUE(QDir().mkpath(QFileInfo(source).path()));
                QFile::remove(source);
                ASSERT_EQ(::mkfifo(QFile::encodeName(source).constData(), 0200), 0);
                v.flow().runImport();
                ASSERT_TRUE(v.flow().importResult());
                ASSERT_EQ(v.flow().importResult()->kind, ScreenTimeImporter::Result::needsFullDiskAccess);
            } },
        { "first card", 4, {} },
    };
    for (const auto& page : pages) {
        for (const qreal height : { 800.0, 700.0, 600.0, 490.0, OnboardingLayout::leastHeight }) {
            SCOPED_TRACE(std::string(page.name) + " at " + std::to_string(int(height)));
            const auto view = open(page.step);
            if (page.enter)
                page.enter(*view);
            view->resize(960, int(height));
            view->settle();
            const OnboardingLayout& l = view->layout();
            EXPECT_GE(l.frame.top(), 0);
            EXPECT_LE(l.frame.bottom(), height) << "the frame in the window";
            EXPECT_LE(l.button.bottom(), l.frame.bottom());
            EXPECT_EQ(view->primaryButton()->geometry(), l.button.toAlignedRect());
            ASSERT_FALSE(l.dots.isEmpty());
            const qreal dotsTop = l.dots.first().rect.top();
            EXPECT_LE(l.dots.first().rect.bottom(), l.button.top());
            for (const OnboardingLayout::Link& link : l.links)
                EXPECT_LE(link.rect.bottom(), l.hero.top()) << link.title.toStdString();
            if (l.brand) {
                EXPECT_LE(l.brand->bottom(), l.hero.top());
            }
            EXPECT_LE(l.hero.bottom(), l.title.top());
            EXPECT_LE(l.title.bottom(), l.text.top());
            EXPECT_LE(l.text.bottom(), l.controlsTop);
            EXPECT_EQ(l.heroToView.mapRect(l.heroBox), l.hero);
            // The controls under the text, drawn or made of widgets.
            for (const PaintedPart& part : view->accessibleParts()) {
                if (part.name != l.titleText && part.name != l.bodyText) {
                    EXPECT_GE(part.rect.top(), l.text.bottom()) << part.name.toStdString();
                    EXPECT_LE(part.rect.bottom(), dotsTop) << part.name.toStdString();
                }
            }
            for (QWidget* control : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!control->isVisible() || control == view->primaryButton() || view->linkButtons().contains(control)
                    || view->hiddenLineButtons().contains(control))
                    continue;
                EXPECT_GE(control->geometry().top(), l.text.bottom()) << control->accessibleName().toStdString();
                EXPECT_LE(control->geometry().bottom(), dotsTop) << control->accessibleName().toStdString();
            }
            if (height >= OnboardingLayout::frameHeight) {
                EXPECT_EQ(l.heroScale, 1) << "the design, where it fits";
                EXPECT_EQ(l.frame.height(), OnboardingLayout::frameHeight);
                EXPECT_EQ(l.button.bottom(), l.frame.bottom() - 34);
            }
            EXPECT_GE(l.heroScale, OnboardingLayout::leastHeroScale);
            // The dot of the page shown is drawn where the layout has it.
            const QImage image = view->grab().toImage();
            const OnboardingLayout::Dot& current = *std::find_if(l.dots.begin(), l.dots.end(),
                [](const OnboardingLayout::Dot& d) { return d.color == ThemeColor::accent; });
            EXPECT_EQ(pixel(image, current.rect.center()), Theme::color(ThemeColor::accent));
        }
    }
    // The first page fits 600 points as designed; a short window draws its
    // illustration smaller rather than letting the button go.
    const auto punch = open(0);
    punch->resize(960, 600);
    punch->settle();
    EXPECT_EQ(punch->layout().heroScale, 1);
    EXPECT_EQ(punch->layout().hero.height(), OnboardingLayout::heroHeight);
}

TEST_F(OnboardingViewTest, TheKeyboardShowsABlackedOutLineAsItsFocusArrives)
{
    const auto view = open(1);
    QApplication::setActiveWindow(view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    desk.clock.advance(2);
    const QList<PaintedButton*> lines = view->hiddenLineButtons();
    ASSERT_EQ(lines.size(), redactedNever().size());
    EXPECT_EQ(lines[1]->accessibleName(), redactedNever()[1].label);
    const RedactedHeroLayout hero = layoutRedactedHero(view->layout().hero);
    const QPointF probe(hero.never[1].left() + redactedNever()[1].barWidth - 4, hero.never[1].center().y());
    const QColor ink = Theme::color(ThemeColor::ink);

    // One stop for the lines; the arrows go from line to line.
    KeyboardFocus::focusByKey(lines[0]);
    QTest::keyClick(lines[0], Qt::Key_Down);
    ASSERT_TRUE(lines[1]->hasFocus());
    EXPECT_TRUE(KeyboardFocus::shows(lines[1]));
    desk.clock.advance(1);
    EXPECT_NE(pixel(view->grab().toImage(), probe), ink) << "drawn back";
    view->setFocus(Qt::OtherFocusReason);
    desk.clock.advance(1);
    EXPECT_EQ(pixel(view->grab().toImage(), probe), ink) << "blacked out again";
}

TEST_F(OnboardingViewTest, EachPageIsReadWithItsTitleTextAndNamedControls)
{
    for (int step : { 0, 1, 2, 3, 4 }) {
        SCOPED_TRACE(step);
        const auto view = open(step);
        EXPECT_FALSE(view->focusPolicy() & Qt::TabFocus) << "the page is no stop of its own";
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(view.get());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->text(QAccessible::Name), view->layout().titleText);
        ASSERT_GE(page->childCount(), 2);
        EXPECT_EQ(page->child(0)->role(), QAccessible::Heading);
        EXPECT_EQ(page->child(0)->text(QAccessible::Name), view->layout().titleText);
        EXPECT_EQ(page->child(1)->role(), QAccessible::StaticText);
        EXPECT_EQ(page->child(1)->text(QAccessible::Name), view->layout().bodyText);
        EXPECT_FALSE(page->child(1)->state().focusable);
        for (QWidget* w : view->findChildren<QWidget*>()) {
            if (w->isVisibleTo(view.get()) && (w->focusPolicy() & Qt::TabFocus)) {
                EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
                    << w->metaObject()->className();
            }
        }
    }
}

TEST_F(OnboardingViewTest, TheBackdropMovesOnlyWhileShownAndMotionIsNotReduced)
{
    const auto view = open();
    EXPECT_TRUE(view->framesRunning());
    animation.setReduceMotion(true);
    EXPECT_FALSE(view->framesRunning());
    animation.setReduceMotion(false);
    EXPECT_TRUE(view->framesRunning());
    view->hide();
    EXPECT_FALSE(view->framesRunning());
}

TEST_F(OnboardingViewTest, TheBackdropDrawsItsGlowsAndSlotsFromPicturesMadeOnce)
{
    EXPECT_TRUE(punchFieldMarks(QSizeF(400, 8)).isEmpty());
    const QList<QRectF> marks = punchFieldMarks(QSizeF(40, 30));
    // Rows at 8 and 24; x from 8 (even rows) or 16 (odd rows), 16 apart.
    EXPECT_EQ(marks, (QList<QRectF> { { 8, 8, 3, 5 }, { 24, 8, 3, 5 }, { 16, 24, 3, 5 }, { 32, 24, 3, 5 } }));

    const QList<BackdropGlow> glows = backdropGlows(QSizeF(1000, 1000), 0);
    ASSERT_EQ(glows.size(), 3);
    EXPECT_EQ(glows[0].centre, QPointF(500, 210));
    EXPECT_EQ(glows[0].radius, 420);

    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    OnboardingBackdrop backdrop;
    {
        QPainter p(&image);
        backdrop.paint(p, QRectF(0, 0, 600, 400), 0);
    }
    // Far from every glow the base shows; under the first glow it is tinted.
    const QColor base = Theme::color(ThemeColor::bloomBase);
    EXPECT_EQ(image.pixelColor(0, 399), base);
    EXPECT_NE(image.pixelColor(300, 68), base);
}

} // namespace
