#include "ui/screens/OnboardingHeroes.h"

#include "core/base/Formatters.h"
#include "core/daymodel/DaySummary.h"
#include "ui/card/PaperDrawing.h"
#include "ui/kit/Blur.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Pictures.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/LiveDot.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal logoSide = 210;
constexpr qreal pillHeight = 38;
constexpr qreal pillGap = 22;
constexpr qreal cardWidth = 400;

QString posix(double t, const char* format)
{
    return QLocale::c().toString(localDateTime(t), QString::fromLatin1(format));
}

QFont headingFont()
{
    return trackedFont(monoDigitFont(10, QFont::DemiBold), 1.5);
}

void drawText(
    QPainter& painter, const QRectF& rect, int flags, const QString& text, const QFont& font, const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

// The sheen over a logo of `logo` (in its own points, centred on the
// origin) at `sheenX`: a band 64 wide and turned 22°, a gradient across
// its turned width of clear, white at 0.42 and clear. Its ends lie past the
// logo and its sides are clear, so it is drawn as the gradient over the
// upright columns it passes (sheenSweep), with no turned outline, whose
// smoothed edges the raster engine hands to its worker threads.
QLinearGradient sheenBand(qreal sheenX)
{
    const qreal angle = qDegreesToRadians(22.0);
    const QPointF across(32 * std::cos(angle), 32 * std::sin(angle));
    QLinearGradient band(QPointF(sheenX, 0) - across, QPointF(sheenX, 0) + across);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, int(0.42 * 255)));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    return band;
}

QRectF sheenSweep(const QRectF& logo, qreal sheenX)
{
    const qreal angle = qDegreesToRadians(22.0);
    const qreal halfWidth = (32 + logo.height() / 2 * std::sin(angle)) / std::cos(angle) + 1;
    return QRectF(sheenX - halfWidth, logo.top(), 2 * halfWidth, logo.height()).intersected(logo);
}

// Where the stage centres its logo at rest: on whole device pixels, the
// float a whole pixel at a time.
QPointF restingLogoCentre(const QRectF& stage, qreal bob, qreal dpr)
{
    const auto onPixels = [dpr](qreal v) { return std::round(v * dpr) / dpr; };
    return QPointF(onPixels(stage.center().x()), onPixels(stage.center().y()) + onPixels(4 * bob));
}

} // namespace

// --- Looks -------------------------------------------------------------------

PunchStageLook punchStageLook(double t, bool punched, qreal tiltX)
{
    PunchStageLook look;
    const double pulse = 0.5 + 0.5 * std::sin(1.7 * t);
    look.bob = std::sin(1.3 * t);
    look.glowOpacity = punched ? 0.95 : 0.32 + 0.22 * pulse;
    look.shadowScale = 1 - 0.05 * look.bob;
    look.sheenX = std::fmod(t, 5.0) / 5 * 1.7 * 460 - 230 + 40 * tiltX;
    return look;
}

double punchStageBreathInterval(double from)
{
    // The breath is 0.5 + 0.5 · sin(1.7 t) (punchStageLook): at its fastest
    // it changes 0.85 · 2/15 in 2/15 s. Looked for a few milliseconds at a
    // time, for at most half a second: just before a turning point it
    // comes back to where it was.
    constexpr double fastest = 2.0 / 15;
    constexpr double step = 1.0 / 240;
    constexpr double change = 0.85 * fastest;
    if (!std::isfinite(from))
        return fastest;
    const auto pulse = [](double at) { return 0.5 + 0.5 * std::sin(1.7 * at); };
    const double at = pulse(from);
    double ahead = fastest;
    while (ahead < 0.5 && std::abs(pulse(from + ahead + step) - at) <= change)
        ahead += step;
    return ahead;
}

double punchStageFrameInterval(double t, qreal tiltX, qreal dpr)
{
    constexpr double cycle = 5;
    constexpr double sweeping = 1.0 / 30;
    // The sheen is drawn while its centre is within 165 points of the
    // logo's; it sweeps 1.7 × 460 points a cycle from 230 points left of it,
    // and a tilt shifts it by 40 points a unit.
    constexpr double speed = 1.7 * 460 / cycle;
    const double shift = 40 * std::clamp(tiltX, -1.0, 1.0);
    const double sheenFrom = (230 - 165 - shift) / speed;
    const double sheenUntil = (230 + 165 - shift) / speed;
    if (!std::isfinite(t))
        return punchStageBreathInterval(t);
    double phase = std::fmod(t, cycle);
    if (phase < 0)
        phase += cycle;
    if (phase >= sheenFrom && phase < sheenUntil)
        return sweeping;
    const double untilSheen = phase < sheenFrom ? sheenFrom - phase : cycle - phase + sheenFrom;
    double next = std::min(untilSheen, punchStageBreathInterval(t));
    // The float's next whole pixel, looked for a few milliseconds at a time.
    const auto pixel = [dpr](double at) { return std::lround(4 * std::sin(1.3 * at) * dpr); };
    constexpr double step = 1.0 / 240;
    const long now = pixel(t);
    for (double ahead = step; ahead < next; ahead += step) {
        if (pixel(t + ahead) != now) {
            next = ahead;
            break;
        }
    }
    return std::max(next, sweeping / 2);
}

QPointF punchStageTilt(const QPointF& pointer)
{
    const qreal halfW = OnboardingHeroPainter::stageWidth / 2;
    const qreal halfH = OnboardingHeroPainter::stageHeight / 2;
    return QPointF((pointer.x() - halfW) / halfW, (pointer.y() - halfH) / halfH);
}

