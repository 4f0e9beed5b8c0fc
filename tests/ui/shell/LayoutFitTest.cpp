// Every view a person can reach, built at the window sizes people use, in
// both appearances, with no data, a week and a busy year: nothing scrolls
// sideways that should not, no label is cut, no painted figure is cut to a
// stub, and no two controls lie on each other.

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModelTestSupport.h"
#include "core/app/Updater.h"
#include "core/ask/AskChat.h"
#include "core/base/Formatters.h"
#include "core/seams/Timers.h"
#include "core/seams/UpdateFeed.h"
#include "core/theme/Animation.h"
#include "data/AISessionsData.h"
#include "data/YearData.h"
#include "platform/fake/FakeFrontWindowAccess.h"
#include "platform/fake/FakeLanguageModel.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AIStoreFixture.h"
#include "ui/screens/AppsScreen.h"
#include "ui/screens/OnboardingFlow.h"
#include "ui/screens/OnboardingView.h"
#include "ui/screens/RootView.h"
#include "ui/screens/ScreenServices.h"
#include "ui/screens/SettingsParts.h"
#include "ui/shell/AppActions.h"
#include "ui/shell/MenuBarView.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>

namespace {

// --- What a painted view writes ---------------------------------------------

// A paint engine that keeps the texts drawn through it and nothing else.
class TextRecorder final : public QPaintEngine {
public:
    TextRecorder()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
    void drawPath(const QPainterPath&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
    void drawRects(const QRectF*, int) override { }
    void drawRects(const QRect*, int) override { }
    void drawLines(const QLineF*, int) override { }
    void drawLines(const QLine*, int) override { }
    void drawEllipse(const QRectF&) override { }
    void drawEllipse(const QRect&) override { }
    void drawPoints(const QPointF*, int) override { }
    void drawPoints(const QPoint*, int) override { }
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
};

class TextDevice final : public QPaintDevice {
public:
    TextDevice(QSize size, int dpi)
        : size_(size)
        , dpi_(dpi)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine_; }
    QStringList texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            return size_.width() * 254 / (10 * dpi_);
        case PdmHeightMM:
            return size_.height() * 254 / (10 * dpi_);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi_;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    int dpi_;
    mutable TextRecorder engine_;
};

// The texts one widget paints itself, without its children.
QStringList paintedTexts(QWidget& widget)
{
    TextDevice device(widget.size().expandedTo(QSize(1, 1)), widget.logicalDpiX());
    QPainter painter(&device);
    widget.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return device.texts();
}

// A painted text cut down to a stub ("2…", "…") or a figure cut at all: the
// view should have made room, stacked or shrunk the figure instead.
bool cutToAStub(const QString& text)
{
    const qsizetype ellipsis = text.indexOf(QChar(0x2026));
    if (ellipsis < 0)
        return false;
    const QString before = text.left(ellipsis).trimmed();
    if (before.size() < 4)
        return true;
    // A figure is one token ("154.0M", "$12.40") with a unit of a letter or
    // two at most; a note may start with one, and a name may start with a
    // digit ("9gag.com").
    const QChar first = before.at(before.front() == '$' || before.front() == '+' || before.front() == '-' ? 1 : 0);
    const auto letters = std::count_if(before.cbegin(), before.cend(), [](QChar c) { return c.isLetter(); });
    return first.isDigit() && !before.contains(u' ') && letters <= 2;
}

// --- Where widgets are ------------------------------------------------------

QString describe(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += '#' + w->objectName();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        name += " \"" + label->text().left(60) + '"';
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        name += " \"" + button->text().left(60) + '"';
    else if (!w->accessibleName().isEmpty())
        name += " [" + w->accessibleName().left(60) + ']';
    const QRect g = w->geometry();
    return name + QString::asprintf(" at %d,%d %dx%d", g.x(), g.y(), g.width(), g.height());
}

// The part of `w` that shows inside `top`: its rectangle cut by every
// ancestor on the way up.
QRect shownRect(const QWidget* w, const QWidget* top)
{
    QRect r = w->rect();
    for (const QWidget* at = w; at != top && at->parentWidget(); at = at->parentWidget()) {
        r.translate(at->pos());
        r &= at->parentWidget()->rect();
    }
    return r;
}

bool shows(const QWidget* w, const QWidget* top)
{
    return w->isVisibleTo(top) && !shownRect(w, top).isEmpty();
}

bool isControl(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QAbstractSlider*>(w);
}

bool overlap(const QRect& a, const QRect& b)
{
    const QRect both = a & b;
    return both.width() > 1 && both.height() > 1;
}

// The least width a layout should give `w`: what Qt's layouts take as its
// minimum, from its own minimum, its hints and its size policy.
int leastWidth(const QWidget& w)
{
    if (w.minimumWidth() > 0)
        return w.minimumWidth();
    const QSizePolicy::Policy policy = w.sizePolicy().horizontalPolicy();
    if (policy == QSizePolicy::Ignored)
        return 0;
    int least = std::max(w.minimumSizeHint().width(), 0);
    if (!(policy & QSizePolicy::ShrinkFlag))
        least = std::max(least, w.sizeHint().width());
    return least;
}

// The scroll view whose viewport holds `w`, if any, below `top`.
const QAbstractScrollArea* scrollerOf(const QWidget* w, const QWidget* top)
{
    for (const QWidget* at = w->parentWidget(); at && at != top; at = at->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(at->parentWidget());
            area && area->viewport() == at)
            return area;
    return nullptr;
}

// Every fault of the views under `top`, one line each.
QStringList faultsOf(QWidget& top)
{
    QStringList faults;
    QList<QWidget*> all = top.findChildren<QWidget*>();
    all.prepend(&top);
    QList<QWidget*> controls;
    for (QWidget* w : std::as_const(all)) {
        // Scrolled out of sight counts: the user scrolls there.
        if (!w->isVisibleTo(&top) || w->size().isEmpty())
            continue;

        // Nothing lies past the right edge of the viewport it scrolls in,
        // unless the scroll view is meant to scroll sideways.
        if (const QAbstractScrollArea* area = scrollerOf(w, &top);
            area && !area->property("scrollsSideways").toBool()) {
            const QWidget* viewport = area->viewport();
            const QRect inViewport(w->mapTo(viewport, QPoint(0, 0)), w->size());
            if (inViewport.left() < -1 || inViewport.right() > viewport->width())
                faults << describe(w)
                        + QString::asprintf(" runs %d points past its scroll view's width %d",
                            std::max(-inViewport.left(), inViewport.right() + 1 - viewport->width()),
                            viewport->width());
        }

        // Nothing is squeezed below the width it needs: a row that gives a
        // control less than that cuts it, whatever the control paints.
        if (w != &top) {
            const int least = leastWidth(*w);
            if (w->width() + 1 < least)
                faults << describe(w) + QString::asprintf(" is squeezed under the %d points it needs", least);
        }

        // A scroll view's page is as tall as its width needs: a note that
        // wraps onto more lines after the page was laid out makes it taller.
        if (const auto* area = qobject_cast<const QScrollArea*>(w);
            area && area->widget() && area->widgetResizable() && area->widget()->hasHeightForWidth()) {
            const QWidget* page = area->widget();
            const int needs = page->heightForWidth(page->width());
            if (page->height() + 1 < needs)
                faults << describe(w)
                        + QString::asprintf("'s page is %d high, under the %d its width needs", page->height(), needs);
        }

        // A label shows all of its text: on its one line, or on the lines
        // its height holds.
        if (const auto* label = qobject_cast<const QLabel*>(w);
            label && !label->text().isEmpty() && label->textFormat() != Qt::RichText) {
            const QRect box = label->contentsRect();
            const QFontMetrics metrics(label->font());
            if (!label->wordWrap()) {
                const int wide = metrics.horizontalAdvance(label->text());
                if (!label->text().contains('\n') && wide > box.width() + 1)
                    faults << describe(w) + QString::asprintf(" is cut: its text is %d wide", wide);
            } else if (label->heightForWidth(label->width()) > label->height() + 1) {
                faults << describe(w)
                        + QString::asprintf(" is cut: its text needs %d high", label->heightForWidth(label->width()));
            }
        }

        // The screens' painted text is whole too.
        if (const auto* text = qobject_cast<const ThemedText*>(w); text && !text->text().isEmpty()) {
            if (!text->hasHeightForWidth() && text->sizeHint().width() > text->width() + 1)
                faults << describe(w) + " \"" + text->text().left(60)
                        + QString::asprintf("\" is cut: its text is %d wide", text->sizeHint().width());
            if (text->hasHeightForWidth() && text->heightForWidth(text->width()) > text->height() + 1)
                faults << describe(w) + " \"" + text->text().left(60)
                        + QString::asprintf("\" is cut: its text needs %d high", text->heightForWidth(text->width()));
        }

        // A painted figure or name is not cut to a stub.
        for (const QString& text : paintedTexts(*w))
            if (cutToAStub(text))
                faults << describe(w) + " paints \"" + text + '"';

        if (isControl(w) && shows(w, &top) && !w->testAttribute(Qt::WA_TransparentForMouseEvents))
            controls << w;
    }

    // No two controls lie on each other, unless one holds the other.
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (overlap(shownRect(a, &top), shownRect(b, &top)))
                faults << describe(a) + " overlaps " + describe(b);
        }

