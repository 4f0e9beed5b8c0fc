#include "ui/screens/PlaceholderScreen.h"

#include "ui/kit/BrandMarks.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QPainter>

namespace {

constexpr qreal inset = 28;
constexpr qreal titleHeight = 30;
constexpr qreal symbolSide = 36;
constexpr qreal noteWidth = 360;

} // namespace

PlaceholderLayout layoutPlaceholder(Screen screen, const QSizeF& size)
{
    PlaceholderLayout layout;
    layout.title = Screens::title(screen);
    layout.titleBox = QRectF(inset, 8, size.width() - 2 * inset, titleHeight);
    layout.symbol = Screens::icon(screen);
    layout.note = QStringLiteral("Nothing here yet");
    layout.message = QStringLiteral("This screen is still being built. Quorlane keeps recording meanwhile.");
    const qreal centreX = size.width() / 2;
    const qreal centreY = (size.height() + layout.titleBox.bottom()) / 2;
    layout.symbolBox = QRectF(centreX - symbolSide / 2, centreY - symbolSide - 14, symbolSide, symbolSide);
    layout.noteBox = QRectF(centreX - noteWidth / 2, layout.symbolBox.bottom() + 10, noteWidth, 20);
    layout.messageBox = QRectF(centreX - noteWidth / 2, layout.noteBox.bottom() + 4, noteWidth, 36);
    return layout;
}

PlaceholderScreen::PlaceholderScreen(Screen screen, QWidget* parent)
    : QWidget(parent)
    , screen_(screen)
{
}

void PlaceholderScreen::paintEvent(QPaintEvent*)
{
    const PlaceholderLayout layout = layoutPlaceholder(screen_, size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    painter.setFont(Theme::titleFont());
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(layout.titleBox, Qt::AlignLeft | Qt::AlignVCenter, layout.title);

    const QColor faint = Theme::color(ThemeColor::faint);
    if (screen_ == Screen::ai)
        drawAskDial(painter, layout.symbolBox, faint);
    else
        drawSymbol(painter, layout.symbolBox, layout.symbol, layout.symbolBox.height() * 0.8, faint);
    painter.setFont(Theme::headingFont());
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(layout.noteBox, Qt::AlignHCenter | Qt::AlignTop, layout.note);
    painter.setFont(Theme::bodyFont());
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.drawText(layout.messageBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, layout.message);
}