qreal punchStampOpacity(qreal stampScale)
{
    return stampScale > 1.5 ? 0 : 1;
}

QString punchStampText(double punchedAt)
{
    return QStringLiteral("PUNCHED IN ") + posix(punchedAt, "h:mm AP");
}

QString punchPillTime(double now)
{
    return posix(now, "h:mm:ss AP");
}

QString punchPillDate(double now)
{
    return formatCardDate(localDateTime(now).date()).toUpper();
}

const QList<SeesRow>& redactedSees()
{
    static const QList<SeesRow> rows {
        { QStringLiteral("FRONT APP"), QStringLiteral("com.microsoft.VSCode"), QStringLiteral("VS CODE"),
            QStringLiteral("4:12") },
        { QStringLiteral("WEBSITE"), QStringLiteral("github.com"), QStringLiteral("GITHUB.COM"),
            QStringLiteral("1:12") },
        { QStringLiteral("AWAY"), QString(), QStringLiteral("BREAKS"), QStringLiteral("0:35") },
    };
    return rows;
}

const QList<NeverRow>& redactedNever()
{
    static const QList<NeverRow> rows {
        { QStringLiteral("WHAT YOU TYPE"), 190 },
        { QStringLiteral("PAGE CONTENTS"), 150 },
        { QStringLiteral("SCREENSHOTS"), 210 },
        { QStringLiteral("A SERVER, ANYWHERE"), 170 },
    };
    return rows;
}

const QList<SampleSite>& websitesSites()
{
    static const QList<SampleSite> sites {
        { QStringLiteral("github.com"), ItemCategory::make, 127, QStringLiteral("2h 07m") },
        { QStringLiteral("reddit.com"), ItemCategory::scroll, 72, QStringLiteral("1h 12m") },
        { QStringLiteral("mail.google.com"), ItemCategory::talk, 72, QStringLiteral("1h 12m") },
    };
    return sites;
}

HeroBrowser websitesBrowser(const std::function<bool(const QString& key)>& installed)
{
    // The browsers whose session files name the front tab here; Safari and
    // Arc do not run on this desktop, so Chrome stands in when none is
    // installed.
    const HeroBrowser order[] = {
        { QStringLiteral("com.google.Chrome"), QStringLiteral("Chrome") },
        { QStringLiteral("org.chromium.Chromium"), QStringLiteral("Chromium") },
        { QStringLiteral("com.brave.Browser"), QStringLiteral("Brave") },
    };
    for (const HeroBrowser& browser : order) {
        if (installed && installed(browser.key))
            return browser;
    }
    return order[0];
}

RedactedHeroLayout layoutRedactedHero(const QRectF& box)
{
    constexpr qreal spacing = 9;
    constexpr qreal heading = 12;
    constexpr qreal seesRow = 26;
    constexpr qreal neverRow = 16;
    constexpr qreal rule = 14;
    const qsizetype sees = redactedSees().size();
    const qsizetype never = redactedNever().size();
    const qreal content = heading * 2 + seesRow * sees + rule + neverRow * never + spacing * (sees + never + 2);
    const qreal height = content + 36;
    RedactedHeroLayout l;
    l.card = QRectF(box.center().x() - cardWidth / 2, box.center().y() - height / 2, cardWidth, height);
    const qreal left = l.card.left() + 22;
    const qreal width = cardWidth - 44;
    qreal y = l.card.top() + 18;
    l.seesHeading = QRectF(left, y, width, heading);
    y += heading + spacing;
    for (qsizetype i = 0; i < sees; ++i) {
        l.sees.append(QRectF(left, y, width, seesRow));
        y += seesRow + spacing;
    }
    l.rule = QRectF(left, y, width, rule);
    y += rule + spacing;
    l.neverHeading = QRectF(left, y, width, heading);
    y += heading + spacing;
    for (qsizetype i = 0; i < never; ++i) {
        l.never.append(QRectF(left, y, width, neverRow));
        y += neverRow + spacing;
    }
    return l;
}

std::optional<int> redactedAfterLeave(std::optional<int> revealed, int left)
{
    return revealed == left ? std::nullopt : revealed;
}

double historyCellLevel(const QList<double>& days, int i)
{
    if (i < 0 || i >= days.size() || days[i] < 60)
        return 0;
    const double busiest = *std::max_element(days.begin(), days.end());
    return 0.15 + 0.85 * std::min(1.0, days[i] / std::max(3600.0, busiest));
}

QString historyTotalText(const QList<double>& days)
{
    if (days.isEmpty())
        return QStringLiteral("waiting");
    double total = 0;
    for (double d : days)
        total += d;
    return formatDuration(total);
}

double historyCellDelay(int i)
{
    return 0.04 * (i / 7 + i % 7);
}

// --- Painting ------------------------------------------------------------------

QRectF OnboardingHeroPainter::stageRect(const QRectF& box)
{
    const qreal height = stageHeight + pillGap + pillHeight;
    return QRectF(box.center().x() - stageWidth / 2, box.center().y() - height / 2, stageWidth, stageHeight);
}

