// The tracking and Screen Time history cards.
#include "ui/screens/SettingsCards.h"

#include "core/app/AppModel.h"
#include "core/base/Counts.h"
#include "core/base/LinuxWording.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/Desktop.h"
#include "core/seams/FrontWindowAccess.h"
#include "core/seams/Settings.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/ItemIcon.h"
#include "ui/kit/NoticeBox.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"
#include "ui/screens/LiveDot.h"
#include "ui/screens/SettingsFigures.h"
#include "ui/screens/SettingsParts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pause and resume: the live dot and a word on a glass capsule.
class PauseButton : public QAbstractButton {
public:
    PauseButton(AnimationDriver& animation, QWidget* parent)
        : QAbstractButton(parent)
        , dot_(new LiveDot(animation, this))
    {
        setCursor(Qt::PointingHandCursor);
        KeyboardFocus::install(this, KeyboardFocus::Arrows::passOn, KeyboardFocus::Ring::capsule);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setPaused(bool paused)
    {
        setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        dot_->setActive(!paused);
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const qreal words = QFontMetricsF(font()).horizontalAdvance(text());
        return QSize(int(std::ceil(10 + LiveDot::side + 6 + words + 10)), 28);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        dot_->setGeometry(10, int((height() - LiveDot::side) / 2), int(LiveDot::side), int(LiveDot::side));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintGlassBackground(painter, capsulePath(QRectF(rect())));
        painter.setFont(font());
        painter.setPen(Theme::color(ThemeColor::ink, isDown() ? 0.6 : 1));
        const qreal x = 10 + LiveDot::side + 6;
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QFont font() const { return systemFont(12, QFont::DemiBold); }

    LiveDot* dot_;
};

// The installed browsers' icons, overlapping, and what website names do to
// them.
class BrowserRow : public QWidget {
public:
    explicit BrowserRow(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void set(const QStringList& browsers, bool on, const QString& caption)
    {
        browsers_ = browsers;
        on_ = on;
        caption_ = caption;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const qreal icons = browsers_.isEmpty() ? 0 : browsers_.size() * (circle - overlap) + overlap;
        const qreal text = QFontMetricsF(captionFont()).horizontalAdvance(caption_);
        return QSize(int(std::ceil(icons + (browsers_.isEmpty() ? 0 : captionGap) + text)), int(circle));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        qreal x = 0;
        painter.save();
        painter.setOpacity(on_ ? 1 : 0.4);
        for (const QString& id : browsers_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::color(ThemeColor::surface));
            painter.drawEllipse(QRectF(x, 0, circle, circle));
            ItemIcon(id, id, icon).paint(painter, QPointF(x + (circle - icon) / 2, (circle - icon) / 2));
            x += circle - overlap;
        }
        painter.restore();
        if (!browsers_.isEmpty())
            x += overlap + captionGap;
        painter.setFont(captionFont());
        painter.setPen(Theme::color(ThemeColor::muted));
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }

private:
    static QFont captionFont() { return systemFont(11); }
    static constexpr qreal circle = 30;
    static constexpr qreal icon = 26;
    static constexpr qreal overlap = 6;
    static constexpr qreal captionGap = 14;

    QStringList browsers_;
    bool on_ = false;
    QString caption_;
};

// A row with the card's title, room, and a control at the top right.
QHBoxLayout* titleRow(QWidget* title, QWidget* trailing)
{
    auto* row = new QHBoxLayout;
    row->addWidget(title, 0, Qt::AlignTop);
    row->addStretch();
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignTop);
    return row;
}

} // namespace

// --- Tracking --------------------------------------------------------------

