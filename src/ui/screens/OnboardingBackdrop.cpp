#include "ui/screens/OnboardingBackdrop.h"

#include "core/daymodel/DaySummary.h"
#include "ui/kit/Glow.h"
#include "ui/kit/Pictures.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

double backdropTime(double unixSeconds)
{
    return unixSeconds - referenceDateOffset;
}

namespace {

// One glow's drift: its centre in unit points is (x + dx · wave(t / px),
// y + dy · wave(t / py)), with sine or cosine as the design has them.
struct GlowDrift {
    double x, dx, px;
    bool xSine;
    double y, dy, py;
    bool ySine;
    qreal radius;
    qreal opacity;
};

constexpr GlowDrift glowDrifts[] = {
    { 0.5, 0.1, 7, true, 0.17, 0.04, 5, false, 420, 0.3 },
    { 0.2, 0.06, 6, false, 0.1, 0.05, 8, true, 260, 0.11 },
    { 0.82, 0.06, 9, true, 0.32, 0.05, 7, false, 300, 0.14 },
};

double wave(bool sine, double a)
{
    return sine ? std::sin(a) : std::cos(a);
}

} // namespace

namespace {

BackdropGlow glowAt(const QSizeF& size, double t, int index)
{
    const QColor colors[] = { Theme::color(ThemeColor::accent), QColor(0xFF, 0x9A, 0x3C), QColor(0x6A, 0x3C, 0xFF) };
    const GlowDrift& g = glowDrifts[index];
    const QPointF centre(
        (g.x + g.dx * wave(g.xSine, t / g.px)) * size.width(), (g.y + g.dy * wave(g.ySine, t / g.py)) * size.height());
    return { centre, g.radius, colors[index], g.opacity };
}

constexpr int glowCount = int(std::size(glowDrifts));

QRectF glowBox(const BackdropGlow& g)
{
    return QRectF(g.centre - QPointF(g.radius, g.radius), QSizeF(2 * g.radius, 2 * g.radius));
}

} // namespace

QList<BackdropGlow> backdropGlows(const QSizeF& size, double t)
{
    QList<BackdropGlow> glows;
    for (int i = 0; i < glowCount; ++i)
        glows.append(glowAt(size, t, i));
    return glows;
}

double backdropGlowInterval(const QSizeF& size, int index, double t)
{
    constexpr double fastest = 1.0 / 30;
    constexpr double slowest = 1;
    // A glow fades linearly from its opacity to clear over its radius, so
    // no pixel under it changes by more than opacity × 255 / radius levels
    // a point it moves. Its centre moves as fast as its two waves at `t`
    // together, and over the next second at most a wave's acceleration
    // that long faster.
    const GlowDrift& g = glowDrifts[std::clamp(index, 0, glowCount - 1)];
    const double ax = g.dx * size.width() / g.px;
    const double ay = g.dy * size.height() / g.py;
    const double vx = ax * (g.xSine ? std::cos(t / g.px) : -std::sin(t / g.px));
    const double vy = ay * (g.ySine ? std::cos(t / g.py) : -std::sin(t / g.py));
    const double speed = std::hypot(vx, vy) + slowest * std::hypot(ax / g.px, ay / g.py);
    const double levelsPerSecond = g.opacity * 255 / g.radius * speed;
    if (!(levelsPerSecond > 0))
        return slowest;
    return std::clamp(backdropStepLevels / levelsPerSecond, fastest, slowest);
}

QList<QRectF> punchFieldMarks(const QSizeF& size)
{
    QList<QRectF> marks;
    if (size.height() <= 8)
        return marks;
    for (int row = 0;; ++row) {
        const qreal y = 8 + 16.0 * row;
        if (y >= size.height())
            break;
        for (qreal x = row % 2 == 0 ? 8 : 16; x < size.width(); x += 16)
            marks.append(QRectF(x, y, 3, 5));
    }
    return marks;
}

void OnboardingBackdrop::clear()
{
    for (Sprite& sprite : glows_)
        sprite = Sprite();
    field_ = QImage();
    frame_ = QImage();
    part_ = QImage();
}

const QImage& OnboardingBackdrop::glowSprite(int index, const BackdropGlow& glow, qreal dpr)
{
    Sprite& sprite = glows_[index];
    if (!sprite.image.isNull() && sprite.radius == glow.radius && sprite.color == glow.color.rgb()
        && sprite.opacity == glow.opacity)
        return sprite.image;
    const int side = int(std::ceil(2 * glow.radius * dpr));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(QRectF(0, 0, 2 * glow.radius, 2 * glow.radius),
        fadingGlow(QPointF(glow.radius, glow.radius), glow.radius, glow.color, glow.opacity));
    p.end();
    sprite = { image, glow.radius, glow.color.rgb(), glow.opacity };
    return sprite.image;
}

