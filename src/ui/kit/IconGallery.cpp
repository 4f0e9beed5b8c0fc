#include "ui/kit/IconGallery.h"

#include "ui/kit/ChartTooltip.h"
#include "ui/kit/FloatingTip.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/KitGallery.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct GalleryItem {
    const char* key;
    const char* name;
};

// Apps that a stock Debian desktop of this kind has installed, well-known
// apps and sites without an install, and items only a monogram can show.
const GalleryItem galleryItems[] = {
    { "org.chromium.Chromium", "Chromium" },
    { "vim", "Vim" },
    { "display-im6.q16", "ImageMagick" },
    { "python3.11", "Python 3.11" },
    { "openbox", "Openbox" },
    { "github.com", "github.com" },
    { "youtube.com", "youtube.com" },
    { "mail.google.com", "Gmail" },
    { "com.tinyspeck.slackmacgap", "Slack" },
    { "news.ycombinator.com", "Hacker News" },
    { "com.spotify.client", "Spotify" },
    { "claude.ai", "Claude" },
    { "x.com", "x.com" },
    { "example.org", "example.org" },
    { "org.gnome.Nautilus", "Files" },
    { "radio.example", "\U0001F3A7 Focus Radio" },
};

constexpr qreal iconSizes[] = { 14, 20, 26, 44 };

QString kindName(ItemIconKind kind)
{
    switch (kind) {
    case ItemIconKind::appIcon:
        return QStringLiteral("app icon");
    case ItemIconKind::brand:
        return QStringLiteral("brand mark");
    case ItemIconKind::monogram:
        break;
    }
    return QStringLiteral("monogram");
}

// Each item at the four sizes, with its name, key, kind and tint.
class IconTable : public QWidget {
public:
    static constexpr int rowHeight = 52;

    QSize sizeHint() const override { return { 620, rowHeight * static_cast<int>(std::size(galleryItems)) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont name = systemFont(13, QFont::Medium);
        const QFont small = monoDigitFont(10.5);
        int y = 0;
        for (const GalleryItem& item : galleryItems) {
            const QString key = QString::fromUtf8(item.key);
            const QString itemName = QString::fromUtf8(item.name);
            qreal x = 0;
            for (const qreal size : iconSizes) {
                ItemIcon(key, itemName, size).paint(p, QPointF(x, y + (44 - size) / 2 + 4));
                x += size + 14;
            }
            const ItemIconLayout layout = ItemIcon(key, itemName, 44).layout();
            p.setFont(name);
            p.setPen(Theme::color(ThemeColor::ink));
            p.drawText(QRectF(x + 6, y + 8, 220, 18), Qt::AlignLeft | Qt::AlignVCenter, itemName);
            p.setFont(small);
            p.setPen(Theme::color(ThemeColor::muted));
            p.drawText(QRectF(x + 6, y + 27, 300, 16), Qt::AlignLeft | Qt::AlignVCenter,
                key + QStringLiteral(" · ") + kindName(layout.kind));
            const QColor tint = ItemIcon::tint(key).current();
            const QRectF swatch(width() - 92, y + 14, 22, 22);
            p.setPen(Qt::NoPen);
            p.setBrush(tint);
            p.drawPath(continuousRoundedRect(swatch, 6));
            p.setPen(Theme::color(ThemeColor::muted));
            p.drawText(QRectF(swatch.right() + 8, y + 14, 70, 22), Qt::AlignLeft | Qt::AlignVCenter,
                tint.name(QColor::HexRgb).toUpper());
            y += rowHeight;
        }
    }
};

// A point a chart would anchor its tip at, marked so the caret can be
// checked against it.
class TipAnchor : public QWidget {
public:
    TipAnchor(QWidget* parent, QRect geometry, bool below, QPointF offset, ChartTooltip tip)
        : QWidget(parent)
        , below_(below)
        , offset_(offset)
        , tip_(std::move(tip))
    {
        setGeometry(geometry);
    }

    void publish() { publishFloatingTip(this, below_, offset_, makeTipView(tip_)); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::color(ThemeColor::track));
        p.drawPath(continuousRoundedRect(QRectF(rect()), 6));
        const QPointF point = QPointF(width() / 2.0, below_ ? height() : 0) + offset_;
        p.setBrush(Theme::color(ThemeColor::accent));
        p.drawEllipse(point, 2.5, 2.5);
    }

private:
    bool below_;
    QPointF offset_;
    ChartTooltip tip_;
};

