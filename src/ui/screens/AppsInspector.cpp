#include "ui/screens/AppsInspector.h"

#include "core/app/AppModel.h"
#include "core/base/Formatters.h"
#include "core/theme/StretchTexts.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/Blur.h"
#include "ui/kit/ChartGeometry.h"
#include "ui/kit/ChartTooltip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AppsParts.h"
#include "ui/screens/SettingsParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int padding = 16;
constexpr int contentWidth = AppsInspector::columnWidth - 2 * padding;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The scrolling page: the item's tint fading down from the top, and the
// item's icon with its glow and shadow over the header's place for it
// (drawn here, so the glow is not cut at the edges of a small widget).
class InspectorPage : public QWidget {
public:
    explicit InspectorPage(const AppsRow& row)
        : key_(row.key)
        , name_(row.name)
        , tint_(ItemIcon::tint(row.key).current())
    {
    }

    void setIconPlace(QWidget* place) { place_ = place; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fade(0, 0, 0, 300);
        fade.setColorAt(0, withAlpha(tint_, 0.22));
        fade.setColorAt(1, Qt::transparent);
        p.fillRect(QRectF(0, 0, width(), 300), fade);
        if (!place_)
            return;
        const QRectF frame(place_->mapTo(this, QPoint(0, 0)), QSizeF(iconSize, iconSize));
        const QColor glow = withAlpha(tint_, 0.75);
        paintBlurred(p, frame.adjusted(-40, -40, 40, 40), 22, [&](QPainter& g) {
            g.setPen(Qt::NoPen);
            g.setBrush(glow);
            g.drawEllipse(frame);
        });
        paintShadow(p, continuousRoundedRect(frame, iconSize * 0.22), QColor(0, 0, 0, 77), 8, QPointF(0, 4));
        ItemIcon(key_, name_, iconSize).paint(p, frame.topLeft());
    }

private:
    static constexpr double iconSize = 52;
    QString key_;
    QString name_;
    QColor tint_;
    QPointer<QWidget> place_;
};

ThemedText* text(const QString& value, const QFont& font, ThemeColor color, QWidget* parent)
{
    return new ThemedText(value, font, color, parent);
}

// A note wrapped at the width it gets in its panel; its height is set from
// that width, as the scroll page does not ask its panels for one.
ThemedText* wrapped(const QString& value, int width, QWidget* parent)
{
    auto* note = new ThemedText(value, systemFont(11), ThemeColor::muted, parent);
    note->setWrapping(true);
    note->setFixedHeight(note->heightForWidth(width));
    return note;
}

// The width of a panel's content (14 pt padding on each side).
constexpr int panelContentWidth = contentWidth - 2 * 14;

PaperPanel* panel(qreal radius, int padding, int spacing, QWidget* parent)
{
    auto* card = new PaperPanel(radius, padding, parent);
    card->contentLayout()->setSpacing(spacing);
    return card;
}

// A capsule tag: the category with its swatch, or the kind in an outline.
// Its label and swatch are read when painted; `tagWidth` sizes it.
const QFont& tagFont()
{
    static const QFont font = systemFont(11, QFont::Medium);
    return font;
}

int tagWidth(const QString& label, bool swatch)
{
    return 16 + (swatch ? 12 : 0) + textWidth(tagFont(), label);
}

AppsPainted* tag(std::function<std::pair<QString, std::optional<ThemeColor>>()> look, QWidget* parent)
{
    return new AppsPainted(
        QSize(0, 22),
        [look](QPainter& p, const QRectF& r) {
            const auto [label, swatch] = look();
            p.setPen(Qt::NoPen);
            double x = r.left() + 8;
            if (swatch) {
                p.setBrush(Theme::color(ThemeColor::track));
                p.drawPath(capsulePath(r));
                p.setBrush(Theme::color(*swatch));
                p.drawPath(continuousRoundedRect(QRectF(x, r.center().y() - 3.5, 7, 7), 2));
                x += 12;
            } else {
                p.setBrush(Theme::color(ThemeColor::hairline));
                const QPainterPath outer = capsulePath(r);
                p.drawPath(outer.subtracted(capsulePath(r.adjusted(1, 1, -1, -1))));
            }
            p.setFont(tagFont());
            p.setPen(Theme::color(swatch ? ThemeColor::ink : ThemeColor::muted));
            p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        },
        parent);
}

