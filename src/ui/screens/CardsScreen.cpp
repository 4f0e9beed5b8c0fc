#include "ui/screens/CardsScreen.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/seams/Clock.h"
#include "ui/card/CardContent.h"
#include "ui/card/CardTurns.h"
#include "ui/card/ShareButton.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HelpTip.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/CardsCalendarDays.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace {

constexpr double dragStart = 6;
constexpr double thumbLift = 8;
const Animation stripSpring = Animation::springy(0.5, 0.85);
const Animation liftSpring = Animation::springy(0.35, 0.7);
// Pointer samples older than this do not count towards a throw's speed.
constexpr double sampleWindow = 0.1;

QFont monoFont(qreal size, QFont::Weight weight, qreal tracking)
{
    QFont font = monoDigitFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QString cardKey(const DaySummary& s, Paper paper)
{
    return s.day + QLatin1Char('|') + QString::number(s.number) + QLatin1Char('|') + QString::number(s.dayStart, 'f', 0)
        + QLatin1Char('|') + QString::number(s.total, 'f', 1) + QLatin1Char('|') + Papers::rawValue(paper);
}

double maxCardTotal(const CardList& cards)
{
    double most = 1;
    for (const CardEntry& card : cards)
        most = std::max(most, card.total);
    return most;
}

} // namespace

CardsScreen::CardsScreen(const ScreenServices& services, QWidget* parent)
    : CardsScreen(services, CardsArchive::Later {}, parent)
{
}

CardsScreen::CardsScreen(const ScreenServices& services, CardsArchive::Later later, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , firstWeekday_(QLocale().firstDayOfWeek())
{
    // The screen takes the arrow keys as it appears and after a click, but
    // is no stop of its own for Tab: the keyboard's stops are its parts,
    // each with the focus ring, and every one hands Left and Right on to
    // the stack.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    archive_ = std::make_unique<CardsArchive>(services.model, services.animation, std::move(later));
    header_ = new ScreenHeader(QStringLiteral("Quorlanes"), QString(), nullptr, this);
    // The screen paints the pager and the month buttons and takes their
    // clicks; these stops over them are for the keyboard and screen readers.
    const auto keyStop = [this](const QString& name, std::function<void()> press) {
        auto* button = new PaintedButton(this);
        button->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setAccessibleName(name);
        connect(button, &QAbstractButton::clicked, this, std::move(press));
        return button;
    };
    olderStop_ = keyStop(QStringLiteral("Older"), [this] {
        if (archive_->index() < int(services_.model.cards().size()) - 1)
            archive_->step(-1, 0, true);
    });
    stripStop_ = keyStop(QString(), [this] {
        if (archive_->preview())
            archive_->selectThumbnail(archive_->index());
    });
    stripStop_->setAccessibleDescription(QStringLiteral("Left and Right Arrow turn the cards"));
    newerStop_ = keyStop(QStringLiteral("Newer"), [this] {
        if (archive_->index() > 0)
            archive_->step(+1, 0, true);
    });
    monthBackStop_ = keyStop(QStringLiteral("Previous month"), [this] { archive_->changeMonth(-1); });
    monthForwardStop_ = keyStop(QStringLiteral("Next month"), [this] {
        if (archive_->canGoForward())
            archive_->changeMonth(+1);
    });
    // Made before the day detail's controls: Tab reaches the calendar first,
    // as it stands above them.
    days_ = new CardsCalendarDays(
        *archive_, [this] { return monthGrid(); }, this);
    screenTime_ = new StatFigure(QStringLiteral("Screen time"), QString(), std::nullopt, this);
    deepWork_ = new StatFigure(QStringLiteral("Deep work"), QString(), std::nullopt, this);
    printButton_ = new AdaptiveButton(QStringLiteral("Reprint"), true, this);
    connect(printButton_, &QAbstractButton::clicked, this, [this] {
        if (archive_->preview())
            archive_->printDay();
        else
            archive_->reprintCard();
    });
    shareButton_ = new ShareButton(services.share, this);
    // Tab onto a control of a side column scrolled out of view (a short
    // window) brings it in.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || !isAncestorOf(now))
            return;
        const CardsLayout l = currentLayout();
        const QRect at(now->mapTo(this, QPoint(0, 0)), now->size());
        if (at.left() < l.side.left() || l.sideContentHeight <= l.side.height())
            return;
        constexpr int room = 24;
        if (at.bottom() > height() - room)
            sideScroll_ += at.bottom() - (height() - room);
        else if (at.top() < room)
            sideScroll_ -= room - at.top();
        else
            return;
        placeParts();
        update();
    });

    connect(archive_.get(), &CardsArchive::changed, this, [this] {
        refreshParts();
        update();
    });
    AppModel& model = services.model;
    // A refresh updates the figures in place: the card in front, the
    // scroll of the stack and of the strip, and a tip under the pointer
    // (with its new figure) all stay.
    connect(&model, &AppModel::revisionChanged, this, [this] {
        archive_->refresh();
        if (pointer_ && !pressAt_)
            hover(*pointer_);
    });
    for (const auto changed : { &AppModel::cardsChanged, &AppModel::cardsReadChanged }) {
        connect(&model, changed, this, [this] {
            refreshParts();
            update();
        });
    }
    connect(archive_.get(), &CardsArchive::frontMoved, this, [this](int from, int to) {
        // The same thumbnail, at its new index, stays raised and centred.
        if (raised_ == from)
            raised_ = to;
        if (centred_ == from)
            centred_ = to;
        sinking_ = -1;
    });
    connect(&model, &AppModel::paperChanged, this, qOverload<>(&QWidget::update));
    connect(&model, &AppModel::printMinutesChanged, this, [this] {
        refreshParts();
        update();
    });
    repaintWhileMoving(
        services.animation, this,
        [this] { return archive_->moving() || stripScroll_.isAnimating() || rise_.isAnimating(); },
        [this] {
            placeStripStop(currentLayout());
            update();
        });

    archive_->loadMonthTotals();
    archive_->appear();
    // The strip opens on the card in view; later changes of the card move
    // it with a spring.
    raised_ = archive_->preview() ? -1 : archive_->index();
    centred_ = archive_->index();
    connect(archive_.get(), &CardsArchive::changed, this, &CardsScreen::followSelection);
    refreshParts();
}

