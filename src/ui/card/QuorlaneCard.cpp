#include "ui/card/QuorlaneCard.h"

#include "ui/card/PaperDrawing.h"
#include "ui/card/QRCode.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/Pictures.h"
#include "ui/kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace {

constexpr qreal tornTooth = 9;
constexpr qreal tornDepth = 5;
constexpr qreal tornRadius = 2;

struct Shadow {
    QColor color;
    qreal radius;
    QPointF offset;
};
// Inner first: a crisp contact shadow, then a soft lift.
const Shadow shadows[] = { { QColor(0, 0, 0, 26), 1, QPointF(0, 1) }, { QColor(0, 0, 0, 46), 22, QPointF(0, 14) } };

bool usableScale(qreal scale)
{
    return std::isfinite(scale) && scale > 0 && scale <= 16;
}

QColor inkColor(const PaperStyle& style, CardInk ink)
{
    switch (ink) {
    case CardInk::ink:
        return style.ink;
    case CardInk::faded:
        return style.faded;
    case CardInk::stamp:
        return style.stamp;
    case CardInk::overtime:
        break;
    }
    return style.overtime;
}

QImage transparentImage(QSizeF size, qreal scale)
{
    return transparentPicture(
        QSize(static_cast<int>(std::ceil(size.width() * scale)), static_cast<int>(std::ceil(size.height() * scale))),
        scale);
}

void drawText(QPainter& painter, const CardText& text, const PaperStyle& style, qreal scale)
{
    if (text.text.isEmpty())
        return;
    const QColor color = withOpacity(inkColor(style, text.ink), text.opacity);
    if (!text.wornSeed) {
        painter.setFont(text.font);
        painter.setPen(color);
        painter.drawText(text.rect, static_cast<int>(text.align), text.text);
        return;
    }
    // Worn ink: the text on a layer of its own loses its seeded dots.
    QImage layer = transparentImage(text.rect.size(), scale);
    if (layer.isNull())
        return;
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        p.setFont(text.font);
        p.setPen(color);
        const QRectF frame(QPointF(0, 0), text.rect.size());
        p.drawText(frame, static_cast<int>(text.align), text.text);
        eraseInkHoles(p, frame, *text.wornSeed);
    }
    painter.drawImage(text.rect.topLeft(), layer);
}

// The border of a box, stroked inside its bounds.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QPen& pen)
{
    const qreal half = pen.widthF() / 2;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.restore();
}

void paintPunchBox(QPainter& painter, const CardPunchBox& box, const PaperStyle& style, qreal scale)
{
    QPen dashed(withOpacity(style.ink, 0.55), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    dashed.setDashPattern({ 3, 2.5 });
    strokeInside(painter, box.frame, 5, dashed);
    drawText(painter, box.label, style, scale);
    drawText(painter, box.time, style, scale);
}

void paintStrip(QPainter& painter, const CardStrip& strip, const PaperStyle& style, qreal scale)
{
    drawText(painter, strip.heading, style, scale);
    drawText(painter, strip.active, style, scale);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(strip.canvas, 2, 2);
    painter.setClipPath(clip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(style.ink, 0.28));
    for (const QRectF& dot : stripDots(strip.canvas))
        painter.drawEllipse(dot);
    for (const CardStripBar& bar : strip.bars)
        fillRectInRows(painter, bar.rect, withOpacity(style.ink, cardOpacity(bar.category)));
    painter.restore();
    for (const CardStripTick& tick : strip.ticks) {
        painter.fillRect(tick.mark, style.faded);
        drawText(painter, tick.label, style, scale);
    }
}

// An item's icon as the paper takes it: on cream paper a little less
// saturated and multiplied into the paper, like printed ink; on carbon as
// it is.
void paintLineIcon(
    QPainter& painter, const CardLineRow& row, const CardOptions& options, const PaperStyle& style, qreal scale)
{
    if (!row.line.key) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(style.ink, cardOpacity(row.line.category)));
        painter.drawRoundedRect(row.icon, 4, 4);
        painter.restore();
        return;
    }
    const ItemIcon icon(*row.line.key, row.line.name, row.icon.width());
    if (options.paper != Paper::classic) {
        icon.paint(painter, row.icon.topLeft());
        return;
    }
    QImage layer = transparentImage(row.icon.size(), scale);
    if (layer.isNull())
        return;
    {
        QPainter p(&layer);
        p.setRenderHints(painter.renderHints());
        icon.paint(p, QPointF(0, 0));
    }
    // Saturation 0.92: each pixel moves 8 % of the way to its own grey.
    for (int y = 0; y < layer.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb p = line[x];
            const int grey = (qRed(p) * 2126 + qGreen(p) * 7152 + qBlue(p) * 722) / 10000;
            const auto mix = [grey](int c) { return c + (grey - c) * 8 / 100; };
            line[x] = qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), qAlpha(p));
        }
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(row.icon.topLeft(), layer);
    painter.restore();
}

