#include "ui/screens/OnboardingView.h"

#include "core/app/AppModel.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "core/seams/Timers.h"
#include "ui/card/PrintSounds.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/OnboardingSampleDay.h"
#include "ui/screens/OnboardingTexts.h"
#include "ui/screens/ScreenServices.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal badgeHeight = 40;
constexpr qreal controlWidth = 288;
constexpr qreal controlHeight = 32;
// The access hero's file slides 6 points and back in 1.8 s: 30 pictures a
// second move it a third of a point at most.
constexpr double nudgeFrameSeconds = 1.0 / 30;

AdaptiveButton* makeButton(const QString& title, bool prominent, qreal fontSize, QWidget* parent)
{
    auto* button = new AdaptiveButton(title, prominent, parent);
    button->setControlSize(ControlSize::large);
    button->setLabelFont(systemFont(fontSize, QFont::DemiBold));
    button->setStretchesLabel(true);
    button->hide();
    return button;
}

qreal textHeight(const QFont& font, const QString& text, qreal width)
{
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 10000), Qt::AlignHCenter | Qt::TextWordWrap, text)
        .height();
}

} // namespace

OnboardingView::OnboardingView(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , driver_(services.animation)
{
    setMouseTracking(true);
    // It holds the keys (Return moves on) but is no stop for Tab: its
    // controls are.
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("onboarding"));
    // The backdrop covers every point: what lies beneath is never drawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    OnboardingFlow::Services flowServices;
    flowServices.model = &services.model;
    flowServices.timers = services.timers;
    flowServices.workspace = services.workspace;
    flowServices.folders = services.folders;
    flowServices.access = services.frontWindowAccess;
    flow_ = std::make_unique<OnboardingFlow>(flowServices);
    shownStep_ = flow_->step();
    const Workspace* workspace = services.workspace;
    browser_ = websitesBrowser(
        [workspace](const QString& key) { return workspace && workspace->applicationName(key).has_value(); });

    // Made in reading order, which Tab follows: Back and Skip at the top,
    // the illustration's lines, the page's controls, the main button. The
    // view paints Back and Skip and takes their clicks; the buttons over
    // them give the keyboard a stop with the focus ring, and a screen reader
    // a button with the link's name.
    for (qsizetype at = 0; at < 2; ++at) {
        auto* link = new PaintedButton(this);
        link->setAttribute(Qt::WA_TransparentForMouseEvents);
        link->hide();
        connect(link, &QAbstractButton::clicked, this, [this, at] {
            if (at < layout_.links.size())
                followLink(layout_.links[at].delta);
        });
        links_.append(link);
    }
    for (qsizetype i = 0; i < redactedNever().size(); ++i) {
        auto* line = new PaintedButton(this);
        // The pointer reveals a line by hovering the view itself.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAccessibleName(redactedNever().at(i).label);
        line->setAccessibleDescription(QStringLiteral("Blacked out; shown while it holds the focus"));
        KeyboardFocus::joinGroup(line, KeyboardFocus::GroupStops::one);
        connect(line, &QAbstractButton::clicked, this, [this, i] { reveal(int(i)); });
        line->installEventFilter(this);
        line->hide();
        hiddenLines_.append(line);
    }
    websites_ = makeButton(onboardingWebsitesButton(), false, 14, this);
    connect(websites_, &QAbstractButton::clicked, flow_.get(), &OnboardingFlow::turnOnWebsiteNames);
    windowAccess_ = makeButton(onboardingWindowButton(), false, 14, this);
    connect(windowAccess_, &QAbstractButton::clicked, flow_.get(), &OnboardingFlow::turnOnWindowAccess);
    import_ = makeButton(onboardingImportButton(), false, 14, this);
    connect(import_, &QAbstractButton::clicked, flow_.get(), &OnboardingFlow::runImport);
    showFolder_ = makeButton(onboardingShowFolderButton(), false, 13, this);
    showFolder_->setSymbol(QStringLiteral("folder"));
    connect(showFolder_, &QAbstractButton::clicked, flow_.get(), &OnboardingFlow::showHistoryFolder);
    guide_ = makeButton(QString(), false, 13, this);
    connect(guide_, &QAbstractButton::clicked, this, [this] {
        if (flow_->fdaChecked())
            flow_->quitAndReopen();
        else
            flow_->checkAgain();
    });
    startAtLogin_ = new Switch(this, &driver_);
    startAtLogin_->setAccessibleName(onboardingStartAtLogin());
    startAtLogin_->hide();
    // Space turns it; Return stays the page's main button, as it is
    // wherever no button of its own has the keyboard.
    startAtLogin_->installEventFilter(this);
    primary_ = makeButton(QString(), true, 15, this);
    primary_->show();
    connect(primary_, &QAbstractButton::clicked, flow_.get(), &OnboardingFlow::primaryAction);
    // A control that goes or is disabled while it holds the keyboard (the
    // website names button once they are on, Punch in once punched) hands
    // it to the next stop of the page, or the page keeps it until the main
    // button is enabled again.
    KeyboardFocus::followReadingOrder(this);
    connect(startAtLogin_, &QAbstractButton::toggled, this, [this](bool on) {
        if (on != services_.model.launchAtLogin())
            services_.model.setLaunchAtLogin(on);
    });

    for (int i = 0; i < onboardingStepCount; ++i)
        dotWidths_[i].set(i == int(shownStep_) ? 22 : 7);
    brand_.set(flow_->showsBrandMark() ? 1 : 0);

    connect(flow_.get(), &OnboardingFlow::changed, this, &OnboardingView::flowChanged);
    connect(flow_.get(), &OnboardingFlow::stepChanged, this, [this] {
        const OnboardingStep step = flow_->step();
        leaving_ = shownStep_;
        leavingForward_ = flow_->forward();
        shownStep_ = step;
        transition_.set(0);
        driver_.animate(transition_, 1, Animation::springy(0.5, 0.86));
        for (int i = 0; i < onboardingStepCount; ++i)
            driver_.animate(dotWidths_[i], i == int(step) ? 22 : 7, Animation::springy(0.4, 0.8));
        driver_.animate(brand_, flow_->showsBrandMark() ? 1 : 0, Animation::easeOut(0.3));
        enterPage(step);
        relayout();
        followMotion();
    });
    connect(flow_.get(), &OnboardingFlow::punched, this,
        [this] { driver_.animate(thump_, 0.9, Animation::easeIn(OnboardingFlow::thumpDelay)); });
    connect(flow_.get(), &OnboardingFlow::thumped, this, [this] {
        if (services_.sounds)
            services_.sounds->playThump();
        driver_.animate(thump_, 1, Animation::springy(0.32, 0.55));
        driver_.animate(stampScale_, 1, Animation::springy(0.32, 0.55));
        ring_.set(0);
        driver_.animate(ring_, 1, Animation::easeOut(0.9));
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            flow_->becameActive();
    });
    connect(&services_.model, &AppModel::launchAtLoginChanged, this, [this] {
        const QSignalBlocker quiet(startAtLogin_);
        startAtLogin_->setChecked(services_.model.launchAtLogin());
    });
    connect(&driver_, &AnimationDriver::reduceMotionChanged, this, &OnboardingView::followMotion);

    repaintWhileMoving(
        driver_, this,
        [this] {
            if (transition_.isAnimating() || brand_.isAnimating() || appeared_.isAnimating()
                || pillAppeared_.isAnimating() || thump_.isAnimating() || stampScale_.isAnimating()
                || ring_.isAnimating() || tiltX_.isAnimating() || tiltY_.isAnimating())
                return true;
            const auto any = [](const auto& values) {
                return std::any_of(
                    values.begin(), values.end(), [](const AnimatedValue& v) { return v.isAnimating(); });
            };
            return any(dotWidths_) || any(rowsIn_) || any(bars_) || any(focus_) || any(cells_);
        },
        [this] {
            if (transition_.value() >= 1)
                leaving_.reset();
            relayout();
            update();
        });

    backdropT_ = backdropTime(driver_.now());
    websitesOn_ = flow_->websiteNames();
    enterPage(shownStep_);
    relayout();
}