void CardsScreen::followSelection()
{
    const int selected = archive_->preview() ? -1 : archive_->index();
    if (selected != raised_) {
        sinking_ = raised_;
        raised_ = selected;
        rise_.set(0);
        services_.animation.animate(rise_, 1, liftSpring);
    }
    if (archive_->index() != centred_) {
        centred_ = archive_->index();
        centreStrip(true);
    }
}

double CardsScreen::thumbnailLift(int i) const
{
    if (i == raised_)
        return thumbLift * rise_.value();
    if (i == sinking_)
        return thumbLift * (1 - rise_.value());
    return 0;
}

const QuorlaneCard& CardsScreen::cardFor(const DaySummary& summary) const
{
    const Paper paper = services_.model.paper();
    const QString key = cardKey(summary, paper);
    auto found = cards_.constFind(key);
    if (found != cards_.constEnd())
        return **found;
    auto card = std::make_shared<QuorlaneCard>(summary, CardOptions { paper });
    cards_.insert(key, card);
    return *card;
}

std::optional<DaySummary> CardsScreen::frontSummary() const
{
    if (archive_->preview())
        return archive_->preview();
    if (const std::optional<CardRecord> card = archive_->current())
        return card->summary;
    return std::nullopt;
}

CardsLayout CardsScreen::currentLayout() const
{
    CardsLayoutInput in;
    in.size = size();
    in.cardCount = int(services_.model.cards().size());
    in.index = archive_->index();
    in.preview = archive_->preview().has_value();
    if (const std::optional<DaySummary> front = frontSummary())
        in.frontHeight = cardFor(*front).size().height();
    const RangeMonth month = rangeMonth(archive_->month(), firstWeekday_);
    in.leadingBlanks = month.leadingBlanks;
    in.days = month.days;
    in.stripScroll = stripScroll_.value();
    in.stackScroll = stackScroll_;
    in.sideScroll = sideScroll_;
    in.figuresHeight = screenTime_->sizeHint().height();
    in.actionsHeight = std::max(printButton_->sizeHint().height(), shareButton_->sizeHint().height());
    return layoutCards(in);
}

CardsMonthGrid CardsScreen::monthGrid() const
{
    return cardsMonthGrid(*archive_, services_.clock.now(), firstWeekday_);
}

void CardsScreen::refreshParts()
{
    const AppModel& model = services_.model;
    // Until the store's worker has read the cards, the screen says nothing
    // of them rather than that there are none.
    header_->setSubtitle(model.cardsRead() ? CardsTexts::printedCount(model.cards()) : QString());
    const CardsLayout l = currentLayout();
    const QString message = QStringLiteral("Your first card prints at ") + CardsTexts::printTime(model.printMinutes())
        + QStringLiteral(". Every card lands here.");
    if (message != emptyMessage_) {
        // The note is made with its words; a new print time makes a new one.
        delete empty_;
        empty_ = new EmptyNote(QStringLiteral("rectangle.stack"), QStringLiteral("No quorlanes yet"), message, this);
        emptyMessage_ = message;
    }
    empty_->setVisible(l.empty && model.cardsRead());

    const std::optional<DaySummary> shown = frontSummary();
    Accessible::describe(this, QAccessible::Graphic,
        shown ? cardAccessibleName(*shown) : QStringLiteral("No quorlanes yet"),
        QStringLiteral("Left and Right Arrow turn the cards"));
    screenTime_->setVisible(shown.has_value());
    deepWork_->setVisible(shown.has_value());
    if (shown) {
        screenTime_->setValue(formatDuration(shown->total));
        deepWork_->setValue(formatDuration(shown->deepWork));
    }
    if (archive_->preview()) {
        printButton_->setText(QStringLiteral("Print this day"));
        printButton_->setEnabled(archive_->preview()->total >= AppModel::printableTotal);
        printButton_->setVisible(true);
    } else if (archive_->current()) {
        printButton_->setText(QStringLiteral("Reprint"));
        printButton_->setEnabled(true);
        printButton_->setVisible(true);
    } else {
        printButton_->setVisible(false);
    }
    // Share stands beside the print button for the day shown, printed or not.
    if (shown)
        shareButton_->setSummary(*shown);
    shareButton_->setVisible(shown.has_value() && services_.share);
    placeParts();
}

