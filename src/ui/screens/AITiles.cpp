#include "ui/screens/AITiles.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/DailyBarsLayout.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HelpTip.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

QColor toolColour(AITool tool)
{
    return Theme::color(toolThemeColor(tool));
}

QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

qreal textWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

qreal lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

// Text on one line in a box, cut with an ellipsis when it does not fit.
void drawLine(QPainter& p, const QRectF& box, const QFont& font, const QColor& colour, const QString& text,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    p.setFont(font);
    p.setPen(colour);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, box.width()));
    p.drawText(box, align | Qt::TextSingleLine, shown);
}

void paintDivider(QPainter& p, qreal x, qreal y, qreal width)
{
    p.fillRect(QRectF(x, y, width, 0.5), withOpacity(Theme::color(ThemeColor::hairline), 0.4));
}

// A tile's face: the paper panel, with shapes and text drawn smooth on it.
void paintTileFace(QPainter& p, const QWidget& tile, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPaperPanel(p, tile.rect(), radius);
}

// The help of the first area holding a point, as the kit's hover tip asks.
std::optional<AreaHoverTip::Area> helpAt(const QList<QPair<QRectF, QString>>& areas, const QPointF& point)
{
    for (const auto& [rect, text] : areas)
        if (rect.contains(point))
            return AreaHoverTip::Area { rect, text };
    return std::nullopt;
}

const QFont& headingFont()
{
    return Theme::headingFont();
}

const QFont& emptyFont()
{
    return Theme::bodyFont();
}

// The small text under a figure or a title, and beside a legend's swatch.
const QFont& smallNoteFont()
{
    static const QFont font = systemFont(11.5);
    return font;
}

// A list row's title, and its figure on the right.
const QFont& rowTitleFont()
{
    static const QFont font = systemFont(13, QFont::Medium);
    return font;
}

const QFont& rowFigureFont()
{
    static const QFont font = monoDigitFont(12.5, QFont::Medium);
    return font;
}

const QString nothingInRange = QStringLiteral("Nothing in this range.");

constexpr qreal tilePadding = 20;

// A list's note when the period holds nothing, its top at `top`.
void paintNothingInRange(QPainter& p, qreal top, qreal width)
{
    drawLine(p, QRectF(tilePadding, top, width, lineHeight(emptyFont())), emptyFont(), Theme::color(ThemeColor::muted),
        nothingInRange);
}

} // namespace

// --- Sources strip ----------------------------------------------------------