    // Nor do two visible siblings (the columns of a screen), overlays
    // that let the pointer through, backdrops that fill their parent and
    // grips that straddle an edge by design aside.
    for (QWidget* parent : std::as_const(all)) {
        if (!shows(parent, &top) || qobject_cast<QAbstractScrollArea*>(parent))
            continue;
        QList<QWidget*> children;
        for (QObject* o : parent->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && shows(c, &top)
                && !c->testAttribute(Qt::WA_TransparentForMouseEvents) && !c->geometry().contains(parent->rect())
                && !c->property("liesOverNeighbours").toBool())
                children << c;
        for (qsizetype i = 0; i < children.size(); ++i)
            for (qsizetype j = i + 1; j < children.size(); ++j)
                if (!isControl(children[i]) || !isControl(children[j]))
                    if (overlap(children[i]->geometry() & parent->rect(), children[j]->geometry() & parent->rect()))
                        faults << describe(children[i]) + " lies on " + describe(children[j]);
    }
    faults.removeDuplicates();
    return faults;
}

// --- The cases --------------------------------------------------------------

enum class Data { none, week, year };

struct FitCase {
    Data data;
    QSize size;
};

std::string caseName(const ::testing::TestParamInfo<FitCase>& info)
{
    const char* data[] = { "NoData", "Week", "BusyYear" };
    return std::string(data[int(info.param.data)]) + "At" + std::to_string(info.param.size.width()) + "x"
        + std::to_string(info.param.size.height());
}

