#include "ui/card/PrinterView.h"

#include "core/theme/Animation.h"
#include "ui/card/PrintJob.h"
#include "ui/kit/Blur.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/HelpTip.h"
#include "ui/kit/ShapedWindow.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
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
    // Cut inside the smoothed edge of the teeth and slots, whose half-clear
    // pixels would show dark without a compositing manager.
    cardRegion_ = ShapedWindow::opaqueRegionOf(card, 250);
    tips_ = new FloatingTipHost(this, &driver);
    shapedWindow_ = new ShapedWindow(this, [this] { return shape(); });
    connect(shapedWindow_, &ShapedWindow::cutChanged, this, [this] { update(); });
    drawControlsPicture();
    // The painted controls for the keyboard: the view keeps the pointer.
    // In the bar's order: Share, the tear, Close.
    const QList<std::pair<QString, std::function<void()>>> keys {
        { controls_.shareTitle, [this] { share(); } },
        { controls_.hint,
            [this] {
                job_.setTouched(true);
                job_.tear();
            } },
        { controls_.closeTitle, [this] { closeCard(); } },
    };
    for (const auto& [name, action] : keys) {
        auto* key = new PaintedButton(this);
        key->setAttribute(Qt::WA_TransparentForMouseEvents);
        key->setAccessibleName(name);
        connect(key, &QAbstractButton::clicked, this, action);
        key->hide();
        keys_.append(key);
    }
    keys_[0]->setAccessibleDescription(controls_.shareHelp);
    keys_[1]->setAccessibleDescription(QStringLiteral("Space or Return tears the card off"));
    keys_[2]->setAccessibleDescription(controls_.closeHelp);
    for (auto signal : { &PrintJob::revealedChanged, &PrintJob::dragChanged, &PrintJob::slotOpenChanged,
             &PrintJob::doneChanged, &PrintJob::tearingChanged, &PrintJob::goneChanged }) {
        connect(&job_, signal, this, &PrinterView::changed);
    }
    repaintWhileMoving(
        driver, this, [job = &job_] { return job->isMoving(); }, [this] { changed(); });
}

void PrinterView::setFloor(double floor)
{
    if (floor == floor_)
        return;
    floor_ = floor;
    changed();
}

bool PrinterView::shaped() const
{
    return shapedWindow_->cut();
}

void PrinterView::changed()
{
    if (!controlsShown() && !help_.isEmpty())
        showHelp(QPointF(-1, -1));
    shapedWindow_->reshape();
    placeKeys();
    update();
}

void PrinterView::placeKeys()
{
    const bool shown = controlsShown() && !job_.tearing() && !job_.gone();
    const QPointF at = controlsRect().topLeft();
    const QRectF hint = controls_.hintSymbol.united(controls_.hintText);
    const QRectF faces[] = {
        controls_.share,
        QRectF(hint.left() - 8, controls_.share.top(), hint.width() + 16, controls_.share.height()),
        controls_.close,
    };
    for (qsizetype i = 0; i < keys_.size(); ++i) {
        if (shown)
            keys_[i]->setFace(capsulePath(faces[i].translated(at)));
        // Hidden with the controls, a control that held the focus hands it
        // to the panel, where Escape still files the card.
        if (!shown && keys_[i]->hasFocus())
            setFocus(Qt::OtherFocusReason);
        keys_[i]->setVisible(shown);
    }
}

void PrinterView::takeKeyboard()
{
    // A window that is still being activated gets the focus as it arrives,
    // so it arrives as the keyboard's, with its ring.
    if (!isActiveWindow()) {
        keyboardWanted_ = true;
        return;
    }
    keyboardWanted_ = false;
    const QList<PaintedButton*> shown = shownButtons(keys_);
    if (shown.isEmpty())
        setFocus(Qt::OtherFocusReason);
    else
        KeyboardFocus::focusByKey(shown.first());
}