namespace {

const QFont& chipNameFont()
{
    static const QFont font = systemFont(12, QFont::DemiBold);
    return font;
}

const QFont& chipNoteFont()
{
    static const QFont font = monoDigitFont(10);
    return font;
}

QImage greyIcon(const AISourceChip& chip, qreal ratio)
{
    QImage image(QSize(18, 18) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        ItemIcon(chip.host, chip.name, 18).paint(p, QPointF(0, 0));
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

AISourcesStrip::AISourcesStrip(QList<AISourceChip> chips, QWidget* parent)
    : QWidget(parent)
    , chips_(std::move(chips))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tip_ = new AreaHoverTip(this, [this](const QPointF& point) {
        QList<QPair<QRectF, QString>> areas;
        const QList<QRectF> rects = chipRects();
        for (int i = 0; i < chips_.size(); ++i)
            areas.append({ rects[i], chips_[i].help });
        return helpAt(areas, point);
    });
}

void AISourcesStrip::setChips(QList<AISourceChip> chips)
{
    if (chips == chips_)
        return;
    chips_ = std::move(chips);
    greyIcons_.clear();
    updateGeometry();
    resize(sizeHint());
    tip_->recheck();
    update();
}

QList<QRectF> AISourcesStrip::chipRects() const
{
    QList<QRectF> rects;
    qreal x = 0;
    for (const AISourceChip& chip : chips_) {
        const qreal text = std::max(textWidth(chipNameFont(), chip.name), textWidth(chipNoteFont(), chip.note));
        const qreal w = 8 + 18 + 8 + std::ceil(text) + (chip.used ? 8 + 6 : 0) + 12;
        rects.append(QRectF(x, 2, w, 42));
        x += w + 8;
    }
    return rects;
}

QSize AISourcesStrip::sizeHint() const
{
    const QList<QRectF> rects = chipRects();
    return { rects.isEmpty() ? 0 : int(std::ceil(rects.last().right())), 46 };
}

QSize AISourcesStrip::minimumSizeHint() const
{
    return sizeHint();
}

void AISourcesStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<QRectF> rects = chipRects();
    if (greyIcons_.isEmpty())
        for (const AISourceChip& chip : chips_)
            greyIcons_.append(chip.installed ? QImage() : greyIcon(chip, devicePixelRatioF()));
    for (int i = 0; i < chips_.size(); ++i) {
        const AISourceChip& chip = chips_[i];
        const QRectF r = rects[i];
        p.setOpacity(chip.installed ? 1 : 0.5);
        paintGlassBackground(p, continuousRoundedRect(r, 12));
        const QPointF icon(r.left() + 8, r.center().y() - 9);
        if (chip.installed)
            ItemIcon(chip.host, chip.name, 18).paint(p, icon);
        else
            p.drawImage(icon, greyIcons_[i]);
        const qreal textX = icon.x() + 18 + 8;
        const qreal nameH = lineHeight(chipNameFont());
        const qreal noteH = lineHeight(chipNoteFont());
        const qreal top = r.center().y() - (nameH + 1 + noteH) / 2;
        const qreal textW = r.right() - 12 - (chip.used ? 14 : 0) - textX;
        drawLine(p, QRectF(textX, top, textW, nameH), chipNameFont(), Theme::color(ThemeColor::ink), chip.name);
        drawLine(p, QRectF(textX, top + nameH + 1, textW, noteH), chipNoteFont(), Theme::color(ThemeColor::muted),
            chip.note);
        if (chip.used) {
            p.setPen(Qt::NoPen);
            p.setBrush(toolColour(chip.tool));
            p.drawEllipse(QRectF(r.right() - 12 - 6, r.center().y() - 3, 6, 6));
        }
    }
}

// --- Plan limits ------------------------------------------------------------

namespace {

constexpr qreal limitPadding = 16;
constexpr qreal ringSide = 64;

const QFont& limitHeaderFont()
{
    static const QFont font = trackedFont(monoDigitFont(9.5, QFont::DemiBold), 0.9);
    return font;
}

const QFont& limitUpdatedFont()
{
    static const QFont font = systemFont(10.5);
    return font;
}

QFont limitTitleFont(qreal size)
{
    return systemFont(size, QFont::DemiBold);
}

} // namespace

AILimitCard::AILimitCard(AILimit limit, const Clock& clock, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , limit_(std::move(limit))
    , clock_(clock)
    , ring_(new ProgressRing(this, &driver))
{
    ring_->setLineWidth(7);
    ring_->setGeometry(int(limitPadding), 0, int(ringSide), int(ringSide));
    // The ring's own number is painted by the card over it.
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Worded when the pointer comes: the age in it runs with the clock.
    new HoverTip(this, false, [this]() -> TipViewPtr {
        const QString help = face().help;
        return help.isEmpty() ? nullptr : makeHelpTip(help);
    });
    followFace();
}

void AILimitCard::followFace()
{
    // The ring's colour and a reset that came with the clock are set here,
    // where the limit or the clock moves on, never while painting: the ring
    // repaints the card beneath it, so a change made in paint would draw the
    // card again and again.
    const AILimitFace f = face();
    ring_->setColor(f.level);
    if (swept_)
        ring_->setProgress(f.progress);
}

void AILimitCard::tick()
{
    followFace();
    update();
}

void AILimitCard::setLimit(AILimit limit)
{
    if (limit == limit_)
        return;
    limit_ = std::move(limit);
    // Before its first sweep the ring waits for it; after, it springs to the
    // new share.
    followFace();
    update();
}

AILimitFace AILimitCard::face() const
{
    return aiLimitFace(limit_, clock_.now());
}

QSize AILimitCard::sizeHint() const
{
    const qreal details = 14 + 5 + lineHeight(limitTitleFont(13.5)) + 5 + lineHeight(smallNoteFont()) + 5
        + lineHeight(limitUpdatedFont());
    return { 230, int(std::ceil(2 * limitPadding + std::max(ringSide, details))) };
}

void AILimitCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    appeared_ = true;
    // The ring sweeps up to its share a moment after the card appears, on
    // the animation clock: a timer of its own would set it off at any later
    // time the event loop got round to it, a busy machine's whole frames
    // after the card was drawn at rest.
    swept_ = true;
    ring_->setProgress(face().progress, 0.1);
}

void AILimitCard::resizeEvent(QResizeEvent*)
{
    ring_->move(int(limitPadding), (height() - int(ringSide)) / 2);
}

void AILimitCard::paintEvent(QPaintEvent*)
{
    // Worded against the clock on every drawing: the row's 30-second tick
    // moves "Resets in" and "Updated" on without new data.
    const AILimitFace f = face();

    QPainter p(this);
    paintTileFace(p, *this, 18);

    const QRectF ring(limitPadding, (height() - ringSide) / 2, ringSide, ringSide);
    drawLine(p, ring, monoDigitFont(15, QFont::DemiBold), Theme::color(ThemeColor::ink), f.percent, Qt::AlignCenter);

    const qreal x = ring.right() + 16;
    const qreal w = std::max<qreal>(0, width() - limitPadding - x);
    const QFont titleFull = limitTitleFont(13.5);
    QFont titleFont = titleFull;
    // The title shrinks to 85 % before it is cut.
    for (qreal size = 13.5; size >= 13.5 * 0.85 - 0.01; size -= 0.5) {
        titleFont = limitTitleFont(size);
        if (textWidth(titleFont, limit_.title) <= w)
            break;
    }
    qreal height = 14 + 5 + lineHeight(titleFull);
    if (!f.resetLine.isEmpty())
        height += 5 + lineHeight(smallNoteFont());
    if (!f.updatedLine.isEmpty())
        height += 5 + lineHeight(limitUpdatedFont());
    qreal y = (this->height() - height) / 2;
    ItemIcon(aiToolHost(limit_.tool), limit_.tool.displayName(), 14).paint(p, QPointF(x, y));
    drawLine(p, QRectF(x + 14 + 6, y, w - 20, 14), limitHeaderFont(), Theme::color(ThemeColor::muted), f.header);
    y += 14 + 5;
    drawLine(p, QRectF(x, y, w, lineHeight(titleFull)), titleFont, Theme::color(ThemeColor::ink), limit_.title);
    y += lineHeight(titleFull);
    if (!f.resetLine.isEmpty()) {
        y += 5;
        drawLine(p, QRectF(x, y, w, lineHeight(smallNoteFont())), smallNoteFont(), Theme::color(ThemeColor::muted),
            f.resetLine);
        y += lineHeight(smallNoteFont());
    }
    if (!f.updatedLine.isEmpty()) {
        y += 5;
        drawLine(p, QRectF(x, y, w, lineHeight(limitUpdatedFont())), limitUpdatedFont(),
            withOpacity(Theme::color(ThemeColor::muted), 0.75), f.updatedLine);
    }
}

AILimitsRow::AILimitsRow(const QList<AILimit>& limits, const Clock& clock, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , clock_(clock)
    , driver_(driver)
{
    for (const AILimit& limit : limits)
        cards_.append(new AILimitCard(limit, clock, driver, this));
    auto* tick = new QTimer(this);
    tick->setInterval(30'000);
    connect(tick, &QTimer::timeout, this, [this] {
        for (AILimitCard* card : cards_)
            card->tick();
    });
    tick->start();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

int AILimitsRow::heightForWidth(int width) const
{
    if (cards_.isEmpty())
        return 0;
    const int columns = aiLimitColumns(width);
    const int rows = int((cards_.size() + columns - 1) / columns);
    const int cardHeight = cards_.first()->sizeHint().height();
    return rows * cardHeight + (rows - 1) * 14;
}

QSize AILimitsRow::sizeHint() const
{
    return { 600, heightForWidth(600) };
}

QSize AILimitsRow::minimumSizeHint() const
{
    return { 230, heightForWidth(230) };
}

void AILimitsRow::setLimits(const QList<AILimit>& limits)
{
    QList<AILimitCard*> kept;
    QList<AILimitCard*> old = cards_;
    for (const AILimit& limit : limits) {
        const auto same
            = std::find_if(old.begin(), old.end(), [&](AILimitCard* c) { return c->limit().id == limit.id; });
        if (same != old.end()) {
            (*same)->setLimit(limit);
            kept.append(*same);
            old.erase(same);
        } else {
            auto* card = new AILimitCard(limit, clock_, driver_, this);
            kept.append(card);
            if (isVisible())
                card->show();
        }
    }
    for (AILimitCard* gone : old)
        delete gone;
    cards_ = kept;
    updateGeometry();
    placeCards();
}

void AILimitsRow::resizeEvent(QResizeEvent*)
{
    placeCards();
}

void AILimitsRow::placeCards()
{
    if (cards_.isEmpty())
        return;
    const int columns = aiLimitColumns(width());
    const double w = (width() - 14.0 * (columns - 1)) / columns;
    const int h = cards_.first()->sizeHint().height();
    for (int i = 0; i < cards_.size(); ++i) {
        const int c = i % columns;
        const int r = i / columns;
        cards_[i]->setGeometry(int(std::round(c * (w + 14))), r * (h + 14), int(std::round(w)), h);
    }
}

// --- Headline tiles ---------------------------------------------------------

namespace {

const QFont& statValueFont()
{
    static const QFont font = trackedFont(monoDigitFont(26, QFont::Medium), -0.8);
    return font;
}

const QFont& statLabelFont()
{
    static const QFont font = trackedFont(Theme::labelFont(), 0.66);
    return font;
}

constexpr qreal statPadding = 16;

} // namespace

AIStatTile::AIStatTile(const AIHeadlineTile& tile, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , tile_(tile)
    , accessory_(accessory)
{
    describe();
    if (accessory_)
        accessory_->setParent(this);
    new HoverTip(
        this, false, [this]() -> TipViewPtr { return tile_.help.isEmpty() ? nullptr : makeHelpTip(tile_.help); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AIStatTile::describe()
{
    Accessible::describe(this, QAccessible::StaticText, tile_.label + QLatin1Char(' ') + tile_.value,
        tile_.help.isEmpty() ? tile_.note : tile_.note + QLatin1Char(' ') + tile_.help);
}

void AIStatTile::setTile(const AIHeadlineTile& tile)
{
    if (tile.label == tile_.label && tile.value == tile_.value && tile.note == tile_.note && tile.symbol == tile_.symbol
        && tile.help == tile_.help)
        return;
    tile_ = tile;
    describe();
    update();
}

QSize AIStatTile::sizeHint() const
{
    const qreal h
        = statPadding + 26 + 10 + lineHeight(statValueFont()) + 10 + lineHeight(smallNoteFont()) + statPadding;
    return { 190, int(std::ceil(h)) };
}

QSize AIStatTile::minimumSizeHint() const
{
    return { 120, sizeHint().height() };
}

void AIStatTile::resizeEvent(QResizeEvent*)
{
    if (!accessory_)
        return;
    const QSize size = accessory_->size();
    const qreal rowTop = statPadding + 26 + 10;
    const qreal rowBottom = rowTop + lineHeight(statValueFont());
    accessory_->move(width() - int(statPadding) - size.width(), int(rowBottom - size.height() - 4));
}

void AIStatTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTileFace(p, *this, 18);
    const qreal inner = width() - 2 * statPadding;
    const QRectF badge(width() - statPadding - 26, statPadding, 26, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::accentSoft));
    p.drawPath(continuousRoundedRect(badge, 8));
    drawSymbol(p, badge, tile_.symbol, 12, Theme::color(ThemeColor::accentText));
    drawLine(p, QRectF(statPadding, statPadding, inner - 26 - 8, 26), statLabelFont(), Theme::color(ThemeColor::muted),
        tile_.label.toUpper());
    const qreal valueTop = statPadding + 26 + 10;
    const qreal accessoryWidth = accessory_ ? accessory_->width() + 8 : 0;
    // A figure shrinks before it is cut.
    const qreal valueWidth = inner - accessoryWidth;
    drawLine(p, QRectF(statPadding, valueTop, valueWidth, lineHeight(statValueFont())),
        fontToFit(statValueFont(), tile_.value, valueWidth, 18), Theme::color(ThemeColor::ink), tile_.value);
    const qreal noteTop = valueTop + lineHeight(statValueFont()) + 10;
    drawLine(p, QRectF(statPadding, noteTop, inner, lineHeight(smallNoteFont())), smallNoteFont(),
        Theme::color(ThemeColor::muted), tile_.note);
}

// --- Tokens chart -----------------------------------------------------------

namespace {

constexpr qreal chartHeaderHeight = 26;
constexpr qreal chartGap = 14;

const QFont& toggleFont()
{
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

const QFont& axisFont()
{
    static const QFont font = monoDigitFont(9.5);
    return font;
}

} // namespace

AITokensChart::AITokensChart(AIChart tokens, AIChart time, Settings& settings, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , tokens_(std::move(tokens))
    , time_(std::move(time))
    , settings_(settings)
    , driver_(driver)
    , grown_(0.02)
{
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (AIMetric m : { AIMetric::tokens, AIMetric::time }) {
        auto* button = new PaintedButton(this);
        // The pointer stays the chart's; the buttons are the keyboard's.
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setAccessibleName(aiMetricRawValue(m));
        KeyboardFocus::joinGroup(button);
        connect(button, &QAbstractButton::clicked, this, [this, m] { setMetric(m); });
        (m == AIMetric::tokens ? tokensButton_ : timeButton_) = button;
    }
    describe();
    repaintWhileMoving(
        driver_, this, [this] { return grown_.isAnimating() || switching_.isAnimating(); },
        [this] {
            if (tipView_)
                placeTip();
            update();
        });
}

AIMetric AITokensChart::metric() const
{
    return storedAIMetric(settings_);
}

void AITokensChart::setMetric(AIMetric metric)
{
    if (metric != this->metric()) {
        switching_.set(0);
        driver_.animate(switching_, 1, Animation::springy(0.5, 0.85));
    }
    storeAIMetric(settings_, metric);
    describe();
    publishTip();
    update();
}

void AITokensChart::describe()
{
    Accessible::describe(this, QAccessible::Chart, aiChartSpoken(chart()));
    Accessible::setChosen(tokensButton_, metric() == AIMetric::tokens);
    Accessible::setChosen(timeButton_, metric() == AIMetric::time);
}

PaintedButton* AITokensChart::toggleButton(AIMetric metric) const
{
    return metric == AIMetric::tokens ? tokensButton_ : timeButton_;
}

void AITokensChart::setCharts(AIChart tokens, AIChart time)
{
    tokens_ = std::move(tokens);
    time_ = std::move(time);
    // A pointed day the new figures no longer hold lets go.
    if (hover_ && *hover_ >= chart().columns.size())
        hover_.reset();
    describe();
    if (hover_ || tipView_)
        publishTip();
    update();
}

const AIChart& AITokensChart::chart() const
{
    return metric() == AIMetric::time ? time_ : tokens_;
}

QSize AITokensChart::sizeHint() const
{
    return { 600, heightForWidth(600) };
}

QSize AITokensChart::minimumSizeHint() const
{
    return { 240, heightForWidth(240) };
}

int AITokensChart::heightForWidth(int width) const
{
    return int(std::ceil(headerHeight(width) + chartGap + barHeight + chartGap + lineHeight(axisFont())));
}

qreal AITokensChart::legendWidth(const AIChart& of)
{
    qreal w = 0;
    for (const AITool& tool : of.shownTools)
        w += 9 + 6 + std::ceil(textWidth(smallNoteFont(), tool.displayName())) + 14;
    return w;
}

bool AITokensChart::legendOnItsOwnRow(int width) const
{
    // The title keeps its words: when it, the legend and the toggle do not
    // fit on one line, the legend goes to a line of its own. Both measures
    // are measured, so switching them never moves the bars.
    const qreal toggle = textWidth(toggleFont(), aiMetricRawValue(AIMetric::tokens))
        + textWidth(toggleFont(), aiMetricRawValue(AIMetric::time)) + 2 * 18 + 2 + 4;
    const qreal title = std::max(textWidth(headingFont(), tokens_.title), textWidth(headingFont(), time_.title));
    const qreal legend = std::max(legendWidth(tokens_), legendWidth(time_));
    return std::ceil(title) + 14 + legend + toggle > width;
}

qreal AITokensChart::headerHeight(int width) const
{
    return legendOnItsOwnRow(width) ? 2 * chartHeaderHeight : chartHeaderHeight;
}

QRectF AITokensChart::barArea() const
{
    return QRectF(0, headerHeight(width()) + chartGap, width(), barHeight);
}

void AITokensChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (AIMetric m : { AIMetric::tokens, AIMetric::time })
        toggleButton(m)->setFace(capsulePath(toggleRect(m)));
    const bool ownRow = legendOnItsOwnRow(width());
    if (ownRow != legendRow_) {
        legendRow_ = ownRow;
        updateGeometry();
    }
}

QRectF AITokensChart::toggleRect(AIMetric which) const
{
    const qreal tokensW = textWidth(toggleFont(), aiMetricRawValue(AIMetric::tokens)) + 18;
    const qreal timeW = textWidth(toggleFont(), aiMetricRawValue(AIMetric::time)) + 18;
    const qreal right = width() - 2;
    const qreal top = (chartHeaderHeight - 22) / 2;
    if (which == AIMetric::time)
        return QRectF(right - timeW, top, timeW, 22);
    return QRectF(right - timeW - 2 - tokensW, top, tokensW, 22);
}

QList<AIChartColumnGeometry> AITokensChart::columns() const
{
    return columns(chart());
}

QList<AIChartColumnGeometry> AITokensChart::columns(const AIChart& of) const
{
    QList<AIChartColumnGeometry> out = layoutAIChart(of, width(), barHeight, grown_.value(), hover_);
    const qreal top = barArea().top();
    for (AIChartColumnGeometry& g : out) {
        g.column.translate(0, top);
        for (QRectF& s : g.segments)
            s.translate(0, top);
        if (g.dot)
            g.dot->translate(0, top);
        g.tipY += top;
    }
    return out;
}

void AITokensChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    driver_.animate(grown_, 1, Animation::springy(0.7, 0.82).delayed(0.1));
}

void AITokensChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const AIChart& c = chart();
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);

    // The toggle, then the legend leftwards from it, then the title.
    const QRectF tokensButton = toggleRect(AIMetric::tokens);
    const QRectF timeButton = toggleRect(AIMetric::time);
    const QRectF toggle = tokensButton.united(timeButton).adjusted(-2, -2, 2, 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
    p.drawPath(capsulePath(toggle.adjusted(0.5, 0.5, -0.5, -0.5)));
    for (AIMetric m : { AIMetric::tokens, AIMetric::time }) {
        const QRectF r = m == AIMetric::tokens ? tokensButton : timeButton;
        if (m == c.metric) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::track));
            p.drawPath(capsulePath(r));
        }
        drawLine(p, r, toggleFont(), m == c.metric ? ink : muted, aiMetricRawValue(m), Qt::AlignCenter);
    }
    const bool ownRow = legendOnItsOwnRow(width());
    const qreal legendTop = ownRow ? chartHeaderHeight : 0;
    qreal x = ownRow ? width() - 2 : toggle.left() - 14;
    for (qsizetype i = c.shownTools.size() - 1; i >= 0; --i) {
        const AITool tool = c.shownTools[i];
        const QString name = tool.displayName();
        const qreal w = 9 + 6 + std::ceil(textWidth(smallNoteFont(), name));
        x -= w;
        p.setPen(Qt::NoPen);
        p.setBrush(toolColour(tool));
        p.drawPath(continuousRoundedRect(QRectF(x, legendTop + chartHeaderHeight / 2 - 4.5, 9, 9), 2));
        drawLine(p, QRectF(x + 15, legendTop, w - 15, chartHeaderHeight), smallNoteFont(), muted, name);
        x -= 14;
    }
    const QRectF titleBox(0, 0, std::max<qreal>(0, ownRow ? toggle.left() - 14 : x), chartHeaderHeight);
    const double shownTitle = std::clamp(switching_.value(), 0.0, 1.0);
    if (shownTitle < 1)
        drawLine(p, titleBox, headingFont(), withOpacity(ink, 1 - shownTitle),
            (c.metric == AIMetric::time ? tokens_ : time_).title);
    drawLine(p, titleBox, headingFont(), withOpacity(ink, shownTitle), c.title);

    // The bars; a new measure fades in over the old one.
    const double shown = switching_.value();
    if (shown < 1)
        paintBars(p, c.metric == AIMetric::time ? tokens_ : time_, 1 - shown);
    paintBars(p, c, shown);

    // The axis.
    const qreal axisTop = barArea().bottom() + chartGap;
    const QRectF axis(0, axisTop, width(), lineHeight(axisFont()));
    drawLine(p, axis, axisFont(), muted, c.leftAxis, Qt::AlignLeft | Qt::AlignVCenter);
    drawLine(p, axis, axisFont(), muted, c.rightAxis, Qt::AlignRight | Qt::AlignVCenter);
}

void AITokensChart::paintBars(QPainter& p, const AIChart& of, double fade) const
{
    const QList<AIChartColumnGeometry> geometry = columns(of);
    for (int i = 0; i < geometry.size(); ++i) {
        const AIChartColumnGeometry& g = geometry[i];
        const AIChartColumn& column = of.columns[i];
        p.save();
        p.setOpacity(g.opacity * fade);
        p.setClipPath(topRoundedRect(g.column, 3));
        p.setPen(Qt::NoPen);
        for (int s = 0; s < g.segments.size(); ++s) {
            const QRectF r = g.segments[s];
            p.setBrush(colourGradient(toolColour(column.segments[s].tool), r.topLeft(), r.bottomLeft()));
            p.drawRect(r);
        }
        if (g.dot) {
            p.setBrush(withOpacity(Theme::color(ThemeColor::faint), 0.3));
            p.drawPath(capsulePath(*g.dot));
        }
        p.restore();
    }
}

void AITokensChart::setHover(int index, bool inside)
{
    const std::optional<int> next = dailyBarsHover(hover_, index, inside);
    if (next == hover_)
        return;
    hover_ = next;
    publishTip();
    update();
}

std::optional<ChartTooltip> AITokensChart::tooltip() const
{
    const AIChart& c = chart();
    if (!hover_ || *hover_ < 0 || *hover_ >= c.columns.size())
        return std::nullopt;
    const AIChartColumn& column = c.columns[*hover_];
    ChartTooltip tip;
    tip.title = formatLongDay(LogicalDay::dateOf(column.date, c.dayEndsAt));
    tip.value = aiChartValueText(column.total, c.metric);
    for (const AIChartSegment& segment : column.segments) {
        TipRow row;
        row.color = toolColour(segment.tool);
        row.label = segment.tool.displayName();
        row.value = aiChartValueText(segment.value, c.metric);
        tip.rows.append(row);
    }
    tip.accent = c.shownTools.isEmpty() ? Theme::color(ThemeColor::accentText) : toolColour(c.shownTools.first());
    return tip;
}

void AITokensChart::publishTip()
{
    const std::optional<ChartTooltip> tip = tooltip();
    tipView_ = tip ? makeTipView(*tip) : nullptr;
    placeTip();
}

void AITokensChart::placeTip()
{
    std::optional<QPointF> point;
    if (tipView_ && hover_) {
        const QList<AIChartColumnGeometry> geometry = columns();
        if (*hover_ < geometry.size())
            point = QPointF(geometry[*hover_].column.center().x(), geometry[*hover_].tipY);
    }
    publishColumnTip(this, point, tipView_);
}

void AITokensChart::mouseMoveEvent(QMouseEvent* event)
{
    std::optional<int> at;
    const QList<AIChartColumnGeometry> geometry = columns();
    for (int i = 0; i < geometry.size(); ++i)
        if (geometry[i].column.contains(event->position()))
            at = i;
    if (at != hover_) {
        if (hover_)
            setHover(*hover_, false);
        if (at)
            setHover(*at, true);
    }
    const bool onToggle = toggleRect(AIMetric::tokens).contains(event->position())
        || toggleRect(AIMetric::time).contains(event->position());
    setCursor(onToggle ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void AITokensChart::mouseReleaseEvent(QMouseEvent* event)
{
    for (AIMetric m : { AIMetric::tokens, AIMetric::time })
        if (event->button() == Qt::LeftButton && toggleRect(m).contains(event->position())) {
            KeyboardFocus::followClick(m == AIMetric::tokens ? tokensButton_ : timeButton_);
            setMetric(m);
            event->accept();
            return;
        }
    QWidget::mouseReleaseEvent(event);
}

void AITokensChart::leaveEvent(QEvent* event)
{
    if (hover_)
        setHover(*hover_, false);
    QWidget::leaveEvent(event);
}

// --- Projects ---------------------------------------------------------------

namespace {

const QFont& projectTimeFont()
{
    static const QFont font = monoDigitFont(11.5);
    return font;
}

qreal projectLine()
{
    return std::max<qreal>(16, lineHeight(rowTitleFont()));
}

// A row: 2 above, the line, 6, a 4 pt bar, 2 below.
qreal projectRowHeight()
{
    return 2 + projectLine() + 6 + 4 + 2;
}

qreal headingHeight()
{
    return lineHeight(headingFont());
}

// The height of a list tile: heading, then rows with dividers between, or
// the empty note.
qreal listTileHeight(qsizetype rows, qreal rowHeight)
{
    qreal h = tilePadding + headingHeight() + 12;
    if (rows == 0)
        return h + 12 + lineHeight(emptyFont()) + 12 + tilePadding;
    return h + rows * rowHeight + (rows - 1) * (12 + 0.5 + 12) + tilePadding;
}

} // namespace

AIProjectsTile::AIProjectsTile(AIProjects projects, QWidget* parent)
    : QWidget(parent)
    , projects_(std::move(projects))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tip_ = new AreaHoverTip(this, [this](const QPointF& point) { return helpAt(iconTips(), point); });
}

void AIProjectsTile::setProjects(AIProjects projects)
{
    projects_ = std::move(projects);
    updateGeometry();
    tip_->recheck();
    update();
}

QSize AIProjectsTile::sizeHint() const
{
    return { 400, int(std::ceil(listTileHeight(projects_.rows.size(), projectRowHeight()))) };
}

QSize AIProjectsTile::minimumSizeHint() const
{
    return { 260, sizeHint().height() };
}

QList<QPair<QRectF, QString>> AIProjectsTile::iconTips() const
{
    QList<QPair<QRectF, QString>> tips;
    const qreal inner = width() - 2 * tilePadding;
    qreal y = tilePadding + headingHeight() + 12;
    for (const AIProjectRow& row : projects_.rows) {
        const qreal line = y + 2;
        const qreal nameMax = inner - 19 - 8 - 8 - row.tools.size() * 20 - 8 - 64 - 8 - 60;
        qreal x = tilePadding + 19 + std::min<qreal>(std::ceil(textWidth(rowTitleFont(), row.name)), nameMax) + 8;
        for (AITool tool : row.tools) {
            tips.append({ QRectF(x, line + (projectLine() - 12) / 2, 12, 12), tool.displayName() });
            x += 12 + 8;
        }
        y += projectRowHeight() + 24.5;
    }
    return tips;
}

void AIProjectsTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTileFace(p, *this, 20);
    const qreal inner = width() - 2 * tilePadding;
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);
    const QRectF head(tilePadding, tilePadding, inner, headingHeight());
    drawLine(p, head, headingFont(), ink, QStringLiteral("Projects"));
    drawLine(p, head, smallNoteFont(), muted, projects_.count, Qt::AlignRight | Qt::AlignVCenter);
    qreal y = head.bottom() + 12;
    if (projects_.rows.isEmpty()) {
        paintNothingInRange(p, y + 12, inner);
        return;
    }
    const QList<QPair<QRectF, QString>> icons = iconTips();
    int icon = 0;
    for (int i = 0; i < projects_.rows.size(); ++i) {
        const AIProjectRow& row = projects_.rows[i];
        const QRectF line(tilePadding, y + 2, inner, projectLine());
        drawSymbol(p, QRectF(line.left(), line.top(), 11, line.height()), QStringLiteral("folder.fill"), 11,
            Theme::color(ThemeColor::accentText));
        const QRectF tokens(line.right() - 64, line.top(), 64, line.height());
        drawLine(p, tokens, rowFigureFont(), ink, row.tokens, Qt::AlignRight | Qt::AlignVCenter);
        const qreal timeW = std::ceil(textWidth(projectTimeFont(), row.time));
        const QRectF time(tokens.left() - 8 - timeW, line.top(), timeW, line.height());
        drawLine(p, time, projectTimeFont(), muted, row.time, Qt::AlignRight | Qt::AlignVCenter);
        const qreal nameMax = inner - 19 - 8 - 8 - row.tools.size() * 20 - 8 - 64 - 8 - 60;
        drawLine(p,
            QRectF(line.left() + 19, line.top(),
                std::min<qreal>(std::ceil(textWidth(rowTitleFont(), row.name)), std::max<qreal>(0, nameMax)),
                line.height()),
            rowTitleFont(), ink, row.name);
        for (AITool tool : row.tools) {
            if (icon < icons.size())
                ItemIcon(aiToolHost(tool), tool.displayName(), 12).paint(p, icons[icon].first.topLeft());
            ++icon;
        }
        const QRectF bar(tilePadding, line.bottom() + 6, inner, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(capsulePath(bar));
        const QRectF fill(bar.left(), bar.top(), inner * row.share, 4);
        if (fill.width() > 0) {
            p.setBrush(colourGradient(Theme::color(ThemeColor::accent), fill.topLeft(), fill.topRight()));
            p.drawPath(capsulePath(fill));
        }
        y += projectRowHeight();
        if (i + 1 < projects_.rows.size()) {
            paintDivider(p, tilePadding, y + 12, inner);
            y += 24.5;
        }
    }
}

// --- Models -----------------------------------------------------------------

namespace {

const QFont& modelNameFont()
{
    static const QFont font = systemFont(12.5, QFont::Medium);
    return font;
}

const QFont& modelTokensFont()
{
    static const QFont font = monoDigitFont(12, QFont::Medium);
    return font;
}

qreal modelRowHeight()
{
    return std::max<qreal>(8, lineHeight(modelNameFont()));
}

} // namespace

AIModelsTile::AIModelsTile(QList<AIModelRow> rows, QWidget* parent)
    : QWidget(parent)
    , rows_(std::move(rows))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedWidth(320);
}

void AIModelsTile::setRows(QList<AIModelRow> rows)
{
    rows_ = std::move(rows);
    updateGeometry();
    update();
}

QSize AIModelsTile::sizeHint() const
{
    qreal h = tilePadding + headingHeight() + 14 + 10 + 14;
    if (rows_.isEmpty())
        h += lineHeight(emptyFont());
    else
        h += rows_.size() * modelRowHeight() + (rows_.size() - 1) * 10;
    return { 320, int(std::ceil(h + tilePadding)) };
}

QSize AIModelsTile::minimumSizeHint() const
{
    return sizeHint();
}

void AIModelsTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTileFace(p, *this, 20);
    const qreal inner = width() - 2 * tilePadding;
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);
    drawLine(p, QRectF(tilePadding, tilePadding, inner, headingHeight()), headingFont(), ink, QStringLiteral("Models"));
    qreal y = tilePadding + headingHeight() + 14;
    const QRectF band(tilePadding, y, inner, 10);
    if (!rows_.isEmpty()) {
        p.save();
        p.setClipPath(capsulePath(band));
        p.setPen(Qt::NoPen);
        const QList<QRectF> segments = layoutAIModelBar(rows_, inner, 10);
        for (int i = 0; i < segments.size(); ++i) {
            const QRectF r = segments[i].translated(band.topLeft());
            p.setBrush(colourGradient(Theme::color(modelThemeColor(i)), r.topLeft(), r.topRight()));
            p.drawRect(r);
        }
        p.restore();
    }
    y = band.bottom() + 14;
    if (rows_.isEmpty()) {
        paintNothingInRange(p, y, inner);
        return;
    }
    for (int i = 0; i < rows_.size(); ++i) {
        const AIModelRow& row = rows_[i];
        const QRectF line(tilePadding, y, inner, modelRowHeight());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(modelThemeColor(i)));
        p.drawPath(continuousRoundedRect(QRectF(line.left(), line.center().y() - 4, 8, 8), 2));
        const QRectF tokens(line.right() - 58, line.top(), 58, line.height());
        drawLine(p, tokens, modelTokensFont(), ink, row.tokens, Qt::AlignRight | Qt::AlignVCenter);
        const qreal percentW = std::ceil(textWidth(projectTimeFont(), row.percent));
        const QRectF percent(tokens.left() - 8 - percentW, line.top(), percentW, line.height());
        drawLine(p, percent, projectTimeFont(), muted, row.percent, Qt::AlignRight | Qt::AlignVCenter);
        drawLine(p, QRectF(line.left() + 16, line.top(), percent.left() - 8 - line.left() - 16, line.height()),
            modelNameFont(), ink, row.name);
        y += modelRowHeight() + 10;
    }
}