class NoFeed final : public UpdateFeed {
public:
    void fetch(const QUrl&, QObject*, std::function<void(const FeedReply&)>) override { }
};

const QString longHost = QStringLiteral("very-long-subdomain-of-a-documentation-site-that-keeps-going-and-going."
                                        "another-long-label-for-the-regional-mirror-of-the-project-pages."
                                        "and-a-third-label-to-pass-two-hundred-characters-in-all.example.org");

// Monday 14 December 2026, 20:30, with what the case asks for in the store
// and in the AI tools' histories.
class LayoutFitTest : public AIStoreFixture, public ::testing::WithParamInterface<FitCase> {
protected:
    LayoutFitTest()
    {
        at(2026, 12, 14, 20, 30);
        const Data data = GetParam().data;
        if (data != Data::none) {
            YearDataOptions options;
            options.lastDay = QDate(2026, 12, 14);
            options.cards = true;
            options.importedDays = 0;
            if (data == Data::week) {
                options.days = 7;
                options.sessions = 7 * 380;
                options.apps = 36;
                options.hosts = 48;
            } else {
                options.days = 365;
                options.sessions = 365 * 120;
                options.apps = 70;
                options.hosts = 120;
            }
            generateYear(*db, 7, options);
            db->prepare("DELETE FROM session WHERE start >= ?", { now() }).step();
            db->prepare("UPDATE session SET end = ? WHERE end > ?", { now(), now() }).step();
            db->prepare("DELETE FROM card WHERE day >= ?", { formatDayKey(QDate(2026, 12, 14)) }).step();
        }
        if (data == Data::year) {
            // Items whose names and host run long, busy enough to lead today.
            const double morning = localTime(2026, 12, 14, 6);
            file("org.example.AVeryLongApplicationNameThatKeepsOnGoing",
                "A Very Long Application Name That Keeps On Going Past Any Column", ItemCategory::make);
            record("org.example.AVeryLongApplicationNameThatKeepsOnGoing", morning - 3 * 3600, 3 * 3600);
            EXPECT_TRUE(db->insertSession("org.chromium.Chromium", longHost, morning - 6 * 3600, morning - 3 * 3600)
                            .has_value());
            db->ensureItem(longHost, longHost, ItemKind::website);
        }
        model->refresh();

        AISessionsOptions ai;
        ai.lastDay = QDate(2026, 12, 13);
        ai.days = data == Data::year ? 365 : 30;
        ai.buckets = data == Data::year ? 40'000 : 3'000;
        ai.projects = data == Data::year ? 40 : 7;
        if (data != Data::none) {
            found.sessions = generateAISessions(7, ai);
            found.limits = { { "claude-5h", AITool::claude, "5-hour", 64, now() + 7200, now() - 60 },
                { "codex-week", AITool::codex, "Weekly", 91, now() + 3 * 86400, now() - 60 } };
            found.installed = { AITool::claude, AITool::codex, AITool::cursor, AITool::opencode, AITool::gemini };
        }
        // Without data the local model is not set up either: Ask shows why.
        if (data == Data::none)
            language.setAvailability(ModelAvailability::notSet);
        store.refresh();
        EXPECT_TRUE(storeLoaded(10000));
        QCoreApplication::processEvents();
    }
    ~LayoutFitTest() override { Theme::setAppearance(Appearance::light); }

