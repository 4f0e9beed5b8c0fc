#include "ui/card/CardLayout.h"

#include "core/base/Formatters.h"
#include "core/daymodel/LogicalDay.h"
#include "ui/card/PaperDrawing.h"
#include "ui/kit/Fonts.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal left = cardSidePadding;
constexpr qreal right = cardWidth - cardSidePadding;
constexpr qreal width = cardContentWidth;
// What a row of texts puts between its pieces where the design gives no
// spacing of its own.
constexpr qreal defaultSpacing = 8;

qreal lineHeight(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}

qreal ascent(const QFont& font)
{
    return QFontMetricsF(font).ascent();
}

qreal advance(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString elided(const QFont& font, const QString& text, qreal room)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(room, 0));
}

// A text at its natural size with its top-left corner at a point.
CardText textAt(const QString& text, const QFont& font, QPointF topLeft, CardInk ink = CardInk::ink)
{
    return { text, font, QRectF(topLeft, QSizeF(advance(font, text), lineHeight(font))),
        Qt::AlignLeft | Qt::AlignVCenter, ink, 1, std::nullopt };
}

// A text at its natural size whose right edge is at x.
CardText textEndingAt(const QString& text, const QFont& font, qreal x, qreal top, CardInk ink = CardInk::ink)
{
    CardText t = textAt(text, font, QPointF(0, top), ink);
    t.rect.moveRight(x);
    t.align = Qt::AlignRight | Qt::AlignVCenter;
    return t;
}

// A text in a frame, aligned inside it.
CardText textIn(
    const QString& text, const QFont& font, const QRectF& frame, Qt::Alignment align, CardInk ink = CardInk::ink)
{
    return { text, font, frame, align | Qt::AlignVCenter, ink, 1, std::nullopt };
}

// Two texts on a row, one at each end, with at least the default spacing
// between them: when both do not fit, the longer one gives way, though
// never below half the row.
std::pair<QString, QString> fitPair(
    const QFont& leftFont, const QString& leftText, const QFont& rightFont, const QString& rightText, qreal room)
{
    const qreal leftWidth = advance(leftFont, leftText);
    const qreal rightWidth = advance(rightFont, rightText);
    room -= defaultSpacing;
    if (leftWidth + rightWidth <= room)
        return { leftText, rightText };
    const qreal half = room / 2;
    const qreal rightRoom = leftWidth < half ? room - leftWidth : std::min(rightWidth, half);
    const qreal leftRoom = room - std::min(rightWidth, rightRoom);
    return { elided(leftFont, leftText, leftRoom), elided(rightFont, rightText, rightRoom) };
}

// Two texts on a row, one at each end, sharing the first baseline. Returns
// the row's height.
qreal baselineRow(CardText& leftText, CardText& rightText, qreal top)
{
    const qreal a = std::max(ascent(leftText.font), ascent(rightText.font));
    const qreal d = std::max(QFontMetricsF(leftText.font).descent(), QFontMetricsF(rightText.font).descent());
    leftText.rect.moveTop(top + a - ascent(leftText.font));
    rightText.rect.moveTop(top + a - ascent(rightText.font));
    return a + d;
}

// Two texts on a row, one at each end, centred on the row. Returns the
// row's height.
qreal spacedRow(CardText& leftText, CardText& rightText, qreal top, qreal height = 0)
{
    height = std::max({ height, leftText.rect.height(), rightText.rect.height() });
    leftText.rect.moveTop(top + (height - leftText.rect.height()) / 2);
    rightText.rect.moveTop(top + (height - rightText.rect.height()) / 2);
    return height;
}

// Three pieces spread over the content width: the first at the left edge,
// the last at the right, the middle one halfway through the room between
// them (two flexible spaces of at least `minimum`). Returns their left
// edges.
std::array<qreal, 3> spreadThree(const std::array<qreal, 3>& widths, qreal minimum)
{
    const qreal free = std::max(width - widths[0] - widths[1] - widths[2], 2 * minimum);
    return { left, left + widths[0] + free / 2, left + widths[0] + free + widths[1] };
}

QString clockOrDashes(const std::optional<double>& t)
{
    return t ? formatClock(*t) : QStringLiteral("--:--");
}

