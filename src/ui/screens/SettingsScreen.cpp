#include "ui/screens/SettingsScreen.h"

#include "core/app/AppModel.h"
#include "core/base/LinuxWording.h"
#include "ui/kit/Fonts.h"
#include "ui/screens/ScreenColumn.h"
#include "ui/screens/SettingsCards.h"
#include "ui/screens/SettingsParts.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int pageSpacing = 16;

QFont headerTitleFont()
{
    QFont font = Theme::titleFont();
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return font;
}

} // namespace

SettingsScreen::SettingsScreen(const ScreenServices& services, QWidget* parent)
    : ScrollPage(parent)
    , services_(services)
{
    // The page: the column centred in whatever width the window gives.
    const ScreenColumn content = fillScreenColumn(this, { maximumColumn, QMargins(32, 6, 32, 40), pageSpacing });
    column_ = content.column;
    auto* stack = content.stack;
    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    header->setContentsMargins(0, 0, 0, 4);
    header->addWidget(new ThemedText(QStringLiteral("Settings"), headerTitleFont(), ThemeColor::ink, column_));
    header->addWidget(new ThemedText(
        linuxWording(QStringLiteral("Everything stays on this Mac.")), Theme::bodyFont(), ThemeColor::muted, column_));
    stack->addLayout(header);

    auto* first = new QHBoxLayout;
    first->setSpacing(pageSpacing);
    printer_ = new PrinterCard(services, column_);
    paper_ = new PaperCard(services, column_);
    first->addWidget(printer_, 1, Qt::AlignTop);
    first->addWidget(paper_, 0, Qt::AlignTop);
    stack->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(pageSpacing);
    auto* left = new QVBoxLayout;
    left->setSpacing(pageSpacing);
    tracking_ = new TrackingCard(services, column_);
    history_ = new HistoryCard(services, column_);
    general_ = new GeneralCard(services, column_);
    left->addWidget(tracking_);
    left->addWidget(history_);
    left->addWidget(general_);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setSpacing(pageSpacing);
    hidden_ = new HiddenCard(services, column_);
    ai_ = new AICard(services, column_);
    privacy_ = new PrivacyCard(services, column_);
    right->addWidget(hidden_);
    right->addWidget(ai_);
    right->addWidget(privacy_);
    right->addStretch();
    second->addLayout(left, 1);
    second->addLayout(right, 1);
    stack->addLayout(second);

    agents_ = new AgentsCard(services, column_);
    stack->addWidget(agents_);
    about_ = new AboutBlock(services, column_);
    stack->addWidget(about_);
    stack->addStretch();

    confirm_ = [this] { return askToDelete(); };
    connect(privacy_, &PrivacyCard::deleteAsked, this, &SettingsScreen::deleteEverything);

    AppModel& model = services.model;
    connect(&model, &AppModel::revisionChanged, this, &SettingsScreen::refresh);
    connect(&model, &AppModel::printMinutesChanged, printer_, &PrinterCard::refresh);
    connect(&model, &AppModel::dayEndsAtChanged, printer_, &PrinterCard::refresh);
    connect(&model, &AppModel::paperChanged, paper_, &PaperCard::refresh);
    // The cards come from the store's worker after the refresh that asked.
    connect(&model, &AppModel::cardsChanged, privacy_, &PrivacyCard::refresh);
    connect(&model, &AppModel::erased, this, [this](const EraseResult& result) {
        privacy_->setOutcome(AppModel::eraseOutcome(result));
        refresh();
    });
}

void SettingsScreen::refresh()
{
    printer_->refresh();
    paper_->refresh();
    tracking_->refresh();
    history_->refresh();
    general_->refresh();
    hidden_->refresh();
    ai_->refresh();
    privacy_->refresh();
}

bool SettingsScreen::askToDelete()
{
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("Delete all Quorlane data?"));
    box.setText(QStringLiteral("Delete all Quorlane data?"));
    box.setInformativeText(linuxWording(
        QStringLiteral("Every session, item and quorlane is removed from this Mac. This can't be undone.")));
    QPushButton* erase = box.addButton(QStringLiteral("Delete everything"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == erase;
}

void SettingsScreen::deleteEverything()
{
    if (!confirm_ || !confirm_())
        return;
    // The dialog is gone at once; the card says the erase is under way, and
    // its end (erased) says how it went.
    privacy_->setOutcome(QString());
    services_.model.beginDeleteAll();
}