OnboardingView::~OnboardingView() = default;

QList<qreal> OnboardingView::values(const AnimatedValue* begin, int count) const
{
    QList<qreal> out;
    for (int i = 0; i < count; ++i)
        out.append(begin[i].value());
    return out;
}

void OnboardingView::settle()
{
    transition_.set(1);
    leaving_.reset();
    for (int i = 0; i < onboardingStepCount; ++i)
        dotWidths_[i].set(i == int(shownStep_) ? 22 : 7);
    brand_.set(flow_->showsBrandMark() ? 1 : 0);
    appeared_.set(1);
    pillAppeared_.set(1);
    for (AnimatedValue& v : rowsIn_)
        v.set(1);
    relayout();
    update();
}

void OnboardingView::enterPage(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::punch:
        appeared_.set(0);
        driver_.animate(appeared_, 1, Animation::springy(0.9, 0.72).delayed(0.1));
        pillAppeared_.set(0);
        driver_.animate(pillAppeared_, 1, Animation::springy(0.6, 0.8).delayed(0.35));
        break;
    case OnboardingStep::privacy:
        for (int i = 0; i < int(rowsIn_.size()); ++i) {
            rowsIn_[i].set(0);
            const bool sees = i < 3;
            driver_.animate(rowsIn_[i], 1,
                sees ? Animation::springy(0.45, 0.8).delayed(0.07 * i)
                     : Animation::easeOut(0.3).delayed(0.25 + 0.06 * (i - 3)));
        }
        for (AnimatedValue& bar : bars_)
            bar.set(1);
        revealed_.reset();
        break;
    case OnboardingStep::window:
        break;
    case OnboardingStep::websites:
        websitesOn_ = flow_->websiteNames();
        for (AnimatedValue& f : focus_)
            f.set(websitesOn_ ? 1 : 0);
        break;
    case OnboardingStep::history:
        hadDays_ = !flow_->days().isEmpty();
        for (AnimatedValue& cell : cells_)
            cell.set(hadDays_ ? 1 : 0);
        break;
    case OnboardingStep::first:
        preview_.reset();
        break;
    }
}