void CardsScreen::placeParts()
{
    if (!empty_)
        return;
    const CardsLayout l = currentLayout();
    header_->setGeometry(QRect(int(l.main.left() + 32), 32, int(l.main.width() - 64), header_->sizeHint().height()));
    days_->setCells(l.dayCells);
    placeKeyStops(l);
    empty_->setGeometry(l.emptyNote.toRect());
    sideScroll_ = l.sideScroll;
    const int figuresTop = qRound(l.figures.top());
    screenTime_->setGeometry(
        QRect(int(l.figures.left()), figuresTop, screenTime_->sizeHint().width(), screenTime_->sizeHint().height()));
    deepWork_->setGeometry(QRect(screenTime_->geometry().right() + 28, figuresTop, deepWork_->sizeHint().width(),
        deepWork_->sizeHint().height()));
    const QSize button = printButton_->sizeHint();
    printButton_->setGeometry(QRect(int(l.actions.left()), qRound(l.actions.top()), button.width(), button.height()));
    const QSize share = shareButton_->sizeHint();
    const int shareLeft
        = printButton_->isVisibleTo(this) ? printButton_->geometry().right() + 1 + 8 : int(l.detail.left());
    shareButton_->setGeometry(QRect(
        shareLeft, printButton_->geometry().center().y() - share.height() / 2 + 1, share.width(), share.height()));
}

void CardsScreen::placeKeyStops(const CardsLayout& l)
{
    const auto place = [](PaintedButton* button, const QRectF& face, bool round) {
        QPainterPath shape;
        if (round)
            shape.addEllipse(face);
        else
            shape = continuousRoundedRect(face, 6);
        button->setFace(shape);
    };
    const int count = int(services_.model.cards().size());
    for (PaintedButton* stop : { olderStop_, stripStop_, newerStop_ })
        stop->setVisible(l.pager);
    if (l.pager) {
        place(olderStop_, l.olderButton, true);
        olderStop_->setEnabled(archive_->index() < count - 1);
        place(newerStop_, l.newerButton, true);
        newerStop_->setEnabled(archive_->index() > 0);
        placeStripStop(l);
    }
    place(monthBackStop_, l.backButton, false);
    place(monthForwardStop_, l.forwardButton, false);
    monthForwardStop_->setEnabled(archive_->canGoForward());
}

void CardsScreen::placeStripStop(const CardsLayout& l)
{
    if (!l.pager)
        return;
    // The strip's stop rings the selected thumbnail and reads its day; the
    // arrow keys, handed on to the stack, go from thumbnail to thumbnail.
    const QRect box = l.strip.toAlignedRect();
    stripStop_->setGeometry(box);
    const int i = archive_->index();
    const CardList& cards = services_.model.cards();
    const bool selected = !archive_->preview() && i >= 0 && i < l.thumbnails.size() && i < cards.size();
    const QRectF face = selected ? l.thumbnails[i].translated(0, -thumbnailLift(i)) : l.strip;
    stripStop_->setShape(continuousRoundedRect(face.translated(-QPointF(box.topLeft())), 9));
    const QString name
        = selected ? CardsTexts::thumbnailHelp(cards[i], archive_->model().dayEndsAt()) : QStringLiteral("Cards");
    if (stripStop_->accessibleName() != name)
        stripStop_->setAccessibleName(name);
}

void CardsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeParts();
    centreStrip(false);
}

void CardsScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    KeyboardFocus::takeOnAppearing(this);
    centreStrip(false);
}

void CardsScreen::centreStrip(bool animated)
{
    const CardsLayout l = currentLayout();
    if (!l.pager)
        return;
    const double target = cardsStripScrollFor(archive_->index(), int(services_.model.cards().size()), l.strip.width());
    if (animated)
        services_.animation.animate(stripScroll_, target, stripSpring);
    else
        stripScroll_.set(target);
    update();
}

// --- Painting.

void CardsScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const CardsLayout l = currentLayout();
    paintScreenBloom(p, l.main);
    if (!l.empty) {
        p.save();
        p.setClipRect(l.stackArea);
        paintStack(p, l);
        p.restore();
        if (l.pager)
            paintPager(p, l);
    }

    // The side column.
    p.fillRect(l.side, Theme::color(ThemeColor::surface));
    p.fillRect(QRectF(l.side.left() - 1, 0, 1, height()), Theme::color(ThemeColor::hairline));
    paintCalendar(p, l, monthGrid());

    const std::optional<DaySummary> shown = frontSummary();
    if (!shown) {
        p.setFont(Theme::bodyFont());
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(
            l.detail, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Pick a day to see its card."));
        return;
    }
    p.setFont(Theme::headingFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(QRectF(l.detail.left(), l.detail.top(), l.detail.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
        CardsTexts::detailTitle(*shown, archive_->model().dayEndsAt()));
    p.setFont(Theme::bodyFont());
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(QRectF(l.detail.left(), l.detail.top() + 32, l.detail.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
        CardsTexts::detailSubtitle(archive_->preview(), archive_->currentEntry()));
}

void CardsScreen::paintStack(QPainter& p, const CardsLayout& l) const
{
    QRadialGradient glow(l.glow.center(), 360);
    glow.setColorAt(0, Theme::color(ThemeColor::accent, 0.16));
    glow.setColorAt(1, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(l.glow);

    if (!archive_->preview()) {
        paintPeek(p, l, archive_->index() + 1, -1);
        if (l.tonight)
            paintTonight(p, l);
        else
            paintPeek(p, l, archive_->index() - 1, +1);
    }

    const std::optional<DaySummary> front = frontSummary();
    if (!front)
        return;
    const double in = std::clamp(archive_->faceIn(), 0.0, 1.0);
    if (in < 1 && archive_->leavingFace()) {
        p.save();
        p.setOpacity(1 - in);
        paintFace(p, l, *archive_->leavingFace(), false);
        p.restore();
    }
    p.save();
    p.setOpacity(in);
    paintFace(p, l, *front, archive_->preview().has_value());
    p.restore();
}

void CardsScreen::paintFace(QPainter& p, const CardsLayout& l, const DaySummary& face, bool badge) const
{
    const double dragX = archive_->dragX();
    const QuorlaneCard& card = cardFor(face);
    p.save();
    const QPointF pivot(l.front.center().x() + dragX, l.front.top() + card.size().height());
    p.translate(pivot);
    p.rotate(dragX / 40);
    p.translate(-pivot);
    const QPointF topLeft(l.front.left() + dragX, l.front.top());
    CardTurns::paint(card, p, topLeft, this);
    if (badge) {
        const QFont font = monoFont(10, QFont::DemiBold, 1);
        const QString text = QStringLiteral("NOT PRINTED");
        const double w = QFontMetricsF(font).horizontalAdvance(text) + 16;
        const double h = QFontMetricsF(font).height() + 8;
        const QRectF chip(topLeft.x() + cardsFaceWidth - w + 12, topLeft.y() - 10, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(capsulePath(chip));
        p.setFont(font);
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(chip, Qt::AlignCenter, text);
    }
    p.restore();
}

void CardsScreen::paintPeek(QPainter& p, const CardsLayout& l, int i, int side) const
{
    const CardList& cards = services_.model.cards();
    if (i < 0 || i >= cards.size())
        return;
    const std::optional<CardRecord> stored = services_.model.card(cards[i]);
    if (!stored)
        return;
    const QuorlaneCard& card = cardFor(stored->summary);
    const double dragX = archive_->dragX();
    p.save();
    const QPointF top(l.front.center().x() + cardsPeekShift * side + dragX * 0.25, l.front.top() + cardsPeekDrop);
    p.translate(top);
    p.rotate(4.0 * side);
    p.scale(cardsPeekScale, cardsPeekScale);
    const QPointF topLeft(-cardsFaceWidth / 2, 0);
    // Dimmed where it is drawn: nothing until its picture is made.
    if (CardTurns::paint(card, p, topLeft, this) || card.pictureMade(devicePixelRatioF()))
        p.fillRect(QRectF(topLeft, card.size()), QColor(0, 0, 0, qRound(0.38 * 255)));
    p.setFont(monoFont(10.5, QFont::DemiBold, 1.2));
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(QRectF(topLeft.x(), card.size().height() + 14, cardsFaceWidth, 16), Qt::AlignCenter,
        CardsTexts::neighbourLabel(cards[i], archive_->model().dayEndsAt()));
    p.restore();
}

void CardsScreen::paintTonight(QPainter& p, const CardsLayout& l) const
{
    const double dragX = archive_->dragX();
    p.save();
    const QPointF top(l.front.center().x() + cardsPeekShift + dragX * 0.25, l.front.top() + cardsPeekDrop);
    p.translate(top);
    p.rotate(4.0);
    p.scale(cardsPeekScale, cardsPeekScale);
    const QRectF frame(-cardsFaceWidth / 2, 0, cardsFaceWidth, 640);
    const QPainterPath shape = continuousRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 6);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::color(ThemeColor::surface, 0.35));
    p.drawPath(shape);
    QPen dash(Theme::color(ThemeColor::muted, 0.35), 1.5);
    dash.setDashPattern({ 4, 4 }); // 6 pt on and off at a 1.5 pt pen
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const QColor muted = Theme::color(ThemeColor::muted);
    const double cy = frame.center().y();
    drawSymbol(p, QRectF(frame.left(), cy - 56, frame.width(), 36), u"printer", 30, muted, QFont::Light);
    p.setPen(muted);
    p.setFont(monoFont(13, QFont::DemiBold, 2));
    p.drawText(QRectF(frame.left(), cy - 6, frame.width(), 18), Qt::AlignCenter, QStringLiteral("TONIGHT'S CARD"));
    p.setOpacity(0.75);
    p.setFont(monoFont(12, QFont::Normal, 0));
    p.drawText(QRectF(frame.left(), cy + 26, frame.width(), 16), Qt::AlignCenter,
        QStringLiteral("Prints at ") + CardsTexts::printTime(services_.model.printMinutes()));
    p.setOpacity(1);
    p.setFont(monoFont(10.5, QFont::DemiBold, 1.2));
    p.drawText(QRectF(frame.left(), frame.bottom() + 14, frame.width(), 16), Qt::AlignCenter, QStringLiteral("NEXT"));
    p.restore();
}

void CardsScreen::paintPager(QPainter& p, const CardsLayout& l) const
{
    const int count = int(services_.model.cards().size());
    // Round glass buttons: a soft shadow, the glass, a hairline edge.
    const QImage& shadow = pagerShadow(p.device() ? p.device()->devicePixelRatioF() : 1);
    const double reach = (shadow.width() / shadow.devicePixelRatio() - l.olderButton.width()) / 2;
    const auto chevron = [&](const QRectF& r, QStringView name, bool enabled) {
        QPainterPath circle;
        circle.addEllipse(r);
        p.drawImage(r.topLeft() - QPointF(reach, reach), shadow);
        paintGlassBackground(p, circle);
        p.setPen(QPen(Theme::color(ThemeColor::hairline), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
        drawSymbol(p, r, name, 13, Theme::color(ThemeColor::ink, enabled ? 1 : 0.3), QFont::DemiBold);
    };
    chevron(l.olderButton, u"chevron.left", archive_->index() < count - 1);
    chevron(l.newerButton, u"chevron.right", archive_->index() > 0);

    // The strip, fading out at both ends.
    QImage strip((l.strip.size() * devicePixelRatioF()).toSize(), QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(devicePixelRatioF());
    strip.fill(Qt::transparent);
    {
        QPainter sp(&strip);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.translate(-l.strip.topLeft());
        const double most = maxCardTotal(services_.model.cards());
        for (int i = 0; i < l.thumbnails.size(); ++i)
            if (l.thumbnails[i].intersects(l.strip.adjusted(-60, 0, 60, 0)))
                paintThumbnail(sp, l.thumbnails[i], i, most);
        sp.resetTransform();
        QLinearGradient fade(0, 0, l.strip.width(), 0);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.06, Qt::black);
        fade.setColorAt(0.94, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        sp.fillRect(QRectF(QPointF(0, 0), l.strip.size()), fade);
    }
    p.drawImage(l.strip.topLeft(), strip);
}

const QImage& CardsScreen::pagerShadow(qreal ratio) const
{
    // The same soft shadow under both buttons on every frame: blurred once.
    if (pagerShadow_.isNull() || pagerShadow_.devicePixelRatio() != ratio) {
        constexpr double side = 28;
        const double reach = std::ceil(blurReach(12)) + 4;
        pagerShadow_ = QImage(
            (QSizeF(side + 2 * reach, side + 2 * reach) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        pagerShadow_.setDevicePixelRatio(ratio);
        pagerShadow_.fill(Qt::transparent);
        QPainter sp(&pagerShadow_);
        sp.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(reach, reach, side, side));
        paintShadow(sp, circle, QColor(0, 0, 0, qRound(0.12 * 255)), 12, QPointF(0, 4));
    }
    return pagerShadow_;
}

void CardsScreen::paintThumbnail(QPainter& p, const QRectF& rect, int i, double maxTotal) const
{
    const CardEntry& card = services_.model.cards()[i];
    const bool selected = i == archive_->index() && !archive_->preview();
    const bool opening = card.day == QLatin1String("opening");
    const double ratio = std::clamp(card.total / maxTotal, 0.0, 1.0);
    const QRectF r = rect.translated(0, -thumbnailLift(i));
    const QPainterPath shape = continuousRoundedRect(r, 9);
    // The selected one stands on the accent's gradient over a shadow of the
    // accent; the others lie flat on the surface.
    if (selected)
        paintShadow(p, shape, Theme::color(ThemeColor::accent, 0.45), 12, QPointF(0, 6));
    p.setPen(Qt::NoPen);
    if (selected)
        p.setBrush(colourGradient(Theme::color(ThemeColor::accent), r.topLeft(), r.bottomLeft()));
    else
        p.setBrush(Theme::color(ThemeColor::surface));
    p.drawPath(shape);
    p.setBrush(selected ? QColor(255, 255, 255, 64) : QColor(255, 255, 255, 15));
    fillInsideEdgeBand(p, r, 9, 0.5);

    const QColor fg = selected ? QColor(Qt::white) : Theme::color(ThemeColor::muted);
    const double cx = r.center().x();
    double y = r.top() + 8;
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(255, 255, 255, 128) : Theme::color(ThemeColor::muted, 0.4));
    p.drawEllipse(QRectF(cx - 4.25 - 1.75, y, 3.5, 3.5));
    p.drawEllipse(QRectF(cx + 4.25 - 1.75, y, 3.5, 3.5));
    y += 3.5 + 5;
    const QDate date = LogicalDay::dateOf(card.dayStart, archive_->model().dayEndsAt());
    p.setPen(fg);
    p.setFont(monoFont(8.5, QFont::DemiBold, 0.8));
    p.drawText(QRectF(r.left(), y, r.width(), 11), Qt::AlignCenter,
        opening ? QStringLiteral("1ST") : formatWeekday(date).toUpper());
    y += 11 + 5;
    p.setFont(monoFont(17, QFont::DemiBold, 0));
    p.drawText(QRectF(r.left(), y, r.width(), 20), Qt::AlignCenter,
        opening ? QStringLiteral("00") : QString::number(date.day()));
    y += 20 + 5;
    const QRectF gauge(cx - 2.5, y, 5, 26);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(255, 255, 255, 46) : Theme::color(ThemeColor::track));
    p.drawPath(capsulePath(gauge));
    const double fill = std::max(3.0, ratio * 26);
    p.setBrush(selected ? QColor(Qt::white) : Theme::color(ThemeColor::accent, 0.75));
    p.drawPath(capsulePath(QRectF(gauge.left(), gauge.bottom() - fill, 5, fill)));
    y += 26 + 5;
    p.setPen(fg);
    p.setFont(monoFont(8.5, QFont::Normal, 0));
    p.drawText(
        QRectF(r.left(), y, r.width(), 11), Qt::AlignCenter, formatDuration(card.total).remove(QLatin1Char(' ')));
}

void CardsScreen::paintCalendar(QPainter& p, const CardsLayout& l, const CardsMonthGrid& grid) const
{
    p.setFont(Theme::headingFont());
    p.setPen(Theme::color(ThemeColor::ink));
    p.drawText(l.monthTitle, Qt::AlignLeft | Qt::AlignVCenter, grid.title);
    const auto monthButton = [&](const QRectF& r, QStringView name, bool enabled) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(continuousRoundedRect(r, 6));
        drawSymbol(p, r, name, 16, Theme::color(ThemeColor::ink, enabled ? 1 : 0.3));
    };
    monthButton(l.backButton, u"chevron.left", true);
    monthButton(l.forwardButton, u"chevron.right", archive_->canGoForward());

    QFont label = Theme::labelFont();
    label.setLetterSpacing(QFont::AbsoluteSpacing, 0.66);
    p.setFont(label);
    p.setPen(Theme::color(ThemeColor::muted));
    for (int c = 0; c < l.weekdayLabels.size() && c < grid.weekdays.size(); ++c)
        p.drawText(l.weekdayLabels[c], Qt::AlignCenter, grid.weekdays[c].toUpper());

    for (int k = 0; k < grid.cells.size() && k < l.dayCells.size(); ++k) {
        const CardsDayCell& cell = grid.cells[k];
        const QRectF r = l.dayCells[k];
        p.setPen(Qt::NoPen);
        if (cell.heat > 0)
            p.setBrush(Theme::color(ThemeColor::accent, cell.heat));
        else
            p.setBrush(Theme::color(ThemeColor::track, cell.future ? 0.35 : 1));
        p.drawPath(continuousRoundedRect(r, 6));
        QColor number = Theme::color(ThemeColor::ink);
        if (cell.heat > 0.55)
            number = Theme::color(ThemeColor::white);
        else if (cell.future)
            number = Theme::color(ThemeColor::muted, 0.5);
        p.setPen(number);
        p.setFont(monoDigitFont(12, cell.today ? QFont::Bold : QFont::Normal));
        p.drawText(r, Qt::AlignCenter, QString::number(cell.number));
        if (cell.card) {
            const QColor mark
                = cell.heat > 0.55 ? Theme::color(ThemeColor::white) : Theme::color(ThemeColor::accentText);
            drawSymbol(p, QRectF(r.right() - 4 - 9, r.bottom() - 4 - 9, 9, 9), u"doc.plaintext.fill", 7, mark);
        }
        if (cell.selected) {
            p.setPen(QPen(Theme::color(ThemeColor::accentText), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(continuousRoundedRect(r.adjusted(-2, -2, 2, 2), 8));
        }
    }

    // Legend: Less, five swatches, More.
    p.setFont(systemFont(11));
    p.setPen(Theme::color(ThemeColor::muted));
    const QFontMetricsF fm(p.font());
    double x = l.legend.left();
    const double cy = l.legend.center().y();
    p.drawText(QPointF(x, cy + fm.ascent() / 2 - 1), QStringLiteral("Less"));
    x += fm.horizontalAdvance(QStringLiteral("Less")) + 6;
    for (const double level : { 0.08, 0.3, 0.55, 0.8, 1.0 }) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::accent, level));
        p.drawPath(continuousRoundedRect(QRectF(x, cy - 6, 12, 12), 3));
        x += 12 + 6;
    }
    p.setPen(Theme::color(ThemeColor::muted));
    p.drawText(QPointF(x, cy + fm.ascent() / 2 - 1), QStringLiteral("More"));
    p.fillRect(l.divider, Theme::color(ThemeColor::hairline));
}

// --- Input.

void CardsScreen::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        archive_->arrowKey(-1);
        event->accept();
    } else if (event->key() == Qt::Key_Right) {
        archive_->arrowKey(+1);
        event->accept();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CardsScreen::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    pressAt_ = event->position();
    dragging_ = false;
    samples_.clear();
}

void CardsScreen::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressAt_) {
        hover(event->position());
        return;
    }
    const CardsLayout l = currentLayout();
    const double dx = event->position().x() - pressAt_->x();
    if (!dragging_ && l.front.contains(*pressAt_) && frontSummary()
        && std::hypot(dx, event->position().y() - pressAt_->y()) >= dragStart)
        dragging_ = true;
    if (!dragging_)
        return;
    const double t = services_.clock.now();
    samples_.append({ t, dx });
    while (samples_.size() > 2 && t - samples_.first().first > sampleWindow)
        samples_.removeFirst();
    archive_->dragChanged(dx);
}