CardHeader layoutHeader(const DaySummary& s, qreal& y)
{
    CardHeader header;
    const QFont small = cardFont(10, QFont::Normal, 0.6);
    header.title = textAt(QStringLiteral("QUORLANE"), cardFont(18, QFont::Bold, 4.68), QPointF(left, y));
    header.number = textEndingAt(
        QStringLiteral("№ ") + cardNumberText(s.number), cardFont(13, QFont::Bold, 0.6), right, y, CardInk::stamp);
    header.number.wornSeed = s.number + 5;
    y += baselineRow(header.title, header.number, y) + 7;

    const auto [employee, machine] = fitPair(small, QStringLiteral("EMPLOYEE  ") + s.employee, small, s.machine, width);
    header.employee = textAt(employee, small, QPointF(left, y));
    header.machine = textEndingAt(machine, small, right, y);
    y += spacedRow(header.employee, header.machine, y) + 7;

    const double dated = s.punchIn.value_or(s.dayStart);
    const QString kind = s.number != 0 ? QStringLiteral("DAILY CARD") : QStringLiteral("OPENING DAY");
    const auto [date, kindText]
        = fitPair(small, formatCardDate(localDateTime(dated).date()).toUpper(), small, kind, width);
    header.date = textAt(date, small, QPointF(left, y));
    header.kind = textEndingAt(kindText, small, right, y);
    y += spacedRow(header.date, header.kind, y);
    return header;
}

CardPunchBox layoutPunchBox(
    const QString& label, const std::optional<double>& time, qint64 number, qreal x, qreal boxWidth, qreal top)
{
    CardPunchBox box;
    const QFont labelFont = cardFont(8.5, QFont::DemiBold, 1.8);
    const QFont timeFont = cardFont(24, QFont::DemiBold, -0.5);
    const qreal centre = x + boxWidth / 2;
    box.label = textAt(label, labelFont, QPointF(0, top + 9), CardInk::faded);
    box.label.rect.moveLeft(centre - box.label.rect.width() / 2);
    box.time = textAt(clockOrDashes(time), timeFont, QPointF(0, box.label.rect.bottom() + 3), CardInk::stamp);
    box.time.rect.moveLeft(centre - box.time.rect.width() / 2);
    box.time.wornSeed = 31 * static_cast<qint64>(label.size()) + number;
    box.frame = QRectF(x, top, boxWidth, box.time.rect.bottom() + 9 - top);
    return box;
}

CardStrip layoutStrip(const DaySummary& s, qreal& y)
{
    CardStrip strip;
    strip.heading
        = textAt(QStringLiteral("THE DAY"), cardFont(8.5, QFont::DemiBold, 1.8), QPointF(left, y), CardInk::faded);
    strip.active = textEndingAt(formatDuration(s.total) + QStringLiteral(" ACTIVE"),
        cardFont(8.5, QFont::DemiBold, 1.0), right, y, CardInk::faded);
    y += spacedRow(strip.heading, strip.active, y) + 5;

    strip.canvas = QRectF(left, y, width, 18);
    strip.range = stripRange(s);
    const double start = strip.range.start;
    const double span = strip.range.span();
    if (std::isfinite(span) && span > 0) {
        for (const Segment& segment : s.segments) {
            const double x0 = (segment.start - start) / span * width;
            const double x1 = (segment.end - start) / span * width;
            const double w = std::max(x1 - x0, 0.8);
            // What lies wholly outside the canvas would be clipped away.
            if (!std::isfinite(x0) || !std::isfinite(w) || x0 >= width || x0 + w <= 0)
                continue;
            strip.bars.append({ QRectF(left + x0, y, w, 18), segment.category });
        }
    }
    y += 18 + 5;

    const QFont labelFont = cardFont(7.5, QFont::Normal);
    const qint64 hours = strip.range.hours();
    const qreal stackHeight = 3 + 2 + lineHeight(labelFont);
    const qreal top = y + 8 - stackHeight / 2;
    for (qint64 i : stripTickHours(strip.range)) {
        const qreal x = std::clamp(static_cast<qreal>(i) * width / static_cast<qreal>(std::max<qint64>(hours, 1)),
                            qreal(12), width - 12)
            + left;
        CardStripTick tick;
        tick.mark = QRectF(x - 0.375, top, 0.75, 3);
        tick.label = textAt(
            formatClock(start + static_cast<double>(i) * 3600), labelFont, QPointF(0, top + 5), CardInk::faded);
        tick.label.rect.moveLeft(x - tick.label.rect.width() / 2);
        strip.ticks.append(tick);
    }
    y += 16;
    return strip;
}