void OnboardingView::flowChanged()
{
    if (flow_->websiteNames() && !websitesOn_) {
        // The sites come into focus one by one, 0.15 s apart.
        for (int k = 0; k < int(focus_.size()); ++k)
            driver_.animate(focus_[k], 1, Animation::springy(0.4, 0.75).delayed(0.15 * (k + 1)));
    }
    websitesOn_ = flow_->websiteNames();
    const bool hasDays = !flow_->days().isEmpty();
    if (hasDays != hadDays_) {
        for (int i = 0; i < int(cells_.size()); ++i)
            driver_.animate(cells_[i], hasDays ? 1 : 0, Animation::springy(0.45, 0.6).delayed(historyCellDelay(i)));
        hadDays_ = hasDays;
    }
    relayout();
    followMotion();
    update();
}

bool OnboardingView::heroMoves() const
{
    return shownStep_ == OnboardingStep::punch
        || (shownStep_ == OnboardingStep::history && flow_->importResult()
            && flow_->importResult()->kind == ScreenTimeImporter::Result::needsFullDiskAccess);
}

QRectF OnboardingView::heroReach() const
{
    return layout_.heroToView.mapRect(
        shownStep_ == OnboardingStep::punch ? OnboardingHeroPainter::stageReach(layout_.heroBox) : layout_.heroBox);
}

// Each moving part asks for its own pictures at its own rate: the backdrop
// the whole view now and then, the stage or the nudging file only its own
// area, the clock only its pill. Each stops with its context once it has
// nothing left to show.
void OnboardingView::followMotion()
{
    const bool visible = isVisible();
    const bool moving = visible && !driver_.reduceMotion();
    if (!moving && (backdropFrames_ || heroFrames_ || driver_.reduceMotion()))
        backdropT_ = backdropTime(driver_.now());
    // A moving hero's pictures carry the backdrop's moves too, so the two
    // share their pictures instead of each drawing its own.
    if (moving && heroMoves()) {
        backdropFrames_.reset();
        if (!heroFrames_) {
            heroFrames_ = std::make_unique<QObject>();
            heroFrame();
        }
    } else {
        heroFrames_.reset();
        if (moving && !backdropFrames_) {
            backdropFrames_ = std::make_unique<QObject>();
            backdropFrame();
        } else if (!moving) {
            backdropFrames_.reset();
        }
    }
    // The clock on the pill ticks on, also with motion reduced; while the
    // stage moves, its pictures carry the clock's.
    if (visible && shownStep_ == OnboardingStep::punch && !heroFrames_) {
        if (!clockTicks_) {
            clockTicks_ = std::make_unique<QObject>();
            flow_->timers().every(1, clockTicks_.get(), [this] {
                if (shownStep_ == OnboardingStep::punch)
                    update(
                        layout_.heroToView.mapRect(OnboardingHeroPainter::pillBand(layout_.heroBox)).toAlignedRect());
            });
        }
    } else {
        clockTicks_.reset();
    }
}

QRect OnboardingView::advanceBackdrop()
{
    // The frame is composed here, not in the paint, so only the part the
    // glows changed is drawn and handed to the window system.
    backdropT_ = backdropTime(driver_.now());
    return backdrop_.advance(size(), devicePixelRatioF(), backdropT_);
}

void OnboardingView::backdropFrame()
{
    const QRect changed = advanceBackdrop();
    if (!changed.isEmpty())
        update(changed);
    constexpr double soonest = 1.0 / 30;
    flow_->timers().after(
        std::max(backdrop_.untilDue(size(), backdropT_), soonest), backdropFrames_.get(), [this] { backdropFrame(); });
}

