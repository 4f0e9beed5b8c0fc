#pragma once

#include "core/daymodel/ItemCategory.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

// The illustrations of the first run's pages, as looks worked out from
// their inputs (checked without pixels) and painters that draw them. Every
// blur (glows, shadows, the logo coming into focus, sites out of focus) is
// rendered once into a picture and only placed and faded while things move.

// --- Punch-in hero ----------------------------------------------------------

// What moves on the stage at a moment. t: seconds of the backdrop's clock,
// 0 under reduce motion.
struct PunchStageLook {
    qreal glowOpacity = 0; // 0.95 once punched, else breathing 0.32…0.54
    qreal bob = 0; // −1…1, the logo's float and the shadow's size
    qreal shadowScale = 1;
    qreal sheenX = 0; // the sheen band's centre across the logo
};
PunchStageLook punchStageLook(double t, bool punched, qreal tiltX);

// Seconds from t until the stage needs its next picture: 30 a second while
// the sheen crosses the logo (about 2.1 s of each 5 s with the stage level,
// shifted by a tilt of `tiltX`; a picture moves its soft 64-point band 5
// points), else when the logo's float next moves it a whole pixel at `dpr`
// (it moves a pixel at a time at rest) or the glow's breath needs a
// picture (punchStageBreathInterval), whichever comes first.
double punchStageFrameInterval(double t, qreal tiltX = 0, qreal dpr = 1);
// Seconds from a whole picture of the stage at `from` until the glow's
// breath needs the next: when it has changed as much as it does in
// 2/15 s at its fastest. With the logo where it was, the glow and the
// floor shadow then change no pixel outside the logo by more than 3 levels
// of colour. From 2/15 s where the breath is fastest to about 0.4 s at its
// turning points (never more than half a second), about 4.8 pictures a
// second over its 3.7-s period.
double punchStageBreathInterval(double from);

// The stage's tilt towards a pointer at a point of the 300 × 236 stage:
// −1…1 on each axis, (0, 0) at its centre (150, 118).
QPointF punchStageTilt(const QPointF& pointer);

// The stamp shows once it has sprung down to 1.5 or less.
qreal punchStampOpacity(qreal stampScale);
// "PUNCHED IN 9:41 AM".
QString punchStampText(double punchedAt);
// The clock pill's "9:41:07 AM" and "MON 14 DEC 2026".
QString punchPillTime(double now);
QString punchPillDate(double now);

// Which of the punch stage's layers a picture draws.
enum class IconHeroLayers {
    all,
    // All but the sheen: a still of the stage the sheen is laid on while
    // only the sheen moves.
    still,
    // The sheen alone, where the logo rests (no pill).
    sheen,
};

struct IconHeroState {
    double t = 0;
    double now = 0;
    std::optional<double> punchedAt;
    qreal appeared = 1; // 0…1, the logo's entry
    qreal pillAppeared = 1; // 0…1
    qreal thump = 1; // the logo's scale while pressed (0.9…1)
    qreal stampScale = 2.2;
    qreal ring = -1; // 0…1 through the pulse; below 0: no ring yet
    QPointF tilt;
    bool pill = true; // false: the area being drawn misses the clock pill
    // The sheen's moment when it moves on from the rest of the stage's (t):
    // between the stage's whole pictures only the sheen moves.
    std::optional<double> sheenT;
    IconHeroLayers layers = IconHeroLayers::all;
};

// --- Privacy and website-names heroes --------------------------------------

struct SeesRow {
    QString label;
    QString iconKey; // empty: the cup on a tile
    QString name;
    QString duration;
};
struct NeverRow {
    QString label;
    qreal barWidth = 0;
};
const QList<SeesRow>& redactedSees();
const QList<NeverRow>& redactedNever();

struct SampleSite {
    QString host;
    ItemCategory category;
    qreal barValue = 0;
    QString duration;
};
const QList<SampleSite>& websitesSites();
// The browser the header shows: the first of Chrome, Chromium and Brave that
// is installed, Chrome when none is.
struct HeroBrowser {
    QString key;
    QString name;
};
HeroBrowser websitesBrowser(const std::function<bool(const QString& key)>& installed);

// Where the privacy hero's rows are inside the hero's box (its "NEVER
// SEES" rows take the pointer).
struct RedactedHeroLayout {
    QRectF card;
    QRectF seesHeading;
    QList<QRectF> sees;
    QRectF rule;
    QRectF neverHeading;
    QList<QRectF> never;
};
RedactedHeroLayout layoutRedactedHero(const QRectF& box);

// The row of `i` under a pointer leaving a row: `revealed` is cleared only
// when it still names the row left.
std::optional<int> redactedAfterLeave(std::optional<int> revealed, int left);

// --- History hero ------------------------------------------------------------

// The tint of cell i of the four weeks' calendar: 0 for a day under a
// minute (or past the list), else 0.15 + 0.85 × its share of the busiest
// day, measured against at least an hour.
double historyCellLevel(const QList<double>& days, int i);
// "waiting" while there are no days, else the total of every day.
QString historyTotalText(const QList<double>& days);
// The cell's wave delay: 0.04 s per step along the diagonals.
double historyCellDelay(int i);

