#include "ui/card/ShareComposer.h"

#include "core/base/Formatters.h"
#include "core/seams/FileOpener.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "ui/card/ShareCanvas.h"
#include "ui/card/ShareComposerParts.h"
#include "ui/card/ShareRender.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ScrollPage.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"
#include "ui/kit/WindowFit.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The column behind the options, with the divider along its left edge.
class ControlsColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 20, 22));
        p.fillRect(QRect(0, 0, 1, height()), shareWhite(0.1));
    }
};

// The action bar's ground, with the divider along its top edge.
class ActionBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(QRect(0, 0, width(), 1), shareWhite(0.1));
    }
};

QWidget* section(const QString& title, QWidget* content, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(
        new ShareLabel(title.toUpper(), trackedFont(systemFont(10, QFont::DemiBold), 1.2), shareWhite(0.45), box));
    content->setParent(box);
    column->addWidget(content);
    return box;
}

// A glyph (its outline's size) and two lines: "Story" over "1080 × 1920".
void paintFormatContent(QPainter& p, const QRectF& box, const QColor& fg, ShareSize size)
{
    const QSizeF glyph = size == ShareSize::story ? QSizeF(10, 17) : QSizeF(12, 14);
    const QRectF outline(
        box.left() + 0.65, box.center().y() - glyph.height() / 2 + 0.65, glyph.width() - 1.3, glyph.height() - 1.3);
    p.setPen(QPen(shareWhite(0.7 * fg.alphaF()), 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline, 2, 2);
    const QFont name = systemFont(12, QFont::DemiBold), pixels = monoDigitFont(9);
    const qreal nameHeight = QFontMetricsF(name).height(), pixelsHeight = QFontMetricsF(pixels).height();
    const qreal x = box.left() + glyph.width() + 8;
    const qreal top = box.center().y() - (nameHeight + pixelsHeight) / 2;
    p.setFont(name);
    p.setPen(fg);
    p.drawText(QRectF(x, top, box.right() - x, nameHeight), Qt::AlignLeft | Qt::AlignVCenter, ShareSizes::name(size));
    QColor faint = fg;
    faint.setAlphaF(fg.alphaF() * 0.5);
    p.setFont(pixels);
    p.setPen(faint);
    p.drawText(QRectF(x, top + nameHeight, box.right() - x, pixelsHeight), Qt::AlignLeft | Qt::AlignVCenter,
        ShareSizes::pixelsText(size));
}

// The paper's name as its button shows it.
QString paperName(Paper paper)
{
    return paper == Paper::classic ? QStringLiteral("Classic") : QStringLiteral("Carbon");
}

// The paper's swatch and its name.
void paintPaperContent(QPainter& p, const QRectF& box, const QColor& fg, Paper paper)
{
    const QRectF swatch(box.left(), box.center().y() - 8, 12, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(shareMiniPaper(paper));
    p.drawRoundedRect(swatch, 2, 2);
    p.setPen(QPen(shareWhite(0.25), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(swatch.adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
    const QString name = paperName(paper);
    p.setFont(systemFont(12, QFont::DemiBold));
    p.setPen(fg);
    p.drawText(QRectF(swatch.right() + 8, box.top(), box.right() - swatch.right() - 8, box.height()),
        Qt::AlignLeft | Qt::AlignVCenter, name);
}

void askWithFileDialog(QWidget* window, const QString& suggestedName, std::function<void(const QString&)> done)
{
    auto* dialog = new QFileDialog(window, QStringLiteral("Save…"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PNG image (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->setDirectory(shareSaveFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
    dialog->selectFile(suggestedName);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done](const QString& path) {
        if (!path.isEmpty())
            done(path);
    });
    // Over the composer only, as a sheet is: the rest of the app goes on.
    dialog->open();
}

} // namespace

QString shareSaveFolder(const QString& pictures)
{
    // A desktop names a pictures folder even where none was ever made: the
    // dialog would open on a folder that is not there.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

ShareComposerWindow::ShareComposerWindow(
    const DaySummary& summary, const ShareComposerServices& services, QWidget* parent)
    : QWidget(parent)
    , summary_(summary)
    , services_(services)
{
    const Paper appPaper = services_.appPaper ? services_.appPaper() : Paper::carbon;
    style_ = services_.settings ? ShareStyle::load(*services_.settings, appPaper) : ShareStyle {};
    setFixedSize(windowWidth, windowHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    preview_ = new SharePreview(summary_, style_, this);
    row->addWidget(preview_, 1);
    row->addWidget(makeControls());

    // Escape closes, Return shares, wherever the focus is in the window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    for (const int key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, &ShareComposerWindow::share);
    }
    showStyle();
}

QWidget* ShareComposerWindow::makeControls()
{
    auto* column = new ControlsColumn(this);
    column->setFixedWidth(controlsWidth + 1);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(1, 0, 0, 0);
    stack->setSpacing(0);

    auto* scroll = new ScrollPage(column);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the options on the page, not to the page itself.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* sections = new QVBoxLayout(page);
    sections->setContentsMargins(22, 34, 22, 20);
    sections->setSpacing(22);

    // Header: the title and the day, and the round close button.
    auto* header = new QWidget(page);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(new ShareLabel(QStringLiteral("Share your card"), systemFont(17, QFont::Bold), Qt::white, header));
    words->addWidget(new ShareLabel(
        formatLongDay(localDateTime(summary_.dayStart).date()), systemFont(12), shareWhite(0.5), header));
    headerRow->addLayout(words, 1);
    auto* closeButton = new ShareCloseButton(header);
    connect(closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    headerRow->addWidget(closeButton, 0, Qt::AlignTop);
    sections->addWidget(header);
    // The window has no title bar of the window manager's: it moves by
    // its header.
    header_ = header;
    header->installEventFilter(this);

    // Format.
    auto* formats = new QWidget;
    auto* formatRow = new QHBoxLayout(formats);
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(8);
    for (const ShareSize size : ShareSizes::all()) {
        auto* button = new ShareOptionButton(
            [size](QPainter& p, const QRectF& box, const QColor& fg) { paintFormatContent(p, box, fg, size); },
            formats);
        button->setAccessibleName(ShareSizes::name(size));
        connect(button, &QAbstractButton::clicked, this, [this, size] {
            ShareStyle next = style_;
            next.size = size;
            setStyle(next);
        });
        formatButtons_[static_cast<size_t>(size)] = button;
        formatRow->addWidget(button);
    }
    sections->addWidget(section(QStringLiteral("Format"), formats, page));

    // Background: six swatches in three columns, in the top item's colour.
    auto* swatches = new QWidget;
    auto* grid = new QGridLayout(swatches);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const std::optional<Line> top = shareTopLine(summary_);
    const std::optional<QString> iconKey = top ? std::optional<QString>(top->key) : std::nullopt;
    const QColor tint = shareTint(summary_);
    int index = 0;
    for (const ShareBackground background : ShareBackgrounds::all()) {
        auto* swatch = new ShareSwatch(background, tint, iconKey, swatches);
        connect(swatch, &QAbstractButton::clicked, this, [this, background] {
            ShareStyle next = style_;
            next.background = background;
            setStyle(next);
        });
        swatches_[static_cast<size_t>(index)] = swatch;
        grid->addWidget(swatch, index / 3, index % 3);
        ++index;
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    sections->addWidget(section(QStringLiteral("Background"), swatches, page));

    // Paper.
    auto* papers = new QWidget;
    auto* paperRow = new QHBoxLayout(papers);
    paperRow->setContentsMargins(0, 0, 0, 0);
    paperRow->setSpacing(8);
    for (const Paper paper : { Paper::classic, Paper::carbon }) {
        auto* button = new ShareOptionButton(
            [paper](QPainter& p, const QRectF& box, const QColor& fg) { paintPaperContent(p, box, fg, paper); },
            papers);
        button->setAccessibleName(paperName(paper));
        connect(button, &QAbstractButton::clicked, this, [this, paper] {
            ShareStyle next = style_;
            next.paper = paper;
            setStyle(next);
        });
        paperButtons_[static_cast<size_t>(paper)] = button;
        paperRow->addWidget(button);
    }
    sections->addWidget(section(QStringLiteral("Paper"), papers, page));

    // Card: the three switches.
    auto* toggles = new QWidget;
    auto* toggleColumn = new QVBoxLayout(toggles);
    toggleColumn->setContentsMargins(0, 0, 0, 0);
    toggleColumn->setSpacing(10);
    const auto toggleRow = [&](const QString& title, const QString& subtitle, bool ShareStyle::*field) {
        auto* row = new ShareToggleRow(title, subtitle, toggles);
        connect(row->toggle(), &QAbstractButton::toggled, this, [this, field](bool on) {
            ShareStyle next = style_;
            next.*field = on;
            setStyle(next);
        });
        toggleColumn->addWidget(row);
        return row;
    };
    headlineRow_ = toggleRow(
        QStringLiteral("Headline"), QStringLiteral("Your total, big, above the card"), &ShareStyle::headline);
    tiltRow_ = toggleRow(
        QStringLiteral("Tilt"), QStringLiteral("Rest it at an angle, like it was just torn off"), &ShareStyle::tilt);
    shareCopyRow_ = toggleRow(
        QStringLiteral("Categories only"), QStringLiteral("Hide app and site names"), &ShareStyle::shareCopy);
    sections->addWidget(section(QStringLiteral("Card"), toggles, page));

    // Caption: as typed, empty included.
    caption_ = new ShareCaptionField;
    caption_->edit()->setAccessibleName(QStringLiteral("Caption"));
    connect(caption_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        ShareStyle next = style_;
        next.caption = text;
        setStyle(next);
    });
    sections->addWidget(section(QStringLiteral("Caption"), caption_, page));
    sections->addStretch(1);

    scroll->setWidget(page);
    // The scroll area fills what it shows with the light palette's window
    // colour; the column's own dark ground must show through.
    page->setAutoFillBackground(false);
    scroll->setPalette(Theme::palette(Appearance::dark));
    scroll->setAutoFillBackground(false);
    stack->addWidget(scroll, 1);
    stack->addWidget(makeActionBar());
    return column;
}

QWidget* ShareComposerWindow::makeActionBar()
{
    auto* bar = new ActionBar;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    message_ = new ShareLabel(QString(), systemFont(11), QColor(255, 138, 128), bar);
    message_->hide();
    column->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const auto button = [&](const QString& title, const QString& symbol, bool prominent) {
        auto* b = new DarkPainted<AdaptiveButton>(title, prominent, bar);
        b->setSymbol(symbol);
        b->setControlSize(ControlSize::large);
        // A point smaller than the large size's type, so "Save…" fits a
        // third of the column whole.
        b->setLabelFont(systemFont(12, QFont::Medium));
        b->setStretchesLabel(true);
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(b, 1);
        return b;
    };
    copyButton_ = button(QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), false);
    saveButton_ = button(QStringLiteral("Save…"), QStringLiteral("arrow.down.to.line"), false);
    shareButton_ = button(QStringLiteral("Share"), QStringLiteral("square.and.arrow.up"), true);
    shareButton_->setToolTip(QStringLiteral("Open the image in your image viewer, to pass it on from there"));
    connect(copyButton_, &QAbstractButton::clicked, this, &ShareComposerWindow::copy);
    connect(saveButton_, &QAbstractButton::clicked, this, &ShareComposerWindow::save);
    connect(shareButton_, &QAbstractButton::clicked, this, &ShareComposerWindow::share);
    column->addLayout(row);
    return bar;
}

ShareOptionButton* ShareComposerWindow::formatButton(ShareSize size) const
{
    return formatButtons_[static_cast<size_t>(size)];
}

ShareOptionButton* ShareComposerWindow::paperButton(Paper paper) const
{
    return paperButtons_[static_cast<size_t>(paper)];
}

ShareSwatch* ShareComposerWindow::swatch(ShareBackground background) const
{
    return swatches_[static_cast<size_t>(background)];
}

void ShareComposerWindow::setStyle(const ShareStyle& style)
{
    if (style == style_)
        return;
    style_ = style;
    if (services_.settings)
        style_.save(*services_.settings);
    showStyle();
    Q_EMIT styleChanged();
}

void ShareComposerWindow::showStyle()
{
    for (const ShareSize size : ShareSizes::all())
        formatButton(size)->setSelected(style_.size == size);
    for (const Paper paper : { Paper::classic, Paper::carbon })
        paperButton(paper)->setSelected(style_.paper == paper);
    for (ShareSwatch* swatch : swatches_)
        swatch->setChoice(style_);
    headlineRow_->toggle()->setChecked(style_.headline);
    tiltRow_->toggle()->setChecked(style_.tilt);
    shareCopyRow_->toggle()->setChecked(style_.shareCopy);
    // Only a change from elsewhere reaches the field: retyping its own text
    // would move the cursor under the user's hands.
    if (caption_->edit()->text() != style_.caption) {
        caption_->edit()->setText(style_.caption);
        // A caption longer than the field reads from its start, as typed,
        // not from its end where setting the text leaves the cursor.
        caption_->edit()->home(false);
    }
    preview_->setStyle(style_);
}

void ShareComposerWindow::setCopied(bool copied)
{
    copied_ = copied;
    copyButton_->setText(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    copyButton_->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void ShareComposerWindow::copy()
{
    const QImage picture = ShareRender::image(summary_, style_);
    const std::optional<QByteArray> png = ShareRender::encodePng(picture);
    if (!png)
        return;
    // The PNG as it is, for programs that take image/png, and the picture,
    // which the clipboard offers in the other image types too.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
    setCopied(true);
    // Every copy turns its own confirmation back; none is cancelled.
    if (services_.timers)
        services_.timers->after(copiedFor, this, [this] { setCopied(false); });
}

void ShareComposerWindow::save()
{
    const QString name = ShareRender::fileName(summary_, style_.size);
    const QPointer<ShareComposerWindow> window(this);
    const auto done = [window](const QString& path) {
        if (window)
            window->finishSave(path);
    };
    if (services_.pickSavePath)
        services_.pickSavePath(this, name, done);
    else
        askWithFileDialog(this, name, done);
}

void ShareComposerWindow::finishSave(const QString& path)
{
    if (path.isEmpty())
        return;
    // The style of this moment, not of when Save was pressed.
    const std::optional<QByteArray> png = ShareRender::png(summary_, style_);
    std::optional<QString> error;
    if (!png)
        error = QStringLiteral("the image could not be made");
    else
        error = ShareRender::writeFile(path, *png);
    if (error) {
        message_->setText(QStringLiteral("Not saved: ") + *error + QStringLiteral(". Any file there is unchanged."));
        message_->show();
    } else {
        message_->setText(QString());
        message_->hide();
    }
}

QString ShareComposerWindow::saveMessage() const
{
    return message_->text();
}

void ShareComposerWindow::share()
{
    const std::optional<QByteArray> png = ShareRender::png(summary_, style_);
    if (!png)
        return;
    const std::optional<QString> path
        = ShareRender::writePrivateFile(ShareRender::fileName(summary_, style_.size), *png);
    if (path && services_.opener)
        services_.opener->openFile(*path);
}

void ShareComposerWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(12, 12, 14));
}

ShareComposer::ShareComposer(const ShareComposerServices& services, QObject* parent)
    : QObject(parent)
    , services_(services)
{
}

ShareComposer::~ShareComposer()
{
    delete window_;
}

bool ShareComposerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            if (QWindow* handle = windowHandle(); handle && handle->startSystemMove())
                return true;
            dragFrom_ = press->globalPosition().toPoint() - pos();
        }
    } else if (watched == header_ && event->type() == QEvent::MouseMove && dragFrom_) {
        // Where the window system cannot move it, the window follows the
        // pointer itself.
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - *dragFrom_);
        return true;
    } else if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
        dragFrom_.reset();
    }
    return QWidget::eventFilter(watched, event);
}

void ShareComposer::open(const DaySummary& summary)
{
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    auto* window = new ShareComposerWindow(summary, services_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Share your card"));
    // Its own header carries the title and the close button: no title bar,
    // so no second title and nothing to minimise or maximise.
    window->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
    // On the screen of the window it was asked from, whole within what the
    // desktop's panels leave: a smaller screen gets a smaller composer, whose
    // preview scales down and whose options scroll over the buttons.
    const QWidget* from = QApplication::activeWindow();
    const QScreen* screen = from ? from->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const WindowFit fit = fitWindow(screen->availableGeometry(), QMargins(),
            QSize(ShareComposerWindow::windowWidth, ShareComposerWindow::windowHeight), ShareComposerWindow::leastSize,
            screen->devicePixelRatio());
        window->setFixedSize(fit.size);
        window->move(fit.position);
    }
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}