// --- Recent sessions --------------------------------------------------------

namespace {

const QFont& sessionDetailFont()
{
    static const QFont font = monoDigitFont(10.5);
    return font;
}

qreal sessionRowHeight()
{
    const qreal left = lineHeight(rowTitleFont()) + 2 + lineHeight(smallNoteFont());
    const qreal right = lineHeight(rowFigureFont()) + 2 + lineHeight(sessionDetailFont());
    return 2 + std::max({ qreal(22), left, right }) + 2;
}

} // namespace

AISessionsTile::AISessionsTile(QList<AISession> sessions, const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , sessions_(std::move(sessions))
    , clock_(clock)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AISessionsTile::setSessions(QList<AISession> sessions)
{
    sessions_ = std::move(sessions);
    updateGeometry();
    update();
}

QList<AISessionRow> AISessionsTile::rows() const
{
    QList<AISessionRow> rows;
    const double now = clock_.now();
    for (const AISession& session : sessions_)
        rows.append(aiSessionRow(session, now));
    return rows;
}

QSize AISessionsTile::sizeHint() const
{
    // The list reads "Nothing in this range." without the extra padding of
    // the projects tile.
    qreal h = tilePadding + headingHeight() + 12;
    if (sessions_.isEmpty())
        h += lineHeight(emptyFont());
    else
        h += sessions_.size() * sessionRowHeight() + (sessions_.size() - 1) * 24.5;
    return { 500, int(std::ceil(h + tilePadding)) };
}

QSize AISessionsTile::minimumSizeHint() const
{
    return { 300, sizeHint().height() };
}

void AISessionsTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTileFace(p, *this, 20);
    const qreal inner = width() - 2 * tilePadding;
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);
    drawLine(p, QRectF(tilePadding, tilePadding, inner, headingHeight()), headingFont(), ink,
        QStringLiteral("Recent sessions"));
    qreal y = tilePadding + headingHeight() + 12;
    if (sessions_.isEmpty()) {
        paintNothingInRange(p, y, inner);
        return;
    }
    const QList<AISessionRow> list = rows();
    const qreal h = sessionRowHeight();
    for (int i = 0; i < list.size(); ++i) {
        const AISessionRow& row = list[i];
        const QRectF r(tilePadding, y, inner, h);
        ItemIcon(row.host, row.tool.displayName(), 22).paint(p, QPointF(r.left(), r.center().y() - 11));
        const qreal rightW
            = std::ceil(std::max(textWidth(rowFigureFont(), row.time), textWidth(sessionDetailFont(), row.detail)));
        const qreal rightX = r.right() - rightW;
        const qreal rightH = lineHeight(rowFigureFont()) + 2 + lineHeight(sessionDetailFont());
        const qreal rightTop = r.center().y() - rightH / 2;
        drawLine(p, QRectF(rightX, rightTop, rightW, lineHeight(rowFigureFont())), rowFigureFont(), ink, row.time,
            Qt::AlignRight | Qt::AlignVCenter);
        drawLine(p, QRectF(rightX, rightTop + lineHeight(rowFigureFont()) + 2, rightW, lineHeight(sessionDetailFont())),
            sessionDetailFont(), muted, row.detail, Qt::AlignRight | Qt::AlignVCenter);
        const qreal textX = r.left() + 22 + 12;
        const qreal textW = std::max<qreal>(0, rightX - 12 - textX);
        const qreal leftH = lineHeight(rowTitleFont()) + 2 + lineHeight(smallNoteFont());
        const qreal leftTop = r.center().y() - leftH / 2;
        drawLine(p, QRectF(textX, leftTop, textW, lineHeight(rowTitleFont())), rowTitleFont(), ink, row.title);
        drawLine(p, QRectF(textX, leftTop + lineHeight(rowTitleFont()) + 2, textW, lineHeight(smallNoteFont())),
            smallNoteFont(), muted, row.subtitle);
        y += h;
        if (i + 1 < list.size()) {
            paintDivider(p, tilePadding, y + 12, inner);
            y += 24.5;
        }
    }
}

