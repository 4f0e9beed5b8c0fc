#include "ui/screens/OnboardingBackdrop.h"

#include "core/daymodel/DaySummary.h"
#include "ui/kit/Glow.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

double backdropTime(double unixSeconds)
{
    return unixSeconds - referenceDateOffset;
}

QList<BackdropGlow> backdropGlows(const QSizeF& size, double t)
{
    const auto at = [&](double x, double y) { return QPointF(x * size.width(), y * size.height()); };
    return {
        { at(0.5 + 0.1 * std::sin(t / 7), 0.17 + 0.04 * std::cos(t / 5)), 420, Theme::color(ThemeColor::accent), 0.3 },
        { at(0.2 + 0.06 * std::cos(t / 6), 0.1 + 0.05 * std::sin(t / 8)), 260, QColor(0xFF, 0x9A, 0x3C), 0.11 },
        { at(0.82 + 0.06 * std::sin(t / 9), 0.32 + 0.05 * std::cos(t / 7)), 300, QColor(0x6A, 0x3C, 0xFF), 0.14 },
    };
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

void OnboardingBackdrop::paint(QPainter& painter, const QRectF& area, double t)
{
    const qreal dpr = painter.device()->devicePixelRatioF();
    const Appearance appearance = Theme::appearance();
    if (dpr != dpr_ || appearance != appearance_) {
        clear();
        dpr_ = dpr;
        appearance_ = appearance;
    }
    painter.fillRect(area, Theme::color(ThemeColor::bloomBase));
    const QList<BackdropGlow> glows = backdropGlows(area.size(), t);
    for (int i = 0; i < glows.size(); ++i) {
        const BackdropGlow& g = glows[i];
        const QImage& sprite = glowSprite(i, g, dpr);
        painter.drawImage(
            QRectF(area.topLeft() + g.centre - QPointF(g.radius, g.radius), QSizeF(2 * g.radius, 2 * g.radius)),
            sprite);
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
    painter.drawImage(QRectF(area.topLeft() + reach.topLeft(), reach.size()), field_);
}