void OnboardingBackdrop::follow(qreal dpr)
{
    const Appearance appearance = Theme::appearance();
    if (dpr != dpr_ || appearance != appearance_) {
        clear();
        dpr_ = dpr;
        appearance_ = appearance;
    }
}

namespace {

// The bounding box, in `frame`'s pixels, of the pixels in which `part`
// differs from the part of `frame` it was composed for at `at`; empty when
// they are the same. Both are of one format.
QRect changedPixels(const QImage& part, const QImage& frame, QPoint at)
{
    const int width = part.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < part.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(frame.constScanLine(at.y() + y)) + at.x();
        if (std::memcmp(p, q, std::size_t(width) * sizeof(QRgb)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        // Only what could widen the box is looked at.
        for (int x = 0; x < left; ++x) {
            if (p[x] != q[x]) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (p[x] != q[x]) {
                right = x;
                break;
            }
        }
    }
    if (top < 0)
        return QRect();
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(at);
}

} // namespace

QRect OnboardingBackdrop::advance(const QSizeF& size, qreal dpr, double t)
{
    follow(dpr);
    const QSize pixels = (size * dpr).toSize();
    const QRect whole(QPoint(), size.toSize());
    if (frame_.size() != pixels || frame_.isNull()) {
        frame_ = QImage();
        return whole;
    }
    if (frameT_ == t)
        return QRect();
    frameT_ = t;
    // The glows due now move, and with them those that would fall due
    // before the next move: each still moves within its own interval.
    constexpr double early = 0.001;
    double soonest = std::numeric_limits<double>::infinity();
    bool due = false;
    for (int i = 0; i < glowCount; ++i) {
        soonest = std::min(soonest, backdropGlowInterval(size, i, t));
        due = due || !(glowT_[i] + backdropGlowInterval(size, i, glowT_[i]) > t + early);
    }
    if (!due)
        return QRect();
    QRectF reach;
    // The discs the moving glows cover, where they were and where they go.
    QList<BackdropGlow> discs;
    for (int i = 0; i < glowCount; ++i) {
        if (glowT_[i] + backdropGlowInterval(size, i, glowT_[i]) >= t + soonest)
            continue;
        discs.append(glowAt(size, glowT_[i], i));
        glowT_[i] = t;
        discs.append(glowAt(size, t, i));
    }
    for (const BackdropGlow& g : discs)
        reach |= glowBox(g);
    // Only the pixels those glows reach, in whole pixels, can change.
    const QRect part = QRectF(reach.topLeft() * dpr, reach.size() * dpr)
                           .toAlignedRect()
                           .adjusted(-1, -1, 1, 1)
                           .intersected(QRect(QPoint(), pixels));
    if (part.isEmpty())
        return QRect();
    // The part is composed, compared and copied a band of rows at a time,
    // in a picture small enough to stay in the processor's cache: the work
    // is a few passes over each pixel, and from memory each pass would cost
    // more than the blending itself.
    constexpr int bandRows = 64;
    if (part_.width() < pixels.width() || part_.height() < bandRows) {
        part_ = QImage(pixels.width(), bandRows, QImage::Format_RGB32);
        part_.setDevicePixelRatio(dpr);
    }
    QRect changed;
    for (int top = part.top(); top <= part.bottom(); top += bandRows) {
        const int height = std::min(bandRows, part.bottom() + 1 - top);
        // A glow is clear past its radius: in these rows only the columns
        // of its disc's chords can change.
        double left = std::numeric_limits<double>::infinity();
        double right = -left;
        for (const BackdropGlow& g : discs) {
            const double cx = g.centre.x() * dpr;
            const double cy = g.centre.y() * dpr;
            const double r = g.radius * dpr + 1;
            const double nearest = cy < top ? top - cy : cy > top + height ? cy - (top + height) : 0;
            if (nearest >= r)
                continue;
            const double half = std::sqrt(r * r - nearest * nearest);
            left = std::min(left, cx - half);
            right = std::max(right, cx + half);
        }
        if (!(left <= right))
            continue;
        const QRect rows
            = QRect(QPoint(int(std::floor(left)) - 1, top), QPoint(int(std::ceil(right)) + 1, top + height - 1))
                  .intersected(part);
        if (rows.isEmpty())
            continue;
        QImage band(part_.bits(), rows.width(), rows.height(), part_.bytesPerLine(), QImage::Format_RGB32);
        band.setDevicePixelRatio(dpr);
        {
            QPainter p(&band);
            const QPointF origin = QPointF(rows.topLeft()) / dpr;
            p.translate(-origin);
            compose(p, QRectF(QPointF(), size), QRectF(origin, QSizeF(rows.size()) / dpr), dpr);
        }
        const QRect differs = changedPixels(band, frame_, rows.topLeft());
        // Only the changed rows and columns differ: copy those into the
        // frame.
        for (int y = differs.top(); y <= differs.bottom(); ++y) {
            std::memcpy(reinterpret_cast<QRgb*>(frame_.scanLine(y)) + differs.left(),
                reinterpret_cast<const QRgb*>(band.constScanLine(y - rows.top())) + (differs.left() - rows.left()),
                std::size_t(differs.width()) * sizeof(QRgb));
        }
        changed |= differs;
    }
    if (changed.isEmpty())
        return QRect();
    // Back to points, widened to whole points.
    return QRectF(QPointF(changed.topLeft()) / dpr, QSizeF(changed.size()) / dpr)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1)
        .intersected(whole);
}