// --- Agents card ------------------------------------------------------------

namespace {

const QFont& agentsLabelFont()
{
    static const QFont font = trackedFont(monoDigitFont(9.5, QFont::DemiBold), 1);
    return font;
}

const QFont& agentsValueFont()
{
    static const QFont font = trackedFont(monoDigitFont(24, QFont::Medium), -0.7);
    return font;
}

const QFont& agentsNoteFont()
{
    static const QFont font = systemFont(11);
    return font;
}

qreal agentsHeaderHeight()
{
    return headingHeight() + 3 + lineHeight(smallNoteFont());
}

qreal agentsFiguresHeight()
{
    return lineHeight(agentsLabelFont()) + 5 + lineHeight(agentsValueFont()) + 4 + 5 + lineHeight(agentsNoteFont());
}

QColor agentsColour()
{
    return withOpacity(Theme::color(ThemeColor::accentText), 0.45);
}

} // namespace

AIAgentsCard::AIAgentsCard(AgentQuorlane card, Period period, QWidget* parent)
    : QWidget(parent)
    , card_(std::move(card))
    , period_(period)
    , figures_(aiAgentsColumns(card_))
{
    if (period_.days == 1)
        chart_ = new AIDayLanes(card_.youSpans, card_.agentSpans, period_.start, this);
    else
        chart_ = new AIDayPairs(card_.days, card_.dayEndsAt, this);
    // The card explains itself everywhere but over the chart, whose days
    // carry their own help.
    tip_ = new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        if (chart_->geometry().contains(point.toPoint()))
            return std::nullopt;
        return AreaHoverTip::Area { QRectF(rect()), help() };
    });
    chart_->installEventFilter(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool AIAgentsCard::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer moving on to the chart leaves the card's help for the
    // chart's own.
    if (watched == chart_ && event->type() == QEvent::Enter)
        tip_->leave();
    return QWidget::eventFilter(watched, event);
}