void setWrappedText(ThemedText* note, const QString& value, int width)
{
    note->setText(value);
    note->setFixedHeight(note->heightForWidth(width));
}

const QFont& nameFont()
{
    static const QFont font = trackedFont(systemFont(19, QFont::Bold), -0.3);
    return font;
}

const QFont& limitMenuFont()
{
    static const QFont font = systemFont(12, QFont::Medium);
    return font;
}

QString limitLabel(std::optional<qint64> limit)
{
    return limit ? formatDuration(double(*limit) * 60) : QStringLiteral("Off");
}

} // namespace

CategoryCellLabel categoryCellLabel(ItemCategory category, bool selected, const QRectF& cell)
{
    // After the swatch; before the checkmark of the selected cell.
    const QRectF room(cell.left() + 26, cell.top(), cell.width() - 26 - 10 - (selected ? 14 : 0), cell.height());
    const QFont font = systemFont(12, selected ? QFont::DemiBold : QFont::Medium);
    const QString name = category.displayName();
    // The label shrinks to 85 % of its size before it is cut.
    const QFont fitted = fontToFit(font, name, room.width(), 12 * 0.85);
    return { fitted, QFontMetricsF(fitted).elidedText(name, Qt::ElideRight, room.width()), room };
}

// --- The history chart -------------------------------------------------------

ItemHistoryChart::ItemHistoryChart(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setFixedHeight(int(ItemHistoryMetrics::chartHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ItemHistoryChart::setHistory(const QList<ItemHistoryDay>& history, const QColor& tint)
{
    history_ = history;
    summary_ = summarizeHistory(history);
    tint_ = tint;
    if (hover_ && *hover_ >= history_.size())
        hover_.reset();
    update();
}

void ItemHistoryChart::setHoverAt(std::optional<double> x)
{
    const std::optional<int> hover = x ? historyBarAt(history_.size(), width(), *x) : std::nullopt;
    if (hover == hover_)
        return;
    hover_ = hover;
    update();
    publishTip();
}

void ItemHistoryChart::mouseMoveEvent(QMouseEvent* event)
{
    setHoverAt(event->position().x());
}

void ItemHistoryChart::leaveEvent(QEvent*)
{
    setHoverAt(std::nullopt);
}

void ItemHistoryChart::publishTip()
{
    const double seconds = hover_ ? history_[*hover_].seconds : 0;
    const ItemHistoryTipPlace place = placeHistoryTip(hover_, history_.size(), seconds, summary_.scale, width());
    TipViewPtr view;
    if (hover_)
        view = makeTipView(historyTip(history_[*hover_], place, tint_));
    publishFloatingTip(this, false, place.offset, view);
}

void ItemHistoryChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QList<ItemHistoryBar> bars = layoutHistoryBars(history_, summary_.scale, width());
    for (int i = 0; i < bars.size(); ++i) {
        p.setOpacity(!hover_ || *hover_ == i ? 1 : 0.45);
        const QRectF& r = bars[i].rect;
        if (bars[i].used)
            p.setBrush(colourGradient(tint_, r.topLeft(), r.bottomLeft()));
        else
            p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(continuousRoundedRect(r, 1.5));
    }
}

// --- The inspector -------------------------------------------------------------

AppsInspector::AppsInspector(AppModel& model, AnimationDriver* animation, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , animation_(animation)
    , scroll_(new ScrollPage(this))
{
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &AppsInspector::closeRequested);
    connect(&model_, &AppModel::budgetsChanged, this, &AppsInspector::refreshLimit);
}

void AppsInspector::setRow(const AppsRow& row, double now, bool reopened)
{
    const bool newPage = reopened || row.key != row_.key || !page_;
    row_ = row;
    if (newPage) {
        history_.clear();
        rebuild();
        const QString key = row_.key;
        const int hour = model_.dayEndsAt();
        historyReads_.read<QList<ItemHistoryDay>>(
            model_.storeWorker(), model_.db(),
            [key, hour, now](const Database& db) { return readItemHistory(db, key, hour, now); },
            [this](QList<ItemHistoryDay> history) { showHistory(std::move(history)); });
    } else {
        refresh();
    }
}

void AppsInspector::showHistory(QList<ItemHistoryDay> history)
{
    history_ = std::move(history);
    fillHistory();
}

void AppsInspector::fillHistory()
{
    if (!chart_)
        return;
    chart_->setHistory(history_, ItemIcon::tint(row_.key).current());
    historyLine_->setText(history_.isEmpty() ? QString() : historySummaryLine(summarizeHistory(history_)));
    historyFrom_->setText(history_.isEmpty() ? QString() : formatShortDay(history_.first().date));
}

QStringList AppsInspector::figures() const
{
    QStringList out;
    for (const ThemedText* figure : figures_)
        out.append(figure->text());
    return out;
}

void AppsInspector::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::color(ThemeColor::surface));
}