// --- The painter ---------------------------------------------------------------

class OnboardingHeroPainter {
public:
    void paintIconHero(QPainter& painter, const QRectF& box, const IconHeroState& state);
    // revealedWidths: each "NEVER SEES" bar's share of its width (1: drawn,
    // 0: drawn back); appeared: the rows' entry, 0…1 for each row of both
    // lists in order.
    void paintRedactedHero(QPainter& painter, const QRectF& box, const QList<qreal>& barShares,
        const QList<qreal>& appeared, std::optional<int> revealed);
    // focus: each site row's focus, 0 (blurred, grey) … 1; struck: the
    // browser's total is struck through.
    void paintWebsitesHero(
        QPainter& painter, const QRectF& box, const HeroBrowser& browser, bool on, const QList<qreal>& focus);
    // filled: each cell's way from the waiting look (0) to the filled one
    // (1).
    void paintHistoryHero(QPainter& painter, const QRectF& box, const QList<double>& days, const QList<qreal>& filled);
    // The access hero: the history file waiting to be made readable.
    // nudge: −1…1, the file's slide.
    void paintAccessHero(QPainter& painter, const QRectF& box, qreal nudge);
    // The extension hero: GNOME's extensions list with ours, on or not yet.
    void paintExtensionHero(QPainter& painter, const QRectF& box, bool on);

    // Forgets the pictures.
    void clear() { sprites_.clear(); }
    qsizetype spriteCount() const { return sprites_.size(); }

    static constexpr qreal stageWidth = 300;
    static constexpr qreal stageHeight = 236;
    // Where the stage stands in a hero box.
    static QRectF stageRect(const QRectF& box);
    // All the stage's motion draws into: the stage with its glow, floor
    // shadow and the logo's shadow, which reach past it.
    static QRectF stageReach(const QRectF& box);
    // The band across the box that holds the clock pill and its stamp.
    static QRectF pillBand(const QRectF& box);
    // The area, in whole points, of the resting logo's picture (no tilt,
    // press or entry) at `dpr`: the sheen is laid on the logo's own pixels,
    // so a sheen that moves on while the rest of the stage stands as it was
    // drawn (IconHeroState::sheenT) changes nothing outside it. Empty while
    // the logo is not at rest.
    static QRect restingLogoArea(const QRectF& box, const IconHeroState& state, qreal dpr);

private:
    // A tile with a symbol, its name and a label, an arrow to a switch
    // list as the desktop's settings draw one, and our row in it.
    struct SwitchHero {
        QStringView symbol;
        QString tileName;
        QString tileLabel;
        QStringView listSymbol;
        QString listTitle;
        QString ownLabel;
        bool on = false;
        qreal listWidth = 200;
    };
    // nudge: −1…1, the tile's slide.
    void paintSwitchHero(QPainter& painter, const QRectF& box, qreal nudge, const SwitchHero& hero);
    struct Sprite {
        QImage image;
        QRectF rect; // where it goes, relative to the origin it was drawn for
    };
    // A blurred picture made once per key (and appearance and pixel ratio).
    const Sprite& sprite(
        const QString& key, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw, qreal dpr);
    void paintCardShadow(QPainter& painter, const QRectF& card, qreal radius);
    // The clock pill's glass at rest.
    void paintPillGlass(QPainter& painter, const QRectF& pill);
    void paintGlassCard(QPainter& painter, const QRectF& card, qreal radius);

    QHash<QString, Sprite> sprites_;
    struct PillGlass {
        QImage image;
        QRectF local; // the capsule within the picture
        qreal dpr = 0;
        int appearance = -1;
    } pillGlass_;
    struct PillText {
        double second = -1;
        QString time;
        QString date;
        qreal timeW = 0;
        qreal dateW = 0;
        QFont timeFont;
        QFont dateFont;
    } pillText_;
    // The sheen's band masked by the logo, in the logo picture's pixels.
    QImage sheenBand_;
    qreal dpr_ = 0;
    int appearance_ = -1;
};

// The punch stage's pictures while only its sheen moves: the resting logo's
// area as the stage's last whole picture drew it, without the sheen (a
// still, kept while that moment and area are asked for), with the sheen
// laid on it. The still lies on whole device pixels, so the sheen lands on
// the pixels a whole picture gives it.
class SheenPictures {
public:
    // Draws `area` (whole points, restingLogoArea) of the stage at `state`,
    // its sheen at state.sheenT. `beneath` draws what lies under the stage.
    void paint(QPainter& painter, OnboardingHeroPainter& heroes, const QRectF& box, const IconHeroState& state,
        const QRect& area, const std::function<void(QPainter&)>& beneath);
    // Forgets the still: something else was drawn over its area. Its
    // picture is kept for the next still of the same size.
    void drop() { kept_ = false; }
    // The area of the still kept; empty when none is.
    QRect area() const { return kept_ ? area_ : QRect(); }

private:
    bool kept_ = false;
    QImage still_;
    QPoint origin_; // its first device pixel
    double t_ = -1;
    QRect area_;
};