QRectF OnboardingHeroPainter::stageReach(const QRectF& box)
{
    const QPointF c = stageRect(box).center();
    const auto blurred = [](const QRectF& shape, qreal radius) {
        const qreal reach = std::ceil(blurReach(radius)) + 1;
        return shape.adjusted(-reach, -reach, reach, reach);
    };
    QRectF reach = stageRect(box);
    // The glow, 26 points up.
    reach |= blurred(QRectF(-100, -48, 200, 96), 44).translated(c + QPointF(0, -26));
    // The floor shadow, 108 points down, up to 5 % larger with the float.
    const QRectF floor = blurred(QRectF(-65, -9, 130, 18), 12);
    reach |= QRectF(floor.topLeft() * 1.05, floor.bottomRight() * 1.05).translated(c + QPointF(0, 108));
    // The logo's shadow 16 points down, with the float and room for a tilt.
    reach |= blurred(QRectF(-logoSide / 2, -logoSide / 2, logoSide, logoSide), 22)
                 .translated(c + QPointF(0, 16))
                 .adjusted(-24, -24, 24, 24);
    return reach;
}

QRectF OnboardingHeroPainter::pillBand(const QRectF& box)
{
    const QRectF stage = stageRect(box);
    // The stamp is drawn a little larger than the pill and tilted.
    return QRectF(box.left(), stage.bottom() + pillGap - 12, box.width(), pillHeight + 24);
}

QRect OnboardingHeroPainter::restingLogoArea(const QRectF& box, const IconHeroState& state, qreal dpr)
{
    // As the stage places its logo (paintIconHero).
    const qreal scale = state.thump * (0.72 + 0.28 * std::clamp(state.appeared, 0.0, 1.0));
    if (!state.tilt.isNull() || scale != 1 || state.appeared < 1)
        return {};
    const PunchStageLook look = punchStageLook(state.t, state.punchedAt.has_value(), 0);
    const QPointF c = restingLogoCentre(stageRect(box), look.bob, dpr);
    // The logo's picture reaches a point past its outline (sprite); a
    // point more allows for a picture scaled to a fractional pixel ratio.
    const qreal half = logoSide / 2 + 2;
    return QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half).toAlignedRect();
}

const OnboardingHeroPainter::Sprite& OnboardingHeroPainter::sprite(
    const QString& key, const QRectF& bounds, qreal radius, const std::function<void(QPainter&)>& draw, qreal dpr)
{
    const int appearance = int(Theme::appearance());
    if (dpr != dpr_ || appearance != appearance_) {
        sprites_.clear();
        dpr_ = dpr;
        appearance_ = appearance;
    }
    auto found = sprites_.constFind(key);
    if (found != sprites_.constEnd())
        return *found;
    const qreal reach = radius > 0 ? std::ceil(blurReach(radius)) : 1;
    const QRectF rect = bounds.adjusted(-reach, -reach, reach, reach);
    QImage image(
        int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(-rect.topLeft());
        if (radius > 0)
            paintBlurred(p, bounds, radius, draw);
        else
            draw(p);
    }
    return *sprites_.insert(key, Sprite { image, rect });
}

void OnboardingHeroPainter::paintCardShadow(QPainter& painter, const QRectF& card, qreal radius)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QRectF local(QPointF(), card.size());
    const QString key = QStringLiteral("card-%1x%2-%3").arg(card.width()).arg(card.height()).arg(radius);
    const Sprite& s = sprite(
        key, local, 24,
        [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(0.08 * 255)));
            p.drawPath(continuousRoundedRect(local, radius));
        },
        dpr);
    painter.drawImage(s.rect.translated(card.topLeft() + QPointF(0, 10)), s.image);
}

void OnboardingHeroPainter::paintGlassCard(QPainter& painter, const QRectF& card, qreal radius)
{
    paintCardShadow(painter, card, radius);
    paintGlassPanel(painter, card, radius);
    paintGlassRim(painter, card, radius);
}