    // Lets posted layouts and the turn after a publish settle.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // With QUORLANE_LAYOUT_PICTURES set to a folder, each view checked is
    // also saved there, for looking at by eye.
    void check(QWidget& top, const QString& what)
    {
        SCOPED_TRACE(what.toStdString());
        for (const QString& fault : faultsOf(top))
            ADD_FAILURE() << fault.toStdString();
        const QString folder = qEnvironmentVariable("QUORLANE_LAYOUT_PICTURES");
        if (!folder.isEmpty()) {
            const QString name = QString::fromStdString(caseName({ GetParam(), 0 })) + '-' + what + '-'
                + (Theme::appearance() == Appearance::light ? "light" : "dark") + ".png";
            top.grab().save(QDir(folder).filePath(QString(name).replace(' ', '-')));
        }
    }

    // Apps & Sites with the item inspector open beside the list: the item
    // with the longest name, so the panel's header is tried too.
    void checkWithInspector(QWidget& root, const QString& what)
    {
        auto* apps = root.findChild<AppsScreen*>();
        ASSERT_NE(apps, nullptr);
        if (apps->visible().isEmpty())
            return;
        AppsRow longest = apps->visible().first();
        for (const AppsRow& row : apps->visible())
            if (row.name.size() > longest.name.size())
                longest = row;
        apps->toggleSelection(longest.key);
        desk.clock.advance(5);
        settle();
        ASSERT_TRUE(apps->inspectorOpen());
        check(root, what);
        apps->clearSelection();
        desk.clock.advance(5);
        settle();
    }