CardLinesTable layoutLines(const DaySummary& s, const CardOptions& options, qreal& y)
{
    CardLinesTable table;
    const QFont headFont = cardFont(8.5, QFont::DemiBold, 1.6);
    const QFont rowFont = cardFont(11.5, QFont::Normal);
    const QFont visitsFont = cardFont(10, QFont::Normal);
    const QFont timeFont = cardFont(11.5, QFont::DemiBold);
    const qreal headHeight = lineHeight(headFont);
    const QRectF timeColumn(right - 44, y, 44, headHeight);
    table.item = textAt(options.shareCopy ? QStringLiteral("CATEGORY") : QStringLiteral("ITEM"), headFont,
        QPointF(left, y), CardInk::faded);
    table.time = textIn(QStringLiteral("TIME"), headFont, timeColumn, Qt::AlignRight, CardInk::faded);
    table.visits = textIn(QStringLiteral("VISITS"), headFont,
        QRectF(timeColumn.left() - defaultSpacing - 46, y, 46, headHeight), Qt::AlignRight, CardInk::faded);
    y += headHeight + 8;

    // A row: icon, 9, name, 9, leader, 9, visits (40), 9, time (44).
    const qreal nameLeft = left + 18 + 9;
    const QRectF rowTime(right - 44, 0, 44, 26);
    const QRectF rowVisits(rowTime.left() - 9 - 40, 0, 40, 26);
    const qreal leaderEnd = rowVisits.left() - 9;
    const qreal nameRoom = leaderEnd - 8 - 9 - nameLeft;

    const QList<CardLine> all = cardLines(s, options.shareCopy);
    const QList<CardLine> visible = visibleLines(all);
    for (const CardLine& line : visible) {
        CardLineRow row;
        row.line = line;
        row.icon = QRectF(left, y + 4, 18, 18);
        row.name = textAt(elided(rowFont, line.name, nameRoom), rowFont, QPointF(nameLeft, 0));
        row.name.rect.moveTop(y + (26 - row.name.rect.height()) / 2);
        const qreal leaderStart = row.name.rect.right() + 9;
        row.leader = QRectF(leaderStart, y + 12.5, leaderEnd - leaderStart, 1);
        row.visits = textIn(QStringLiteral("×") + QString::number(line.qty), visitsFont, rowVisits.translated(0, y),
            Qt::AlignRight, CardInk::faded);
        row.time = textIn(formatCardDuration(line.seconds), timeFont, rowTime.translated(0, y), Qt::AlignRight);
        table.rows.append(row);
        y += 26;
    }
    if (hasMoreRow(s, visible, options.shareCopy)) {
        CardMoreRow more;
        more.badge = QRectF(left, y + 4, 18, 18);
        more.count = textIn(QStringLiteral("+") + QString::number(moreCount(s, visible)), cardFont(8.5, QFont::Bold),
            more.badge, Qt::AlignHCenter, CardInk::faded);
        more.label = textAt(QStringLiteral("MORE"), rowFont, QPointF(nameLeft, 0), CardInk::faded);
        more.label.rect.moveTop(y + (26 - more.label.rect.height()) / 2);
        const qreal leaderStart = more.label.rect.right() + 9;
        more.leader = QRectF(leaderStart, y + 12.5, rowTime.left() - 9 - leaderStart, 1);
        more.time
            = textIn(formatCardDuration(moreSeconds(s, visible)), rowFont, rowTime.translated(0, y), Qt::AlignRight);
        table.more = more;
        y += 26;
    }
    if (visible.isEmpty()) {
        table.empty = textIn(
            QStringLiteral("NO ITEMS YET"), rowFont, QRectF(left, y, width, 26), Qt::AlignLeft, CardInk::faded);
        y += 26;
    }
    return table;
}

CardTotals layoutTotals(const DaySummary& s, qreal& y)
{
    CardTotals totals;
    const QFont rowFont = cardFont(11.5, QFont::Normal);
    totals.clockLabel = textAt(QStringLiteral("ON THE CLOCK"), rowFont, QPointF(left, y));
    totals.clockValue = textEndingAt(formatCardDuration(s.onClock), rowFont, right, y);
    y += spacedRow(totals.clockLabel, totals.clockValue, y, 21);
    // Breaks are a deduction: never a positive value.
    const double breaks = std::max(0.0, s.onClock - s.total);
    totals.breaksLabel = textAt(QStringLiteral("BREAKS (IDLE)"), rowFont, QPointF(left, y), CardInk::faded);
    totals.breaksValue = textEndingAt(formatCardDuration(-breaks), rowFont, right, y, CardInk::faded);
    y += spacedRow(totals.breaksLabel, totals.breaksValue, y, 21);
    y += 10;
    totals.topRule = QRectF(left, y, width, doubleRuleHeight);
    y += doubleRuleHeight + 8;
    totals.totalLabel = textAt(QStringLiteral("TOTAL SCREEN TIME"), cardFont(11.5, QFont::Bold, 0.8), QPointF(left, y));
    totals.totalValue = textEndingAt(formatCardDuration(s.total), cardFont(28, QFont::Bold, -1), right, y);
    y += baselineRow(totals.totalLabel, totals.totalValue, y) + 6;
    totals.bottomRule = QRectF(left, y, width, doubleRuleHeight);
    y += doubleRuleHeight;
    return totals;
}