void PrinterView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        job_.setTouched(true);
        closeCard();
        return;
    }
    QWidget::keyPressEvent(event);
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
    const double top = PrinterLayout::controlsTop(job_.menuBarH(), job_.cardSize().height(), bar.height(), floor_);
    return bar.translated((width() - bar.width()) / 2, top + lift);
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
    const QRect belowMouth = QRectF(0, mouth(), width(), height()).toAlignedRect();
    if (job_.shownCardOpacity() > 0) {
        const QRectF card = cardRect();
        const double angle = PrinterLayout::cardTurn(job_.tearing(), job_.shownDrag());
        if (angle == 0) {
            region += cardRegion_.translated(card.topLeft().toPoint()) & belowMouth;
        } else {
            // Turned as the paint turns it, about the card's top centre.
            QTransform turn;
            turn.translate(card.center().x(), card.top());
            turn.rotate(angle);
            turn.translate(-card.width() / 2, 0);
            QPainterPath paper;
            paper.addRegion(cardRegion_);
            region += ShapedWindow::regionOf(turn.map(paper), size()) & belowMouth;
        }
    }
    QPainterPath solid;
    // The capsule's smoothed rim stays out of the cut, as the card's does.
    if (controlsShown())
        solid.addPath(capsulePath(controlsRect().adjusted(1, 1, -1, -1)));
    const double body = PrinterLayout::slotWidth(job_.cardSize().width(), job_.notchW(), job_.shownSlotOpen());
    solid.addPath(PrinterLayout::slotIn(width(), job_.menuBarH(), body).outline);
    solid.setFillRule(Qt::WindingFill);
    region += ShapedWindow::regionOf(solid, size());
    if (helpTip_) {
        // The tip as drawn: its card, not its soft shadow.
        const QRect frame = helpFrame_.toAlignedRect();
        const int reach = 12;
        QImage picture(frame.size() + QSize(2 * reach, 2 * reach), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        helpTip_->paint(painter, QPointF(reach, reach));
        painter.end();
        region += ShapedWindow::opaqueRegionOf(picture).translated(frame.topLeft() - QPoint(reach, reach));
    }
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
    const bool cut = shapedWindow_->cut();

    // The card, turned about its top centre while it tears. Cut to shape,
    // a fading card would only darken, so it stays whole until it is gone.
    const double opacity = cut && job_.shownCardOpacity() > 0 ? 1.0 : unit(job_.shownCardOpacity());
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
    // The window never takes the focus, so no toolkit tooltip would show.
    if (event->type() == QEvent::ToolTip)
        return true;
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && keyboardWanted_)
        takeKeyboard();
    return handled;
}

void PrinterView::showHelp(const QPointF& at)
{
    QString help;
    QRectF control;
    if (controlsShown() && closeRect().contains(at)) {
        help = controls_.closeHelp;
        control = closeRect();
    } else if (controlsShown() && shareRect().contains(at)) {
        help = controls_.shareHelp;
        control = shareRect();
    }
    if (help == help_)
        return;
    help_ = help;
    helpTip_ = help_.isEmpty() ? nullptr : makeHelpTip(help_);
    // Under the control, where the panel is empty; over it where the bar
    // stands at the foot of the screen.
    const QRectF bar = controlsRect();
    bool below = true;
    QPointF point(control.center().x(), bar.bottom());
    if (helpTip_) {
        helpFrame_ = floatingTipFrame(point, helpTip_->size(), true);
        if (helpFrame_.bottom() > std::min(floor_, double(height()))) {
            below = false;
            point.setY(bar.top());
            helpFrame_ = floatingTipFrame(point, helpTip_->size(), false);
        }
    }
    const QPointF anchor(width() / 2.0, below ? height() : 0);
    publishFloatingTip(this, below, point - anchor, helpTip_);
    shapedWindow_->reshape();
}

void PrinterView::leaveEvent(QEvent* event)
{
    showHelp(QPointF(-1, -1));
    QWidget::leaveEvent(event);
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
    showHelp(event->position());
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
