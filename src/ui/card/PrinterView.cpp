#include "ui/card/PrinterView.h"

#include "core/theme/Animation.h"
#include "ui/card/PrintJob.h"
#include "ui/kit/Blur.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolTip>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

double unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

constexpr double controlsShadowRadius = 18;
constexpr QPointF controlsShadowOffset(0, 8);
constexpr double slotShadowRadius = 8;
constexpr QPointF slotShadowOffset(0, 2);

} // namespace

PrinterView::PrinterView(PrintJob& job, const QImage& card, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , job_(job)
    , card_(QPixmap::fromImage(card))
    , controls_(PrinterLayout::controls(PrinterLayout::controlsFont()))
{
    ++picturesDrawn_; // the card's own picture, made once by the printer
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    slotMargin_ = std::ceil(blurReach(slotShadowRadius) + slotShadowOffset.y());
    drawControlsPicture();
    for (auto signal : { &PrintJob::revealedChanged, &PrintJob::dragChanged, &PrintJob::slotOpenChanged,
             &PrintJob::doneChanged, &PrintJob::tearingChanged, &PrintJob::goneChanged }) {
        connect(&job_, signal, this, &PrinterView::changed);
    }
    repaintWhileMoving(
        driver, this, [job = &job_] { return job->isMoving(); }, [this] { changed(); });
}

void PrinterView::setShaped(bool shaped)
{
    shaped_ = shaped;
    if (shaped_)
        setMask(shape());
    else
        clearMask();
}

void PrinterView::changed()
{
    if (shaped_)
        setMask(shape());
    update();
}

double PrinterView::mouth() const
{
    return job_.menuBarH() + PrinterLayout::mouthGap;
}

QRectF PrinterView::cardRect() const
{
    return PrinterLayout::cardRect(width(), job_.cardSize(), job_.menuBarH(), job_.shownRevealed(), job_.shownDrag());
}

bool PrinterView::controlsShown() const
{
    return job_.shownControls() > 0 && job_.shownControlsAtRest() > 0;
}

QRectF PrinterView::controlsRect() const
{
    const QRectF bar = controls_.bar;
    const double lift = -6 * (1 - unit(job_.shownControls()));
    return bar.translated(
        (width() - bar.width()) / 2, PrinterLayout::controlsTop(job_.menuBarH(), job_.cardSize().height()) + lift);
}

QRectF PrinterView::closeRect() const
{
    return controls_.close.translated(controlsRect().topLeft());
}

QRectF PrinterView::shareRect() const
{
    return controls_.share.translated(controlsRect().topLeft());
}

QRegion PrinterView::shape() const
{
    QRegion region;
    if (job_.shownCardOpacity() > 0) {
        const QRectF card = cardRect();
        QTransform turn;
        turn.translate(card.center().x(), card.top());
        turn.rotate(PrinterLayout::cardTurn(job_.tearing(), job_.shownDrag()));
        turn.translate(-card.center().x(), -card.top());
        // A turned card is cut a pixel inside its edge, so the ground under
        // the cut never shows beside the smoothed edge.
        const QRectF cut = turn.isIdentity() ? card : card.adjusted(1, 1, -1, -1);
        region += QRegion(turn.map(QPolygonF(cut)).toPolygon())
            & QRegion(QRectF(0, mouth(), width(), height()).toAlignedRect());
    }
    if (controlsShown())
        region += controlsRect().toAlignedRect();
    const double body = PrinterLayout::slotWidth(job_.cardSize().width(), job_.notchW(), job_.shownSlotOpen());
    region += QRegion(PrinterLayout::slotIn(width(), job_.menuBarH(), body).outline.toFillPolygon().toPolygon());
    return region;
}

void PrinterView::drawControlsPicture()
{
    using namespace PrinterLayout;
    controlsMargin_ = std::ceil(blurReach(controlsShadowRadius) + controlsShadowOffset.y());
    const QRectF bar = controls_.bar;
    const qreal ratio = devicePixelRatioF();
    QImage image((bar.size() + QSizeF(2 * controlsMargin_, 2 * controlsMargin_)).toSize() * ratio,
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(controlsMargin_, controlsMargin_);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    paintShadow(p, capsule, QColor(0, 0, 0, int(0.35 * 255)), controlsShadowRadius, controlsShadowOffset);
    QColor fill = QColor::fromRgbF(0.09, 0.09, 0.09);
    fill.setAlphaF(0.94);
    p.fillPath(capsule, fill);
    // The inner hairline.
    const QRectF inner = bar.adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    const QFont font = controlsFont();
    const QColor hintColor(255, 255, 255, int(0.6 * 255));
    drawSymbol(p, controls_.hintSymbol, u"arrow.down", 12, hintColor, QFont::DemiBold);
    p.setFont(font);
    p.setPen(hintColor);
    p.drawText(controls_.hintText, Qt::AlignLeft | Qt::AlignVCenter, controls_.hint);

    const QRectF share = controls_.share;
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::accent));
    p.drawRoundedRect(share, share.height() / 2, share.height() / 2);
    drawSymbol(p, controls_.shareSymbol, u"square.and.arrow.up", 12, Qt::white, QFont::DemiBold);
    p.setPen(Qt::white);
    p.drawText(controls_.shareText, Qt::AlignLeft | Qt::AlignVCenter, controls_.shareTitle);

    const QRectF close = controls_.close;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.12 * 255)));
    p.drawRoundedRect(close, close.height() / 2, close.height() / 2);
    drawSymbol(p, controls_.closeSymbol, u"xmark", 12, Qt::white, QFont::DemiBold);
    p.setPen(Qt::white);
    p.drawText(controls_.closeText, Qt::AlignLeft | Qt::AlignVCenter, controls_.closeTitle);
    p.end();
    controlsPicture_ = QPixmap::fromImage(image);
    ++picturesDrawn_;
}