CardCategoryBar layoutCategoryBar(const DaySummary& s, qreal& y)
{
    CardCategoryBar section;
    section.bar = QRectF(left, y, width, 7);
    const QList<BarShare> shares = barShares(s);
    double sum = 0;
    for (const BarShare& share : shares)
        sum += share.seconds;
    sum = std::max(sum, 1.0);
    const qreal room = width - static_cast<qreal>(std::max<qsizetype>(shares.size() - 1, 0)) * 2;
    qreal x = left;
    for (const BarShare& share : shares) {
        const qreal w = std::max(room * share.seconds / sum, 2.0);
        section.segments.append({ QRectF(x, y, w, 7), share.category });
        x += w + 2;
    }
    y += 7 + 8;

    const QFont legendFont = cardFont(10, QFont::Normal, 0.3);
    const qreal rowHeight = std::max<qreal>(7, lineHeight(legendFont));
    std::array<CardLegendEntry, 3> entries;
    std::array<qreal, 3> widths {};
    const std::array<ItemCategory, 3> listed { ItemCategory::make, ItemCategory::talk, ItemCategory::scroll };
    for (size_t i = 0; i < listed.size(); ++i) {
        entries[i].category = listed[i];
        const QString text
            = cardLabel(listed[i]) + QLatin1Char(' ') + formatCardDuration(categorySeconds(s, listed[i]));
        entries[i].text = textAt(text, legendFont, QPointF(0, y + (rowHeight - lineHeight(legendFont)) / 2));
        widths[i] = 7 + 5 + entries[i].text.rect.width();
    }
    const std::array<qreal, 3> xs = spreadThree(widths, 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].swatch = QRectF(xs[i], y + (rowHeight - 7) / 2, 7, 7);
        entries[i].text.rect.moveLeft(xs[i] + 12);
        section.legend.append(entries[i]);
    }
    y += rowHeight;
    return section;
}

QList<CardFigure> layoutFigures(const DaySummary& s, qreal& y)
{
    const QFont labelFont = cardFont(7.5, QFont::DemiBold, 1.4);
    const QFont valueFont = cardFont(13, QFont::DemiBold);
    const std::array<std::pair<QString, QString>, 3> texts { {
        { QStringLiteral("DEEP WORK"), formatCardDuration(s.deepWork) },
        { QStringLiteral("SWITCHES"), QString::number(s.switches) },
        { QStringLiteral("LONGEST RUN"), formatCardDuration(s.longestRun) },
    } };
    QList<CardFigure> figures;
    std::array<qreal, 3> widths {};
    for (size_t i = 0; i < texts.size(); ++i) {
        CardFigure figure;
        figure.label = textAt(texts[i].first, labelFont, QPointF(0, y), CardInk::faded);
        figure.value = textAt(texts[i].second, valueFont, QPointF(0, figure.label.rect.bottom() + 2));
        widths[i] = std::max(figure.label.rect.width(), figure.value.rect.width());
        figures.append(figure);
    }
    const std::array<qreal, 3> xs = spreadThree(widths, 8);
    for (size_t i = 0; i < texts.size(); ++i) {
        figures[i].label.rect.moveLeft(xs[i]);
        figures[i].value.rect.moveLeft(xs[i]);
    }
    y = figures[0].value.rect.bottom();
    return figures;
}

QList<CardStamp> layoutStamps(const DaySummary& s, qreal& y)
{
    QList<CardStamp> stamps;
    const QList<QList<StampMark>> rows = stampRows(s.stamps);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (r > 0)
            y += 10;
        QList<QSizeF> sizes;
        qreal rowWidth = 0;
        qreal rowHeight = 0;
        for (const StampMark& mark : rows[r]) {
            sizes.append(stampSize(mark.text, 11));
            rowWidth += sizes.last().width();
            rowHeight = std::max(rowHeight, sizes.last().height());
        }
        rowWidth += 14 * static_cast<qreal>(rows[r].size() - 1);
        qreal x = left + (width - rowWidth) / 2;
        for (qsizetype i = 0; i < rows[r].size(); ++i) {
            const StampMark& mark = rows[r][i];
            stamps.append({ mark, QPointF(x + sizes[i].width() / 2, y + rowHeight / 2), sizes[i],
                mark.red ? CardInk::overtime : CardInk::stamp });
            x += sizes[i].width() + 14;
        }
        y += rowHeight;
    }
    return stamps;
}