void OnboardingHeroPainter::paintIconHero(QPainter& painter, const QRectF& box, const IconHeroState& state)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool punched = state.punchedAt.has_value();
    PunchStageLook look = punchStageLook(state.t, punched, state.tilt.x());
    if (state.sheenT)
        look.sheenX = punchStageLook(*state.sheenT, punched, state.tilt.x()).sheenX;
    const QRectF stage = stageRect(box);
    // The stage's pictures sit on whole device pixels: a picture placed
    // between pixels is filtered point by point, many times the cost of a
    // copy, on every frame the stage draws.
    const auto onPixels = [dpr](qreal v) { return std::round(v * dpr) / dpr; };
    const QPointF c(onPixels(stage.center().x()), onPixels(stage.center().y()));

    // Floor shadow, glow and logo shadow: pictures made once. Each is held
    // by value: making the next may move the cache's entries.
    const QRectF floor(-65, -9, 130, 18);
    const Sprite floorSprite = sprite(
        QStringLiteral("floor"), floor, 12,
        [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(0.4 * 255)));
            p.drawEllipse(floor);
        },
        dpr);
    const QRectF glow(-100, -48, 200, 96);
    const Sprite glowSprite = sprite(
        QStringLiteral("glow"), glow, 44,
        [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::accent));
            p.drawEllipse(glow);
        },
        dpr);
    const QRectF logo(-logoSide / 2, -logoSide / 2, logoSide, logoSide);
    const auto drawLogoShape = [&](QPainter& p) { drawLogo(p, logo); };
    const Sprite sharp = sprite(QStringLiteral("logo"), logo, 0, drawLogoShape, dpr);
    const Sprite soft = sprite(QStringLiteral("logo-soft"), logo, 14, drawLogoShape, dpr);
    const Sprite shadow = sprite(
        QStringLiteral("logo-shadow"), logo, 22,
        [&](QPainter& p) {
            // The logo's own outline in black at 0.35.
            drawLogo(p, logo);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(logo.adjusted(-2, -2, 2, 2), QColor(0, 0, 0, int(0.35 * 255)));
        },
        dpr);

    const qreal appeared = std::clamp(state.appeared, 0.0, 1.0);
    // The sheen: the band's light added to the logo's own pixels (plus
    // lighter), from a picture of the columns it crosses masked by the
    // logo. It changes no pixel outside its band.
    const bool still = state.layers != IconHeroLayers::sheen;
    QRectF band; // where the band's picture goes, in the logo's points
    QRect bandPixels; // and its part of the picture
    if (state.layers != IconHeroLayers::still && appeared > 0.5 && look.sheenX > -logoSide / 2 - 60
        && look.sheenX < logoSide / 2 + 60) {
        const QRectF sweep = sheenSweep(sharp.rect, look.sheenX);
        const int width = sharp.image.width();
        const int from = std::clamp(int(std::floor((sweep.left() - sharp.rect.left()) * dpr)), 0, width);
        const int to = std::clamp(int(std::ceil((sweep.right() - sharp.rect.left()) * dpr)), from, width);
        bandPixels = QRect(from, 0, to - from, sharp.image.height());
        band = QRectF(sharp.rect.left() + from / dpr, sharp.rect.top(), (to - from) / dpr, sharp.rect.height());
        if (sheenBand_.size() != sharp.image.size() || sheenBand_.devicePixelRatio() != dpr) {
            sheenBand_ = QImage(sharp.image.size(), QImage::Format_ARGB32_Premultiplied);
            sheenBand_.setDevicePixelRatio(dpr);
        }
        if (!bandPixels.isEmpty()) {
            QPainter p(&sheenBand_);
            p.translate(-sharp.rect.topLeft());
            const QLinearGradient light = sheenBand(look.sheenX);
            paintInBands(p, band, [&] {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(band, light);
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.drawImage(band, sharp.image, QRectF(bandPixels));
            });
        }
    }

    const qreal ring = std::clamp(state.ring, 0.0, 1.0);
    const qreal ringOpacity = punched ? 0.9 * (1 - ring) : 0;
    QTransform tilt;
    const qreal scale = state.thump * (0.72 + 0.28 * appeared);
    // At rest the logo floats a whole pixel at a time; turned or scaled it
    // is filtered anyway, and follows the float exactly.
    const bool resting = state.tilt.isNull() && scale == 1;
    tilt.translate(c.x(), c.y() + (resting ? onPixels(4 * look.bob) : 4 * look.bob));
    // Qt's turns about the x and y axes project from a fixed distance, a
    // milder perspective than the design's; the angles are the design's.
    tilt.rotate(-11 * state.tilt.y(), Qt::XAxis);
    tilt.rotate(15 * state.tilt.x(), Qt::YAxis);
    tilt.scale(scale, scale);

    // The logo with its tilt, bob, press and entry, and its sheen.
    const auto paintLogo = [&] {
        painter.save();
        painter.setTransform(tilt, true);
        if (still) {
            painter.setOpacity(appeared * appeared);
            painter.drawImage(sharp.rect, sharp.image);
            if (appeared < 1) {
                painter.setOpacity(appeared * (1 - appeared));
                painter.drawImage(soft.rect, soft.image);
            }
        }
        if (!bandPixels.isEmpty()) {
            painter.setOpacity(appeared);
            painter.setCompositionMode(QPainter::CompositionMode_Plus);
            painter.drawImage(band, sheenBand_, QRectF(bandPixels));
        }
        painter.restore();
    };

    // The stage is drawn many times a second: in bands, on this thread.
    const QRectF reach = still ? stageReach(box).translated(c - stage.center()) : tilt.mapRect(band);
    paintInBands(painter, reach, [&] {
        if (!still) {
            paintLogo();
            return;
        }
        painter.save();
        painter.translate(c + QPointF(0, 108));
        painter.scale(look.shadowScale, look.shadowScale);
        painter.drawImage(floorSprite.rect, floorSprite.image);
        painter.restore();

        painter.save();
        painter.setOpacity(look.glowOpacity);
        painter.drawImage(glowSprite.rect.translated(c - QPointF(0, 26)), glowSprite.image);
        painter.restore();

        if (ringOpacity > 0.001) {
            painter.save();
            painter.setOpacity(ringOpacity);
            QPen pen(Theme::color(ThemeColor::accentText), 2);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            const qreal r = 75 * (0.6 + 1.4 * ring);
            painter.drawEllipse(c, r, r);
            painter.restore();
        }

        // The logo's shadow with its tilt, bob, press and entry.
        painter.save();
        painter.setTransform(tilt, true);
        painter.setOpacity(appeared);
        painter.drawImage(shadow.rect.translated(0, 16), shadow.image);
        painter.restore();
        paintLogo();
    });

    if (!state.pill || !still)
        return;
    // The clock pill, and the stamp on it.
    // The texts change once a second; the stage draws the pill many times
    // in between.
    const auto second = std::floor(state.now);
    if (second != pillText_.second || pillText_.time.isEmpty()) {
        if (pillText_.time.isEmpty()) {
            pillText_.timeFont = monoDigitFont(15, QFont::Medium);
            pillText_.dateFont = trackedFont(monoDigitFont(11, QFont::DemiBold), 1.5);
        }
        pillText_.second = second;
        pillText_.time = punchPillTime(state.now);
        pillText_.date = punchPillDate(state.now);
        pillText_.timeW = std::ceil(QFontMetricsF(pillText_.timeFont).horizontalAdvance(pillText_.time));
        pillText_.dateW = std::ceil(QFontMetricsF(pillText_.dateFont).horizontalAdvance(pillText_.date));
    }
    const QFont& timeFont = pillText_.timeFont;
    const QFont& dateFont = pillText_.dateFont;
    const QString& time = pillText_.time;
    const QString& date = pillText_.date;
    const qreal timeW = pillText_.timeW;
    const qreal dateW = pillText_.dateW;
    const qreal pillW = 18 + LiveDot::dotSide + 10 + timeW + 10 + 1 + 10 + dateW + 18;
    const QRectF pill(c.x() - pillW / 2, stage.bottom() + pillGap, pillW, pillHeight);
    const qreal pillIn = std::clamp(state.pillAppeared, 0.0, 1.0);
    painter.save();
    if (pillIn < 1) {
        painter.translate(pill.center());
        painter.scale(0.9 + 0.1 * pillIn, 0.9 + 0.1 * pillIn);
        painter.translate(-pill.center());
        painter.setOpacity(pillIn);
        paintGlassBackground(painter, capsulePath(pill));
    } else {
        paintPillGlass(painter, pill);
    }
    painter.setOpacity(pillIn * (punched ? 0.18 : 1));
    qreal x = pill.left() + 18;
    const LiveDotLook dot = liveDotLook(punched, true, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(dot.dotColor));
    painter.drawEllipse(
        QPointF(x + LiveDot::dotSide / 2, pill.center().y()), LiveDot::dotSide / 2, LiveDot::dotSide / 2);
    x += LiveDot::dotSide + 10;
    drawText(painter, QRectF(x, pill.top(), timeW, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, time, timeFont,
        Theme::color(ThemeColor::ink));
    x += timeW + 10;
    painter.fillRect(QRectF(x, pill.center().y() - 7, 1, 14), Theme::color(ThemeColor::faint, 0.4));
    x += 11;
    drawText(painter, QRectF(x, pill.top(), dateW, pill.height()), Qt::AlignLeft | Qt::AlignVCenter, date, dateFont,
        Theme::color(ThemeColor::muted));
    if (state.punchedAt && punchStampOpacity(state.stampScale) > 0) {
        painter.setOpacity(pillIn);
        painter.translate(pill.center());
        painter.scale(state.stampScale, state.stampScale);
        paintStamp(painter, QPointF(), punchStampText(*state.punchedAt), Theme::color(ThemeColor::accentText), -4, 13);
    }
    painter.restore();
}

