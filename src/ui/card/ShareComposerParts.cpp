#include "ui/card/ShareComposerParts.h"

#include "ui/card/ShareCanvas.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// The composer is dark in both appearances; so is the focus ring on its
// controls, which shows only when the keyboard brought the focus.
void paintDarkFocusRing(QPainter& painter, const QWidget* control, const QPainterPath& face)
{
    if (!KeyboardFocus::shows(control))
        return;
    const ScopedAppearance dark(Appearance::dark);
    paintFocusRing(painter, face);
}

} // namespace

namespace {

constexpr qreal optionHeight = 44;
constexpr qreal optionRadius = 10;
constexpr qreal swatchHeight = 74;
constexpr qreal swatchRadius = 9;
constexpr qreal swatchNameGap = 5;

QFont swatchNameFont(bool selected)
{
    return systemFont(10.5, selected ? QFont::DemiBold : QFont::Normal);
}

// A 22 x 44 card on a swatch, turned with the tilt, with its small shadow.
void paintMiniCard(QPainter& p, QPointF centre, Paper paper, bool tilt)
{
    const QRectF card(centre.x() - 11, centre.y() - 22, 22, 44);
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(tilt ? -3 : 0);
    turn.translate(-centre.x(), -centre.y());
    const QPainterPath shape = turn.map(continuousRoundedRect(card, 1.5));
    paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.4), 4, QPointF(0, 3));
    p.fillPath(shape, shareMiniPaper(paper));
}

} // namespace

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, qreal width, const QColor& color)
{
    // A pen centred half its width inside the edge keeps the whole stroke
    // within the shape.
    const qreal half = width / 2;
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
    painter.restore();
}

QColor shareWhite(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

QColor shareMiniPaper(Paper paper)
{
    return paper == Paper::classic ? QColor(247, 244, 236) : QColor(21, 21, 23);
}

SharePreviewGeometry sharePreviewLayout(
    QSizeF pane, ShareSize size, qreal labelHeight, std::optional<qreal> canvasHeight)
{
    SharePreviewGeometry g;
    const QSizeF canvas(
        ShareSizes::canvasSize(size).width(), canvasHeight.value_or(ShareSizes::canvasSize(size).height()));
    g.scale = std::min((pane.width() - 80) / canvas.width(), (pane.height() - 100) / canvas.height());
    if (!std::isfinite(g.scale) || g.scale < 0)
        g.scale = 0;
    const QSizeF shown = canvas * g.scale;
    g.canvas = QRectF(QPointF((pane.width() - shown.width()) / 2, (pane.height() - shown.height()) / 2), shown);
    g.label = ShareSizes::name(size) + QStringLiteral(" \u00b7 ") + ShareSizes::pixelsText(size);
    g.labelRect = QRectF(0, pane.height() - 18 - labelHeight, pane.width(), labelHeight);
    return g;
}

// --- Preview ----------------------------------------------------------------

namespace {

QFont previewLabelFont()
{
    return trackedFont(monoDigitFont(10, QFont::Medium), 1);
}

} // namespace

SharePreview::SharePreview(const DaySummary& summary, const ShareStyle& style, QWidget* parent, AnimationDriver* driver)
    : QWidget(parent)
    , driver_(driver ? *driver : AnimationDriver::shared())
    , summary_(summary)
    , style_(style)
    , height_(ShareSizes::canvasSize(style.size).height())
{
    repaintWhileMoving(
        driver_, this, [this] { return height_.isAnimating() || fade_.isAnimating(); }, [this] { update(); });
}

void SharePreview::setStyle(const ShareStyle& style)
{
    if (style == style_)
        return;
    previous_ = picture_;
    previousHeight_ = ShareSizes::canvasSize(style_.size).height();
    style_ = style;
    redraw();
    const Animation spring = Animation::springy(0.45, 0.85);
    fade_.set(0);
    driver_.animate(fade_, 1, spring);
    driver_.animate(height_, ShareSizes::canvasSize(style_.size).height(), spring);
    update();
}

SharePreviewGeometry SharePreview::geometryNow() const
{
    return sharePreviewLayout(size(), style_.size, QFontMetricsF(previewLabelFont()).height(), height_.value());
}

void SharePreview::resizeEvent(QResizeEvent*)
{
    redraw();
}

void SharePreview::redraw()
{
    // Drawn here, once per style and size, never while painting.
    const SharePreviewGeometry g = sharePreviewLayout(size(), style_.size, QFontMetricsF(previewLabelFont()).height());
    // Drawn at two pixels per point or more and scaled down when shown:
    // below one, text would be set at sizes the font was never made for.
    const qreal ratio = std::max<qreal>(2, std::ceil(devicePixelRatioF() * g.scale));
    const QSize pixels = (QSizeF(ShareSizes::canvasSize(style_.size)) * ratio).toSize();
    picture_ = QImage();
    sharp_ = QImage();
    if (pixels.isEmpty())
        return;
    picture_ = QImage(pixels, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::black);
    QPainter painter(&picture_);
    paintShareCanvas(painter, summary_, style_);
    painter.end();
    ++picturesDrawn_;
    // At rest the canvas shows at the pane's own pixels, averaged down
    // from the big picture: sampled at a fraction of its size, the fine
    // text and rules would break up into uneven pixels.
    const qreal dpr = devicePixelRatioF();
    const QSize shown = (QSizeF(ShareSizes::canvasSize(style_.size)) * g.scale * dpr).toSize();
    sharp_ = shown.isEmpty() ? QImage() : picture_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    sharp_.setDevicePixelRatio(dpr);
}

void SharePreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRadialGradient ground(QRectF(rect()).center(), 600);
    ground.setColorAt(0, QColor::fromRgbF(0.11, 0.11, 0.11));
    ground.setColorAt(1, QColor::fromRgbF(0.04, 0.04, 0.04));
    p.fillRect(rect(), ground);

    const SharePreviewGeometry g = geometryNow();
    if (!g.canvas.isEmpty() && !picture_.isNull()) {
        const QPainterPath shape = continuousRoundedRect(g.canvas, 10 * g.scale);
        paintShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.6), 30, QPointF(0, 20));
        p.save();
        p.setClipPath(shape);
        // Each picture at its own height, centred on the canvas as it
        // springs between the sizes; the new one fades in over the old.
        const auto place = [&](qreal height) {
            const QSizeF shown(g.canvas.width(), height * g.scale);
            return QRectF(
                QPointF(g.canvas.center().x() - shown.width() / 2, g.canvas.center().y() - shown.height() / 2), shown);
        };
        const qreal fade = std::clamp(fade_.value(), 0.0, 1.0);
        if (fade < 1 && !previous_.isNull()) {
            p.drawImage(place(previousHeight_), previous_);
            p.setOpacity(fade);
        }
        const QRectF at = place(ShareSizes::canvasSize(style_.size).height());
        const qreal dpr = devicePixelRatioF();
        if (fade >= 1 && !sharp_.isNull() && std::abs(at.width() * dpr - sharp_.width()) < 1
            && std::abs(at.height() * dpr - sharp_.height()) < 1) {
            // Pixel for pixel, on the device's pixel grid.
            const QPointF corner(std::round(at.left() * dpr) / dpr, std::round(at.top() * dpr) / dpr);
            p.drawImage(corner, sharp_);
        } else {
            p.drawImage(at, picture_);
        }
        p.restore();
    }
    p.setFont(previewLabelFont());
    p.setPen(shareWhite(0.4));
    p.drawText(g.labelRect, Qt::AlignCenter, g.label);
}

