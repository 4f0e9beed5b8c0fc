#include "ui/card/PrinterLayout.h"

#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace PrinterLayout {

namespace {

    constexpr double controlsTextSize = 12;
    // Between a label's symbol and its title.
    constexpr double labelSpacing = 4;
    constexpr double stackSpacing = 4;
    constexpr double barPadding = 4;
    constexpr double hintPadding = 10;
    constexpr double closePadding = 14;
    constexpr double closeHeight = 32;

} // namespace

Notch notchOf(const QRectF& screen, const QRectF& available)
{
    Notch notch;
    notch.screen = screen;
    notch.available = available;
    const double topPanel = available.top() - screen.top();
    if (topPanel > 0 && available.width() > 0)
        notch.menuBarH = topPanel;
    return notch;
}

QRectF panelFrame(const Notch& notch, QSizeF cardSize)
{
    const double width = cardSize.width() + 200;
    double height = 1.4 * cardSize.height() + notch.menuBarH + 80;
    // What would hang below the screen shows nowhere: a card falling away
    // leaves by the screen's edge all the same.
    if (notch.screen.height() > 0)
        height = std::min(height, notch.screen.height());
    return QRectF(notch.screen.center().x() - width / 2, notch.screen.top(), width, height);
}

double panelFloor(const Notch& notch)
{
    if (notch.available.height() > 0)
        return notch.available.bottom() - notch.screen.top();
    if (notch.screen.height() > 0)
        return notch.screen.height();
    return std::numeric_limits<double>::infinity();
}

double slotWidth(double cardWidth, double notchW, double openness)
{
    const double open = cardWidth + openSlotMargin;
    return std::max(0.0, notchW + (open - notchW) * openness);
}

QPainterPath slotPath(const QRectF& rect, double flare, double radius)
{
    const double minX = rect.left(), minY = rect.top(), maxX = rect.right(), maxY = rect.bottom();
    const double f = flare, r = radius;
    QPainterPath path;
    path.moveTo(minX, minY);
    path.quadTo(minX + f, minY, minX + f, minY + f);
    path.lineTo(minX + f, maxY - r);
    path.quadTo(minX + f, maxY, minX + f + r, maxY);
    path.lineTo(maxX - f - r, maxY);
    path.quadTo(maxX - f, maxY, maxX - f, maxY - r);
    path.lineTo(maxX - f, minY + f);
    path.quadTo(maxX - f, minY, maxX, minY);
    path.closeSubpath();
    return path;
}

Slot slotIn(double panelWidth, double menuBarH, double bodyWidth)
{
    Slot slot;
    const double frameWidth = bodyWidth + 2 * slotFlare;
    slot.frame = QRectF((panelWidth - frameWidth) / 2, 0, frameWidth, menuBarH + mouthGap);
    slot.outline = slotPath(slot.frame);
    const double lipWidth = std::max(bodyWidth - 40, 0.0);
    slot.lip = QRectF(slot.frame.center().x() - lipWidth / 2, slot.frame.bottom() - 4 - 3, lipWidth, 3);
    return slot;
}

QRectF cardRect(double panelWidth, QSizeF cardSize, double menuBarH, double revealed, double drag)
{
    const double top = menuBarH + mouthGap + revealed - cardSize.height() + drag;
    return QRectF((panelWidth - cardSize.width()) / 2, top, cardSize.width(), cardSize.height());
}

double cardTurn(bool tearing, double drag)
{
    return tearing ? drag / dragPerDegree : 0;
}

double dragForPull(double translation)
{
    const double t = translation > 0 ? translation : 0;
    return t < freePull ? t : freePull + (t - freePull) * pullResistance;
}

bool tearsAt(double drag, double cardHeight)
{
    return drag > tearShare * cardHeight;
}

QFont controlsFont()
{
    return systemFont(controlsTextSize, QFont::DemiBold);
}

Controls controls(const QFont& font)
{
    Controls c;
    c.shareTitle = QStringLiteral("Share");
    c.shareHelp = QStringLiteral("Share this card as an image");
    c.hint = QStringLiteral("Pull down to tear off");
    c.closeTitle = QStringLiteral("Close");
    c.closeHelp = QStringLiteral("File it to Quorlanes without tearing");

    const QFontMetricsF metrics(font);
    const double symbol = symbolBoxSide(controlsTextSize);
    const double textHeight = std::ceil(metrics.height());
    const auto capsuleWidth = [&](const QString& title, double padding) {
        return padding + symbol + labelSpacing + std::ceil(metrics.horizontalAdvance(title)) + padding;
    };
    const double shareWidth = capsuleWidth(c.shareTitle, closePadding);
    const double hintWidth = capsuleWidth(c.hint, hintPadding);
    const double closeWidth = capsuleWidth(c.closeTitle, closePadding);
    const double rowHeight = std::max(closeHeight, textHeight);
    const double middle = barPadding + rowHeight / 2;
    // A capsule with its symbol and title, starting at x.
    const auto capsule = [&](double x, double width, QRectF& box, QRectF& symbolBox, QRectF& titleBox) {
        box = QRectF(x, middle - closeHeight / 2, width, closeHeight);
        symbolBox = QRectF(x + closePadding, middle - symbol / 2, symbol, symbol);
        titleBox = QRectF(symbolBox.right() + labelSpacing, middle - textHeight / 2,
            width - 2 * closePadding - symbol - labelSpacing, textHeight);
    };

    double x = barPadding;
    capsule(x, shareWidth, c.share, c.shareSymbol, c.shareText);
    x += shareWidth + stackSpacing + hintPadding;
    c.hintSymbol = QRectF(x, middle - symbol / 2, symbol, symbol);
    x += symbol + labelSpacing;
    c.hintText = QRectF(x, middle - textHeight / 2, hintWidth - 2 * hintPadding - symbol - labelSpacing, textHeight);
    x = c.share.right() + stackSpacing + hintWidth + stackSpacing;
    capsule(x, closeWidth, c.close, c.closeSymbol, c.closeText);
    c.bar = QRectF(0, 0, c.close.right() + barPadding, rowHeight + 2 * barPadding);
    return c;
}

double controlsTop(double menuBarH, double cardHeight, double barHeight, double floorAt)
{
    const double mouth = menuBarH + mouthGap;
    const double underCard = mouth + cardHeight + controlsGap;
    const double lowest = floorAt - controlsGap - barHeight;
    return std::max(mouth + controlsGap, std::min(underCard, lowest));
}

} // namespace PrinterLayout
