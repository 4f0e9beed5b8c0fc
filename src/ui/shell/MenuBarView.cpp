#include "ui/shell/MenuBarView.h"

#include "core/aiusage/AIFormat.h"
#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/ask/AnswerParts.h"
#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Clock.h"
#include "core/seams/Desktop.h"
#include "ui/card/CardContent.h"
#include "ui/card/CardTurns.h"
#include "ui/card/QuorlaneCard.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/AppRow.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/DayStrip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/HoverTip.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/NoticeBox.h"
#include "ui/kit/SmallFigures.h"
#include "ui/kit/Theme.h"
#include "ui/kit/WindowFit.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/shell/AppActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QWindow>

#include <cmath>

namespace {

constexpr qreal pad = 16;

QFont dateFont()
{
    return trackedFont(Theme::labelFont(), 0.66);
}

QFont totalFont()
{
    return trackedFont(monoDigitFont(34, QFont::Medium), -1);
}

// A hairline across the panel, inset on both sides.
class Divider : public QWidget {
public:
    Divider(qreal inset, QWidget* parent)
        : QWidget(parent)
        , inset_(inset)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRectF(inset_, 0, width() - 2 * inset_, 1), Theme::color(ThemeColor::hairline));
    }

private:
    qreal inset_;
};

// The date over today's total.
class DayTotal : public QWidget {
public:
    using QWidget::QWidget;