TrackingCard::TrackingCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(14, parent)
    , services_(services)
{
    AppModel& model = services.model;
    title_ = new CardTitle(QStringLiteral("waveform.path.ecg"), QStringLiteral("Tracking"), QString(), this);
    auto* pause = new PauseButton(services.animation, this);
    pause_ = pause;
    connect(pause_, &QAbstractButton::clicked, this, [&model] {
        ActivityTracker& tracker = model.tracker();
        tracker.setPaused(!tracker.paused());
    });
    column()->addLayout(titleRow(title_, pause_));

    blind_ = new NoticeBox(QStringLiteral("eye.slash"), this);
    column()->addWidget(blind_);
    connect(&model, &AppModel::blindnessChanged, this, &TrackingCard::refresh);
    if (FrontWindowAccess* access = services.frontWindowAccess) {
        extensionButton_ = new AdaptiveButton(QLatin1String(SettingsFigures::extensionButton), true, this);
        extensionButton_->setControlSize(ControlSize::small);
        connect(extensionButton_, &QAbstractButton::clicked, this, &TrackingCard::turnOnExtension);
        extensionRow_ = new SettingRow(QStringLiteral("puzzlepiece.extension"), QStringLiteral("GNOME extension"),
            QString(), extensionButton_, this);
        column()->addWidget(extensionRow_);
        connect(access, &FrontWindowAccess::stateChanged, this, &TrackingCard::refresh);
    }

    websiteNames_ = new Switch(nullptr, &services.animation);
    websiteNames_->setChecked(model.settings().get(SettingKeys::websiteNames));
    connect(websiteNames_, &QAbstractButton::toggled, this, [this, &model](bool on) {
        model.settings().set(SettingKeys::websiteNames, on);
        // Turning names on asks the running browsers once, so any
        // permission question comes now rather than mid-work.
        if (on)
            model.tracker().requestBrowserAccess();
        refresh();
    });
    column()->addWidget(new SettingRow(QStringLiteral("globe"), QStringLiteral("Website names"),
        QStringLiteral("Host of the front tab only, never the page"), websiteNames_, this));

    browserRow_ = new BrowserRow(this);
    column()->addWidget(browserRow_);

    column()->addWidget(new SettingRow(QStringLiteral("moon.zzz.fill"), QStringLiteral("Breaks"),
        QStringLiteral("After 3 minutes without input. Video and calls keep counting."), nullptr, this));

    connect(&model.tracker(), &ActivityTracker::pausedChanged, this, &TrackingCard::refresh);
    refresh();
}

void TrackingCard::refresh()
{
    const AppModel& model = services_.model;
    const bool paused = model.tracker().paused();
    const std::optional<QString>& blindness = model.blindness();
    title_->setSubtitle(SettingsFigures::trackingSubtitle(paused, blindness.has_value()));
    if (blindness)
        blind_->setTexts(Workspace::blindnessTitle(), *blindness);
    blind_->setVisible(blindness.has_value());
    if (const FrontWindowAccess* access = services_.frontWindowAccess) {
        const FrontWindowAccess::State state = access->state();
        extensionRow_->setSubtitle(extensionError_.isEmpty() || state != FrontWindowAccess::State::off
                ? SettingsFigures::extensionSubtitle(state)
                : extensionError_);
        extensionButton_->setVisible(state == FrontWindowAccess::State::off);
    }
    static_cast<PauseButton*>(pause_)->setPaused(paused);
    const bool on = model.settings().get(SettingKeys::websiteNames);
    {
        const QSignalBlocker quiet(websiteNames_);
        websiteNames_->setChecked(on);
    }
    browsers_ = SettingsFigures::installedBrowsers(services_.workspace);
    static_cast<BrowserRow*>(browserRow_)->set(browsers_, on, browserCaption());
}

void TrackingCard::turnOnExtension()
{
    FrontWindowAccess* access = services_.frontWindowAccess;
    if (!access)
        return;
    QString error;
    extensionError_ = access->turnOn(&error) ? QString() : error;
    refresh();
}

QString TrackingCard::browserCaption() const
{
    return SettingsFigures::browserCaption(websiteNames_->isChecked(), browsers_.size());
}

// --- Screen Time history ---------------------------------------------------