void OnboardingView::heroFrame()
{
    double next = nudgeFrameSeconds;
    // The backdrop's glows move on the hero's pictures when they fall due:
    // the hero asks for a picture many times a second anyway.
    const QRect changed = advanceBackdrop();
    QRegion dirty(changed);
    if (shownStep_ == OnboardingStep::punch) {
        stageT_ = backdropTime(driver_.now());
        next = punchStageFrameInterval(stageT_, tiltX_.value(), devicePixelRatioF());
        // Between the stage's whole pictures, which the glow's breath and the
        // logo's float need only at their own rate, the sheen crossing the
        // logo needs only the logo's area drawn again, as long as the logo
        // has not moved since.
        // An illustration drawn smaller has no logo on whole pixels of its
        // own: the stage is drawn whole each time.
        const QRect logo = layout_.heroScale == 1
            ? OnboardingHeroPainter::restingLogoArea(layout_.heroBox, iconHeroState(), devicePixelRatioF())
            : QRect();
        const bool sinceWhole
            = stageT_ >= stageWholeAt_ && stageT_ - stageWholeAt_ < punchStageBreathInterval(stageWholeAt_) - 1.0 / 60;
        const QRect reach = heroReach().toAlignedRect();
        // The clock's next second is drawn with the stage's next picture.
        const double now = services_.model.clock().now();
        if (std::floor(now) != std::floor(pillNow_)) {
            pillNow_ = now;
            dirty += layout_.heroToView.mapRect(OnboardingHeroPainter::pillBand(layout_.heroBox)).toAlignedRect();
        }
        // A backdrop picture over part of the stage draws the stage there
        // at this moment: the stage is drawn whole with it, so no edge shows
        // between two of its moments.
        if (!logo.isEmpty() && logo == stageLogo_ && sinceWhole && !changed.intersects(reach)) {
            dirty += logo;
        } else {
            dirty += reach;
            stageWholeAt_ = stageT_;
            stageLogo_ = logo;
        }
        // The breath counts from the last whole picture, which may lie
        // before this one.
        const double breathDue = stageWholeAt_ + punchStageBreathInterval(stageWholeAt_) - stageT_;
        if (breathDue > 0)
            next = std::min(next, breathDue);
    } else {
        dirty += heroReach().toAlignedRect();
    }
    update(dirty);
    // A page without this motion drops the context (followMotion), so the
    // chain ends there.
    flow_->timers().after(next, heroFrames_.get(), [this] { heroFrame(); });
}

void OnboardingView::showEvent(QShowEvent*)
{
    if (!enteredOnce_) {
        enteredOnce_ = true;
        flow_->cameOnScreen();
    }
    setFocus(Qt::OtherFocusReason);
    followMotion();
}

void OnboardingView::hideEvent(QHideEvent*)
{
    followMotion();
}

void OnboardingView::resizeEvent(QResizeEvent*)
{
    relayout();
}

void OnboardingView::relayout()
{
    QList<qreal> widths;
    for (const AnimatedValue& w : dotWidths_)
        widths.append(w.value());
    // The controls' height first: a short window keeps room for them.
    const qreal controlsHeight = planControls();
    controlsHeights_[int(shownStep_)] = controlsHeight;
    layout_ = layoutOnboarding(size(), shownStep_, widths, flow_->pages(), controlsHeight);
    primary_->setText(flow_->primaryLabel());
    primary_->setEnabled(flow_->primaryEnabled());
    primary_->setGeometry(layout_.button.toAlignedRect());
    placeControls(layout_.controlsTop);
    placeLinks();
    placeHiddenLines();
    Accessible::describe(this, QAccessible::Pane, layout_.titleText);
}

QList<PaintedButton*> OnboardingView::linkButtons() const
{
    return shownButtons(links_);
}

void OnboardingView::placeLinks()
{
    for (qsizetype i = 0; i < links_.size(); ++i) {
        PaintedButton* button = links_[i];
        if (i >= layout_.links.size()) {
            button->hide();
            continue;
        }
        const OnboardingLayout::Link& link = layout_.links[i];
        QPainterPath face;
        face.addRoundedRect(link.rect.adjusted(-6, -3, 6, 3), 6, 6);
        button->setFace(face);
        button->setAccessibleName(link.title);
        button->show();
    }
}

QList<PaintedButton*> OnboardingView::hiddenLineButtons() const
{
    return shownButtons(hiddenLines_);
}

void OnboardingView::placeHiddenLines()
{
    const bool shown = shownStep_ == OnboardingStep::privacy && !leaving_;
    const QList<QRectF> rows = layoutRedactedHero(layout_.heroBox).never;
    for (qsizetype i = 0; i < hiddenLines_.size(); ++i) {
        PaintedButton* line = hiddenLines_[i];
        if (!shown || i >= rows.size()) {
            line->hide();
            continue;
        }
        line->setFace(continuousRoundedRect(layout_.heroToView.mapRect(rows[i].adjusted(-4, -2, 4, 2)), 6));
        line->show();
    }
}

void OnboardingView::reveal(std::optional<int> row)
{
    if (row == revealed_)
        return;
    revealed_ = row;
    for (int i = 0; i < int(bars_.size()); ++i)
        driver_.animate(bars_[i], revealed_ == i ? 0 : 1, Animation::springy(0.35, 0.8));
    update();
}