TipRow swatchRow(ThemeColor color, const char* label, const char* value)
{
    return TipRow { {}, Theme::color(color), std::nullopt, QString::fromUtf8(label), QString::fromUtf8(value) };
}

TipRow iconRow(const char* key, const char* label, const char* value)
{
    return TipRow { {}, std::nullopt, QString::fromUtf8(key), QString::fromUtf8(label), QString::fromUtf8(value) };
}

// Tooltips as the views publish them: above and below their anchors, a
// caret moved off centre, a fixed width with a wrapping caption, rows with
// swatches and with icons, and outside text that must stay plain.
class TipStage : public QWidget {
public:
    explicit TipStage(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(520, 760);

        ChartTooltip hour;
        hour.title = QStringLiteral("14:00–15:00");
        hour.value = QStringLiteral("48m");
        hour.accent = Theme::color(ThemeColor::makeColor);
        hour.rows = { swatchRow(ThemeColor::makeColor, "Productivity", "31m"),
            swatchRow(ThemeColor::talkColor, "Social", "9m"), swatchRow(ThemeColor::scrollColor, "Entertainment", "6m"),
            swatchRow(ThemeColor::otherColor, "Other", "2m") };
        anchors_ << new TipAnchor(this, QRect(40, 190, 80, 60), false, { 30, 0 }, hour);

        ChartTooltip day;
        day.title = QStringLiteral("Tue");
        day.value = QStringLiteral("4h 12m");
        day.accent = Theme::color(ThemeColor::talkColor);
        anchors_ << new TipAnchor(this, QRect(330, 120, 120, 40), false, {}, day);

        ChartTooltip more;
        more.title = QStringLiteral("Other apps");
        more.value = QStringLiteral("2h 10m");
        more.accent = Theme::color(ThemeColor::accent);
        more.caretUp = true;
        TipRow rest { {}, Theme::color(ThemeColor::faint, 0.4), std::nullopt, QStringLiteral("and 3 more"), QString() };
        more.rows = { iconRow("github.com", "GitHub", "42m"), iconRow("youtube.com", "YouTube", "31m"),
            iconRow("org.chromium.Chromium", "Chromium", "25m"), iconRow("com.tinyspeck.slackmacgap", "Slack", "18m"),
            iconRow("example.org", "<b>example.org</b> & co", "9m"), rest };
        anchors_ << new TipAnchor(this, QRect(300, 250, 160, 50), true, {}, more);

        ChartTooltip focus;
        focus.title = QStringLiteral("Focus");
        focus.value = QStringLiteral("3h 05m");
        focus.caption
            = QStringLiteral("Longest stretch without switching: 52 minutes in the editor, from 09:10 to 10:02.");
        focus.accent = Theme::color(ThemeColor::accentText);
        focus.width = 210;
        focus.caretX = -60;
        anchors_ << new TipAnchor(this, QRect(20, 520, 60, 40), false, { 60, 0 }, focus);

        ChartTooltip tile;
        tile.title = QStringLiteral("Entertainment");
        tile.value = QStringLiteral("1h 02m");
        tile.caption = QStringLiteral("youtube.com · 38% · 214 visits all time");
        tile.accent = ItemIcon::tint(QStringLiteral("youtube.com")).current();
        tile.caretUp = true;
        anchors_ << new TipAnchor(this, QRect(280, 600, 140, 40), true, {}, tile);
    }

    void publish()
    {
        for (TipAnchor* anchor : anchors_)
            anchor->publish();
    }

private:
    QList<TipAnchor*> anchors_;
};

} // namespace

IconGallery::IconGallery(QWidget* parent)
    : QWidget(parent)
{
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(28, 84, 28, 28);
    page->setSpacing(18);
    page->addWidget(galleryCard(QStringLiteral("square.grid.2x2"), QStringLiteral("Item icons"),
                        QStringLiteral("14, 20, 26 and 44 points; the tint on the right"), new IconTable),
        0, Qt::AlignTop);
    auto* stage = new TipStage;
    page->addWidget(galleryCard(QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("Tooltips"),
                        QStringLiteral("Published to the window's tip host; dots mark the anchors"), stage),
        0, Qt::AlignTop);
    // Last, so it lies over the cards.
    new FloatingTipHost(this);
    QTimer::singleShot(0, stage, [stage] { stage->publish(); });
}

void IconGallery::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintGalleryPage(p, rect(), QStringLiteral("Icons and tooltips"), QString());
}
