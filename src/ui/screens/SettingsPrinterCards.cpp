// The printer and paper cards.
#include "ui/screens/SettingsCards.h"

#include "core/app/AppModel.h"
#include "core/base/LinuxWording.h"
#include "core/seams/Clock.h"
#include "core/seams/Settings.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/Switch.h"
#include "ui/screens/SettingsControls.h"
#include "ui/screens/SettingsFigures.h"
#include "ui/screens/SettingsParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SettingsCard::SettingsCard(int spacing, QWidget* parent)
    : PaperPanel(20, 20, parent)
{
    column()->setSpacing(spacing);
}

namespace {

QFont countdownFont()
{
    QFont font = monoDigitFont(26, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.8);
    return font;
}

// The countdown is a clock reading: it moves on every 30 s.
constexpr int countdownMs = 30 * 1000;

} // namespace

PrinterCard::PrinterCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(18, parent)
    , services_(services)
{
    AppModel& model = services.model;

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new CardTitle(QStringLiteral("printer.fill"), QStringLiteral("The printer"),
                            linuxWording(QStringLiteral("Your day prints out of the notch.")), this),
        0, Qt::AlignTop);
    titleRow->addStretch();
    testPrint_ = new AdaptiveButton(QStringLiteral("Test print"), false, this);
    testPrint_->setSymbol(QStringLiteral("play.fill"));
    testPrint_->setLabelFont(systemFont(12, QFont::DemiBold));
    connect(testPrint_, &QAbstractButton::clicked, this, [&model] { model.printTest(); });
    titleRow->addWidget(testPrint_, 0, Qt::AlignTop);
    column()->addLayout(titleRow);

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(36);
    auto* printsAt = new QVBoxLayout;
    printsAt->setSpacing(4);
    printsAt->addWidget(smallLabel(QStringLiteral("Prints at"), this));
    printTime_ = new PrintTimeButton(model.printMinutes(), this);
    // The chip's tint reaches past the text; its text lines up with the label.
    printsAt->addWidget(printTime_);
    printsAt->setContentsMargins(-8, 0, 0, 0);
    connect(
        printTime_, &PrintTimeButton::minutesPicked, this, [&model](int minutes) { model.setPrintMinutes(minutes); });
    auto* next = new QVBoxLayout;
    next->setSpacing(4);
    next->addWidget(smallLabel(QStringLiteral("Next card"), this));
    countdown_ = new ThemedText(QString(), countdownFont(), ThemeColor::ink, this);
    next->addWidget(countdown_);
    next->addStretch();
    timeRow->addLayout(printsAt);
    timeRow->addLayout(next);
    timeRow->addStretch();
    column()->addLayout(timeRow);

    auto* dayEndBlock = new QVBoxLayout;
    dayEndBlock->setSpacing(8);
    auto* dayEndTitle = new QHBoxLayout;
    dayEndTitle->addWidget(smallLabel(QStringLiteral("Day ends at"), this));
    dayEndTitle->addStretch();
    dayEndTitle->addWidget(new ThemedText(
        QStringLiteral("Late nights count toward the day before"), systemFont(11), ThemeColor::muted, this));
    dayEndBlock->addLayout(dayEndTitle);
    dayEnd_ = new DayEndPicker(model.dayEndsAt(), this);
    connect(dayEnd_, &DayEndPicker::hourPicked, this, [&model](int hour) { model.setDayEndsAt(hour); });
    dayEndBlock->addWidget(dayEnd_);
    column()->addLayout(dayEndBlock);

    column()->addWidget(new Divider(this));

    sound_ = new Switch(nullptr, &services.animation);
    sound_->setChecked(model.settings().get(SettingKeys::printSound));
    connect(sound_, &QAbstractButton::toggled, this,
        [&model](bool on) { model.settings().set(SettingKeys::printSound, on); });
    column()->addWidget(new SettingRow(QStringLiteral("speaker.wave.2.fill"), QStringLiteral("Printer sound"),
        QStringLiteral("A tick per line and a rip when you tear it off"), sound_, this));

    tick_.setInterval(countdownMs);
    connect(&tick_, &QTimer::timeout, this, &PrinterCard::refreshCountdown);
    tick_.start();
    refreshCountdown();
}

void PrinterCard::refresh()
{
    const AppModel& model = services_.model;
    printTime_->setMinutes(model.printMinutes());
    dayEnd_->setSelection(model.dayEndsAt());
    const QSignalBlocker quiet(sound_);
    sound_->setChecked(model.settings().get(SettingKeys::printSound));
    refreshCountdown();
}

QString PrinterCard::countdown() const
{
    return countdown_->text();
}

void PrinterCard::refreshCountdown()
{
    const double now = services_.clock.now();
    countdown_->setText(
        SettingsFigures::nextCardText(SettingsFigures::nextCardDate(now, services_.model.printMinutes()), now));
}

PaperCard::PaperCard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(16, parent)
    , services_(services)
{
    setFixedWidth(300);
    column()->addWidget(new CardTitle(QStringLiteral("doc.plaintext.fill"), QStringLiteral("Paper"),
        QStringLiteral("Stays paper in every theme."), this));
    auto* row = new QHBoxLayout;
    row->setSpacing(0); // the swatches carry the 12-point gap in their margins
    for (const Paper paper : { Paper::classic, Paper::carbon }) {
        auto* swatch = new PaperSwatch(paper, services.model.paper() == paper, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, paper] { services_.model.setPaper(paper); });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        swatches_ << swatch;
    }
    row->addStretch();
    column()->addLayout(row);
}

void PaperCard::refresh()
{
    for (PaperSwatch* swatch : swatches_)
        swatch->setSelected(swatch->paper() == services_.model.paper());
}
