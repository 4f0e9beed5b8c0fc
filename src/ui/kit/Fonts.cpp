#include "ui/kit/Fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

void setLogicalPixelSize(QFont& font, qreal pixels)
{
    font.setPixelSize(pixels >= 1 && pixels < 4096 ? static_cast<int>(std::floor(pixels + 0.5)) : 1);
}

QFont systemFont(qreal size, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(systemFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    setLogicalPixelSize(font, size);
    return font;
}

QFont monoDigitFont(qreal size, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(monospacedFamily));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setWeight(weight);
    setLogicalPixelSize(font, size);
    return font;
}

namespace {

double digitCell(const QFont& font)
{
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

// Runs of digits and of everything else, in order.
template <typename Visit> void forEachRun(const QString& text, Visit visit)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const bool digits = text[start].isDigit();
        qsizetype end = start + 1;
        while (end < text.size() && text[end].isDigit() == digits)
            ++end;
        visit(QStringView(text).mid(start, end - start), digits);
        start = end;
    }
}

} // namespace

qreal tabularTextWidth(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    double width = 0;
    forEachRun(text, [&](QStringView run, bool digits) {
        width += digits ? cell * double(run.size()) : metrics.horizontalAdvance(run.toString());
    });
    return width;
}

void drawTabularText(QPainter& painter, const QRectF& rect, Qt::Alignment align, const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    const double cell = digitCell(font);
    const double width = tabularTextWidth(font, text);
    double x = rect.left();
    if (align & Qt::AlignRight)
        x = rect.right() - width;
    else if (align & Qt::AlignHCenter)
        x = rect.center().x() - width / 2;
    painter.save();
    painter.setFont(font);
    forEachRun(text, [&](QStringView run, bool digits) {
        if (!digits) {
            const QString piece = run.toString();
            const double advance = metrics.horizontalAdvance(piece);
            painter.drawText(
                QRectF(x, rect.top(), advance + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, piece);
            x += advance;
            return;
        }
        for (QChar digit : run) {
            painter.drawText(
                QRectF(x, rect.top(), cell, rect.height()), Qt::AlignHCenter | Qt::AlignVCenter, QString(digit));
            x += cell;
        }
    });
    painter.restore();
}

QFont trackedFont(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

bool familyResolved(const QFont& font)
{
    return QFontInfo(font).family().compare(font.family(), Qt::CaseInsensitive) == 0;
}

QString missingFontsNote()
{
    QStringList missing;
    if (!familyResolved(systemFont(13)))
        missing << QString::fromLatin1(systemFamily);
    if (!familyResolved(monoDigitFont(13)))
        missing << QString::fromLatin1(monospacedFamily);
    if (missing.isEmpty())
        return {};
    return QStringLiteral("Fonts not installed, text falls back to another face: ")
        + missing.join(QStringLiteral(", "));
}

namespace Theme {

const QFont& titleFont()
{
    static const QFont font = systemFont(22, QFont::Bold);
    return font;
}

const QFont& headingFont()
{
    static const QFont font = systemFont(15, QFont::DemiBold);
    return font;
}

const QFont& bodyFont()
{
    static const QFont font = systemFont(13);
    return font;
}

const QFont& labelFont()
{
    static const QFont font = systemFont(11, QFont::DemiBold);
    return font;
}

const QFont& heroFigureFont()
{
    static const QFont font = monoDigitFont(56, QFont::Medium);
    return font;
}

const QFont& figureFont()
{
    static const QFont font = monoDigitFont(20, QFont::Medium);
    return font;
}

const QFont& numberFont()
{
    static const QFont font = monoDigitFont(13);
    return font;
}

} // namespace Theme

QFont fontToFit(const QFont& font, const QString& text, qreal width, qreal smallest)
{
    QFont fitted = font;
    for (int pixels = font.pixelSize(); pixels > 0 && pixels >= smallest; --pixels) {
        fitted.setPixelSize(pixels);
        if (QFontMetricsF(fitted).horizontalAdvance(text) <= width)
            return fitted;
    }
    if (font.pixelSize() > 0)
        fitted.setPixelSize(std::max(1, std::min(font.pixelSize(), int(std::ceil(smallest)))));
    return fitted;
}

QString elidedAtWord(const QFont& font, const QString& text, qreal width)
{
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    for (qsizetype space = text.lastIndexOf(u' '); space > 0; space = text.lastIndexOf(u' ', space - 1)) {
        const QString shown = text.left(space).trimmed() + ellipsis;
        if (metrics.horizontalAdvance(shown) <= width && !text.left(space).trimmed().isEmpty())
            return shown;
    }
    return metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

QStringList wrapTextLines(const QFont& font, const QString& text, qreal width)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    return lines;
}