void CardsScreen::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressAt_)
        return;
    const QPointF at = *pressAt_;
    pressAt_.reset();
    if (!dragging_) {
        click(at);
        return;
    }
    dragging_ = false;
    const double dx = event->position().x() - at.x();
    double velocity = 0;
    if (samples_.size() >= 2) {
        const double dt = samples_.last().first - samples_.first().first;
        if (dt > 0)
            velocity = (samples_.last().second - samples_.first().second) / dt;
    }
    archive_->dragEnded(dx, CardsArchive::predictedEnd(dx, velocity));
}

void CardsScreen::click(const QPointF& point)
{
    const CardsLayout l = currentLayout();
    const AppModel& model = services_.model;
    const int count = int(model.cards().size());
    if (l.pager) {
        if (l.olderButton.contains(point)) {
            if (archive_->index() < count - 1)
                archive_->step(-1, 0, true);
            return;
        }
        if (l.newerButton.contains(point)) {
            if (archive_->index() > 0)
                archive_->step(+1, 0, true);
            return;
        }
        if (l.strip.contains(point)) {
            for (int i = 0; i < l.thumbnails.size(); ++i)
                if (l.thumbnails[i].contains(point)) {
                    archive_->selectThumbnail(i);
                    return;
                }
            return;
        }
    }
    // The neighbours show only inside the stack's area: the newer one
    // reaches under the side column, where clicks belong to the calendar.
    if (!l.empty && !archive_->preview() && l.stackArea.contains(point) && !l.front.contains(point)) {
        if (archive_->index() + 1 < count && peekRect(l, -1).contains(point)) {
            archive_->step(-1, 0, true);
            return;
        }
        if (archive_->index() > 0 && peekRect(l, +1).contains(point)) {
            archive_->step(+1, 0, true);
            return;
        }
    }
    if (l.backButton.contains(point)) {
        archive_->changeMonth(-1);
        return;
    }
    if (l.forwardButton.contains(point)) {
        if (archive_->canGoForward())
            archive_->changeMonth(+1);
        return;
    }
    const CardsMonthGrid grid = monthGrid();
    for (int k = 0; k < grid.cells.size() && k < l.dayCells.size(); ++k)
        if (l.dayCells[k].contains(point)) {
            if (!grid.cells[k].future)
                archive_->show(grid.cells[k].day);
            return;
        }
}