void AppsInspector::rebuild()
{
    // Nothing to show until a row is inspected.
    if (row_.key.isEmpty())
        return;
    // The old page may hold the control whose click led here.
    if (page_) {
        page_->hide();
        page_->deleteLater();
        scroll_->takeWidget();
    }
    figures_.clear();
    categoryCells_.clear();
    auto* page = new InspectorPage(row_);
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);
    column->addWidget(buildHeader(page));
    column->addWidget(buildFigures(page));
    column->addWidget(buildHistory(page));
    column->addWidget(buildCategory(page));
    column->addWidget(buildLimit(page));
    column->addWidget(buildHide(page));
    column->addStretch(1);
    page_ = page;
    refresh();
    scroll_->setWidget(page);
    // A new item starts at its top.
    scroll_->verticalScrollBar()->setValue(0);
}

void AppsInspector::refresh()
{
    if (!page_)
        return;
    // A name longer than the column ends in an ellipsis at the column's edge.
    name_->setText(QFontMetricsF(nameFont()).elidedText(row_.name, Qt::ElideRight, contentWidth));
    name_->setAccessibleName(row_.name);
    categoryTag_->setFixedWidth(tagWidth(row_.category.displayName(), true));
    categoryTag_->update();
    const QString kind = appsKindName(row_.kind);
    kindTag_->setFixedWidth(tagWidth(kind, false));
    kindTag_->update();
    const QStringList values = {
        formatDuration(row_.today),
        formatDuration(row_.week),
        formatDuration(row_.all),
        QLocale().toString(row_.visits(AppsRange::all)),
    };
    for (int i = 0; i < figures_.size(); ++i)
        figures_[i]->setText(values[i]);
    for (qsizetype i = 0; i < categoryCells_.size(); ++i) {
        Accessible::setChosen(categoryCells_[i], ItemCategory::allCases[i] == row_.category);
        categoryCells_[i]->update();
    }
    setWrappedText(blurb_, categoryBlurb(row_.category), panelContentWidth);
    hideIcon_->update();
    if (hideSwitch_->isChecked() != row_.hidden) {
        // The store already holds it: showing it writes nothing back.
        const QSignalBlocker quiet(hideSwitch_);
        hideSwitch_->setChecked(row_.hidden);
    }
    refreshLimit();
}