QList<CardText> layoutQuip(const QString& quip, qreal& y)
{
    QList<CardText> lines;
    if (quip.isEmpty())
        return lines;
    const QFont font = cardFont(10.5, QFont::Normal, 0.3);
    // A line break in the text is kept: the layout breaks only at line
    // separators.
    QString text = quip;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const qreal height = lineHeight(font);
    bool first = true;
    for (const QString& piece : wrapTextLines(font, text, width)) {
        if (!first)
            y += 3;
        first = false;
        lines.append(textIn(piece, font, QRectF(left, y, width, height), Qt::AlignHCenter, CardInk::faded));
        y += height;
    }
    return lines;
}

CardFooter layoutFooter(const DaySummary& s, const CardOptions& options, const QString& id, qreal& y)
{
    CardFooter footer;
    footer.qrCode = options.forShare;
    const QSizeF code = footer.qrCode ? QSizeF(74, 74) : QSizeF(230, 34);
    footer.code = QRectF(QPointF(left + (width - code.width()) / 2, y), code);
    footer.codeText = footer.qrCode ? productAddress() : id;
    y += code.height() + 6;
    const QFont idFont = cardFont(10, QFont::Medium, 1.2);
    footer.id = textIn(id, idFont, QRectF(left, y, width, lineHeight(idFont)), Qt::AlignHCenter);
    y += footer.id.rect.height() + 6;
    const QFont hostFont = cardFont(9.5, QFont::Normal, 0.6);
    footer.host = textIn(
        productHost(), hostFont, QRectF(left, y, width, lineHeight(hostFont)), Qt::AlignHCenter, CardInk::faded);
    y += footer.host.rect.height();
    return footer;
}

} // namespace

QFont cardFont(qreal size, QFont::Weight weight, qreal tracking)
{
    QFont font = monoDigitFont(size, weight);
    if (tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

QList<QRectF> stripDots(const QRectF& canvas)
{
    QList<QRectF> dots;
    for (qreal y = 1.5; y < canvas.height(); y += 3) {
        for (qreal x = 1.5; x < canvas.width(); x += 3)
            dots.append(QRectF(canvas.left() + x, canvas.top() + y, 0.9, 0.9));
    }
    return dots;
}

CardLayout layoutCard(const DaySummary& s, const CardOptions& options)
{
    CardLayout card;
    card.options = options;
    card.id = cardID(s);
    card.number = s.number;
    card.accessibleName = cardAccessibleName(s);
    const qreal slotsLeft = (cardWidth - (11 * 15 + 10 * 9)) / 2;
    for (int i = 0; i < 11; ++i)
        card.punchSlots.append(QRectF(slotsLeft + i * 24, 12, 15, 5));

    qreal y = 34;
    card.header = layoutHeader(s, y);
    y += 16;
    card.perforation = QRectF(left, y, width, 3);
    y += 3 + 16;

    const qreal boxWidth = (width - 10) / 2;
    card.punchIn = layoutPunchBox(QStringLiteral("PUNCH IN"), s.punchIn, s.number, left, boxWidth, y);
    card.punchOut
        = layoutPunchBox(QStringLiteral("PUNCH OUT"), s.punchOut, s.number, left + boxWidth + 10, boxWidth, y);
    y = card.punchIn.frame.bottom() + 18;

    card.strip = layoutStrip(s, y);
    y += 16;
    card.stripRule = QRectF(left, y, width, 1);
    y += 1 + 16;

    card.lines = layoutLines(s, options, y);
    y += 14;
    card.linesRule = QRectF(left, y, width, 1);
    y += 1 + 14;

    card.totals = layoutTotals(s, y);
    y += 18;
    card.categoryBar = layoutCategoryBar(s, y);
    y += 14;
    card.figures = layoutFigures(s, y);
    if (!s.stamps.isEmpty()) {
        y += 22;
        card.stamps = layoutStamps(s, y);
    }
    y += 22;
    card.quip = layoutQuip(s.quip, y);
    y += 20;
    card.footer = layoutFooter(s, options, card.id, y);
    y += 26;
    card.size = QSizeF(cardWidth, std::ceil(y));
    return card;
}