void AIAgentsCard::setCard(AgentQuorlane card, Period period)
{
    const bool lanes = period.days == 1;
    if (lanes != (period_.days == 1)) {
        delete chart_;
        if (lanes)
            chart_ = new AIDayLanes(card.youSpans, card.agentSpans, period.start, this);
        else
            chart_ = new AIDayPairs(card.days, card.dayEndsAt, this);
        chart_->installEventFilter(this);
        chart_->show();
    } else if (auto* dayLanes = qobject_cast<AIDayLanes*>(chart_)) {
        dayLanes->setSpans(card.youSpans, card.agentSpans, period.start);
    } else if (auto* pairs = qobject_cast<AIDayPairs*>(chart_)) {
        pairs->setDays(card.days, card.dayEndsAt);
    }
    card_ = std::move(card);
    period_ = period;
    figures_ = aiAgentsColumns(card_);
    updateGeometry();
    placeChart();
    update();
}

QString AIAgentsCard::help()
{
    return QStringLiteral("Agents working: every AI session's active stretches added up, so two agents for an hour "
                          "count as 2h. Away: clock time with an agent working and no keyboard or mouse input "
                          "recorded by Quorlane.");
}

double AIAgentsCard::chartTop() const
{
    return tilePadding + agentsHeaderHeight() + 18 + agentsFiguresHeight() + 18;
}

