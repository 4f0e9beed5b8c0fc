#include "ui/kit/KitGallery.h"

#include "core/base/LinuxWording.h"
#include "core/theme/ThemePalette.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Every palette colour: a swatch, its name and its value here.
class SwatchGrid : public QWidget {
public:
    static constexpr int columns = 2;
    static constexpr int cellWidth = 250;
    static constexpr int cellHeight = 38;

    QSize sizeHint() const override
    {
        const int rows = (static_cast<int>(themeColorTable().size()) + columns - 1) / columns;
        return { columns * cellWidth, rows * cellHeight };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont name = systemFont(12.5, QFont::Medium);
        const QFont value = monoDigitFont(11);
        int i = 0;
        for (const ThemeColorEntry& entry : themeColorTable()) {
            const QPointF cell((i % columns) * cellWidth, (i / columns) * cellHeight);
            const QRectF swatch(cell + QPointF(0, 5), QSizeF(28, 28));
            p.setPen(QPen(Theme::color(ThemeColor::hairline), 1));
            p.setBrush(Theme::color(entry.color));
            p.drawPath(continuousRoundedRect(swatch.adjusted(0.5, 0.5, -0.5, -0.5), 7));
            p.setPen(Theme::color(ThemeColor::ink));
            p.setFont(name);
            p.drawText(QRectF(cell.x() + 38, cell.y() + 4, cellWidth - 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
                QString::fromLatin1(entry.name));
            p.setPen(Theme::color(ThemeColor::muted));
            p.setFont(value);
            p.drawText(QRectF(cell.x() + 38, cell.y() + 20, cellWidth - 40, 14), Qt::AlignLeft | Qt::AlignVCenter,
                Theme::color(entry.color).name(QColor::HexRgb).toUpper());
            ++i;
        }
    }
};

// The seven shared fonts, each with a sample in it and the face it found.
class TypeSamples : public QWidget {
public:
    struct Sample {
        const char* role;
        const QFont& font;
        const char* text;
    };

    QSize sizeHint() const override
    {
        int h = 0;
        for (const Sample& s : samples())
            h += lineHeight(s);
        return { 500, h };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFont caption = systemFont(11);
        qreal y = 0;
        for (const Sample& s : samples()) {
            const QFontInfo info(s.font);
            p.setFont(caption);
            p.setPen(Theme::color(ThemeColor::faint));
            p.drawText(QRectF(0, y, width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("%1 · %2 px · %3")
                    .arg(QLatin1String(s.role))
                    .arg(s.font.pixelSize())
                    .arg(info.family()));
            p.setFont(s.font);
            p.setPen(Theme::color(ThemeColor::ink));
            p.drawText(QRectF(0, y + 16, width(), lineHeight(s) - 22), Qt::AlignLeft | Qt::AlignVCenter,
                QString::fromUtf8(s.text));
            y += lineHeight(s);
        }
    }

private:
    static int lineHeight(const Sample& s) { return 22 + static_cast<int>(std::ceil(QFontMetricsF(s.font).height())); }

    static const std::vector<Sample>& samples()
    {
        static const std::vector<Sample> list = {
            { "titleFont", Theme::titleFont(), "Apps & Sites" },
            { "headingFont", Theme::headingFont(), "Hour by hour" },
            { "bodyFont", Theme::bodyFont(), "Quorlane is tracking. Your first numbers appear after a minute." },
            { "labelFont", Theme::labelFont(), "DAILY AVERAGE   PUNCH IN   MON TUE WED" },
            { "heroFigureFont", Theme::heroFigureFont(), "31h 05m" },
            { "figureFont", Theme::figureFont(), "4h 12m   $12.40   1.5M" },
            { "numberFont", Theme::numberFont(), "1h 05m   <1m   09:05   --:--   0:59" },
        };
        return list;
    }
};

// Every symbol of the table with its name.
class SymbolGrid : public QWidget {
public:
    static constexpr int columns = 8;
    static constexpr int cellWidth = 78;
    static constexpr int cellHeight = 50;