void SheenPictures::paint(QPainter& painter, OnboardingHeroPainter& heroes, const QRectF& box,
    const IconHeroState& state, const QRect& area, const std::function<void(QPainter&)>& beneath)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    if (!kept_ || t_ != state.t || area_ != area || still_.devicePixelRatio() != dpr) {
        origin_ = QPoint(int(std::floor(area.left() * dpr)), int(std::floor(area.top() * dpr)));
        const QPoint end(int(std::ceil((area.right() + 1) * dpr)), int(std::ceil((area.bottom() + 1) * dpr)));
        const QSize size(end.x() - origin_.x(), end.y() - origin_.y());
        // A new still is asked for several times a second: the picture of
        // the last one is drawn over whole. Opaque: copied onto the window
        // without blending.
        if (still_.size() != size || still_.devicePixelRatio() != dpr) {
            still_ = QImage(size, QImage::Format_RGB32);
            still_.setDevicePixelRatio(dpr);
        }
        kept_ = true;
        t_ = state.t;
        area_ = area;
        QPainter p(&still_);
        p.setRenderHints(painter.renderHints());
        p.translate(-QPointF(origin_) / dpr);
        beneath(p);
        IconHeroState under = state;
        under.layers = IconHeroLayers::still;
        under.pill = false;
        heroes.paintIconHero(p, box, under);
    }
    painter.drawImage(QPointF(origin_) / dpr, still_);
    IconHeroState sheen = state;
    sheen.layers = IconHeroLayers::sheen;
    heroes.paintIconHero(painter, box, sheen);
}

void OnboardingHeroPainter::paintPillGlass(QPainter& painter, const QRectF& pill)
{
    // The capsule's smoothed outline is many short runs of pixels a row,
    // which the raster engine hands to its worker threads; a picture of it,
    // made at the pill's place within a pixel, is only copied.
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QPointF origin((std::floor(pill.left() * dpr) - 1) / dpr, (std::floor(pill.top() * dpr) - 1) / dpr);
    const QRectF local = pill.translated(-origin);
    const int appearance = int(Theme::appearance());
    if (pillGlass_.image.isNull() || pillGlass_.local != local || pillGlass_.dpr != dpr
        || pillGlass_.appearance != appearance) {
        pillGlass_.image = QImage(int(std::ceil((local.right() + 1 / dpr) * dpr)),
            int(std::ceil((local.bottom() + 1 / dpr) * dpr)), QImage::Format_ARGB32_Premultiplied);
        pillGlass_.image.setDevicePixelRatio(dpr);
        pillGlass_.image.fill(Qt::transparent);
        QPainter p(&pillGlass_.image);
        paintGlassBackground(p, capsulePath(local));
        p.end();
        pillGlass_.local = local;
        pillGlass_.dpr = dpr;
        pillGlass_.appearance = appearance;
    }
    const QRectF placed(origin, pillGlass_.image.deviceIndependentSize());
    paintInBands(painter, placed, [&] { painter.drawImage(origin, pillGlass_.image); });
}