HistoryCard::HistoryCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(14, parent)
    , services_(services)
{
    title_ = new CardTitle(
        QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Screen Time history"), QString(), this);
    auto* trailing = new QWidget(this);
    auto* stack = new QHBoxLayout(trailing);
    stack->setContentsMargins(0, 0, 0, 0);
    import_ = new AdaptiveButton(QString(), false, trailing);
    connect(import_, &QAbstractButton::clicked, this, &HistoryCard::importHistory);
    spinner_ = new ThemedText(QStringLiteral("Importing\u2026"), systemFont(12), ThemeColor::muted, trailing);
    stack->addWidget(import_);
    stack->addWidget(spinner_);
    column()->addLayout(titleRow(title_, trailing));

    resultLine_ = new ThemedText(QString(), systemFont(12, QFont::Medium), ThemeColor::accentText, this);
    resultLine_->setWrapping(true);
    column()->addWidget(resultLine_);

    // Where the history could not be read: show where it belongs, and try
    // again once the user has put it there.
    guide_ = new QWidget(this);
    auto* guide = new QVBoxLayout(guide_);
    guide->setContentsMargins(0, 0, 0, 0);
    guide->setSpacing(8);
    auto* explanation = new ThemedText(
        QStringLiteral("Quorlane could not read the usage history. Its folder opens in Files; put a readable copy "
                       "there, then check again."),
        systemFont(12), ThemeColor::muted, guide_);
    explanation->setWrapping(true);
    guide->addWidget(explanation);
    auto* buttons = new QHBoxLayout;
    auto* show = new AdaptiveButton(QStringLiteral("Show the folder"), false, guide_);
    show->setSymbol(QStringLiteral("folder"));
    connect(show, &QAbstractButton::clicked, this, [this] {
        if (services_.folders)
            ScreenTimeImporter::openFullDiskAccessSettings(*services_.folders);
    });
    auto* again = new AdaptiveButton(QStringLiteral("Check again"), false, guide_);
    connect(again, &QAbstractButton::clicked, this, &HistoryCard::importHistory);
    buttons->addWidget(show);
    buttons->addWidget(again);
    buttons->addStretch();
    guide->addLayout(buttons);
    column()->addWidget(guide_);
    refresh();
}

void HistoryCard::refresh()
{
    const qint64 count = services_.model.db().screenTimeCount();
    title_->setSubtitle(SettingsFigures::historySubtitle(count));
    import_->setText(SettingsFigures::importButtonTitle(count));
    import_->setEnabled(QFileInfo::exists(ScreenTimeImporter::sourcePath()));
    import_->setVisible(!importing_);
    spinner_->setVisible(importing_);
    const QString text = resultText();
    resultLine_->setText(text);
    resultLine_->setColor(
        result_ && result_->kind == ScreenTimeImporter::Result::imported ? ThemeColor::accentText : ThemeColor::muted);
    resultLine_->setVisible(!text.isEmpty());
    guide_->setVisible(result_ && result_->kind == ScreenTimeImporter::Result::needsFullDiskAccess);
}

QString HistoryCard::resultText() const
{
    if (!result_)
        return QString();
    switch (result_->kind) {
    case ScreenTimeImporter::Result::imported:
        return QStringLiteral("\u2713 Imported ") + formatCount(result_->count, QStringLiteral("session"));
    case ScreenTimeImporter::Result::unavailable:
        return linuxWording(QStringLiteral("No Screen Time history on this version of macOS."));
    case ScreenTimeImporter::Result::needsFullDiskAccess:
        break;
    }
    return QString();
}

void HistoryCard::importHistory()
{
    if (importing_)
        return;
    importing_ = true;
    refresh();
    // The import blocks while it copies and reads the history: the spinner
    // is drawn first.
    QTimer::singleShot(0, this, &HistoryCard::runImport);
}

void HistoryCard::runImport()
{
    AppModel& model = services_.model;
    result_ = ScreenTimeImporter::run(model.db(), services_.clock, services_.workspace);
    importing_ = false;
    if (result_->kind == ScreenTimeImporter::Result::imported)
        model.historyImported();
    else
        model.refresh();
    refresh();
}