    // `spokenDate`: the date as a screen reader reads it, in words.
    void set(const QString& date, const QString& total, const QString& spokenDate)
    {
        date_ = date;
        total_ = total;
        Accessible::describe(this, QAccessible::StaticText, spokenDate + QStringLiteral(", ") + total);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF date(dateFont());
        const QFontMetricsF total(totalFont());
        const qreal w = std::max(date.horizontalAdvance(date_), total.horizontalAdvance(total_));
        return QSize(int(std::ceil(w)) + 2, int(std::ceil(date.height() + 6 + total.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF date(dateFont());
        p.setFont(dateFont());
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QRectF(0, 0, width(), date.height()), Qt::AlignLeft | Qt::AlignVCenter, date_);
        p.setFont(totalFont());
        p.setPen(Theme::color(ThemeColor::ink));
        const QFontMetricsF total(totalFont());
        p.drawText(QRectF(0, date.height() + 6, width(), total.height()), Qt::AlignLeft | Qt::AlignVCenter, total_);
    }

private:
    QString date_;
    QString total_;
};

// The day's longest items: icon, name, count and time, 26 points a row;
// a note when there is none.
class ItemRows : public QWidget {
public:
    using QWidget::QWidget;

    void setLines(const QList<Line>& lines)
    {
        lines_ = lines;
        // Painted rows: a screen reader reads them as one text, a row a line.
        QStringList rows;
        for (const Line& line : lines_)
            rows.append(line.name + QStringLiteral(", ") + formatDuration(line.seconds));
        Accessible::describe(this, QAccessible::StaticText, QStringLiteral("Longest today"),
            rows.isEmpty() ? QStringLiteral("Nothing on the clock yet.") : rows.join(QLatin1Char('\n')));
        setFixedHeight(int(lines_.isEmpty() ? 16 + std::ceil(QFontMetricsF(Theme::bodyFont()).height())
                                            : lines_.size() * menuBarRowHeight));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (lines_.isEmpty()) {
            p.setFont(Theme::bodyFont());
            p.setPen(Theme::color(ThemeColor::muted));
            p.drawText(QRectF(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Nothing on the clock yet."));
            return;
        }
        const QFont count = monoDigitFont(11);
        const QFontMetricsF countMetrics(count);
        constexpr qreal timeWidth = 58;
        constexpr qreal spacing = 10;
        for (int i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_.at(i);
            const qreal top = i * menuBarRowHeight;
            const qreal mid = top + menuBarRowHeight / 2;
            ItemIcon(line.key, line.name, 16).paint(p, QPointF(0, mid - 8));
            const QRectF time(width() - timeWidth, top, timeWidth, menuBarRowHeight);
            p.setFont(Theme::numberFont());
            p.setPen(Theme::color(ThemeColor::ink));
            p.drawText(time, Qt::AlignRight | Qt::AlignVCenter, formatDuration(line.seconds));
            const QString countText = appRowCount(line.qty);
            const qreal countWidth = countMetrics.horizontalAdvance(countText);
            const QRectF countBox(time.left() - spacing - countWidth, top, countWidth, menuBarRowHeight);
            p.setFont(count);
            p.setPen(Theme::color(ThemeColor::muted));
            p.drawText(countBox, Qt::AlignRight | Qt::AlignVCenter, countText);
            const QRectF name(16 + spacing, top, countBox.left() - spacing - 16 - spacing, menuBarRowHeight);
            p.setFont(Theme::bodyFont());
            p.setPen(Theme::color(ThemeColor::ink));
            const QString elided = QFontMetricsF(Theme::bodyFont()).elidedText(line.name, Qt::ElideRight, name.width());
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, elided);
        }
    }

private:
    QList<Line> lines_;
};

// The limit that runs highest: a ring and its percent, with the limit's
// name as a tip.
class LimitBadge : public QWidget {
public:
    explicit LimitBadge(QWidget* parent)
        : QWidget(parent)
        , ring_(new ProgressRing(this))
    {
        setObjectName(QStringLiteral("limitBadge"));
        ring_->setLineWidth(3);
        ring_->setGeometry(0, 0, 16, 16);
        new HoverTip(this, true, [this]() -> TipViewPtr {
            if (!row_.limit)
                return nullptr;
            ChartTooltip tip;
            tip.title = row_.limit->tool.displayName();
            tip.value = row_.limit->title;
            tip.caretUp = true;
            tip.accent = ringColor().current();
            return makeTipView(tip);
        });
    }

    void set(const MenuBarAIRow& row)
    {
        row_ = row;
        ring_->setColor(ringColor());
        ring_->setProgress(row.ringProgress);
        setToolTip(row.tip.toHtmlEscaped());
        // The ring and its percent are one figure; the tip says whose limit.
        Accessible::describe(this, QAccessible::StaticText, row.percentText, row.tip);
        setFixedSize(sizeHint());
        update();
    }

    QSize sizeHint() const override
    {
        return QSize(16 + 6 + int(std::ceil(QFontMetricsF(font()).horizontalAdvance(row_.percentText))) + 1, 16);
    }

    ProgressRing* ring() const { return ring_; }

protected:
    bool event(QEvent* e) override
    {
        // The floating tip says it; the stock one would stand on top.
        if (e->type() == QEvent::ToolTip)
            return true;
        return QWidget::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font());
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(QRectF(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, row_.percentText);
    }

private:
    static QFont font() { return monoDigitFont(11.5, QFont::Medium); }

    DynamicColor ringColor() const
    {
        if (row_.ringAlert || !row_.limit)
            return ThemeColor::alert;
        const ToolColor c = toolColor(row_.limit->tool);
        return dynamicColor(c.dark, c.light);
    }

    ProgressRing* ring_;
    MenuBarAIRow row_;
};

// "AI today" with its time and cost, and the current limit at the end; a
// click goes to the AI screen.
class AITodayRow : public QAbstractButton {
public:
    explicit AITodayRow(QWidget* parent)
        : QAbstractButton(parent)
        , badge_(new LimitBadge(this))
    {
        setCursor(Qt::PointingHandCursor);
        KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 10);
        setFixedHeight(int(menuBarAIRowHeight));
        setAttribute(Qt::WA_Hover);
    }

    void set(const MenuBarAIRow& row)
    {
        detail_ = row.detail;
        setAccessibleName(QStringLiteral("AI today"));
        setAccessibleDescription(detail_);
        badge_->setVisible(row.limit.has_value());
        badge_->set(row);
        place();
        update();
    }

    QSize sizeHint() const override { return QSize(menuBarPanelWidth, int(menuBarAIRowHeight)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        if (underMouse())
            p.fillRect(rect(), Theme::color(ThemeColor::accentSoft, 0.5));
        const qreal mid = height() / 2.0;
        drawAskDial(
            p, QRectF(pad, mid - 8, 16, 16).adjusted(1.5, 1.5, -1.5, -1.5), Theme::color(ThemeColor::accentText));
        const QFontMetricsF title(Theme::bodyFont());
        const QFont small = systemFont(11);
        const QFontMetricsF detail(small);
        const qreal textLeft = pad + 16 + 10;
        const qreal textRight = badge_->isVisible() ? badge_->x() - 10 : width() - pad;
        const qreal top = mid - (title.height() + 1 + detail.height()) / 2;
        p.setFont(Theme::bodyFont());
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(QRectF(textLeft, top, textRight - textLeft, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("AI today"));
        p.setFont(small);
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QRectF(textLeft, top + title.height() + 1, textRight - textLeft, detail.height()),
            Qt::AlignLeft | Qt::AlignVCenter, detail.elidedText(detail_, Qt::ElideRight, textRight - textLeft));
    }

private:
    void place()
    {
        const QSize size = badge_->sizeHint();
        badge_->move(int(width() - pad - size.width()), (height() - size.height()) / 2);
    }

    LimitBadge* badge_;
    QString detail_;
};

// Today's card, scaled down from its top centre, fading out towards the
// bottom. The composed picture is kept until the card, the size, the
// appearance or the pixel ratio changes.
class CardPreview : public QAbstractButton {
public:
    explicit CardPreview(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFixedHeight(int(menuBarCardHeight));
        setCursor(Qt::PointingHandCursor);
        KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::rectangle, 10);
    }

    void setCard(const DaySummary& summary, Paper paper)
    {
        const CardOptions options { paper, false, false };
        if (card_ && card_->summary() == summary && card_->options() == options)
            return;
        card_.emplace(summary, options);
        setAccessibleName(cardAccessibleName(summary));
        setAccessibleDescription(QStringLiteral("Opens Today"));
        picture_ = QPixmap();
        update();
    }

    const std::optional<QuorlaneCard>& card() const { return card_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal ratio = devicePixelRatioF();
        const Appearance appearance = Theme::appearance();
        if (!whole_ || picture_.isNull() || picture_.deviceIndependentSize() != QSizeF(size())
            || picture_.devicePixelRatio() != ratio || appearance != appearance_) {
            compose(ratio);
            appearance_ = appearance;
        }
        QPainter p(this);
        p.drawPixmap(0, 0, picture_);
    }

private:
    // Composed anew until the card's picture is in it (CardTurns).
    void compose(qreal ratio)
    {
        whole_ = true;
        QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), Theme::color(ThemeColor::surface));
        if (card_) {
            // The full-size picture from the card cache, scaled down here:
            // the same picture the Today screen's live card draws.
            const QSizeF cardSize = card_->size() * menuBarCardScale;
            QImage image = CardTurns::image(*card_, ratio, this);
            whole_ = !image.isNull();
            image.setDevicePixelRatio(1); // the target rectangle alone sets the scale
            if (whole_)
                p.drawImage(QRectF(QPointF((width() - cardSize.width()) / 2, 12), cardSize), image);
        }
        // Opaque down to 60 % of the height, then fading to nothing.
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0.6, Qt::black);
        fade.setColorAt(1.0, Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(rect(), fade);
        p.end();
        picture_ = QPixmap::fromImage(std::move(layer));
    }