QList<PaintedPart> OnboardingView::accessibleParts() const
{
    QList<PaintedPart> parts;
    if (!layout_.titleText.isEmpty())
        parts.append({ layout_.titleText, QAccessible::Heading, layout_.title.toAlignedRect(), true, std::nullopt });
    if (!layout_.bodyText.isEmpty())
        parts.append({ layout_.bodyText, QAccessible::StaticText, layout_.text.toAlignedRect(), true, std::nullopt });
    const QString note = controlsText();
    if (!note.isEmpty()) {
        const QRectF box = controls_.badgeText.isEmpty() ? controls_.note : controls_.badge;
        parts.append({ note, QAccessible::StaticText, box.toAlignedRect(), true, std::nullopt });
    }
    return parts;
}

bool OnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == startAtLogin_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            flow_->primaryAction();
            return true;
        }
    }
    if (const auto at = hiddenLines_.indexOf(watched); at >= 0) {
        if (event->type() == QEvent::FocusIn)
            reveal(int(at));
        else if (event->type() == QEvent::FocusOut && revealed_ == int(at))
            reveal(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}

void OnboardingView::followLink(int delta)
{
    if (delta > 0)
        flow_->skip();
    else
        flow_->move(delta);
}

qreal OnboardingView::planControls()
{
    controls_ = Controls();
    controlPlaces_.clear();
    QList<QWidget*>& shown = controlsShown_;
    shown.clear();
    const auto place = [this](QWidget* control, const QRectF& where) { controlPlaces_.append({ control, where }); };
    // Placed from the top of the controls; the frame's centre is the same
    // whatever the window's height.
    const qreal cx = std::max(0.0, (width() - OnboardingLayout::frameWidth) / 2) + OnboardingLayout::frameWidth / 2;
    qreal y = 0;
    const auto centred = [&](qreal width, qreal height) {
        const QRectF r(cx - width / 2, y, width, height);
        y += height;
        return r;
    };
    const auto note = [&](const QString& text, qreal size, qreal width) {
        controls_.noteText = text;
        controls_.noteSize = size;
        controls_.note = centred(width, textHeight(systemFont(size), text, width));
    };

    if (shownStep_ == OnboardingStep::window) {
        const FrontWindowAccess::State state = flow_->windowAccess().value_or(FrontWindowAccess::State::off);
        if (state == FrontWindowAccess::State::off) {
            place(windowAccess_, centred(controlWidth, controlHeight));
            shown.append(windowAccess_);
        } else {
            controls_.badgeText = onboardingWindowResult(state);
            controls_.badge = centred(controlWidth, badgeHeight);
        }
        y += 10;
        const QString error = flow_->windowAccessError();
        note(error.isEmpty() || state != FrontWindowAccess::State::off ? onboardingWindowNote(state) : error, 11, 400);
    } else if (shownStep_ == OnboardingStep::websites) {
        if (flow_->websiteNames()) {
            controls_.badgeText = onboardingWebsitesBadge();
            controls_.badge = centred(controlWidth, badgeHeight);
        } else {
            place(websites_, centred(controlWidth, controlHeight));
            shown.append(websites_);
        }
        y += 10;
        note(onboardingWebsitesNote(), 11, 400);
    } else if (shownStep_ == OnboardingStep::history) {
        const std::optional<ScreenTimeImporter::Result>& result = flow_->importResult();
        if (!result) {
            place(import_, centred(controlWidth, controlHeight));
            import_->setEnabled(OnboardingFlow::historyFileExists());
            shown.append(import_);
            if (!OnboardingFlow::historyFileExists()) {
                y += 10;
                note(onboardingHistoryWhere(), 11, 400);
            }
        } else if (result->kind == ScreenTimeImporter::Result::imported) {
            controls_.badgeText = onboardingHistoryResult(result, flow_->daysImported());
            controls_.badge = centred(controlWidth, badgeHeight);
        } else if (result->kind == ScreenTimeImporter::Result::unavailable) {
            note(onboardingHistoryResult(result, 0), 12, 400);
        } else {
            guide_->setText(onboardingGuideSecondButton(flow_->fdaChecked()));
            guide_->setSymbol(flow_->fdaChecked() ? QStringLiteral("arrow.clockwise") : QString());
            guide_->setProminent(false);
            const qreal w1 = showFolder_->sizeHint().width() + 8;
            const qreal w2 = guide_->sizeHint().width() + 8;
            const QRectF row = centred(w1 + 8 + w2, controlHeight);
            place(showFolder_, QRectF(row.left(), row.top(), w1, controlHeight));
            place(guide_, QRectF(row.left() + w1 + 8, row.top(), w2, controlHeight));
            shown << showFolder_ << guide_;
            y += 12;
            note(onboardingGuideHint(flow_->fdaChecked()), 11, 400);
        }
        y += 12;
        const QFont label = systemFont(12.5, QFont::Medium);
        const qreal labelW = std::ceil(QFontMetricsF(label).horizontalAdvance(onboardingStartAtLogin()));
        const QSize switchSize = startAtLogin_->sizeHint();
        controls_.loginPill = centred(14 + labelW + 10 + switchSize.width() + 14, switchSize.height() + 16);
        place(startAtLogin_,
            QRectF(controls_.loginPill.right() - 14 - switchSize.width(), controls_.loginPill.top() + 8,
                switchSize.width(), switchSize.height()));
        {
            const QSignalBlocker quiet(startAtLogin_);
            startAtLogin_->setChecked(services_.model.launchAtLogin());
        }
        shown.append(startAtLogin_);
    }
    return y;
}

void OnboardingView::placeControls(qreal top)
{
    const auto down = [top](QRectF& r) {
        if (!r.isNull())
            r.translate(0, top);
    };
    down(controls_.badge);
    down(controls_.note);
    down(controls_.loginPill);
    for (const auto& [control, where] : controlPlaces_) {
        const QRectF at = where.translated(0, top);
        // The switch keeps the whole points its pill gives it.
        control->setGeometry(control == startAtLogin_
                ? QRect(int(at.left()), int(at.top()), int(at.width()), int(at.height()))
                : at.toAlignedRect());
    }
    // Shown or hidden once all are placed: a control that stays is never
    // hidden on the way, which would send the keyboard on from it. Controls
    // belong to the page at rest: while pages slide they hide.
    for (QWidget* w :
        { static_cast<QWidget*>(websites_), static_cast<QWidget*>(windowAccess_), static_cast<QWidget*>(import_),
            static_cast<QWidget*>(showFolder_), static_cast<QWidget*>(guide_), static_cast<QWidget*>(startAtLogin_) })
        w->setVisible(!leaving_ && controlsShown_.contains(w));
}

QString OnboardingView::controlsText() const
{
    return controls_.badgeText.isEmpty() ? controls_.noteText : controls_.badgeText;
}

IconHeroState OnboardingView::iconHeroState() const
{
    IconHeroState s;
    // With its pictures under way the stage is drawn at their moment, so a
    // picture of the logo's area matches the moment it was asked for.
    s.t = driver_.reduceMotion() ? 0 : heroFrames_ ? stageT_ : backdropTime(driver_.now());
    // The stage's pictures draw the clock as their last second showed it,
    // so a picture of part of the pill matches the rest.
    s.now = heroFrames_ && shownStep_ == OnboardingStep::punch ? pillNow_ : services_.model.clock().now();
    s.punchedAt = flow_->punchedAt();
    s.appeared = appeared_.value();
    s.pillAppeared = pillAppeared_.value();
    s.thump = thump_.value();
    s.stampScale = stampScale_.value();
    s.ring = ring_.value();
    s.tilt = QPointF(tiltX_.value(), tiltY_.value());
    return s;
}

const QuorlaneCard& OnboardingView::previewCard()
{
    AppModel& model = services_.model;
    const DaySummary summary
        = onboardingPreviewDay(model.today(), model.clock().now(), model.userName(), model.machineName());
    if (!preview_ || preview_->summary() != summary || preview_->options().paper != model.paper()) {
        preview_.emplace(summary, CardOptions { model.paper() });
        previewImage_ = QImage();
    }
    return *preview_;
}

void OnboardingView::paintEvent(QPaintEvent* event)
{
    // The stage and the clock ask for their own areas many times a second:
    // what lies outside the area asked for is not laid out or drawn.
    dirty_ = event->rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A picture of the resting logo's area alone, while the sheen crosses
    // it, draws the stage there as its last whole picture drew it, with
    // the sheen moved on: around the area that picture still shows, and
    // no edge shows between the two.
    if (heroFrames_ && shownStep_ == OnboardingStep::punch && !leaving_ && !stageLogo_.isEmpty()
        && (event->region() - stageLogo_).isEmpty()) {
        paintSheenPicture(painter);
        return;
    }
    if (event->region().intersects(sheen_.area()))
        sheen_.drop();
    backdrop_.paint(painter, rect(), backdropT_);

    // The pages slide within the page area: the new one in from the side
    // the move went towards, the old one out the other way.
    const qreal p = std::clamp(transition_.value(), 0.0, 1.0);
    const qreal width = layout_.page.width();
    const qreal sign = leavingForward_ ? 1 : -1;
    painter.save();
    painter.setClipRect(layout_.page);
    if (leaving_ && p < 1) {
        painter.save();
        painter.setOpacity(1 - p);
        painter.translate(-sign * width * p, 0);
        paintPage(painter, *leaving_);
        painter.restore();
    }
    painter.setOpacity(p);
    painter.translate(sign * width * (1 - p), 0);
    paintPage(painter, shownStep_);
    painter.restore();

    // Brand mark, links and dots stay in the frame.
    if (!dirty_.intersects(layout_.frame.toAlignedRect()))
        return;
    if (layout_.brand && brand_.value() > 0) {
        painter.save();
        painter.setOpacity(std::clamp(brand_.value(), 0.0, 1.0));
        painter.translate(0, -6 * (1 - brand_.value()));
        drawLogo(painter, layout_.logo);
        painter.setFont(monoDigitFont(12, QFont::DemiBold));
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(layout_.brandText, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorlane"));
        painter.restore();
    }
    painter.setFont(onboardingLinkFont());
    for (const OnboardingLayout::Link& link : layout_.links) {
        painter.setPen(Theme::color(ThemeColor::muted, linkHovered_ == link.title ? 1.0 : 0.55));
        painter.drawText(link.rect, Qt::AlignLeft | Qt::AlignVCenter, link.title);
    }
    painter.setPen(Qt::NoPen);
    for (const OnboardingLayout::Dot& dot : layout_.dots) {
        painter.setBrush(Theme::color(dot.color, dot.opacity));
        painter.drawPath(capsulePath(dot.rect));
    }
}

void OnboardingView::paintSheenPicture(QPainter& painter)
{
    IconHeroState state = iconHeroState();
    state.sheenT = state.t;
    state.t = stageWholeAt_;
    state.pill = false;
    sheen_.paint(painter, heroes_, layout_.heroBox, state, stageLogo_,
        [this](QPainter& p) { backdrop_.paint(p, rect(), backdropT_); });
}

void OnboardingView::paintPage(QPainter& painter, OnboardingStep step)
{
    const OnboardingLayout l = step == shownStep_
        ? layout_
        : layoutOnboarding(size(), step, std::nullopt, flow_->pages(), controlsHeights_[int(step)]);
    if (step == OnboardingStep::first) {
        paintLastPage(painter, l);
        return;
    }
    painter.save();
    painter.setTransform(l.heroToView, true);
    paintHero(painter, step, l.heroBox);
    painter.restore();
    paintTexts(painter, l, step);
    if (step != shownStep_)
        return;

    if (!controls_.badgeText.isEmpty()) {
        // A check and the text, centred.
        const QFont font = systemFont(14, QFont::Medium);
        const qreal textW = QFontMetricsF(font).horizontalAdvance(controls_.badgeText);
        const qreal symbol = 18;
        const qreal x = controls_.badge.center().x() - (symbol + 6 + textW) / 2;
        const QColor colour = Theme::color(ThemeColor::accentText);
        drawSymbol(painter, QRectF(x, controls_.badge.center().y() - symbol / 2, symbol, symbol),
            u"checkmark.circle.fill", 14, colour);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(x + symbol + 6, controls_.badge.top(), textW + 2, controls_.badge.height()),
            Qt::AlignLeft | Qt::AlignVCenter, controls_.badgeText);
    }
    if (!controls_.noteText.isEmpty()) {
        painter.setFont(systemFont(controls_.noteSize));
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(controls_.note, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, controls_.noteText);
    }
    if (!controls_.loginPill.isEmpty()) {
        paintGlassBackground(painter, capsulePath(controls_.loginPill));
        painter.setFont(systemFont(12.5, QFont::Medium));
        painter.setPen(Theme::color(ThemeColor::ink));
        painter.drawText(
            controls_.loginPill.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, onboardingStartAtLogin());
    }
}

void OnboardingView::paintTexts(QPainter& painter, const OnboardingLayout& l, OnboardingStep step)
{
    QRectF texts = l.title;
    for (const OnboardingLayout::TextLine& line : l.textLines)
        texts |= line.rect;
    // A page sliding in is moved by the painter: only a page at rest skips.
    if (painter.transform().isIdentity() && !dirty_.intersects(texts.toAlignedRect()))
        return;
    painter.setFont(onboardingTitleFont(step));
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(l.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, l.titleText);
    painter.setFont(onboardingTextFont());
    painter.setPen(Theme::color(ThemeColor::muted));
    for (const OnboardingLayout::TextLine& line : l.textLines)
        painter.drawText(line.rect, Qt::AlignHCenter | Qt::AlignTop, line.text);
}

void OnboardingView::paintHero(QPainter& painter, OnboardingStep step, const QRectF& hero)
{
    switch (step) {
    case OnboardingStep::punch: {
        IconHeroState state = iconHeroState();
        // A page sliding in is moved by the painter: only a page at rest skips.
        state.pill = !painter.transform().isIdentity()
            || dirty_.intersects(OnboardingHeroPainter::pillBand(hero).toAlignedRect());
        heroes_.paintIconHero(painter, hero, state);
        break;
    }
    case OnboardingStep::privacy:
        heroes_.paintRedactedHero(painter, hero, values(bars_.data(), int(bars_.size())),
            values(rowsIn_.data(), int(rowsIn_.size())), revealed_);
        break;
    case OnboardingStep::window:
        heroes_.paintExtensionHero(painter, hero,
            flow_->windowAccess().value_or(FrontWindowAccess::State::off) != FrontWindowAccess::State::off);
        break;
    case OnboardingStep::websites:
        heroes_.paintWebsitesHero(painter, hero, browser_, flow_->websiteNames(), values(focus_.data(), 3));
        break;
    case OnboardingStep::history:
        if (flow_->importResult() && flow_->importResult()->kind == ScreenTimeImporter::Result::needsFullDiskAccess) {
            const double t = driver_.reduceMotion() ? 0 : driver_.now();
            // Ease in and out over 0.9 s, there and back.
            const double phase = std::fmod(t, 1.8) / 0.9;
            const double eased = curveValue(Curve::easeInOut, phase <= 1 ? phase : 2 - phase);
            heroes_.paintAccessHero(painter, hero, 2 * eased - 1);
        } else {
            heroes_.paintHistoryHero(painter, hero, flow_->days(), values(cells_.data(), int(cells_.size())));
        }
        break;
    case OnboardingStep::first:
        break;
    }
}

void OnboardingView::paintLastPage(QPainter& painter, const OnboardingLayout& l)
{
    constexpr qreal frameW = 223.2;
    constexpr qreal frameH = 258;
    constexpr qreal fade = 48;
    const QRectF frame(l.heroBox.center().x() - frameW / 2, l.heroBox.top(), frameW, frameH);
    // Drawn smaller in a short window: the picture is made at the pixels it
    // then covers.
    const qreal dpr = painter.device()->devicePixelRatioF() * l.heroScale;
    const QuorlaneCard& card = previewCard();
    // The preview is made once per card: the card scaled down, cut at the
    // frame's foot and fading out over its last points, so it melts into
    // the backdrop instead of ending in an edge.
    if (previewImage_.isNull() || previewImage_.devicePixelRatio() != dpr) {
        const QMarginsF shadow = QuorlaneCard::shadowMargins() * OnboardingLayout::previewScale;
        const QSizeF size(frameW + shadow.left() + shadow.right(), frameH + shadow.top());
        previewImage_ = QImage((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        previewImage_.setDevicePixelRatio(dpr);
        previewImage_.fill(Qt::transparent);
        QPainter p(&previewImage_);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(shadow.left(), shadow.top());
        p.scale(OnboardingLayout::previewScale, OnboardingLayout::previewScale);
        card.paint(p, QPointF());
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QLinearGradient mask(0, size.height() - fade, 0, size.height());
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, size.height() - fade, size.width(), fade), mask);
        previewOrigin_ = QPointF(-shadow.left(), -shadow.top());
    }
    painter.save();
    painter.setTransform(l.heroToView, true);
    painter.drawImage(frame.topLeft() + previewOrigin_, previewImage_);
    painter.restore();

    paintTexts(painter, l, OnboardingStep::first);
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        flow_->primaryAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    const OnboardingLayout::Link* link = layout_.linkAt(at);
    const std::optional<QString> hovered = link ? std::optional(link->title) : std::nullopt;
    if (hovered != linkHovered_) {
        linkHovered_ = hovered;
        setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    // The illustration's own points, where it is drawn smaller.
    const QPointF inHero = layout_.heroToView.inverted().map(at);
    if (shownStep_ == OnboardingStep::punch) {
        const QRectF stage = OnboardingHeroPainter::stageRect(layout_.heroBox);
        const QPointF tilt = stage.contains(inHero) ? punchStageTilt(inHero - stage.topLeft()) : QPointF();
        if (tilt != QPointF(tiltX_.target(), tiltY_.target())) {
            driver_.animate(tiltX_, tilt.x(), Animation::springy(0.55, 0.7));
            driver_.animate(tiltY_, tilt.y(), Animation::springy(0.55, 0.7));
        }
    } else if (shownStep_ == OnboardingStep::privacy) {
        const RedactedHeroLayout hero = layoutRedactedHero(layout_.heroBox);
        std::optional<int> over;
        for (int i = 0; i < hero.never.size(); ++i) {
            if (hero.never[i].contains(inHero))
                over = i;
        }
        std::optional<int> next = revealed_;
        if (revealed_ && revealed_ != over)
            next = redactedAfterLeave(revealed_, *revealed_);
        if (over)
            next = over;
        if (next != revealed_) {
            revealed_ = next;
            for (int i = 0; i < int(bars_.size()); ++i)
                driver_.animate(bars_[i], revealed_ == i ? 0 : 1, Animation::springy(0.35, 0.8));
            update();
        }
    }
}

void OnboardingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const OnboardingLayout::Link* link = layout_.linkAt(event->position())) {
            followLink(link->delta);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void OnboardingView::leaveEvent(QEvent*)
{
    if (linkHovered_) {
        linkHovered_.reset();
        update();
    }
    driver_.animate(tiltX_, 0, Animation::springy(0.55, 0.7));
    driver_.animate(tiltY_, 0, Animation::springy(0.55, 0.7));
    if (revealed_) {
        revealed_.reset();
        for (AnimatedValue& bar : bars_)
            driver_.animate(bar, 1, Animation::springy(0.35, 0.8));
    }
}
