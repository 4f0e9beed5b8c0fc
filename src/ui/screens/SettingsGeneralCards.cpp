// The general, hidden-from-cards and privacy cards and the about block.
#include "ui/screens/SettingsCards.h"

#include "core/app/AppModel.h"
#include "core/app/LoginItem.h"
#include "core/base/LinuxWording.h"
#include "core/seams/FolderOpener.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/BrandMarks.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/Switch.h"
#include "ui/kit/Theme.h"
#include "ui/screens/SettingsFigures.h"
#include "ui/screens/SettingsParts.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

// --- General ---------------------------------------------------------------

GeneralCard::GeneralCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(14, parent)
    , services_(services)
{
    AppModel& model = services.model;
    column()->addWidget(new CardTitle(QStringLiteral("gearshape.fill"), QStringLiteral("General"), std::nullopt, this));

    login_ = new Switch(nullptr, &services.animation);
    connect(login_, &QAbstractButton::toggled, this, [this, &model](bool on) {
        model.setLaunchAtLogin(on);
        // The switch shows the autostart entry as it is, so a change the
        // desktop refused flips back.
        refresh();
    });
    loginRow_ = new SettingRow(
        QStringLiteral("power"), QStringLiteral("Start at login"), loginSubtitle(std::nullopt), login_, this);
    column()->addWidget(loginRow_);

    taskbar_ = new Switch(nullptr, &services.animation);
    connect(taskbar_, &QAbstractButton::toggled, this, [&model](bool on) { model.setShowInDock(on); });
    column()->addWidget(new SettingRow(QStringLiteral("dock.rectangle"), linuxWording(QStringLiteral("Show in Dock")),
        linuxWording(QStringLiteral("While the window is open. Off: menu bar only")), taskbar_, this));

    connect(&model, &AppModel::launchAtLoginChanged, this, &GeneralCard::refresh);
    connect(&model, &AppModel::showInDockChanged, this, &GeneralCard::refresh);
    refresh();
}

