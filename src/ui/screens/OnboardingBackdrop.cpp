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

QList<BackdropGlow> backdropGlows(const QSizeF& size, double t)
{
    const QColor colors[] = { Theme::color(ThemeColor::accent), QColor(0xFF, 0x9A, 0x3C), QColor(0x6A, 0x3C, 0xFF) };
    QList<BackdropGlow> glows;
    for (std::size_t i = 0; i < std::size(glowDrifts); ++i) {
        const GlowDrift& g = glowDrifts[i];
        const QPointF centre((g.x + g.dx * wave(g.xSine, t / g.px)) * size.width(),
            (g.y + g.dy * wave(g.ySine, t / g.py)) * size.height());
        glows.append({ centre, g.radius, colors[i], g.opacity });
    }
    return glows;
}

double backdropFrameInterval(const QSizeF& size)
{
    // A glow fades linearly from its opacity to clear over its radius, so
    // no pixel under it changes by more than opacity × 255 / radius levels
    // a point it moves; its centre moves at most as fast as its two waves
    // together. Where all three glows overlap their changes add up.
    double levelsPerSecond = 0;
    for (const GlowDrift& g : glowDrifts) {
        const double speed = std::hypot(g.dx * size.width() / g.px, g.dy * size.height() / g.py);
        levelsPerSecond += g.opacity * 255 / g.radius * speed;
    }
    constexpr double fastest = 1.0 / 30;
    constexpr double slowest = 0.5;
    if (!(levelsPerSecond > 0))
        return slowest;
    return std::clamp(1 / levelsPerSecond, fastest, slowest);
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
    next_ = QImage();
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

// The bounding box of the pixels in which two images of one size and format
// differ; empty when they are the same.
QRect changedPixels(const QImage& a, const QImage& b)
{
    const int width = a.width();
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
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
    return QRect(QPoint(left, top), QPoint(right, bottom));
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
    if (next_.size() != pixels) {
        next_ = QImage(pixels, QImage::Format_RGB32);
        next_.setDevicePixelRatio(dpr);
    }
    {
        QPainter p(&next_);
        compose(p, QRectF(QPointF(), size), t, dpr);
    }
    const QRect changed = changedPixels(frame_, next_);
    std::swap(frame_, next_);
    frameT_ = t;
    if (changed.isEmpty())
        return QRect();
    // Back to points, widened to whole points.
    return QRectF(QPointF(changed.topLeft()) / dpr, QSizeF(changed.size()) / dpr)
        .toAlignedRect()
        .adjusted(-1, -1, 1, 1)
        .intersected(whole);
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
        QPainter p(&frame_);
        compose(p, QRectF(QPointF(), area.size()), t, dpr);
        frameT_ = t;
    }
    painter.drawImage(area.topLeft(), frame_);
}

void OnboardingBackdrop::compose(QPainter& painter, const QRectF& area, double t, qreal dpr)
{
    const QList<BackdropGlow> glows = backdropGlows(area.size(), t);
    for (int i = 0; i < glows.size(); ++i)
        glowSprite(i, glows[i], dpr);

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
    paintInBands(painter, area, [&] {
        painter.fillRect(area, Theme::color(ThemeColor::bloomBase));
        for (int i = 0; i < glows.size(); ++i) {
            const BackdropGlow& g = glows[i];
            painter.drawImage(
                QRectF(area.topLeft() + g.centre - QPointF(g.radius, g.radius), QSizeF(2 * g.radius, 2 * g.radius)),
                glows_[i].image);
        }
        painter.drawImage(QRectF(area.topLeft() + reach.topLeft(), reach.size()), field_);
    });
}