void AppsInspector::refreshLimit()
{
    if (!page_)
        return;
    limit_.reset();
    if (const auto found = model_.budgets().constFind(row_.key); found != model_.budgets().cend())
        limit_ = *found;
    limitMenu_->setFixedWidth(textWidth(limitMenuFont(), limitLabel(limit_)) + 18);
    // Read with the limit it shows.
    limitMenu_->setAccessibleName(QStringLiteral("Daily limit, ") + limitLabel(limit_));
    limitMenu_->update();
    limitHint_->setVisible(!limit_);
    limitBar_->setVisible(limit_.has_value());
    limitStatus_->setVisible(limit_.has_value());
    if (!limit_)
        return;
    status_ = itemLimitStatus(*limit_, row_.today);
    limitBar_->update();
    limitStatus_->setText(status_.text);
    limitStatus_->setColor(status_.textColor);
}

QWidget* AppsInspector::buildHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 6, 0, 4);
    column->setSpacing(14);

    auto* top = new QHBoxLayout;
    // The page draws the icon here.
    auto* icon = new QWidget(header);
    icon->setFixedSize(52, 52);
    if (auto* page = dynamic_cast<InspectorPage*>(parent))
        page->setIconPlace(icon);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addStretch(1);
    auto* close = new AppsButton(
        QSize(26, 26),
        [](QPainter& p, const QRectF& r, bool) {
            paintGlassBackground(p, capsulePath(r));
            drawSymbol(p, r, u"xmark", 9, Theme::color(ThemeColor::muted), QFont::Bold);
        },
        header);
    close->setToolTip(QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, &AppsInspector::closeRequested);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    name_ = text(QString(), nameFont(), ThemeColor::ink, header);
    words->addWidget(name_);
    auto* tags = new QHBoxLayout;
    tags->setSpacing(6);
    categoryTag_ = tag(
        [this]() -> std::pair<QString, std::optional<ThemeColor>> {
            return { row_.category.displayName(), categoryThemeColor(row_.category) };
        },
        header);
    tags->addWidget(categoryTag_);
    kindTag_ = tag(
        [this]() -> std::pair<QString, std::optional<ThemeColor>> {
            return { appsKindName(row_.kind), std::nullopt };
        },
        header);
    tags->addWidget(kindTag_);
    tags->addStretch(1);
    words->addLayout(tags);
    key_ = new ElidedSelectableText(header);
    key_->setFont(monoDigitFont(10));
    key_->setFullText(row_.key, contentWidth);
    key_->setToolTip(row_.key.toHtmlEscaped());
    QPalette palette = key_->palette();
    palette.setColor(QPalette::WindowText, Theme::color(ThemeColor::muted, 0.8));
    key_->setPalette(palette);
    key_->setContentsMargins(0, 2, 0, 0);
    words->addWidget(key_);
    column->addLayout(words);
    return header;
}

QWidget* AppsInspector::buildFigures(QWidget* parent)
{
    auto* figures = new QWidget(parent);
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QStringList labels = { QStringLiteral("Today"), QStringLiteral("This week"), QStringLiteral("All time"),
        QStringLiteral("Visits") };
    for (int i = 0; i < labels.size(); ++i) {
        PaperPanel* tile = panel(12, 12, 6, figures);
        tile->contentLayout()->addWidget(
            text(labels[i].toUpper(), trackedFont(systemFont(10.5, QFont::DemiBold), 0.4), ThemeColor::muted, tile));
        auto* value = text(QString(), trackedFont(monoDigitFont(18, QFont::DemiBold), -0.5), ThemeColor::ink, tile);
        figures_.append(value);
        tile->contentLayout()->addWidget(value);
        grid->addWidget(tile, i / 2, i % 2);
    }
    return figures;
}