QRectF CardsScreen::peekRect(const CardsLayout& l, int side) const
{
    // Scaled to 0.8 about its top centre.
    const double w = cardsFaceWidth * cardsPeekScale;
    return QRectF(l.front.center().x() + cardsPeekShift * side - w / 2, l.front.top() + cardsPeekDrop, w,
        l.front.height() * cardsPeekScale);
}

QString CardsScreen::helpAt(const QPointF& point) const
{
    const auto area = helpAreaAt(point);
    return area ? area->second : QString();
}

std::optional<QPair<QRectF, QString>> CardsScreen::helpAreaAt(const QPointF& point) const
{
    const CardsLayout l = currentLayout();
    const CardList& cards = services_.model.cards();
    if (l.pager) {
        if (l.olderButton.contains(point))
            return QPair<QRectF, QString>(l.olderButton, QStringLiteral("Older"));
        if (l.newerButton.contains(point))
            return QPair<QRectF, QString>(l.newerButton, QStringLiteral("Newer"));
        if (l.strip.contains(point)) {
            for (int i = 0; i < l.thumbnails.size() && i < cards.size(); ++i)
                if (l.thumbnails[i].contains(point))
                    return QPair<QRectF, QString>(l.thumbnails[i].translated(0, -thumbnailLift(i)),
                        CardsTexts::thumbnailHelp(cards[i], archive_->model().dayEndsAt()));
            return std::nullopt;
        }
    }
    if (l.empty || archive_->preview() || !l.stackArea.contains(point) || l.front.contains(point))
        return std::nullopt;
    if (archive_->index() + 1 < cards.size() && peekRect(l, -1).contains(point))
        return QPair<QRectF, QString>(peekRect(l, -1).intersected(l.stackArea), QStringLiteral("Older card"));
    if (archive_->index() > 0 && peekRect(l, +1).contains(point))
        return QPair<QRectF, QString>(peekRect(l, +1).intersected(l.stackArea), QStringLiteral("Newer card"));
    return std::nullopt;
}