QSize AIAgentsCard::sizeHint() const
{
    return { 600, int(std::ceil(chartTop() + chart_->sizeHint().height() + tilePadding)) };
}

QSize AIAgentsCard::minimumSizeHint() const
{
    return { 420, sizeHint().height() };
}

void AIAgentsCard::resizeEvent(QResizeEvent*)
{
    placeChart();
}

void AIAgentsCard::placeChart()
{
    chart_->setGeometry(int(tilePadding), int(chartTop()), int(width() - 2 * tilePadding), chart_->sizeHint().height());
}

void AIAgentsCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTileFace(p, *this, 20);
    const qreal inner = width() - 2 * tilePadding;
    const QColor ink = Theme::color(ThemeColor::ink);
    const QColor muted = Theme::color(ThemeColor::muted);
    const QColor accent = Theme::color(ThemeColor::accentText);

    // The legend, right-aligned on the title's line.
    struct Key {
        QString name;
        QColor colour;
    };
    const QList<Key> keys = { { QStringLiteral("You"), Theme::color(ThemeColor::faint) },
        { QStringLiteral("Agents"), agentsColour() }, { QStringLiteral("Agents, you away"), accent } };
    qreal legendWidth = 0;
    for (const Key& key : keys)
        legendWidth += 9 + 5 + std::ceil(textWidth(agentsNoteFont(), key.name));
    legendWidth += 12 * (keys.size() - 1);
    qreal x = tilePadding + inner - legendWidth;
    const qreal keyY = tilePadding + headingHeight() / 2;
    for (const Key& key : keys) {
        const qreal w = std::ceil(textWidth(agentsNoteFont(), key.name));
        p.setPen(Qt::NoPen);
        p.setBrush(key.colour);
        p.drawPath(continuousRoundedRect(QRectF(x, keyY - 4.5, 9, 9), 2));
        drawLine(p, QRectF(x + 14, keyY - 8, w + 1, 16), agentsNoteFont(), muted, key.name);
        x += 14 + w + 12;
    }
    const qreal titleWidth = inner - legendWidth - 12;
    drawLine(p, QRectF(tilePadding, tilePadding, titleWidth, headingHeight()), headingFont(), ink,
        QStringLiteral("Your agents' quorlane"));
    drawLine(p, QRectF(tilePadding, tilePadding + headingHeight() + 3, titleWidth, lineHeight(smallNoteFont())),
        smallNoteFont(), muted, QStringLiteral("When your AI was working, next to when you were"));

    // The three figures, with dividers between.
    qreal fx = tilePadding;
    const qreal fy = tilePadding + agentsHeaderHeight() + 18;
    for (int i = 0; i < figures_.size(); ++i) {
        const AIAgentsColumn& f = figures_[i];
        if (i > 0) {
            fx += 18;
            p.fillRect(QRectF(fx, fy, 0.5, 46), Theme::color(ThemeColor::hairline));
            fx += 0.5 + 18;
        }
        const qreal valueW = std::ceil(textWidth(agentsValueFont(), f.value)) + (f.boxed ? 16 : 0);
        const qreal colW = std::max({ valueW, std::ceil(textWidth(agentsLabelFont(), f.label)),
            std::min<qreal>(220, std::ceil(textWidth(agentsNoteFont(), f.note))) });
        drawLine(p, QRectF(fx, fy, colW, lineHeight(agentsLabelFont())), agentsLabelFont(), muted, f.label);
        const QRectF value(fx, fy + lineHeight(agentsLabelFont()) + 5, valueW, lineHeight(agentsValueFont()) + 4);
        drawLine(p, f.boxed ? value : value.adjusted(0, 2, 0, -2), agentsValueFont(), f.accent ? accent : ink, f.value,
            f.boxed ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (f.boxed) {
            p.setBrush(withOpacity(accent, 0.7));
            p.setPen(Qt::NoPen);
            fillInsideEdgeBand(p, value, 5, 1.5);
        }
        drawLine(
            p, QRectF(fx, value.bottom() + 5, colW, lineHeight(agentsNoteFont())), agentsNoteFont(), muted, f.note);
        fx += colW;
    }
}