QWidget* AppsInspector::buildHistory(QWidget* parent)
{
    PaperPanel* card = panel(14, 14, 12, parent);
    auto* title = new QHBoxLayout;
    title->addWidget(text(QStringLiteral("Last 30 days"), systemFont(12.5, QFont::DemiBold), ThemeColor::ink, card));
    title->addStretch(1);
    historyLine_ = text(QString(), monoDigitFont(10), ThemeColor::muted, card);
    title->addWidget(historyLine_);
    card->contentLayout()->addLayout(title);
    chart_ = new ItemHistoryChart(card);
    card->contentLayout()->addWidget(chart_);
    auto* axis = new QHBoxLayout;
    const QFont axisFont = monoDigitFont(9.5);
    historyFrom_ = text(QString(), axisFont, ThemeColor::muted, card);
    axis->addWidget(historyFrom_);
    axis->addStretch(1);
    axis->addWidget(text(QStringLiteral("Today"), axisFont, ThemeColor::muted, card));
    card->contentLayout()->addLayout(axis);
    fillHistory();
    return card;
}

QWidget* AppsInspector::buildCategory(QWidget* parent)
{
    PaperPanel* card = panel(14, 14, 10, parent);
    card->contentLayout()->addWidget(
        text(QStringLiteral("Filed under"), systemFont(12.5, QFont::DemiBold), ThemeColor::ink, card));
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    const int cellWidth = (contentWidth - 2 * 14 - 6) / 2;
    for (int i = 0; i < int(ItemCategory::allCases.size()); ++i) {
        const ItemCategory category = ItemCategory::allCases[i];
        auto* cell = new AppsButton(
            QSize(cellWidth, 34),
            [this, category](QPainter& p, const QRectF& r, bool) {
                const bool selected = category == row_.category;
                const QPainterPath shape = continuousRoundedRect(r, 9);
                p.fillPath(
                    shape, selected ? Theme::color(ThemeColor::accent, 0.14) : Theme::color(ThemeColor::track, 0.5));
                if (selected) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(Theme::color(ThemeColor::accentText, 0.7));
                    fillInsideEdgeBand(p, r, 9, 1);
                }
                p.setPen(Qt::NoPen);
                p.setBrush(Theme::color(categoryThemeColor(category)));
                p.drawPath(continuousRoundedRect(QRectF(r.left() + 10, r.center().y() - 4.5, 9, 9), 2.5));
                const CategoryCellLabel label = categoryCellLabel(category, selected, r);
                p.setFont(label.font);
                p.setPen(Theme::color(selected ? ThemeColor::ink : ThemeColor::muted));
                p.drawText(label.rect, Qt::AlignLeft | Qt::AlignVCenter, label.text);
                if (selected)
                    drawSymbol(p, QRectF(r.right() - 10 - 10, r.center().y() - 5, 10, 10), u"checkmark", 9,
                        Theme::color(ThemeColor::accentText), QFont::Bold);
            },
            card);
        cell->setAccessibleName(category.displayName());
        Accessible::setChosen(cell, category == row_.category);
        connect(cell, &QAbstractButton::clicked, this, [this, category] { setCategory(category); });
        categoryCells_.append(cell);
        grid->addWidget(cell, i / 2, i % 2);
    }
    card->contentLayout()->addLayout(grid);
    blurb_ = wrapped(QString(), panelContentWidth, card);
    card->contentLayout()->addWidget(blurb_);
    return card;
}