// The table but its icons, which the card takes last (paintCardIcons).
void paintLines(QPainter& painter, const CardLinesTable& table, const PaperStyle& style, qreal scale)
{
    drawText(painter, table.item, style, scale);
    drawText(painter, table.visits, style, scale);
    drawText(painter, table.time, style, scale);
    for (const CardLineRow& row : table.rows) {
        drawText(painter, row.name, style, scale);
        paintLeader(painter, row.leader, style.faded);
        drawText(painter, row.visits, style, scale);
        drawText(painter, row.time, style, scale);
    }
    if (table.more) {
        const CardMoreRow& more = *table.more;
        strokeInside(painter, more.badge, 4, QPen(withOpacity(style.faded, 0.6), 0.75));
        drawText(painter, more.count, style, scale);
        drawText(painter, more.label, style, scale);
        paintLeader(painter, more.leader, style.faded);
        drawText(painter, more.time, style, scale);
    }
    if (table.empty)
        drawText(painter, *table.empty, style, scale);
}

void paintTotals(QPainter& painter, const CardTotals& totals, const PaperStyle& style, qreal scale)
{
    for (const CardText* text : { &totals.clockLabel, &totals.clockValue, &totals.breaksLabel, &totals.breaksValue,
             &totals.totalLabel, &totals.totalValue })
        drawText(painter, *text, style, scale);
    paintDoubleRule(painter, totals.topRule, style.ink);
    paintDoubleRule(painter, totals.bottomRule, style.ink);
}

void paintCategoryBar(QPainter& painter, const CardCategoryBar& section, const PaperStyle& style, qreal scale)
{
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(section.bar, 1.5, 1.5);
    painter.setClipPath(clip);
    for (const CardBarSegment& segment : section.segments)
        painter.fillRect(segment.rect, withOpacity(style.ink, cardOpacity(segment.category)));
    painter.restore();
    for (const CardLegendEntry& entry : section.legend) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(style.ink, cardOpacity(entry.category)));
        painter.drawRoundedRect(entry.swatch, 1, 1);
        painter.restore();
        drawText(painter, entry.text, style, scale);
    }
}

void paintFooter(QPainter& painter, const CardFooter& footer, const PaperStyle& style, qreal scale)
{
    if (footer.qrCode)
        paintQRCode(painter, footer.code, footer.codeText, style.ink);
    else
        paintBarcode(painter, footer.code, footer.codeText, style.ink);
    drawText(painter, footer.id, style, scale);
    drawText(painter, footer.host, style, scale);
}

// The card's outline with its punch slots taken out.
QPainterPath cardShape(const CardLayout& layout)
{
    QPainterPath shape = tornEdgePath(QRectF(QPointF(0, 0), layout.size), tornTooth, tornDepth, tornRadius);
    QPainterPath slots;
    for (const QRectF& slot : layout.punchSlots)
        slots.addRoundedRect(slot, 1.5, 1.5);
    return shape.subtracted(slots);
}