// --- Label --------------------------------------------------------------------

ShareLabel::ShareLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , font_(font)
    , color_(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ShareLabel::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ShareLabel::setColor(const QColor& color)
{
    color_ = color;
    update();
}

QSize ShareLabel::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
        static_cast<int>(std::ceil(metrics.height())) };
}

QSize ShareLabel::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void ShareLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// --- Option button ------------------------------------------------------------

ShareOptionButton::ShareOptionButton(Content paintContent, QWidget* parent)
    : QAbstractButton(parent)
    , paintContent_(std::move(paintContent))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    KeyboardFocus::install(this);
    Accessible::setChosen(this, selected_);
}

void ShareOptionButton::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    Accessible::setChosen(this, selected);
    update();
}

QSize ShareOptionButton::sizeHint() const
{
    return { 100, static_cast<int>(optionHeight) };
}

void ShareOptionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.fillPath(continuousRoundedRect(box, optionRadius), shareWhite(selected_ ? 0.1 : 0.03));
    strokeInside(p, box, optionRadius, selected_ ? 1.5 : 1, shareWhite(selected_ ? 0.8 : 0.08));
    if (paintContent_)
        paintContent_(p, box.adjusted(12, 0, -12, 0), shareWhite(selected_ ? 1.0 : 0.6));
    paintDarkFocusRing(p, this, continuousRoundedRect(box, optionRadius));
}

// --- Swatch -------------------------------------------------------------------

ShareSwatch::ShareSwatch(ShareBackground kind, QColor tint, std::optional<QString> iconKey, QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind)
    , tint_(tint)
    , iconKey_(std::move(iconKey))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(ShareBackgrounds::name(kind));
    KeyboardFocus::install(this);
    Accessible::setChosen(this, selected_);
}

void ShareSwatch::setChoice(const ShareStyle& style)
{
    const bool selected = style.background == kind_;
    if (selected == selected_ && style.paper == paper_ && style.tilt == tilt_)
        return;
    selected_ = selected;
    Accessible::setChosen(this, selected);
    paper_ = style.paper;
    tilt_ = style.tilt;
    update();
}