// --- Day lanes ----------------------------------------------------------------

namespace {

constexpr qreal laneLabelWidth = 48;
constexpr qreal laneHeight = 16;

} // namespace

AIDayLanes::AIDayLanes(QList<AISpan> you, QList<AISpan> agents, double dayStart, QWidget* parent)
    : QWidget(parent)
    , you_(std::move(you))
    , agents_(std::move(agents))
    , away_(aiAwaySpans(agents_, you_))
    , dayStart_(dayStart)
{
}

void AIDayLanes::setSpans(QList<AISpan> you, QList<AISpan> agents, double dayStart)
{
    you_ = std::move(you);
    agents_ = std::move(agents);
    away_ = aiAwaySpans(agents_, you_);
    dayStart_ = dayStart;
    update();
}

double AIDayLanes::laneWidth() const
{
    return std::max<double>(0, width() - laneLabelWidth - 10);
}

QSize AIDayLanes::sizeHint() const
{
    return { 400, int(std::ceil(laneHeight + 6 + laneHeight + 6 + lineHeight(axisFont()))) };
}

void AIDayLanes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor muted = Theme::color(ThemeColor::muted);
    const qreal x0 = laneLabelWidth + 10;
    const double w = laneWidth();
    auto lane = [&](qreal y, const QString& label) {
        drawLine(p, QRectF(0, y, laneLabelWidth, laneHeight), agentsLabelFont(), muted, label);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Theme::color(ThemeColor::track), 0.6));
        p.drawPath(continuousRoundedRect(QRectF(x0, y, w, laneHeight), 4));
    };
    auto bars = [&](qreal y, const QList<AISpan>& spans, const QColor& colour) {
        p.setBrush(colour);
        for (const QRectF& r : layoutAILane(spans, dayStart_, w, laneHeight))
            p.drawPath(continuousRoundedRect(r.translated(x0, y), 2));
    };
    lane(0, QStringLiteral("YOU"));
    bars(0, you_, Theme::color(ThemeColor::faint));
    const qreal agentsY = laneHeight + 6;
    lane(agentsY, QStringLiteral("AGENTS"));
    bars(agentsY, agents_, agentsColour());
    bars(agentsY, away_, Theme::color(ThemeColor::accentText));
    const QStringList axis = aiLaneAxis(dayStart_);
    const qreal axisY = agentsY + laneHeight + 6;
    const QRectF band(x0, axisY, w, lineHeight(axisFont()));
    // Five labels spread evenly: the outer two at the ends.
    for (int i = 0; i < axis.size(); ++i) {
        const qreal labelW = std::ceil(textWidth(axisFont(), axis[i]));
        const qreal lx = band.left() + (band.width() - labelW) * i / (axis.size() - 1);
        drawLine(p, QRectF(lx, axisY, labelW + 1, band.height()), axisFont(), muted, axis[i]);
    }
}