struct CardPicture {
    DaySummary summary;
    CardOptions options;
    qreal scale = 1;
    QImage card;
    // The shadows with the card over them, so a repaint is one picture; its
    // top-left corner is the card's less the shadow margins. Made on the
    // first paint that wants the shadows.
    QImage withShadow;
    bool shadowMade = false;
};

QList<CardPicture>& pictureCache()
{
    static QList<CardPicture> cache;
    return cache;
}

bool& shadowsHeldBack()
{
    static bool held = false;
    return held;
}

QImage withShadows(const CardLayout& layout, const QImage& card, qreal scale)
{
    const QMarginsF margins = QuorlaneCard::shadowMargins();
    QImage image = transparentImage(layout.size.grownBy(margins), scale);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.translate(margins.left(), margins.top());
    const QPainterPath shape = cardShape(layout);
    for (const Shadow& shadow : shadows)
        paintShadow(painter, shape, shadow.color, shadow.radius, shadow.offset);
    painter.drawImage(QPointF(0, 0), card);
    return image;
}

// A card made ahead on another thread (QuorlaneCard::makeAhead): its
// layout, when it is the card's, and its picture less the items' icons.
CardLayout madeLayout(const DaySummary& summary, const CardOptions& options);
QImage takeAheadPicture(const QuorlaneCard& card, qreal scale);

// The card's picture when it is in the cache; none when it is not.
CardPicture* foundPicture(const QuorlaneCard& card, qreal scale)
{
    QList<CardPicture>& cache = pictureCache();
    for (qsizetype i = 0; i < cache.size(); ++i) {
        CardPicture& p = cache[i];
        if (p.scale == scale && p.options == card.options() && p.summary == card.summary()) {
            if (i > 0)
                cache.move(i, 0);
            return &cache.first();
        }
    }
    return nullptr;
}

CardPicture* cachedPicture(const QuorlaneCard& card, qreal scale)
{
    if (!usableScale(scale))
        return nullptr;
    // The cards one screen shows at once, at a scale or two.
    constexpr qsizetype kept = 8;
    if (CardPicture* found = foundPicture(card, scale))
        return found;
    QList<CardPicture>& cache = pictureCache();
    QImage made = takeAheadPicture(card, scale);
    CardPicture picture { card.summary(), card.options(), scale, made.isNull() ? card.render(scale) : made, {} };
    if (picture.card.isNull())
        return nullptr;
    cache.prepend(std::move(picture));
    if (cache.size() > kept)
        cache.removeLast();
    return &cache.first();
}

} // namespace

QuorlaneCard::QuorlaneCard(DaySummary summary, CardOptions options)
    : summary_(std::move(summary))
    , options_(options)
    , layout_(madeLayout(summary_, options_))
{
}