    QSize sizeHint() const override
    {
        const int rows = (static_cast<int>(symbolTable().size()) + columns - 1) / columns;
        return { columns * cellWidth, rows * cellHeight };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont caption = systemFont(9);
        const QFontMetricsF metrics(caption);
        int i = 0;
        for (const SymbolEntry& entry : symbolTable()) {
            const QRectF cell((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
            drawSymbol(p, QRectF(cell.left(), cell.top() + 2, cell.width(), 26), QString::fromLatin1(entry.name), 18,
                Theme::color(ThemeColor::ink));
            p.setFont(caption);
            p.setPen(Theme::color(ThemeColor::muted));
            p.drawText(QRectF(cell.left() + 2, cell.top() + 30, cell.width() - 4, 14),
                Qt::AlignHCenter | Qt::AlignVCenter,
                metrics.elidedText(QString::fromLatin1(entry.name), Qt::ElideMiddle, cell.width() - 4));
            ++i;
        }
    }
};

// Glass over the bloom: a floating panel with its rim, and the three small
// glass backgrounds (circle, capsule, rounded rectangle).
class GlassDemo : public QWidget {
public:
    QSize sizeHint() const override { return { 600, 150 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        p.setClipPath(continuousRoundedRect(rect(), 16));
        paintScreenBloom(p, rect());
        p.restore();

        const QRectF panel(16, 16, 250, 118);
        paintGlassPanel(p, panel, 18);
        p.setPen(Theme::color(ThemeColor::ink));
        p.setFont(Theme::headingFont());
        p.drawText(panel.adjusted(16, 14, -16, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Day brief"));
        p.setFont(Theme::bodyFont());
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(panel.adjusted(16, 40, -16, -10), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
            QStringLiteral("Glass panel, radius 18, with its rim over the screen bloom."));
        paintGlassRim(p, panel, 18);

        const QRectF circle(290, 24, 32, 32);
        paintGlassBackground(p, capsulePath(circle));
        drawSymbol(p, circle, u"xmark", 12, Theme::color(ThemeColor::ink), QFont::DemiBold);

        const QRectF capsule(336, 24, 124, 32);
        paintGlassBackground(p, capsulePath(capsule));
        p.setBrush(Theme::color(ThemeColor::accentText));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(capsule.left() + 14, capsule.center().y() - 3.5, 7, 7));
        p.setPen(Theme::color(ThemeColor::ink));
        p.setFont(systemFont(12, QFont::Medium));
        p.drawText(capsule.adjusted(28, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Recording"));

        const QRectF card(290, 72, 200, 62);
        paintGlassBackground(p, continuousRoundedRect(card, 12));
        drawSymbol(
            p, QRectF(card.left() + 10, card.top() + 10, 20, 20), u"terminal", 14, Theme::color(ThemeColor::orange));
        p.setPen(Theme::color(ThemeColor::ink));
        p.setFont(systemFont(12.5, QFont::Medium));
        p.drawText(QRectF(card.left() + 38, card.top() + 8, 150, 24), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("Claude Code"));
        p.setPen(Theme::color(ThemeColor::muted));
        p.setFont(systemFont(11));
        p.drawText(QRectF(card.left() + 38, card.top() + 30, 150, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("12 sessions this week"));
    }
};

// Paper panels as the screens use them: a stat tile and a plain card.
class PaperDemo : public QWidget {
public:
    QSize sizeHint() const override { return { 600, 112 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(0, 0, 190, 112);
        paintPaperPanel(p, tile, 16);
        const QRectF content = paperPanelContent(tile, 16);
        p.setFont(Theme::labelFont());
        p.setPen(Theme::color(ThemeColor::muted));
        p.drawText(QRectF(content.left(), content.top(), content.width(), 14), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("DAILY AVERAGE"));
        p.setFont(Theme::figureFont());
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(QRectF(content.left(), content.top() + 20, content.width(), 28), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("5h 48m"));
        p.setFont(systemFont(11.5));
        p.setPen(Theme::color(ThemeColor::faint));
        p.drawText(QRectF(content.left(), content.top() + 52, content.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("6 of 7 days on the clock"));

        // The category colours in a bar, as the screens stack them.
        const QRectF bar(214, 0, 380, 112);
        paintPaperPanel(p, bar, 20);
        const QRectF track = QRectF(bar.left() + 20, bar.top() + 52, bar.width() - 40, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(capsulePath(track));
        const qreal shares[] = { 0.46, 0.22, 0.18, 0.14 };
        qreal x = track.left();
        p.save();
        p.setClipPath(capsulePath(track));
        for (ItemCategory category : ItemCategory::allCases) {
            const qreal w = track.width() * shares[static_cast<int>(category)];
            p.setBrush(Theme::color(categoryThemeColor(category)));
            p.drawRect(QRectF(x, track.top(), w, track.height()));
            x += w;
        }
        p.restore();
        p.setFont(Theme::headingFont());
        p.setPen(Theme::color(ThemeColor::ink));
        p.drawText(QRectF(bar.left() + 20, bar.top() + 16, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("By category"));
        p.setFont(systemFont(11));
        x = track.left();
        for (ItemCategory category : ItemCategory::allCases) {
            p.setBrush(Theme::color(categoryThemeColor(category)));
            p.setPen(Qt::NoPen);
            p.drawPath(continuousRoundedRect(QRectF(x, track.bottom() + 16, 8, 8), 2));
            p.setPen(Theme::color(ThemeColor::muted));
            const QString name = category.displayName();
            const qreal w = QFontMetricsF(p.font()).horizontalAdvance(name);
            p.drawText(QRectF(x + 12, track.bottom() + 12, w + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, name);
            x += 12 + w + 14;
        }
    }
};

// A removable chip of a hidden item.
class HiddenChip : public QWidget {
public:
    explicit HiddenChip(const QString& name)
        : name_(name)
    {
    }
    QSize sizeHint() const override
    {
        return { static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(name_))) + 44, 28 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(capsulePath(rect()));
        p.setPen(Theme::color(ThemeColor::ink));
        p.setFont(font());
        p.drawText(QRectF(12, 0, width() - 36, height()), Qt::AlignLeft | Qt::AlignVCenter, name_);
        drawSymbol(p, QRectF(width() - 26, 0, 16, height()), u"xmark", 9, Theme::color(ThemeColor::muted), QFont::Bold);
    }

private:
    QFont font() const { return systemFont(12, QFont::Medium); }
    QString name_;
};

QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return holder;
}

AdaptiveButton* button(
    const QString& title, bool prominent, const QString& symbol = {}, ControlSize size = ControlSize::regular)
{
    auto* b = new AdaptiveButton(title, prominent);
    b->setSymbol(symbol);
    b->setControlSize(size);
    return b;
}

QWidget* buttonsBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The composer's action bar: three buttons of equal width.
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(8);
    for (AdaptiveButton* b : { button(QStringLiteral("Copy"), false, QStringLiteral("doc.on.doc"), ControlSize::large),
             button(QStringLiteral("Save…"), false, QStringLiteral("arrow.down.to.line"), ControlSize::large),
             button(QStringLiteral("Share"), true, QStringLiteral("square.and.arrow.up"), ControlSize::large) }) {
        b->setStretchesLabel(true);
        barLayout->addWidget(b, 1);
    }
    layout->addWidget(bar);
    auto* disabled = button(QStringLiteral("Check again"), false);
    disabled->setEnabled(false);
    layout->addWidget(row({ button(linuxWording(QStringLiteral("Show in Finder")), false, QStringLiteral("folder")),
        button(QStringLiteral("Open Quorlane"), true),
        button(QStringLiteral("Continue"), true, QStringLiteral("arrow.right")), disabled }));
    layout->addWidget(
        row({ button(QStringLiteral("Print today’s card"), false, QStringLiteral("printer.fill"), ControlSize::small),
            button(QStringLiteral("Pause"), false, QStringLiteral("pause.fill"), ControlSize::small),
            button(QStringLiteral("Resume"), true, QStringLiteral("play.fill"), ControlSize::small) }));
    return body;
}

QWidget* settingsBody()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    auto* login = new Switch;
    login->setChecked(true);
    layout->addWidget(new SettingRow(QStringLiteral("power"), QStringLiteral("Start at login"),
        QStringLiteral("So no part of the day goes unrecorded"), login));
    layout->addWidget(new SettingRow(QStringLiteral("dock.rectangle"), linuxWording(QStringLiteral("Show in Dock")),
        linuxWording(QStringLiteral("While the window is open. Off: menu bar only")), new Switch));
    layout->addWidget(new SettingRow(QStringLiteral("moon.zzz.fill"), QStringLiteral("Breaks"),
        QStringLiteral("After 3 minutes without input. Video and calls keep counting.")));
    layout->addWidget(new CardTitle(QStringLiteral("eye.slash"), QStringLiteral("Hidden from cards"),
        QStringLiteral("Still counted; folded into “+ N more”.")));
    QList<QWidget*> chips;
    for (const char* name :
        { "YouTube", "Slack", "news.ycombinator.com", "Steam", "reddit.com", "Spotify", "Mail", "x.com", "Podcasts" })
        chips.append(new HiddenChip(QString::fromUtf8(name)));
    layout->addWidget(new FlowChips(chips));
    return body;
}

} // namespace

PaperPanel* galleryCard(const QString& symbol, const QString& title, const QString& subtitle, QWidget* body)
{
    auto* panel = new PaperPanel(20, 20);
    panel->contentLayout()->setSpacing(16);
    panel->contentLayout()->addWidget(
        new CardTitle(symbol, title, subtitle.isEmpty() ? std::nullopt : std::optional<QString>(subtitle)));
    if (body)
        panel->contentLayout()->addWidget(body);
    return panel;
}

void paintGalleryPage(QPainter& painter, const QRect& rect, const QString& title, const QString& subtitleTail)
{
    painter.setRenderHint(QPainter::Antialiasing);
    paintScreenBloom(painter, rect);
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.setFont(Theme::titleFont());
    painter.drawText(QRectF(28, 20, 600, 30), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.setPen(Theme::color(ThemeColor::muted));
    painter.setFont(Theme::bodyFont());
    const QString appearance
        = Theme::appearance() == Appearance::dark ? QStringLiteral("Dark") : QStringLiteral("Light");
    painter.drawText(QRectF(28, 50, 600, 18), Qt::AlignLeft | Qt::AlignVCenter,
        appearance + QStringLiteral(" appearance") + subtitleTail);
}

KitGallery::KitGallery(QWidget* parent)
    : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(28, 24, 28, 28);
    page->setSpacing(18);

    auto* header = new QWidget;
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(2);
    header->setFixedHeight(44); // the title and subtitle are painted on the page
    page->addWidget(header);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(18);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->setSpacing(18);
    right->setSpacing(18);
    columns->addLayout(left);
    columns->addLayout(right);
    page->addLayout(columns, 1);

    left->addWidget(galleryCard(QStringLiteral("circle.hexagongrid.fill"), QStringLiteral("Colours"),
        QStringLiteral("Every theme colour and its value in this appearance"), new SwatchGrid));
    left->addWidget(galleryCard(QStringLiteral("doc.plaintext"), QStringLiteral("Type"),
        QStringLiteral("The seven shared fonts, in logical pixels"), new TypeSamples));
    left->addStretch(1);
    right->addWidget(galleryCard(QStringLiteral("square.grid.2x2"), QStringLiteral("Symbols"),
        QStringLiteral("Every symbol the views draw"), new SymbolGrid));
    auto* surfaces = new QWidget;
    auto* surfacesLayout = new QVBoxLayout(surfaces);
    surfacesLayout->setContentsMargins(0, 0, 0, 0);
    surfacesLayout->setSpacing(14);
    surfacesLayout->addWidget(new PaperDemo);
    surfacesLayout->addWidget(new GlassDemo);
    right->addWidget(galleryCard(QStringLiteral("rectangle.stack"), QStringLiteral("Surfaces"),
        QStringLiteral("Paper panels, glass and rim over the bloom"), surfaces));
    right->addWidget(galleryCard(QStringLiteral("hand.raised.fill"), QStringLiteral("Buttons"),
        QStringLiteral("Prominent and plain, three control sizes"), buttonsBody()));
    right->addWidget(
        galleryCard(QStringLiteral("gearshape.fill"), QStringLiteral("General"), QString(), settingsBody()));
    right->addStretch(1);
}

void KitGallery::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGalleryPage(p, rect(), QStringLiteral("Interface kit"), QStringLiteral(" · points are logical pixels"));
}