void GeneralCard::refresh()
{
    const QSignalBlocker quietLogin(login_);
    const QSignalBlocker quietTaskbar(taskbar_);
    const bool login = services_.model.launchAtLogin();
    login_->setChecked(login);
    taskbar_->setChecked(services_.model.showInDock());
    // A run from the build folder while an installed copy starts at login
    // says which one the login starts.
    std::optional<QString> other;
    if (const std::optional<QString> named = LoginItem::registeredExecutable(); login && named
        && QFileInfo(*named).canonicalFilePath()
            != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        other = named;
    loginRow_->setSubtitle(loginSubtitle(other));
}

QString GeneralCard::loginSubtitle(const std::optional<QString>& otherCopy)
{
    if (otherCopy)
        return QStringLiteral("Starts the copy at %1").arg(*otherCopy);
    return QStringLiteral("So no part of the day goes unrecorded");
}

// --- Hidden from cards -----------------------------------------------------

HiddenCard::HiddenCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(14, parent)
    , services_(services)
{
    title_ = new CardTitle(QStringLiteral("eye.slash.fill"), QStringLiteral("Hidden from cards"), QString(), this);
    column()->addWidget(title_);
    placeholder_ = new HiddenPlaceholder(this);
    column()->addWidget(placeholder_);
    chips_ = new FlowChips({}, this);
    column()->addWidget(chips_);
    refresh();
}

bool HiddenCard::showsPlaceholder() const
{
    return !placeholder_->isHidden();
}

void HiddenCard::refresh()
{
    const QList<ItemInfo> hidden = SettingsFigures::hiddenItems(services_.model.items());
    QStringList keys;
    for (const ItemInfo& item : hidden)
        keys << item.key;
    title_->setSubtitle(SettingsFigures::hiddenSubtitle(hidden.isEmpty()));
    placeholder_->setVisible(hidden.isEmpty());
    chips_->setVisible(!hidden.isEmpty());
    if (keys == shown_)
        return;
    shown_ = keys;
    QList<QWidget*> chips;
    for (const ItemInfo& item : hidden) {
        auto* chip = new HiddenItemChip(item.key, item.name);
        connect(chip, &HiddenItemChip::unhide, this, &HiddenCard::unhide);
        chips << chip;
    }
    chips_->setChips(chips);
}

void HiddenCard::unhide(const QString& key)
{
    // The chip goes with the refresh; a refused write leaves it, and the
    // model says why.
    AppModel& model = services_.model;
    const auto item = model.items().constFind(key);
    if (item != model.items().cend())
        model.setItemHidden(key, item->name, item->kind, false);
}

// --- Privacy & data --------------------------------------------------------

namespace {

// "0 BYTES SENT ANYWHERE".
class NothingSent : public QWidget {
public:
    explicit NothingSent(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF zero(zeroFont());
        const QFontMetricsF words(wordsFont());
        const qreal wordsWidth = std::max(
            words.horizontalAdvance(QStringLiteral("BYTES SENT")), words.horizontalAdvance(QStringLiteral("ANYWHERE")));
        return QSize(int(std::ceil(zero.horizontalAdvance(QStringLiteral("0")) + gap + wordsWidth + 4)),
            int(std::ceil(zero.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFontMetricsF zero(zeroFont());
        const QFontMetricsF words(wordsFont());
        // Both lines of words sit on the figure's baseline, as a first-text-
        // baseline row puts them.
        const qreal baseline = zero.ascent();
        painter.setFont(zeroFont());
        painter.setPen(Theme::color(ThemeColor::ink));
        painter.drawText(QPointF(0, baseline), QStringLiteral("0"));
        const qreal x = zero.horizontalAdvance(QStringLiteral("0")) + gap;
        painter.setFont(wordsFont());
        painter.setPen(Theme::color(ThemeColor::accentText));
        painter.drawText(QPointF(x, baseline - words.lineSpacing()), QStringLiteral("BYTES SENT"));
        painter.drawText(QPointF(x, baseline), QStringLiteral("ANYWHERE"));
    }

private:
    static QFont zeroFont()
    {
        QFont font = monoDigitFont(44, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, -1.5);
        return font;
    }
    static QFont wordsFont()
    {
        QFont font = monoDigitFont(10, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
        return font;
    }
    static constexpr qreal gap = 8;
};

} // namespace

PrivacyCard::PrivacyCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(16, parent)
    , services_(services)
{
    column()->addWidget(new CardTitle(QStringLiteral("lock.fill"), QStringLiteral("Privacy & data"),
        QStringLiteral("One file. No account. No servers."), this));
    column()->addWidget(new NothingSent(this));

    auto* stats = new QHBoxLayout;
    stats->setSpacing(0);
    onDisk_ = new DataTile(QStringLiteral("ON DISK"), this);
    keptSince_ = new DataTile(QStringLiteral("KEPT SINCE"), this);
    cards_ = new DataTile(QStringLiteral("CARDS"), this);
    stats->addWidget(onDisk_);
    stats->addStretch();
    stats->addWidget(keptSince_);
    stats->addStretch();
    stats->addWidget(cards_);
    column()->addLayout(stats);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    showFolder_ = new AdaptiveButton(linuxWording(QStringLiteral("Show in Finder")), false, this);
    showFolder_->setSymbol(QStringLiteral("folder"));
    showFolder_->setLabelFont(systemFont(12, QFont::Medium));
    showFolder_->setEnabled(services.folders != nullptr);
    connect(showFolder_, &QAbstractButton::clicked, this, [this] {
        if (services_.folders && !services_.folders->openFolder(Database::folder()))
            setOutcome(QStringLiteral("The file manager could not be asked to open ") + Database::folder());
    });
    delete_ = new TextButton(QStringLiteral("Delete all data"), QStringLiteral("trash"), systemFont(12, QFont::Medium),
        ThemeColor::alert, this);
    connect(delete_, &QAbstractButton::clicked, this, &PrivacyCard::deleteAsked);
    buttons->addWidget(showFolder_);
    buttons->addStretch();
    buttons->addWidget(delete_);
    column()->addLayout(buttons);

    outcome_ = new ThemedText(QString(), systemFont(11.5), ThemeColor::alert, this);
    outcome_->setWrapping(true);
    outcome_->hide();
    column()->addWidget(outcome_);
    erasing_ = new ThemedText(QStringLiteral("Deleting all data…"), systemFont(11.5), ThemeColor::muted, this);
    erasing_->hide();
    column()->addWidget(erasing_);
    connect(&services.model, &AppModel::erasingChanged, this, &PrivacyCard::refresh);
    refresh();
}

void PrivacyCard::refresh()
{
    const AppModel& model = services_.model;
    onDisk_->setValue(SettingsFigures::byteCountText(SettingsFigures::folderBytes(Database::folder())));
    keptSince_->setValue(SettingsFigures::keptSinceText(model.db().firstStart()));
    cards_->setValue(QString::number(model.cards().size()));
    erasing_->setVisible(model.erasing());
    delete_->setEnabled(!model.erasing());
}

void PrivacyCard::setOutcome(const QString& text)
{
    outcome_->setText(text);
    outcome_->setVisible(!text.isEmpty());
}

QString PrivacyCard::outcome() const
{
    return outcome_->isHidden() ? QString() : outcome_->text();
}

// --- About -----------------------------------------------------------------

namespace {

class Logo : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawLogo(painter, QRectF(rect()));
    }
};

} // namespace

AboutBlock::AboutBlock(const ScreenServices& services, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    row->addWidget(new Logo(this));
    version_ = new ThemedText(SettingsFigures::versionText(QCoreApplication::applicationVersion()),
        monoDigitFont(12, QFont::DemiBold), ThemeColor::ink, this);
    row->addWidget(version_);
    row->addWidget(new ThemedText(QStringLiteral("\u00b7 quorlane.app"), monoDigitFont(12), ThemeColor::muted, this));
    if (QAction* check = services.checkForUpdates) {
        update_ = new TextButton(
            QStringLiteral("Check for Updates\u2026"), QString(), systemFont(12), ThemeColor::accentText, this);
        update_->setEnabled(check->isEnabled());
        connect(check, &QAction::changed, update_, [this, check] { update_->setEnabled(check->isEnabled()); });
        connect(update_, &QAbstractButton::clicked, check, &QAction::trigger);
        row->addWidget(update_);
    }
    row->addStretch();
    column->addLayout(row);

    auto* credits = new ThemedText(QStringLiteral("Made for one person, one desktop, and nobody else's servers."),
        systemFont(11.5), ThemeColor::muted, this);
    column->addWidget(credits, 0, Qt::AlignHCenter);
}

QString AboutBlock::version() const
{
    return version_->text();
}