namespace {

// The appearance the card's themed parts (its items' icons) are drawn in:
// dark on carbon, light on classic, whatever the desktop's.
Appearance paperAppearance(const CardOptions& options)
{
    return options.paper == Paper::carbon ? Appearance::dark : Appearance::light;
}

void setCardRenderHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// Everything but the items' icons. Reads nothing but its arguments and the
// fonts, so it may run on any thread.
void paintCardBody(QPainter& painter, const CardLayout& layout, const DaySummary& s, qreal scale, CardGround ground)
{
    const PaperStyle style = PaperStyle::of(layout.options.paper);
    const ScopedAppearance appearance(paperAppearance(layout.options));
    painter.save();
    setCardRenderHints(painter);

    const QRectF bounds(QPointF(0, 0), layout.size);
    if (ground == CardGround::draw) {
        const QImage paper = paperGroundImage(style, s.number, layout.size, scale);
        if (!paper.isNull())
            painter.drawImage(QPointF(0, 0), paper);
        else
            painter.fillRect(bounds, style.ground);
    }

    const CardHeader& h = layout.header;
    for (const CardText* text : { &h.title, &h.number, &h.employee, &h.machine, &h.date, &h.kind })
        drawText(painter, *text, style, scale);
    paintPerforation(painter, layout.perforation, style.faded);
    paintPunchBox(painter, layout.punchIn, style, scale);
    paintPunchBox(painter, layout.punchOut, style, scale);
    paintStrip(painter, layout.strip, style, scale);
    paintRule(painter, layout.stripRule, style.faded);
    paintLines(painter, layout.lines, style, scale);
    paintRule(painter, layout.linesRule, style.faded);
    paintTotals(painter, layout.totals, style, scale);
    paintCategoryBar(painter, layout.categoryBar, style, scale);
    for (const CardFigure& figure : layout.figures) {
        drawText(painter, figure.label, style, scale);
        drawText(painter, figure.value, style, scale);
    }
    for (const CardStamp& stamp : layout.stamps)
        paintStamp(painter, stamp.centre, stamp.mark.text, inkColor(style, stamp.ink), stamp.mark.angle, 11);
    for (const CardText& line : layout.quip)
        drawText(painter, line, style, scale);
    paintFooter(painter, layout.footer, style, scale);

    // The torn edge and the slots are holes: whatever lies behind the card
    // shows through them.
    QPainterPath outside;
    outside.addRect(bounds.adjusted(-1, -1, 1, 1));
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPath(outside.subtracted(cardShape(layout)));
    painter.restore();
}

// The items' icons come last: they are drawn from the desktop's icons,
// which only the main thread reads, and nothing else of the card reaches
// into their squares, so a card whose body was made on another thread takes
// them afterwards and is the same picture.
void paintCardIcons(QPainter& painter, const CardLayout& layout, qreal scale)
{
    const PaperStyle style = PaperStyle::of(layout.options.paper);
    const ScopedAppearance appearance(paperAppearance(layout.options));
    painter.save();
    setCardRenderHints(painter);
    for (const CardLineRow& row : layout.lines.rows)
        paintLineIcon(painter, row, layout.options, style, scale);
    painter.restore();
}

// The picture of a card less its items' icons; any thread.
QImage renderBody(const CardLayout& layout, const DaySummary& summary, qreal scale)
{
    QImage image = transparentImage(layout.size, scale);
    if (image.isNull())
        return image;
    // Drawn over a clear picture the ground leaves exactly its own pixels,
    // so they are copied in: at 3x the drawing was a blend of 12 MB that
    // the raster engine shares out among its threads, whose waking and
    // waiting cost more processor time than the copy.
    const QImage ground = paperGroundImage(PaperStyle::of(layout.options.paper), summary.number, layout.size, scale);
    const bool laid = !ground.isNull() && ground.size() == image.size() && ground.format() == image.format()
        && ground.bytesPerLine() == image.bytesPerLine();
    if (laid)
        std::memcpy(image.bits(), ground.constBits(), size_t(image.sizeInBytes()));
    QPainter painter(&image);
    paintCardBody(painter, layout, summary, scale, laid ? CardGround::laid : CardGround::draw);
    painter.end();
    return image;
}

// A card's picture less its icons, made whole.
QImage withIcons(QImage picture, const CardLayout& layout, qreal scale)
{
    if (picture.isNull())
        return picture;
    QPainter painter(&picture);
    paintCardIcons(painter, layout, scale);
    painter.end();
    return picture;
}

struct Ahead {
    DaySummary summary;
    CardOptions options;
    qreal scale = 1;
    // The layout comes first: the window's build waits for it.
    std::shared_future<CardLayout> layout;
    std::future<QImage> body;
};

// Main thread only, as the cards are.
std::optional<Ahead>& ahead()
{
    static std::optional<Ahead> card;
    return card;
}

Ahead* matchingAhead(const DaySummary& summary, const CardOptions& options)
{
    std::optional<Ahead>& card = ahead();
    return card && card->options == options && card->summary == summary ? &*card : nullptr;
}

CardLayout madeLayout(const DaySummary& summary, const CardOptions& options)
{
    if (const Ahead* made = matchingAhead(summary, options))
        return made->layout.get();
    return layoutCard(summary, options);
}

QImage takeAheadPicture(const QuorlaneCard& card, qreal scale)
{
    Ahead* made = matchingAhead(card.summary(), card.options());
    if (!made || made->scale != scale)
        return {};
    QImage body = made->body.get();
    ahead().reset();
    return withIcons(std::move(body), card.layout(), scale);
}

} // namespace