void OnboardingHeroPainter::paintRedactedHero(QPainter& painter, const QRectF& box, const QList<qreal>& barShares,
    const QList<qreal>& appeared, std::optional<int> revealed)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const RedactedHeroLayout l = layoutRedactedHero(box);
    paintGlassCard(painter, l.card, 22);
    const QFont body = monoDigitFont(12);
    drawText(painter, l.seesHeading, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SEES"), headingFont(),
        Theme::color(ThemeColor::accentText));
    const QList<SeesRow>& sees = redactedSees();
    for (qsizetype i = 0; i < sees.size(); ++i) {
        const qreal in = i < appeared.size() ? std::clamp(appeared[i], 0.0, 1.0) : 1;
        const QRectF row = l.sees[i].translated(-8 * (1 - in), 0);
        painter.save();
        painter.setOpacity(in);
        drawText(painter, QRectF(row.left(), row.top(), 100, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
            sees[i].label, body, Theme::color(ThemeColor::muted));
        const QRectF icon(row.left() + 100, row.center().y() - 11, 22, 22);
        if (!sees[i].iconKey.isEmpty()) {
            ItemIconStore::shared().paint(painter, icon.topLeft(), sees[i].iconKey, sees[i].name, 22);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(ThemeColor::track));
            painter.drawPath(continuousRoundedRect(icon, 6));
            drawSymbol(painter, icon, u"cup.and.saucer.fill", 10, Theme::color(ThemeColor::muted));
        }
        const QRectF name(icon.right() + 10, row.top(), row.right() - icon.right() - 10, row.height());
        drawText(painter, name, Qt::AlignLeft | Qt::AlignVCenter, sees[i].name, body, Theme::color(ThemeColor::ink));
        drawText(
            painter, name, Qt::AlignRight | Qt::AlignVCenter, sees[i].duration, body, Theme::color(ThemeColor::ink));
        painter.restore();
    }
    QFont ruleFont = body;
    painter.setFont(ruleFont);
    painter.setPen(Theme::color(ThemeColor::hairline));
    painter.save();
    const QString rule(44, QLatin1Char('-'));
    const qreal ruleWidth = QFontMetricsF(ruleFont).horizontalAdvance(rule);
    const qreal shrink = std::clamp(l.rule.width() / ruleWidth, 0.5, 1.0);
    painter.translate(l.rule.left(), l.rule.center().y());
    painter.scale(shrink, shrink);
    painter.drawText(QPointF(0, QFontMetricsF(ruleFont).ascent() / 2 - 1), rule);
    painter.restore();
    drawText(painter, l.neverHeading, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NEVER SEES"), headingFont(),
        Theme::color(ThemeColor::muted));

    const QList<NeverRow>& never = redactedNever();
    const QFontMetricsF metrics(body);
    for (qsizetype i = 0; i < never.size(); ++i) {
        const qsizetype entry = sees.size() + i;
        const qreal in = entry < appeared.size() ? std::clamp(appeared[entry], 0.0, 1.0) : 1;
        const QRectF row = l.never[i];
        painter.save();
        painter.setOpacity(in);
        const QColor muted = Theme::color(ThemeColor::muted);
        drawText(painter, row, Qt::AlignLeft | Qt::AlignVCenter, never[i].label, body, muted);
        const qreal labelW = metrics.horizontalAdvance(never[i].label);
        painter.fillRect(QRectF(row.left(), row.center().y() - 0.5, labelW, 1), muted);
        const qreal share = i < barShares.size() ? std::clamp(barShares[i], 0.0, 1.0) : 1;
        if (share > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(ThemeColor::ink));
            painter.drawPath(
                continuousRoundedRect(QRectF(row.left(), row.center().y() - 6.5, never[i].barWidth * share, 13), 2));
        }
        painter.setOpacity(in * (revealed == int(i) ? 1.0 : 0.4));
        drawText(painter, row, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("NEVER"), body, muted);
        painter.restore();
    }
}