QWidget* AppsInspector::buildLimit(QWidget* parent)
{
    PaperPanel* card = panel(14, 14, 10, parent);
    auto* header = new QHBoxLayout;
    header->addWidget(new AppsPainted(
        QSize(14, 16),
        [](QPainter& p, const QRectF& r) {
            drawSymbol(p, r, u"hourglass", 11, Theme::color(ThemeColor::accentText), QFont::DemiBold);
        },
        card));
    header->addWidget(text(QStringLiteral("Daily limit"), systemFont(12.5, QFont::DemiBold), ThemeColor::ink, card));
    header->addStretch(1);
    limitMenu_ = new AppsButton(
        QSize(18, 22),
        [this](QPainter& p, const QRectF& r, bool hover) {
            if (hover)
                p.fillPath(capsulePath(r), Theme::color(ThemeColor::track));
            p.setFont(limitMenuFont());
            p.setPen(Theme::color(ThemeColor::accentText));
            p.drawText(r.adjusted(0, 0, -10, 0), Qt::AlignCenter, limitLabel(limit_));
            drawSymbol(p, QRectF(r.right() - 13, r.center().y() - 4, 8, 8), u"chevron.down", 7,
                Theme::color(ThemeColor::accentText));
        },
        card);
    limitMenu_->setAccessibleName(QStringLiteral("Daily limit"));
    connect(limitMenu_, &QAbstractButton::clicked, this, [this] {
        // Not a child of the button: a new item's page replaces the button.
        QMenu menu;
        menu.setPalette(Theme::palette(Theme::appearance()));
        menu.addAction(QStringLiteral("Off"), this, &AppsInspector::clearLimit);
        menu.addSeparator();
        for (int minutes : itemLimitChoices)
            menu.addAction(formatDuration(minutes * 60.0), this, [this, minutes] { setLimit(minutes); });
        menu.exec(limitMenu_->mapToGlobal(QPoint(0, limitMenu_->height())));
    });
    header->addWidget(limitMenu_);
    card->contentLayout()->addLayout(header);

    limitHint_ = wrapped(
        QStringLiteral("A notification at 80%, and another when today's time runs out."), panelContentWidth, card);
    card->contentLayout()->addWidget(limitHint_);
    limitBar_ = new AppsPainted(
        QSize(contentWidth - 28, 6),
        [this](QPainter& p, const QRectF& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::color(ThemeColor::track));
            p.drawPath(capsulePath(r));
            const QRectF fill(r.left(), r.top(), r.width() * status_.fraction, r.height());
            if (fill.width() > 0) {
                p.setBrush(colourGradient(Theme::color(status_.level), fill.topLeft(), fill.bottomLeft()));
                p.drawPath(capsulePath(fill));
            }
        },
        card);
    limitBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->contentLayout()->addWidget(limitBar_);
    limitStatus_ = text(QString(), systemFont(11), ThemeColor::muted, card);
    card->contentLayout()->addWidget(limitStatus_);
    return card;
}

QWidget* AppsInspector::buildHide(QWidget* parent)
{
    PaperPanel* card = panel(14, 14, 0, parent);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    hideIcon_ = new AppsPainted(
        QSize(28, 28),
        [this](QPainter& p, const QRectF& r) {
            p.fillPath(continuousRoundedRect(r, 8), Theme::color(ThemeColor::accentSoft));
            drawSymbol(p, r, row_.hidden ? u"eye.slash.fill" : u"eye.fill", 12, Theme::color(ThemeColor::accentText),
                QFont::DemiBold);
        },
        card);
    row->addWidget(hideIcon_, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(text(QStringLiteral("Hide from cards"), systemFont(12.5, QFont::DemiBold), ThemeColor::ink, card));
    hideSwitch_ = new Switch(card, animation_);
    words->addWidget(wrapped(QStringLiteral("Still counted in totals; folds into \u201C+ N more\u201D on the card."),
        panelContentWidth - 28 - 2 * 12 - hideSwitch_->sizeHint().width(), card));
    row->addLayout(words, 1);
    hideSwitch_->setChecked(row_.hidden);
    hideSwitch_->setAccessibleName(QStringLiteral("Hide from cards"));
    connect(hideSwitch_, &QAbstractButton::toggled, this, [this](bool on) { setHidden(on); });
    row->addWidget(hideSwitch_, 0, Qt::AlignTop);
    card->contentLayout()->addLayout(row);
    return card;
}

void AppsInspector::setCategory(ItemCategory category)
{
    ItemEdits::setCategory(model_, row_, category);
    Q_EMIT changed();
}

void AppsInspector::setLimit(int minutes)
{
    ItemEdits::setLimit(model_, row_, minutes);
    Q_EMIT changed();
}

void AppsInspector::clearLimit()
{
    ItemEdits::clearLimit(model_, row_);
    Q_EMIT changed();
}

void AppsInspector::setHidden(bool hidden)
{
    ItemEdits::setHidden(model_, row_, hidden);
    Q_EMIT changed();
}
