#pragma once

#include "core/theme/Animation.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/kit/Accessible.h"
#include "ui/screens/OnboardingBackdrop.h"
#include "ui/screens/OnboardingFlow.h"
#include "ui/screens/OnboardingHeroes.h"
#include "ui/screens/OnboardingLayout.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <utility>

class AdaptiveButton;
class PaintedButton;
class Switch;
struct ScreenServices;

// The first run, shown by the main window until the user is onboarded: the
// moving backdrop, the page of the current step with its illustration, the
// step dots and the main button (Return presses it), Back and Skip. The
// state and the actions are the flow's; this view draws them, moves them
// and hands clicks and keys back.
//
// Everything that moves runs on the shared animation driver; the backdrop
// and the punch stage redraw on the flow's timers, each at the rate its
// motion needs and over its own area, only while the view is on screen and
// motion is not reduced. While a hero moves, its pictures carry the
// backdrop's too.
class OnboardingView : public QWidget, public PaintedParts {
    Q_OBJECT
public:
    explicit OnboardingView(const ScreenServices& services, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() { return *flow_; }
    const OnboardingLayout& layout() const { return layout_; }

    // The controls under the page's text, for tests and pictures.
    AdaptiveButton* primaryButton() const { return primary_; }
    AdaptiveButton* websitesButton() const { return websites_; }
    AdaptiveButton* windowAccessButton() const { return windowAccess_; }
    AdaptiveButton* importButton() const { return import_; }
    AdaptiveButton* showFolderButton() const { return showFolder_; }
    AdaptiveButton* guideButton() const { return guide_; }
    Switch* startAtLoginSwitch() const { return startAtLogin_; }
    // Back and Skip for the keyboard and a screen reader, over the links the
    // view paints; one per link of the page shown.
    QList<PaintedButton*> linkButtons() const;
    // The privacy page's blacked-out lines for the keyboard: focusing one
    // shows it, as pointing at it does.
    QList<PaintedButton*> hiddenLineButtons() const;
    // The page's title, text and note, read as they show.
    QList<PaintedPart> accessibleParts() const override;
    int focusedPart() const override { return -1; }
    void pressPart(int) override { }
    // The one-line result or note of the page's controls ("12 days
    // imported", the notes); empty when none shows.
    QString controlsText() const;
    // Whether the backdrop's pictures run (it moves).
    bool framesRunning() const { return backdropFrames_ != nullptr || heroFrames_ != nullptr; }

    // Drops the transition, so a picture shows the page at rest.
    void settle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls {
        QRectF badge; // the done badge, when it shows
        QString badgeText;
        QRectF note; // the note or hint under or instead of the buttons
        QString noteText;
        qreal noteSize = 11;
        QRectF loginPill; // the "Start at login" capsule
    };

    void relayout();
    // The page's controls from their top: where each goes and what the
    // view paints among them; their height.
    qreal planControls();
    // The planned controls, their top at `top`.
    void placeControls(qreal top);
    void placeLinks();
    void placeHiddenLines();
    void reveal(std::optional<int> row);
    void followLink(int delta);
    void enterPage(OnboardingStep step);
    void flowChanged();
    void followMotion();
    bool heroMoves() const;
    QRectF heroReach() const;
    QRect advanceBackdrop();
    void backdropFrame();
    void heroFrame();
    void paintSheenPicture(QPainter& painter);
    void paintPage(QPainter& painter, OnboardingStep step);
    void paintHero(QPainter& painter, OnboardingStep step, const QRectF& hero);
    void paintLastPage(QPainter& painter, const OnboardingLayout& l);
    void paintTexts(QPainter& painter, const OnboardingLayout& l, OnboardingStep step);
    IconHeroState iconHeroState() const;
    QList<qreal> values(const AnimatedValue* begin, int count) const;
    const QuorlaneCard& previewCard();

    const ScreenServices& services_;
    AnimationDriver& driver_;
    std::unique_ptr<OnboardingFlow> flow_;
    OnboardingLayout layout_;
    Controls controls_;
    QList<std::pair<QWidget*, QRectF>> controlPlaces_;
    QList<QWidget*> controlsShown_;
    // Each page's controls' height as it last showed, by the steps' raw
    // values: a page sliding out keeps the layout it had.
    std::array<qreal, onboardingStepCount> controlsHeights_ {};
    OnboardingBackdrop backdrop_;
    OnboardingHeroPainter heroes_;
    std::optional<QuorlaneCard> preview_;
    QImage previewImage_;
    QPointF previewOrigin_;
    HeroBrowser browser_;

    AdaptiveButton* primary_ = nullptr;
    AdaptiveButton* websites_ = nullptr;
    AdaptiveButton* windowAccess_ = nullptr;
    AdaptiveButton* import_ = nullptr;
    AdaptiveButton* showFolder_ = nullptr;
    AdaptiveButton* guide_ = nullptr;
    Switch* startAtLogin_ = nullptr;
    QList<PaintedButton*> links_;
    QList<PaintedButton*> hiddenLines_;

    // Contexts of the scheduled pictures: gone, they stop.
    std::unique_ptr<QObject> backdropFrames_;
    std::unique_ptr<QObject> heroFrames_;
    std::unique_ptr<QObject> clockTicks_;
    // The area the paint under way was asked for.
    QRect dirty_;
    // The stage's moment, moved on with each of its pictures; when it last
    // drew whole, and the resting logo's area then.
    double stageT_ = 0;
    // The clock's moment the stage's pictures show on the pill.
    double pillNow_ = -1;
    double stageWholeAt_ = -1;
    QRect stageLogo_;
    // The sheen's pictures, on a still of the stage's last whole picture.
    SheenPictures sheen_;
    // The backdrop's moment: it moves on with each of its own pictures only,
    // and holds while motion is reduced or the view is hidden.
    double backdropT_ = 0;
    bool enteredOnce_ = false;

    OnboardingStep shownStep_;
    std::optional<OnboardingStep> leaving_;
    bool leavingForward_ = true;
    AnimatedValue transition_ { 1 };
    std::array<AnimatedValue, onboardingStepCount> dotWidths_;
    AnimatedValue brand_ { 0 };
    std::optional<QString> linkHovered_;

    AnimatedValue appeared_ { 1 };
    AnimatedValue pillAppeared_ { 1 };
    AnimatedValue thump_ { 1 };
    AnimatedValue stampScale_ { 2.2 };
    AnimatedValue ring_ { -1 };
    AnimatedValue tiltX_;
    AnimatedValue tiltY_;

    std::array<AnimatedValue, 7> rowsIn_;
    std::array<AnimatedValue, 4> bars_;
    std::optional<int> revealed_;
    std::array<AnimatedValue, 3> focus_;
    bool websitesOn_ = false;
    std::array<AnimatedValue, 28> cells_;
    bool hadDays_ = false;
};