void OnboardingHeroPainter::paintWebsitesHero(
    QPainter& painter, const QRectF& box, const HeroBrowser& browser, bool on, const QList<qreal>& focus)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<SampleSite>& sites = websitesSites();
    constexpr qreal header = 40;
    constexpr qreal rowHeight = 30;
    constexpr qreal spacing = 6;
    const qreal height = 14 + header + rowHeight * sites.size() + spacing * (sites.size() - 1) + 14;
    const QRectF card(box.center().x() - cardWidth / 2, box.center().y() - height / 2, cardWidth, height);
    paintGlassCard(painter, card, 22);
    const qreal left = card.left() + 20;
    const qreal right = card.right() - 20;
    const QRectF head(left, card.top() + 14, right - left, header);
    ItemIconStore::shared().paint(painter, QPointF(left, head.center().y() - 13), browser.key, browser.name, 26);
    drawText(painter, head.adjusted(36, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, browser.name,
        systemFont(14, QFont::DemiBold), Theme::color(ThemeColor::ink));
    bool allShown = true;
    for (qsizetype i = 0; i < sites.size(); ++i)
        allShown = allShown && i < focus.size() && focus[i] >= 0.999;
    const QFont totalFont = monoDigitFont(14, QFont::Medium);
    const QString total = QStringLiteral("4h 31m");
    drawText(painter, head, Qt::AlignRight | Qt::AlignVCenter, total, totalFont,
        Theme::color(on ? ThemeColor::muted : ThemeColor::ink));
    if (on && allShown) {
        const qreal w = QFontMetricsF(totalFont).horizontalAdvance(total);
        painter.fillRect(QRectF(right - w, head.center().y() - 0.5, w, 1), Theme::color(ThemeColor::muted));
    }

    qreal y = head.bottom();
    for (qsizetype i = 0; i < sites.size(); ++i) {
        const SampleSite& site = sites[i];
        const qreal f = i < focus.size() ? std::clamp(focus[i], 0.0, 1.0) : 0;
        const QRectF row(left, y, right - left, rowHeight);
        const auto drawRow = [&, row](QPainter& p, qreal barShare) {
            p.fillRect(QRectF(row.left() + 12, row.top(), 1, rowHeight), Theme::color(ThemeColor::hairline));
            qreal x = row.left() + 13 + 10;
            ItemIconStore::shared().paint(p, QPointF(x, row.center().y() - 11), site.host, site.host, 22);
            x += 32;
            const QFont hostFont = systemFont(13);
            drawText(p, QRectF(x, row.top(), 160, row.height()), Qt::AlignLeft | Qt::AlignVCenter, site.host, hostFont,
                Theme::color(ThemeColor::ink));
            x += QFontMetricsF(hostFont).horizontalAdvance(site.host) + 10;
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(categoryThemeColor(site.category)));
            p.drawPath(capsulePath(QRectF(x, row.center().y() - 3, 24 + (site.barValue * 0.75 - 24) * barShare, 6)));
            drawText(p, row, Qt::AlignRight | Qt::AlignVCenter, site.duration, Theme::numberFont(),
                Theme::color(ThemeColor::ink));
        };
        painter.save();
        painter.translate(-6 * (1 - f), 0);
        if (f < 1) {
            // Out of focus: the row blurred once, faded in place of the sharp
            // one as it comes into focus.
            const QRectF local(row.translated(-card.topLeft()));
            const Sprite& blurred = sprite(
                QStringLiteral("site-%1").arg(i), local, 5,
                [&](QPainter& p) {
                    p.translate(-card.topLeft());
                    drawRow(p, 0);
                },
                dpr);
            painter.setOpacity(0.45 * (1 - f));
            painter.drawImage(blurred.rect.translated(card.topLeft()), blurred.image);
        }
        if (f > 0) {
            painter.setOpacity(f);
            drawRow(painter, f);
        }
        painter.restore();
        y += rowHeight + spacing;
    }
}

void OnboardingHeroPainter::paintHistoryHero(
    QPainter& painter, const QRectF& box, const QList<double>& days, const QList<qreal>& filled)
{
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal width = 320;
    constexpr qreal cell = 34;
    constexpr qreal gap = 6;
    const qreal grid = 4 * cell + 3 * gap;
    const qreal height = 20 + 14 + 12 + grid + 20;
    const QRectF card(box.center().x() - width / 2, box.center().y() - height / 2, width, height);
    paintGlassCard(painter, card, 22);
    const QRectF head(card.left() + 20, card.top() + 20, width - 40, 14);
    drawText(painter, head, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAST 4 WEEKS"), headingFont(),
        Theme::color(ThemeColor::muted));
    drawText(painter, head, Qt::AlignRight | Qt::AlignVCenter, historyTotalText(days), monoDigitFont(11, QFont::Medium),
        Theme::color(days.isEmpty() ? ThemeColor::muted : ThemeColor::ink));
    const qreal gridWidth = 7 * cell + 6 * gap;
    const QPointF origin(card.center().x() - gridWidth / 2, head.bottom() + 12);
    const auto cellShare
        = [&](int i) { return i < filled.size() ? std::clamp(filled[i], -0.2, 1.2) : (days.isEmpty() ? 0 : 1); };
    const auto drawCells = [&](QPainter& p, const QPointF& at) {
        for (int i = 0; i < 28; ++i) {
            const qreal f = cellShare(i);
            const QRectF base(at.x() + (i % 7) * (cell + gap), at.y() + (i / 7) * (cell + gap), cell, cell);
            const qreal scale = 0.92 + 0.08 * f;
            const QRectF r(
                base.center() - QPointF(cell * scale / 2, cell * scale / 2), QSizeF(cell * scale, cell * scale));
            const double level = historyCellLevel(days, i);
            const QColor fill
                = level > 0 ? Theme::color(ThemeColor::accent, level) : Theme::color(ThemeColor::track, 0.7);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawPath(continuousRoundedRect(r, 7));
            const qreal outline = std::clamp(1 - f, 0.0, 1.0);
            if (outline > 0.01) {
                QPen dash(Theme::color(ThemeColor::faint, 0.3 * outline), 1);
                dash.setCapStyle(Qt::FlatCap);
                dash.setDashPattern({ 2, 3 });
                p.setPen(dash);
                p.setBrush(Qt::NoBrush);
                p.drawPath(continuousRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6.5));
            }
        }
    };
    // The grid at rest is drawn again under each picture of the backdrop;
    // its 28 dashed outlines are costly to stroke, so a grid whose cells
    // have settled is drawn once into a picture and placed.
    bool settled = true;
    QString key = QStringLiteral("history-grid");
    for (int i = 0; i < 28 && settled; ++i) {
        const qreal f = cellShare(i);
        settled = f == 0 || f == 1;
        key += QStringLiteral("-%1:%2").arg(f).arg(historyCellLevel(days, i));
    }
    if (!settled) {
        drawCells(painter, origin);
        return;
    }
    const qreal dpr = painter.device()->devicePixelRatioF();
    // The picture sits on whole pixels; the grid keeps its place within it.
    const QPointF whole(std::floor(origin.x() * dpr) / dpr, std::floor(origin.y() * dpr) / dpr);
    const QPointF offset = origin - whole;
    key += QStringLiteral("-%1,%2").arg(offset.x()).arg(offset.y());
    const Sprite picture = sprite(
        key, QRectF(0, 0, gridWidth + 1, grid + 1), 0, [&](QPainter& p) { drawCells(p, offset); }, dpr);
    painter.drawImage(picture.rect.translated(whole), picture.image);
}