double OnboardingBackdrop::untilDue(const QSizeF& size, double t) const
{
    double until = std::numeric_limits<double>::infinity();
    for (int i = 0; i < glowCount; ++i)
        until = std::min(until, glowT_[i] + backdropGlowInterval(size, i, glowT_[i]) - t);
    return std::max(until, 0.0);
}

void OnboardingBackdrop::paint(QPainter& painter, const QRectF& area, double t)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    follow(dpr);
    const QSize pixels = (area.size() * dpr).toSize();
    if (frame_.size() != pixels || frameT_ != t) {
        if (frame_.size() != pixels) {
            // Opaque: copied onto the window without blending.
            frame_ = QImage(pixels, QImage::Format_RGB32);
            frame_.setDevicePixelRatio(dpr);
        }
        for (double& glowT : glowT_)
            glowT = t;
        QPainter p(&frame_);
        const QRectF local(QPointF(), area.size());
        compose(p, local, local, dpr);
        frameT_ = t;
    }
    painter.drawImage(area.topLeft(), frame_);
}

void OnboardingBackdrop::compose(QPainter& painter, const QRectF& area, const QRectF& part, qreal dpr)
{
    QList<BackdropGlow> glows;
    for (int i = 0; i < glowCount; ++i) {
        glows.append(glowAt(area.size(), glowT_[i], i));
        glowSprite(i, glows[i], dpr);
    }

    // The field, masked once: it only shows near its centre, so the picture
    // covers that circle alone.
    const QPointF centre(area.width() * fieldCentre.x(), area.height() * fieldCentre.y());
    const QRectF reach(centre - QPointF(fieldOuter, fieldOuter), QSizeF(2 * fieldOuter, 2 * fieldOuter));
    if (field_.isNull() || fieldSize_ != area.size()) {
        fieldSize_ = area.size();
        field_ = QImage(int(std::ceil(reach.width() * dpr)), int(std::ceil(reach.height() * dpr)),
            QImage::Format_ARGB32_Premultiplied);
        field_.setDevicePixelRatio(dpr);
        field_.fill(Qt::transparent);
        QPainter p(&field_);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-reach.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::faint, 0.22));
        const QRectF bounds(QPointF(), area.size());
        for (const QRectF& mark : punchFieldMarks(area.size())) {
            if (reach.intersects(mark))
                p.drawPath(continuousRoundedRect(mark, 1));
        }
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QRadialGradient mask(centre, fieldOuter);
        mask.setColorAt(0, Qt::black);
        mask.setColorAt(fieldInner / fieldOuter, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        p.fillRect(reach.intersected(bounds), mask);
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        // Anything outside the area stays clear.
        QPainterPath outside;
        outside.addRect(reach);
        QPainterPath inside;
        inside.addRect(bounds);
        p.fillPath(outside.subtracted(inside), Qt::transparent);
    }
    const QRectF field(area.topLeft() + reach.topLeft(), reach.size());
    paintInBands(painter, part, [&] {
        painter.fillRect(part, Theme::color(ThemeColor::bloomBase));
        for (int i = 0; i < glows.size(); ++i) {
            const QRectF box = glowBox(glows[i]).translated(area.topLeft());
            if (box.intersects(part))
                painter.drawImage(box, glows_[i].image);
        }
        if (field.intersects(part))
            painter.drawImage(field, field_);
    });
}