void CardsScreen::hover(const QPointF& point)
{
    pointer_ = point;
    FloatingTipHost* host = FloatingTipHost::hostFor(this);
    if (!host)
        return;
    // The day cells explain themselves with the chart card, the buttons,
    // the neighbours and the thumbnails with a line of help; the screen
    // publishes one tip at a time.
    const auto publish = [&](const QString& shown, const QRectF& over, TipViewPtr view) {
        if (shown == tipShown_)
            return;
        tipShown_ = shown;
        host->publish(this, FloatingTip { QPointF(over.center().x(), over.top()), {}, false, std::move(view) });
    };
    const CardsLayout l = currentLayout();
    for (int k = 0; k < l.dayCells.size(); ++k) {
        if (!l.dayCells[k].contains(point))
            continue;
        const CardsMonthGrid grid = monthGrid();
        if (k >= grid.cells.size())
            break;
        const CardsDayCell& cell = grid.cells[k];
        ChartTooltip tip;
        tip.title = cell.helpTitle;
        tip.value = cell.helpValue;
        if (!cell.helpCaption.isEmpty())
            tip.caption = cell.helpCaption;
        tip.accent = cell.card ? Theme::color(ThemeColor::accentText) : Theme::color(ThemeColor::faint);
        const QString shown = QString::number(k) + QLatin1Char('|') + cell.helpValue + QLatin1Char('|')
            + cell.helpCaption + QLatin1Char('|') + tip.accent.name();
        publish(shown, l.dayCells[k], makeTipView(tip));
        return;
    }
    if (const auto area = helpAreaAt(point)) {
        const QRectF r = area->first;
        const QString shown
            = area->second + QLatin1Char('|') + QString::number(r.left()) + QLatin1Char(',') + QString::number(r.top());
        publish(shown, r, makeHelpTip(area->second));
        return;
    }
    if (!tipShown_.isEmpty()) {
        tipShown_.clear();
        host->publish(this, FloatingTip {});
    }
}

void CardsScreen::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pointer_.reset();
    tipShown_.clear();
    if (FloatingTipHost* host = FloatingTipHost::hostFor(this))
        host->publish(this, FloatingTip {});
}

void CardsScreen::wheelEvent(QWheelEvent* event)
{
    const CardsLayout l = currentLayout();
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    if (l.pager && l.strip.contains(event->position())) {
        const double step = delta.x() != 0 ? delta.x() : delta.y();
        stripScroll_.set(
            std::clamp(stripScroll_.value() - step, 0.0, std::max(0.0, l.stripContentWidth - l.strip.width())));
    } else if (l.stackArea.contains(event->position())) {
        // A card taller than the window scrolls within the stack's area.
        const double most = std::max(0.0, l.stackContentHeight - l.stackArea.height());
        stackScroll_ = std::clamp(stackScroll_ - delta.y(), 0.0, most);
    } else if (l.side.contains(event->position()) && l.sideContentHeight > l.side.height()) {
        // A window too short for the calendar and the day's detail scrolls
        // the side column.
        sideScroll_ = std::max(0.0, sideScroll_ - delta.y());
        placeParts();
    } else {
        QWidget::wheelEvent(event);
        return;
    }
    update();
}