const QPixmap& PrinterView::slotPicture(double bodyWidth, double openness)
{
    // Drawn again only while the slot widens or narrows.
    if (bodyWidth == slotPictureWidth_ && openness == slotPictureOpenness_ && !slotPicture_.isNull())
        return slotPicture_;
    slotPictureWidth_ = bodyWidth;
    slotPictureOpenness_ = openness;
    using namespace PrinterLayout;
    const double margin = slotMargin_;
    const Slot slot = slotIn(bodyWidth + 2 * slotFlare, job_.menuBarH(), bodyWidth);
    const qreal ratio = devicePixelRatioF();
    QImage image(
        (slot.frame.size() + QSizeF(2 * margin, 2 * margin)).toSize() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(margin - slot.frame.left(), margin);
    const double open = unit(openness);
    if (open > 0)
        paintShadow(p, slot.outline, QColor(0, 0, 0, int(0.25 * open * 255)), slotShadowRadius, slotShadowOffset);
    p.fillPath(slot.outline, Qt::black);
    if (open > 0 && slot.lip.width() > 0) {
        QLinearGradient lit(slot.lip.topLeft(), slot.lip.bottomLeft());
        lit.setColorAt(0, QColor::fromRgbF(0.02, 0.02, 0.02));
        lit.setColorAt(1, QColor::fromRgbF(0.22, 0.22, 0.22));
        p.setOpacity(open);
        p.setPen(Qt::NoPen);
        p.setBrush(lit);
        p.drawRoundedRect(slot.lip, slot.lip.height() / 2, slot.lip.height() / 2);
    }
    p.end();
    slotPicture_ = QPixmap::fromImage(image);
    ++picturesDrawn_;
    return slotPicture_;
}

void PrinterView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (shaped_)
        p.fillRect(rect(), Qt::black);

    // The card, turned about its top centre while it tears.
    const double opacity = unit(job_.shownCardOpacity());
    if (opacity > 0) {
        const QRectF card = cardRect();
        p.save();
        // Nothing of the card shows above the slot's mouth: beside a slot
        // still narrower than the card, its edge would peek out.
        p.setClipRect(QRectF(0, mouth(), width(), height()));
        p.setOpacity(opacity);
        const double turn = PrinterLayout::cardTurn(job_.tearing(), job_.shownDrag());
        if (turn != 0) {
            p.translate(card.center().x(), card.top());
            p.rotate(turn);
            p.translate(-card.center().x(), -card.top());
        }
        p.drawPixmap(card.topLeft(), card_);
        p.restore();
    }

    if (controlsShown()) {
        p.save();
        p.setOpacity(unit(job_.shownControls()) * unit(job_.shownControlsAtRest()));
        p.drawPixmap(controlsRect().topLeft() - QPointF(controlsMargin_, controlsMargin_), controlsPicture_);
        p.restore();
    }

    const double openness = job_.shownSlotOpen();
    const double body = PrinterLayout::slotWidth(job_.cardSize().width(), job_.notchW(), openness);
    const QPixmap& slot = slotPicture(body, openness);
    const double slotMargin = slotMargin_;
    const double frameWidth = body + 2 * PrinterLayout::slotFlare;
    p.drawPixmap(QPointF((width() - frameWidth) / 2 - slotMargin, -slotMargin), slot);
}

void PrinterView::dragChanged(double translation)
{
    // Only a card that is out and waiting can be pulled: not while it feeds,
    // tears or is being filed.
    if (!job_.done() || job_.tearing() || job_.gone())
        return;
    job_.setTouched(true);
    job_.setDrag(PrinterLayout::dragForPull(translation));
    if (PrinterLayout::tearsAt(job_.drag(), job_.cardSize().height()))
        job_.tear();
}

void PrinterView::dragEnded()
{
    if (!job_.tearing())
        job_.setDrag(0, Animation::springy(0.3, 0.6));
}

void PrinterView::hover()
{
    job_.setTouched(true);
}

void PrinterView::closeCard()
{
    job_.fileAway();
}

void PrinterView::share()
{
    // The copy is taken first: the day must reach the composer even though
    // the job ends while it opens.
    const DaySummary summary = job_.summary();
    job_.fileAway();
    if (onShare_)
        onShare_(summary);
}

bool PrinterView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (controlsShown() && closeRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), controls_.closeHelp.toHtmlEscaped(), this);
        else if (controlsShown() && shareRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), controls_.shareHelp.toHtmlEscaped(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void PrinterView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    pressOnClose_ = controlsShown() && closeRect().contains(at);
    pressOnShare_ = controlsShown() && shareRect().contains(at);
    if (!pressOnClose_ && !pressOnShare_ && cardRect().contains(at))
        pressAt_ = event->globalPosition();
}

void PrinterView::mouseMoveEvent(QMouseEvent* event)
{
    if (cardRect().contains(event->position()))
        hover();
    if (!pressAt_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->globalPosition() - *pressAt_;
    if (!pulling_ && std::hypot(moved.x(), moved.y()) >= PrinterLayout::pullStartDistance)
        pulling_ = true;
    if (pulling_)
        dragChanged(moved.y());
}

void PrinterView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (pressOnClose_ && controlsShown() && closeRect().contains(event->position()))
        closeCard();
    if (pressOnShare_ && controlsShown() && shareRect().contains(event->position()))
        share();
    if (pulling_)
        dragEnded();
    pressAt_.reset();
    pulling_ = false;
    pressOnClose_ = false;
    pressOnShare_ = false;
}
