#include "ui/shell/AppActions.h"

#include "core/app/AppModel.h"
#include "core/app/Commands.h"
#include "core/app/Updater.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

AppActions::AppActions(AppModel& model, Updater& updater, std::function<void()> showWindow,
    std::function<QWidget*()> dialogParent, QObject* parent)
    : QObject(parent)
    , model_(model)
    , updater_(updater)
    , dialogParent_(std::move(dialogParent))
{
    openWindow_ = new QAction(QStringLiteral("Open Quorlane"), this);
    connect(openWindow_, &QAction::triggered, this, [showWindow = std::move(showWindow)] { showWindow(); });

    printToday_ = new QAction(QStringLiteral("Print Today\u2019s Card"), this);
    printToday_->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(printToday_, &QAction::triggered, this, [this] { Commands::printToday(model_); });
    connect(&model_, &AppModel::todayChanged, this, &AppActions::updatePrint);
    connect(&model_, &AppModel::onboardedChanged, this, &AppActions::updatePrint);
    updatePrint();

    for (Screen s : Screens::all()) {
        // Screen names are plain text: "Apps & Sites" has no mnemonic.
        QString title = Screens::title(s);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* action = new QAction(title, this);
        action->setShortcut(QKeySequence(Commands::screenShortcut(s)));
        connect(action, &QAction::triggered, this, [this, s] { model_.setScreen(s); });
        screens_.append(action);
    }

    checkForUpdates_ = new QAction(QStringLiteral("Check for Updates\u2026"), this);
    connect(checkForUpdates_, &QAction::triggered, this, [this] {
        checkAsked_ = true;
        updater_.checkForUpdates();
    });
    connect(&updater_, &Updater::canCheckChanged, this, &AppActions::updateCheck);
    connect(&updater_, &Updater::checked, this, &AppActions::showUpdateResult);
    updateCheck();

    quit_ = new QAction(QStringLiteral("Quit Quorlane"), this);
    quit_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    quit_->setMenuRole(QAction::QuitRole);
    connect(quit_, &QAction::triggered, this, [] { QCoreApplication::quit(); });
}

QAction* AppActions::screen(Screen screen) const
{
    return screens_.at(Screens::all().indexOf(screen));
}

void AppActions::updatePrint()
{
    printToday_->setEnabled(Commands::canPrintToday(model_));
}

void AppActions::updateCheck()
{
    checkForUpdates_->setEnabled(updater_.canCheck());
}

void AppActions::fillMenuBar(QMenuBar& bar) const
{
    QMenu* app = bar.addMenu(QStringLiteral("Quorlane"));
    app->addAction(checkForUpdates_);
    app->addSeparator();
    app->addAction(quit_);
    // The feed address may have been set since the menu was last opened.
    connect(app, &QMenu::aboutToShow, &updater_, &Updater::refreshCanCheck);

    QMenu* card = bar.addMenu(QStringLiteral("Card"));
    card->addAction(printToday_);
    card->addSeparator();
    for (QAction* action : screens_)
        card->addAction(action);
}

void AppActions::fillTrayMenu(QMenu& menu) const
{
    menu.addAction(openWindow_);
    menu.addAction(printToday_);
    menu.addSeparator();
    menu.addAction(checkForUpdates_);
    menu.addSeparator();
    menu.addAction(quit_);
    connect(&menu, &QMenu::aboutToShow, &updater_, &Updater::refreshCanCheck);
}

void AppActions::showUpdateResult()
{
    if (!std::exchange(checkAsked_, false))
        return;
    auto* box = new QMessageBox(dialogParent_ ? dialogParent_() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(QStringLiteral("Check for Updates"));
    box->setTextFormat(Qt::PlainText);
    box->setText(updater_.message());
    box->setIcon(updater_.state() == Updater::State::failed ? QMessageBox::Warning : QMessageBox::Information);
    const QUrl page = updater_.releasePage();
    if (updater_.state() == Updater::State::available && !page.isEmpty()) {
        QPushButton* open = box->addButton(QStringLiteral("Open Release Page"), QMessageBox::AcceptRole);
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        // The page was checked to be an http or https address.
        connect(open, &QPushButton::clicked, box, [page] { QDesktopServices::openUrl(page); });
    } else {
        box->addButton(QMessageBox::Ok);
    }
    box->open();
}