void paintCardLayout(QPainter& painter, const CardLayout& layout, const DaySummary& s, qreal scale, CardGround ground)
{
    paintCardBody(painter, layout, s, scale, ground);
    paintCardIcons(painter, layout, scale);
}

void QuorlaneCard::makeAhead(const DaySummary& summary, const CardOptions& options, qreal scale)
{
    dropAhead();
    if (!usableScale(scale))
        return;
    auto laid = std::make_shared<std::promise<CardLayout>>();
    Ahead card { summary, options, scale, laid->get_future().share(), {} };
    try {
        card.body = std::async(std::launch::async, [summary, options, scale, laid] {
            const CardLayout layout = layoutCard(summary, options);
            laid->set_value(layout);
            return renderBody(layout, summary, scale);
        });
    } catch (const std::system_error&) {
        return; // no thread to be had: the card is made when it is shown
    }
    ahead() = std::move(card);
}

bool QuorlaneCard::dropAhead()
{
    std::optional<Ahead>& card = ahead();
    if (!card)
        return false;
    if (card->body.valid())
        card->body.wait();
    card.reset();
    return true;
}

QImage QuorlaneCard::render(qreal scale) const
{
    if (!usableScale(scale))
        return {};
    return withIcons(renderBody(layout_, summary_, scale), layout_, scale);
}

QImage QuorlaneCard::image(qreal scale) const
{
    const CardPicture* picture = cachedPicture(*this, scale);
    return picture ? picture->card : QImage();
}

QMarginsF QuorlaneCard::shadowMargins()
{
    qreal leftRight = 0;
    qreal top = 0;
    qreal bottom = 0;
    for (const Shadow& shadow : shadows) {
        const qreal reach = blurReach(shadow.radius);
        leftRight = std::max(leftRight, reach + std::abs(shadow.offset.x()));
        top = std::max(top, reach - shadow.offset.y());
        bottom = std::max(bottom, reach + shadow.offset.y());
    }
    return { leftRight, top, leftRight, bottom };
}

void QuorlaneCard::paint(QPainter& painter, QPointF topLeft) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    while (makeNext(ratio)) { }
    paintMade(painter, topLeft);
}

bool QuorlaneCard::paintMade(QPainter& painter, QPointF topLeft) const
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const CardPicture* picture = usableScale(ratio) ? foundPicture(*this, ratio) : nullptr;
    if (!picture)
        return !usableScale(ratio);
    const QMarginsF margins = shadowMargins();
    if (!picture->withShadow.isNull())
        painter.drawImage(topLeft - QPointF(margins.left(), margins.top()), picture->withShadow);
    else
        painter.drawImage(topLeft, picture->card);
    return picture->shadowMade || shadowsHeldBack();
}

bool QuorlaneCard::pictureMade(qreal scale) const
{
    return usableScale(scale) && foundPicture(*this, scale);
}

bool QuorlaneCard::made(qreal scale) const
{
    const CardPicture* picture = usableScale(scale) ? foundPicture(*this, scale) : nullptr;
    return picture && (picture->shadowMade || shadowsHeldBack());
}

bool QuorlaneCard::makeNext(qreal scale) const
{
    if (!usableScale(scale))
        return false;
    CardPicture* picture = foundPicture(*this, scale);
    if (!picture)
        return cachedPicture(*this, scale) != nullptr;
    if (picture->shadowMade || shadowsHeldBack())
        return false;
    picture->withShadow = withShadows(layout_, picture->card, scale);
    picture->shadowMade = true;
    return true;
}

void QuorlaneCard::holdBackShadows(bool held)
{
    shadowsHeldBack() = held;
}

void QuorlaneCard::clearCaches()
{
    dropAhead();
    pictureCache().clear();
    clearPaperGroundCache();
}