// --- Day pairs ----------------------------------------------------------------

AIDayPairs::AIDayPairs(QList<AgentQuorlane::Day> days, int dayEndsAt, QWidget* parent)
    : QWidget(parent)
    , days_(std::move(days))
    , dayEndsAt_(dayEndsAt)
{
    setMouseTracking(true);
    tip_ = new AreaHoverTip(this, [this](const QPointF& point) -> std::optional<AreaHoverTip::Area> {
        const std::optional<int> at = pairAt(point);
        if (!at)
            return std::nullopt;
        return AreaHoverTip::Area { pairs()[*at].hit, aiDayPairHelp(days_[*at], dayEndsAt_) };
    });
}

void AIDayPairs::setDays(QList<AgentQuorlane::Day> days, int dayEndsAt)
{
    days_ = std::move(days);
    dayEndsAt_ = dayEndsAt;
    if (hover_ && *hover_ >= days_.size())
        hover_.reset();
    tip_->recheck();
    update();
}

QList<AIDayPairGeometry> AIDayPairs::pairs() const
{
    return layoutAIDayPairs(days_, width(), hover_);
}

QSize AIDayPairs::sizeHint() const
{
    return { 400, int(std::ceil(aiPairsPlotHeight + 6 + lineHeight(axisFont()))) };
}

std::optional<int> AIDayPairs::pairAt(const QPointF& point) const
{
    const QList<AIDayPairGeometry> geometry = pairs();
    for (int i = 0; i < geometry.size(); ++i)
        if (geometry[i].hit.contains(point))
            return i;
    return std::nullopt;
}

void AIDayPairs::setHover(int index, bool inside)
{
    const std::optional<int> next = dailyBarsHover(hover_, index, inside);
    if (next == hover_)
        return;
    hover_ = next;
    update();
}

void AIDayPairs::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<int> at = pairAt(event->position());
    if (at != hover_) {
        if (hover_)
            setHover(*hover_, false);
        if (at)
            setHover(*at, true);
    }
    QWidget::mouseMoveEvent(event);
}

void AIDayPairs::leaveEvent(QEvent* event)
{
    if (hover_)
        setHover(*hover_, false);
    QWidget::leaveEvent(event);
}

void AIDayPairs::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QList<AIDayPairGeometry> geometry = pairs();
    const QColor you = Theme::color(ThemeColor::faint);
    const QColor agents = agentsColour();
    const QColor away = Theme::color(ThemeColor::accentText);
    // Bars a few points wide have no room for rounded corners: plain
    // rectangles keep a year of days within a frame.
    const bool rounded = !geometry.isEmpty() && geometry.first().agents.width() >= 4;
    if (!rounded) {
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const AIDayPairGeometry& g : geometry) {
            p.fillRect(g.you, withOpacity(you, g.opacity));
            p.fillRect(g.agents, withOpacity(agents, g.opacity));
            p.fillRect(g.away, withOpacity(away, g.opacity));
        }
        p.setRenderHint(QPainter::Antialiasing);
    }
    for (const AIDayPairGeometry& g : rounded ? geometry : QList<AIDayPairGeometry>()) {
        p.setOpacity(g.opacity);
        p.setPen(Qt::NoPen);
        if (!g.you.isEmpty()) {
            p.setBrush(you);
            p.drawPath(continuousRoundedRect(g.you, 2));
        }
        if (g.agents.height() > 0) {
            p.save();
            p.setClipPath(continuousRoundedRect(g.agents, 2));
            p.fillRect(g.agents, agents);
            p.fillRect(g.away, away);
            p.restore();
        }
    }
    p.setOpacity(1);
    const QDate today = QDate::currentDate();
    const QString first = formatShortDay(days_.isEmpty() ? today : LogicalDay::dateOf(days_.first().date, dayEndsAt_));
    const QString last = formatShortDay(days_.isEmpty() ? today : LogicalDay::dateOf(days_.last().date, dayEndsAt_));
    const QRectF axis(0, aiPairsPlotHeight + 6, width(), lineHeight(axisFont()));
    const QColor muted = Theme::color(ThemeColor::muted);
    drawLine(p, axis, axisFont(), muted, first, Qt::AlignLeft | Qt::AlignVCenter);
    drawLine(p, axis, axisFont(), muted, last, Qt::AlignRight | Qt::AlignVCenter);
}