QSize ShareSwatch::sizeHint() const
{
    const qreal name = QFontMetricsF(swatchNameFont(true)).height();
    return { 84, static_cast<int>(std::ceil(swatchHeight + swatchNameGap + name)) };
}

QSize ShareSwatch::minimumSizeHint() const
{
    return { 10, sizeHint().height() };
}

void ShareSwatch::resizeEvent(QResizeEvent*)
{
    // The look is drawn once per size, here: its grain and blur are the
    // costly part, and only the card on it changes with the choices.
    const QRectF box(0, 0, width(), swatchHeight);
    backdrop_ = QImage();
    if (box.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    backdrop_ = QImage((box.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    backdrop_.setDevicePixelRatio(ratio);
    backdrop_.fill(Qt::transparent);
    QPainter b(&backdrop_);
    b.setRenderHint(QPainter::Antialiasing);
    b.setClipPath(continuousRoundedRect(box, swatchRadius));
    paintShareBackdrop(b, box, kind_, tint_, iconKey_);
}

void ShareSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width(), swatchHeight);
    p.drawImage(box.topLeft(), backdrop_);
    p.save();
    p.setClipPath(continuousRoundedRect(box, swatchRadius));
    paintMiniCard(p, box.center(), paper_, tilt_);
    p.restore();
    strokeInside(p, box, swatchRadius, selected_ ? 2 : 1, shareWhite(selected_ ? 1 : 0.1));
    paintDarkFocusRing(p, this, continuousRoundedRect(box, swatchRadius));

    p.setFont(swatchNameFont(selected_));
    p.setPen(shareWhite(selected_ ? 1.0 : 0.55));
    p.drawText(QRectF(0, swatchHeight + swatchNameGap, width(), height() - swatchHeight - swatchNameGap),
        Qt::AlignHCenter | Qt::AlignTop, ShareBackgrounds::name(kind_));
}

// --- Toggle row ---------------------------------------------------------------

namespace {

QFont toggleTitleFont()
{
    return systemFont(12.5, QFont::Medium);
}

QFont toggleSubtitleFont()
{
    return systemFont(10.5);
}

} // namespace

ShareToggleRow::ShareToggleRow(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , subtitle_(subtitle)
    , switch_(new DarkPainted<Switch>(this))
{
    switch_->setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShareToggleRow::sizeHint() const
{
    const qreal text = QFontMetricsF(toggleTitleFont()).height() + 1 + QFontMetricsF(toggleSubtitleFont()).height();
    return { 276, static_cast<int>(std::ceil(std::max<qreal>(text, switch_->sizeHint().height()))) };
}

void ShareToggleRow::resizeEvent(QResizeEvent*)
{
    const QSize knob = switch_->sizeHint();
    switch_->setGeometry(width() - knob.width(), (height() - knob.height()) / 2, knob.width(), knob.height());
}

void ShareToggleRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal room = width() - switch_->width() - 8;
    const QFontMetricsF title(toggleTitleFont()), subtitle(toggleSubtitleFont());
    const qreal top = (height() - title.height() - 1 - subtitle.height()) / 2;
    p.setFont(toggleTitleFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(0, top, room, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
        title.elidedText(title_, Qt::ElideRight, room));
    p.setFont(toggleSubtitleFont());
    p.setPen(shareWhite(0.45));
    p.drawText(QRectF(0, top + title.height() + 1, room, subtitle.height()), Qt::AlignLeft | Qt::AlignVCenter,
        subtitle.elidedText(subtitle_, Qt::ElideRight, room));
}

// --- Caption field ------------------------------------------------------------

ShareCaptionField::ShareCaptionField(QWidget* parent)
    : QWidget(parent)
    , edit_(new QLineEdit(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit_->setFrame(false);
    edit_->setFont(monoDigitFont(12));
    edit_->setPlaceholderText(QStringLiteral("Optional line at the bottom"));
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, shareWhite(0.35));
    palette.setColor(QPalette::Highlight, Theme::color(ThemeColor::accent, Appearance::dark));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    edit_->setPalette(palette);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    KeyboardFocus::installField(edit_, this, KeyboardFocus::Ring::rectangle, 9);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->addWidget(edit_);
}

QSize ShareCaptionField::sizeHint() const
{
    return { 276, 34 };
}

void ShareCaptionField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    p.fillPath(continuousRoundedRect(box, 9), shareWhite(0.06));
    strokeInside(p, box, 9, 1, shareWhite(0.1));
}

// --- Close button -------------------------------------------------------------

ShareCloseButton::ShareCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Close"));
    KeyboardFocus::install(this);
}

bool ShareCloseButton::hitButton(const QPoint& pos) const
{
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= width() / 2.0;
}

void ShareCloseButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ScopedAppearance dark(Appearance::dark);
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    paintGlassBackground(p, circle);
    drawSymbol(p, QRectF(rect()), u"xmark", 10, shareWhite(0.7), QFont::Bold);
    paintDarkFocusRing(p, this, circle);
}