void OnboardingHeroPainter::paintAccessHero(QPainter& painter, const QRectF& box, qreal nudge)
{
    // The file, and a mock of its permissions with the owner's read switch
    // on.
    paintSwitchHero(painter, box, nudge,
        { u"lock.fill", QStringLiteral("knowledgeC.db"), QStringLiteral("READ ME"), u"hand.raised.fill",
            QStringLiteral("Permissions"), QStringLiteral("Owner can read"), true, 200 });
}

void OnboardingHeroPainter::paintExtensionHero(QPainter& painter, const QRectF& box, bool on)
{
    // The desktop, and a mock of its extensions list with ours switched on
    // (or waiting to be).
    paintSwitchHero(painter, box, -1,
        { u"puzzlepiece.extension", QStringLiteral("GNOME Shell"), QStringLiteral("FRONT WINDOW"),
            u"puzzlepiece.extension", QStringLiteral("Extensions"), QStringLiteral("Quorlane front window"), on, 220 });
}

void OnboardingHeroPainter::paintSwitchHero(QPainter& painter, const QRectF& box, qreal nudge, const SwitchHero& hero)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // A tile on the left, an arrow, and a switch list: two rows of others
    // drawn as blanks, then ours inside a dashed outline with its switch.
    constexpr qreal tile = 76;
    const qreal listHeight = 16 + 22 + 28 * 3 + 16;
    const qreal width = 22 + tile + 18 + 16 + 18 + hero.listWidth + 22;
    const qreal height = listHeight + 40;
    const QRectF card(box.center().x() - width / 2, box.center().y() - height / 2, width, height);
    paintGlassCard(painter, card, 24);

    const qreal x0 = card.left() + 22;
    const QRectF file(x0 + 6 * (nudge + 1) / 2, card.center().y() - tile / 2 - 10, tile, tile);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(ThemeColor::accentSoft));
    painter.drawPath(continuousRoundedRect(file, 16));
    drawSymbol(painter, file.adjusted(16, 12, -16, -20), hero.symbol, 30, Theme::color(ThemeColor::accentText));
    drawText(painter, QRectF(file.left() - 10, file.bottom() - 22, tile + 20, 16), Qt::AlignCenter, hero.tileName,
        monoDigitFont(9), Theme::color(ThemeColor::ink));
    drawText(painter, QRectF(x0 - 10, file.bottom() + 8, tile + 20, 14), Qt::AlignCenter, hero.tileLabel,
        trackedFont(monoDigitFont(10, QFont::DemiBold), 1.2), Theme::color(ThemeColor::accentText));
    const QRectF arrow(x0 + tile + 18, card.center().y() - 8, 16, 16);
    drawSymbol(painter, arrow, u"arrow.right", 16, Theme::color(ThemeColor::muted));

    const QRectF list(arrow.right() + 18, card.top() + 20, hero.listWidth, listHeight);
    paintGlassPanel(painter, list, 18);
    paintGlassRim(painter, list, 18);
    const qreal lx = list.left() + 16;
    const qreal lw = list.width() - 32;
    const QRectF header(lx, list.top() + 16, lw, 12);
    drawSymbol(painter, QRectF(lx, header.top(), 12, 12), hero.listSymbol, 10, Theme::color(ThemeColor::accentText));
    drawText(painter, header.adjusted(18, -2, 0, 2), Qt::AlignLeft | Qt::AlignVCenter, hero.listTitle,
        systemFont(12, QFont::DemiBold), Theme::color(ThemeColor::ink));
    qreal y = header.bottom() + 10;
    const qreal names[] = { 70, 54 };
    for (qreal name : names) {
        const QRectF row(lx, y, lw, 28);
        painter.setPen(Qt::NoPen);
        // The others' rows in an off switch's colour: the page's own track
        // colour all but vanishes on the dark glass.
        painter.setBrush(Switch::trackColor(false));
        painter.drawPath(continuousRoundedRect(QRectF(lx, row.center().y() - 9, 18, 18), 4));
        painter.drawPath(capsulePath(QRectF(lx + 26, row.center().y() - 3, name, 6)));
        painter.drawPath(capsulePath(QRectF(row.right() - 26, row.center().y() - 7.5, 26, 15)));
        y += 28;
    }
    const QRectF own(lx, y, lw, 28);
    QPen dash(Theme::color(ThemeColor::accentText), 1.2);
    dash.setCapStyle(Qt::FlatCap);
    dash.setDashPattern({ 3 / 1.2, 3 / 1.2 });
    painter.setPen(dash);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(own.adjusted(-6 + 0.6, 0.6, 6 - 0.6, -0.6), 7));
    drawLogo(painter, QRectF(lx, own.center().y() - 9, 18, 18));
    drawText(painter, QRectF(lx + 26, own.top(), lw - 26 - 32, own.height()), Qt::AlignLeft | Qt::AlignVCenter,
        hero.ownLabel, systemFont(11.5, QFont::Medium), Theme::color(ThemeColor::ink));
    const QRectF toggle(own.right() - 26, own.center().y() - 7.5, 26, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Switch::trackColor(hero.on));
    painter.drawPath(capsulePath(toggle));
    painter.setBrush(Qt::white);
    const qreal knob = hero.on ? toggle.right() - 13 : toggle.left() + 2;
    painter.drawEllipse(QRectF(knob, toggle.top() + 2, 11, 11));
}