    FakeFrontWindowAccess access;
    NoFeed feed;
    Updater updater { feed, settings, "1.0" };
    AppActions actions { *model, updater, [] {}, [] { return nullptr; } };
};

TEST_P(LayoutFitTest, EveryViewFitsItsWindow)
{
    const QList<Screen> screens
        = { Screen::today, Screen::week, Screen::apps, Screen::ai, Screen::cards, Screen::settings };
    for (Appearance appearance : { Appearance::light, Appearance::dark }) {
        SCOPED_TRACE(appearance == Appearance::light ? "light" : "dark");
        Theme::setAppearance(appearance);

        ScreenServices services { *model, desk.clock, animation, &store, nullptr, &desk.workspace, nullptr, &chat };
        services.timers = &timers;
        services.languageModel = &language;
        services.frontWindowAccess = &access;

        model->setOnboarded(false);
        {
            RootView root(services);
            root.resize(GetParam().size);
            root.show();
            settle();
            ASSERT_NE(root.onboardingView(), nullptr);
            OnboardingView& first = *root.onboardingView();
            const QList<OnboardingStep> pages = first.flow().pages();
            for (qsizetype i = 0; i < pages.size(); ++i) {
                if (i > 0)
                    first.flow().move(1);
                first.settle();
                settle();
                check(root, QStringLiteral("first-run page %1").arg(i + 1));
            }
        }

        model->setOnboarded(true);
        // The model server search answers once the page has been laid out,
        // as a real one does.
        language.holdSearches(true);
        {
            RootView root(services);
            root.resize(GetParam().size);
            root.show();
            for (Screen screen : screens) {
                model->setScreen(screen);
                settle();
                check(root, QStringLiteral("screen %1").arg(screens.indexOf(screen) + 1));
                if (screen == Screen::apps)
                    checkWithInspector(
                        root, QStringLiteral("screen %1 with the inspector").arg(screens.indexOf(screen) + 1));
                if (screen == Screen::settings) {
                    language.answerSearches();
                    settle();
                    check(root, QStringLiteral("screen %1 after the server search").arg(screens.indexOf(screen) + 1));
                }
            }
        }
        language.holdSearches(false);

        // At the smallest window the sidebar dragged to either end leaves
        // the screens and their toolbar strip more or less room.
        if (GetParam().size == QSize(1100, 720)) {
            for (const int sidebar : { 200, 260 }) {
                model->settings().setValue(QStringLiteral("sidebarWidth"), sidebar);
                RootView root(services);
                root.resize(GetParam().size);
                root.show();
                EXPECT_EQ(root.sidebarWidth(), sidebar);
                for (Screen screen : screens) {
                    model->setScreen(screen);
                    settle();
                    check(root,
                        QStringLiteral("screen %1 beside a sidebar of %2")
                            .arg(screens.indexOf(screen) + 1)
                            .arg(sidebar));
                }
            }
            model->settings().remove(QStringLiteral("sidebarWidth"));
        }

        MenuBarView panel(*model, &store, actions);
        panel.openAt(QRect());
        settle();
        check(panel, QStringLiteral("tray panel"));
        panel.hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutFitTest,
    ::testing::Values(FitCase { Data::none, { 1100, 720 } }, FitCase { Data::none, { 1220, 819 } },
        FitCase { Data::none, { 1920, 1080 } }, FitCase { Data::week, { 1100, 720 } },
        FitCase { Data::week, { 1220, 819 } }, FitCase { Data::week, { 1920, 1080 } },
        FitCase { Data::year, { 1100, 720 } }, FitCase { Data::year, { 1220, 819 } },
        FitCase { Data::year, { 1920, 1080 } },
        // The window's content where a small screen leaves it less than its
        // least height: 1366 x 768 under a panel, 2560 x 1440 at a scale of 2.
        FitCase { Data::year, { 1220, 680 } },
        // 1920 x 1080 at a scale of 2 under a window manager's toolbar: the
        // first run in the 960 x 490 points it gets.
        FitCase { Data::none, { 960, 490 } }),
    caseName);

} // namespace