    std::optional<QuorlaneCard> card_;
    QPixmap picture_;
    bool whole_ = false;
    Appearance appearance_ = Appearance::light;
};

} // namespace

MenuBarView::MenuBarView(AppModel& model, AIUsageStore* ai, const AppActions& actions, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , model_(model)
    , ai_(ai)
    , actions_(actions)
{
    setObjectName(QStringLiteral("trayPanel"));
    setWindowRole(QStringLiteral("trayPanel"));
    setWindowTitle(QStringLiteral("Quorlane"));
    // A screen reader finds it among the app's windows while it shows.
    Accessible::listWindow(this);
    setFixedWidth(menuBarPanelWidth);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    // On a screen shorter than the panel everything above the footer
    // scrolls, and the footer's buttons stay in reach.
    const ScreenColumn body = makeScreenColumn(
        this, { menuBarPanelWidth, QMargins(), 0, ScreenColumnBackground::clear, Qt::ScrollBarAsNeeded });
    body_ = body.scroll;
    // The page is exactly as wide as the panel's view of it, never wider
    // for a row's least width (nothing scrolls sideways); its height is
    // set where the panel is placed.
    body_->widget()->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    body_->widget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    frame->addWidget(body_, 1);
    QVBoxLayout* column = body.stack;
    content_ = column;

    // Header: the date and total, the two chips, the day strip.
    header_ = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(int(pad), int(pad), int(pad), int(pad));
    headerColumn->setSpacing(14);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    auto* total = new DayTotal(header_);
    total->setObjectName(QStringLiteral("dayTotal"));
    top->addWidget(total, 0, Qt::AlignTop);
    top->addStretch(1);
    auto* chips = new QVBoxLayout();
    chips->setSpacing(6);
    in_ = new PunchChip(QStringLiteral("In"), std::nullopt, header_);
    out_ = new PunchChip(QStringLiteral("Out"), std::nullopt, header_);
    chips->addWidget(in_, 0, Qt::AlignRight);
    chips->addWidget(out_, 0, Qt::AlignRight);
    top->addLayout(chips);
    headerColumn->addLayout(top);
    strip_ = new DayStrip(header_);
    strip_->setRowHeight(14);
    strip_->setShowsLegend(true);
    strip_->setShowsHours(false);
    strip_->setTooltipBelow(true);
    strip_->setFont(systemFont(11));
    headerColumn->addWidget(strip_);
    column->addWidget(header_);
    notice_ = new NoticeBox(QStringLiteral("eye.slash"), this);
    notice_->setObjectName(QStringLiteral("notice"));
    notice_->hide();
    auto* noticeBox = new QVBoxLayout();
    noticeBox->setContentsMargins(int(pad), 0, int(pad), int(pad));
    noticeBox->addWidget(notice_);
    column->addLayout(noticeBox);
    column->addWidget(new Divider(pad, this));

    // The day's longest items.
    auto* rowsBox = new QWidget(this);
    auto* rowsLayout = new QVBoxLayout(rowsBox);
    rowsLayout->setContentsMargins(int(pad), 8, int(pad), 8);
    rows_ = new ItemRows(rowsBox);
    rowsLayout->addWidget(rows_);
    column->addWidget(rowsBox);

    // AI today, with its divider.
    aiRow_ = new AITodayRow(this);
    connect(aiRow_, &QAbstractButton::clicked, this, [this] { openScreen(Screen::ai); });
    column->addWidget(aiRow_);
    aiDivider_ = new Divider(pad, this);
    column->addWidget(aiDivider_);

    // Today's card.
    card_ = new CardPreview(this);
    connect(card_, &QAbstractButton::clicked, this, [this] { openScreen(Screen::today); });
    column->addWidget(card_);
    footerDivider_ = new Divider(0, this);
    frame->addWidget(footerDivider_);

    // Footer.
    auto* footer = new QHBoxLayout();
    footer->setContentsMargins(12, 12, 12, 12);
    footer->setSpacing(8);
    pause_ = new AdaptiveButton(QString(), false, this);
    pause_->setControlSize(ControlSize::small);
    connect(
        pause_, &QAbstractButton::clicked, this, [this] { model_.tracker().setPaused(!model_.tracker().paused()); });
    footer->addWidget(pause_);
    footer->addStretch(1);
    open_ = new AdaptiveButton(QStringLiteral("Open Quorlane"), true, this);
    open_->setControlSize(ControlSize::small);
    connect(open_, &QAbstractButton::clicked, this, [this] { openScreen(std::nullopt); });
    footer->addWidget(open_);
    more_ = new AdaptiveButton(QString(), false, this);
    more_->setControlSize(ControlSize::small);
    more_->setSymbol(QStringLiteral("ellipsis"));
    more_->setAccessibleName(QStringLiteral("More"));
    footer->addWidget(more_);
    footer_ = footer;
    frame->addLayout(footer);

    menu_ = new QMenu(this);
    print_ = menu_->addAction(QStringLiteral("Print today\u2019s card"));
    connect(print_, &QAction::triggered, this, [this] {
        // The panel gives way, as a tray's own menu does once a command is
        // chosen: the keys go back to the window (Escape files the card).
        handBack();
        model_.printCard(model_.dayStart(model_.clock().now()));
    });
    QAction* settings = menu_->addAction(QStringLiteral("Settings\u2026"));
    connect(settings, &QAction::triggered, this, [this] { openScreen(Screen::settings); });
    menu_->addAction(actions_.checkForUpdates());
    menu_->addSeparator();
    menu_->addAction(actions_.quit());
    connect(more_, &QAbstractButton::clicked, this, [this] {
        menu_->popup(more_->mapToGlobal(QPoint(more_->width() - menu_->sizeHint().width(), more_->height())));
    });

    tips_ = new FloatingTipHost(this);

    // A window of the app's own that takes the keyboard (the main window
    // brought forward, a dialog, or the window the user clicked) ends the
    // panel, as a tray's own menu gives way: a popup left open over it kept
    // every key, and the window's shortcuts did nothing until Escape.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &MenuBarView::giveWayTo);

    // Only while open: a closed panel reads nothing.
    const auto whileOpen = [this] {
        if (isVisible())
            refresh();
    };
    connect(&model_, &AppModel::revisionChanged, this, whileOpen);
    connect(&model_, &AppModel::paperChanged, this, whileOpen);
    connect(&model_.tracker(), &ActivityTracker::pausedChanged, this, &MenuBarView::refreshPause);
    connect(&model_, &AppModel::blindnessChanged, this, &MenuBarView::refreshNotice);
    connect(&model_.tracker(), &ActivityTracker::saveProblemChanged, this, &MenuBarView::refreshNotice);
    connect(&model_.tracker(), &ActivityTracker::heldTimeNoteChanged, this, &MenuBarView::refreshNotice);
    connect(&model_, &AppModel::readProblemChanged, this, &MenuBarView::refreshNotice);
    if (ai_) {
        connect(ai_, &AIUsageStore::sessionsChanged, this, whileOpen);
        connect(ai_, &AIUsageStore::limitsChanged, this, whileOpen);
        connect(ai_, &AIUsageStore::loadedOnceChanged, this, whileOpen);
    }
    refreshPause();
    refreshNotice();
}

MenuBarView::~MenuBarView() = default;

void MenuBarView::refreshNotice()
{
    // Time held unsaved is lost if the app ends, so the store's problem
    // leads; the desktop's blindness, when it holds as well, follows it in
    // full rather than giving way.
    const QString blindTitle = Workspace::blindnessTitle();
    const std::optional<QString> problem = model_.tracker().saveProblem();
    const std::optional<QString>& unreadable = model_.readProblem();
    const std::optional<QString>& blindness = model_.blindness();
    if (problem) {
        notice_->setSymbol(QStringLiteral("exclamationmark.triangle"));
        // What a quit would do with the held time is said even then.
        const QString note = model_.tracker().heldTimeNote();
        notice_->setTexts(
            *problem, blindness ? note + QLatin1Char(' ') + blindTitle + QStringLiteral(". ") + *blindness : note);
    } else if (unreadable) {
        // Today's figures here are not the day's: the store's own reason.
        notice_->setSymbol(QStringLiteral("exclamationmark.triangle"));
        notice_->setTexts(cannotReadStoreTitle(), *model_.readFailure());
    } else if (blindness) {
        notice_->setSymbol(QStringLiteral("eye.slash"));
        notice_->setTexts(blindTitle, *blindness);
    }
    notice_->setVisible(problem || unreadable || blindness);
    if (isVisible())
        refresh();
}

void MenuBarView::refresh()
{
    const DaySummary& today = model_.today();
    const double now = model_.clock().now();
    std::optional<MenuBarAIRow> ai;
    if (ai_ && ai_->loadedOnce()) {
        ++aiComputations_;
        ai = aiTodayRow({ ai_->sessions(), ai_->limits(), true }, model_.dayStart(now), model_.dayEndsAt(), now);
    }
    figures_ = menuBarFigures(today, model_.dayEndsAt(), std::move(ai));

    static_cast<DayTotal*>(header_->findChild<QWidget*>(QStringLiteral("dayTotal")))
        ->set(figures_.dateText, figures_.totalText,
            formatLongDay(LogicalDay::dateOf(today.dayStart, model_.dayEndsAt())));
    in_->setTime(figures_.punchIn);
    out_->setTime(figures_.punchOut);
    strip_->setVisible(figures_.showsStrip);
    if (figures_.showsStrip)
        strip_->setSummary(today);
    static_cast<ItemRows*>(rows_)->setLines(figures_.topLines);
    aiRow_->setVisible(figures_.ai.has_value());
    aiDivider_->setVisible(figures_.ai.has_value());
    if (figures_.ai)
        static_cast<AITodayRow*>(aiRow_)->set(*figures_.ai);
    static_cast<CardPreview*>(card_)->setCard(today, model_.paper());
    print_->setEnabled(figures_.canPrint);
    place();
    update();
}

void MenuBarView::place()
{
    // Exactly as wide as the panel, as tall as what it holds at that width
    // where the screen has the room.
    content_->activate();
    const auto contentHeight = [this](int width) {
        return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
    };
    const int height = contentHeight(menuBarPanelWidth) + footerDivider_->height() + footer_->sizeHint().height();
    QScreen* screen = icon_.isValid() ? QGuiApplication::screenAt(icon_.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    const QRect area = screen ? pixelSafeArea(screen->availableGeometry(), screen->devicePixelRatio()) : whole;
    const QRect at = menuBarPanelGeometry(icon_, whole, area, QSize(menuBarPanelWidth, height));
    // Shorter than what it holds: the page scrolls beside its bar.
    const int bar = at.height() < height ? body_->verticalScrollBar()->sizeHint().width() : 0;
    body_->widget()->setMinimumHeight(contentHeight(menuBarPanelWidth - bar));
    setFixedHeight(at.height());
    move(at.topLeft());
}

void MenuBarView::refreshPause()
{
    const PauseButtonFace face = pauseButtonFace(model_.tracker().paused());
    pause_->setText(face.title);
    pause_->setSymbol(face.symbol);
}

void MenuBarView::openScreen(std::optional<Screen> screen)
{
    // Closed first, so the window is made active with no popup holding the
    // keyboard.
    hide();
    if (screen && model_.screen() != *screen)
        model_.setScreen(*screen);
    actions_.openWindow()->trigger();
}

void MenuBarView::handBack()
{
    // The toolkit keeps the window that was active before the panel opened
    // as the application's active one; the window system is told again,
    // since the panel took its keyboard.
    QWidget* back = QApplication::activeWindow();
    hide();
    if (back && back != this && back->isVisible())
        back->activateWindow();
}

void MenuBarView::giveWayTo(QWindow* window)
{
    if (!isVisible() || !window)
        return;
    if (window == windowHandle()) {
        heldKeys_ = true;
        return;
    }
    // A window's activation on its way before the panel took the keyboard
    // is no one taking it from the panel.
    if (!heldKeys_)
        return;
    QWidget* taker = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() == window)
            taker = top;
    }
    // Its own menu, and anything else it opens, stands on the panel.
    for (const QWindow* w = window; w; w = w->transientParent()) {
        if (w == windowHandle())
            return;
    }
    for (const QWidget* w = taker; w; w = w->parentWidget()) {
        if (w == this)
            return;
    }
    hide();
    // While a popup is open the toolkit leaves the application's active
    // window as it was, so a window made active meanwhile would not get the
    // keys or its shortcuts once the popup has gone.
    if (taker && QApplication::activeWindow() != taker)
        QApplication::setActiveWindow(taker);
}

void MenuBarView::openAt(const QRect& icon)
{
    icon_ = icon;
    heldKeys_ = false;
    body_->verticalScrollBar()->setValue(0);
    refresh();
    show();
    raise();
    activateWindow();
}

void MenuBarView::toggleAt(const QRect& icon)
{
    // A click on the tray icon while the panel is open first closes the
    // panel (a click outside a popup) and then reaches the icon: that click
    // means close, not open again.
    if (isVisible() || (closed_.isValid() && closed_.elapsed() < 300)) {
        hide();
        closed_.invalidate();
        return;
    }
    openAt(icon);
}

void MenuBarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::color(ThemeColor::bloomBase));
    p.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void MenuBarView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarView::hideEvent(QHideEvent* event)
{
    closed_.start();
    QWidget::hideEvent(event);
}
