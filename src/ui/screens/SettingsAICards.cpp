// The AI and agents cards.
#include "ui/screens/SettingsCards.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModel.h"
#include "core/base/LinuxWording.h"
#include "core/mcp/MCPLauncher.h"
#include "core/seams/LanguageModel.h"
#include "core/seams/LoopbackAddress.h"
#include "core/seams/Settings.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/Switch.h"
#include "ui/screens/SettingsFigures.h"
#include "ui/screens/SettingsParts.h"

#include <QClipboard>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringListModel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int serverFieldWidth = 170;

// How to start a server, for someone who has none running.
const QString noServerText
    = QStringLiteral("No model server answers on this computer. Start one, then come back here:\n"
                     "Ollama: ollama serve, then ollama pull qwen2.5:7b\n"
                     "llama.cpp: llama-server --jinja -hf Qwen/Qwen2.5-7B-Instruct-GGUF");

// A field's offers drop down as soon as the user brings the focus to it
// empty (Tab, a shortcut, a click), not only once something is typed; the
// focus coming back with the window, or from the list itself as it closes,
// leaves them closed.
class OfferOnFocus : public QObject {
public:
    OfferOnFocus(QLineEdit* field, QCompleter* completer)
        : QObject(field)
        , field_(field)
        , completer_(completer)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == field_ && event->type() == QEvent::FocusIn && broughtByUser(static_cast<QFocusEvent*>(event))
            && field_->text().isEmpty() && completer_->model()->rowCount() > 0) {
            completer_->setCompletionPrefix(QString());
            completer_->complete();
        }
        return false;
    }

private:
    static bool broughtByUser(const QFocusEvent* event)
    {
        return cameByKeyboard(event) || event->reason() == Qt::MouseFocusReason;
    }

    QLineEdit* field_;
    QCompleter* completer_;
};

QCompleter* offers(QLineEdit* field, const QStringList& items)
{
    auto* completer = new QCompleter(new QStringListModel(items, field), field);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    field->setCompleter(completer);
    new OfferOnFocus(field, completer);
    return completer;
}

QStringList offered(const QCompleter* completer)
{
    return static_cast<const QStringListModel*>(completer->model())->stringList();
}

} // namespace

// --- AI --------------------------------------------------------------------

AICard::AICard(const ScreenServices& services, QWidget* parent)
    : SettingsCard(14, parent)
    , services_(services)
{
    Settings& settings = services.model.settings();
    column()->addWidget(new CardTitle(QStringLiteral("dollarsign.circle.fill"), QStringLiteral("AI"),
        QStringLiteral("Plans for API value, and limit alerts"), this));
    noPlan_ = new ThemedText(linuxWording(QStringLiteral("No Claude Code or Codex plan found on this Mac.")),
        systemFont(11.5), ThemeColor::muted, this);
    noPlan_->setWrapping(true);
    column()->addWidget(noPlan_);
    plans_ = new QVBoxLayout;
    plans_->setContentsMargins(0, 0, 0, 0);
    plans_->setSpacing(14);
    column()->addLayout(plans_);

    alerts_ = new Switch(nullptr, &services.animation);
    alerts_->setChecked(settings.get(SettingKeys::aiLimitAlerts));
    // The desktop's notifications need no permission: turning alerts on asks
    // nothing.
    connect(alerts_, &QAbstractButton::toggled, this,
        [&settings](bool on) { settings.set(SettingKeys::aiLimitAlerts, on); });
    column()->addWidget(new SettingRow(QStringLiteral("bell.badge"), QStringLiteral("Limit alerts"),
        QStringLiteral("At 80% and 95% of a plan limit, and when it resets"), alerts_, this));

    server_ = new SettingField(QStringLiteral("127.0.0.1:8080"), serverFieldWidth, this);
    server_->setText(SettingsFigures::serverFieldText(settings.get(SettingKeys::modelServer)));
    connect(server_, &QLineEdit::textEdited, this, &AICard::serverEdited);
    connect(server_, &QLineEdit::editingFinished, this, &AICard::serverFinished);
    column()->addWidget(new SettingRow(QStringLiteral("chevron.left.forwardslash.chevron.right"),
        QStringLiteral("Local model server"), QStringLiteral("For Ask; on this computer only"), server_, this));
    refusal_ = new ThemedText(QString(), systemFont(11), ThemeColor::alert, this);
    refusal_->setWrapping(true);
    refusal_->hide();
    column()->addWidget(refusal_);
    status_ = new ThemedText(QString(), systemFont(11), ThemeColor::muted, this);
    status_->setWrapping(true);
    status_->hide();
    column()->addWidget(status_);

    finder_ = new ThemedText(QString(), systemFont(11), ThemeColor::muted, this);
    finder_->setWrapping(true);
    finder_->hide();
    column()->addWidget(finder_);
    // Offered as typed: the field is narrow, and the scheme is added anyway.
    QStringList usual;
    for (const KnownModelServer& known : knownModelServers())
        usual.append(QUrl(known.address).authority());
    addresses_ = offers(server_, usual);
    // Picking an offer is an edit of the field like typing it.
    connect(addresses_, qOverload<const QString&>(&QCompleter::activated), this, [this] {
        serverEdited();
        serverFinished();
    });

    modelName_ = new SettingField(QStringLiteral("model name"), serverFieldWidth, this);
    modelName_->setText(settings.get(SettingKeys::modelName));
    connect(modelName_, &QLineEdit::textEdited, this,
        [&settings](const QString& text) { settings.set(SettingKeys::modelName, text.trimmed()); });
    column()->addWidget(new SettingRow(QStringLiteral("circle.hexagongrid.fill"), QStringLiteral("Model"),
        QStringLiteral("As the server names it"), modelName_, this));
    models_ = offers(modelName_, {});
    connect(models_, qOverload<const QString&>(&QCompleter::activated), this,
        [&settings](const QString& text) { settings.set(SettingKeys::modelName, text.trimmed()); });

    if (LanguageModel* model = services.languageModel) {
        connect(model, &LanguageModel::serversFound, this, &AICard::serversFound);
        connect(model, &LanguageModel::modelsChanged, this, &AICard::modelsListed);
        connect(model, &LanguageModel::availabilityChanged, this, &AICard::showServerStatus);
        connect(model, &LanguageModel::checkingChanged, this, &AICard::showServerStatus);
        // Reading it starts a check of the server set, which lists its models.
        model->availability();
        modelsListed();
        showServerStatus();
        finder_->setText(QStringLiteral("Looking for a model server on this computer\u2026"));
        finder_->show();
        model->findServers();
    }

    if (AIUsageStore* store = services.aiUsage) {
        connect(store, &AIUsageStore::plansChanged, this, &AICard::rebuildPlans);
        // Read once if nothing has been read yet; later visits show what the
        // store holds.
        if (!store->loadedOnce())
            store->refresh();
    }
    rebuildPlans();
}

void AICard::refresh()
{
    const QSignalBlocker quiet(alerts_);
    alerts_->setChecked(services_.model.settings().get(SettingKeys::aiLimitAlerts));
}

bool AICard::showsNoPlan() const
{
    return !noPlan_->isHidden();
}

void AICard::rebuildPlans()
{
    for (SettingRow* row : planRows_)
        delete row;
    planRows_.clear();
    const QList<AIPlan> plans = services_.aiUsage ? services_.aiUsage->plans() : QList<AIPlan>();
    noPlan_->setVisible(plans.isEmpty());
    for (const AIPlan& plan : plans) {
        auto* field = new PlanPriceField(
            plan.tool, SettingsFigures::planPlaceholder(plan), services_.model.settings(), nullptr);
        auto* row = new SettingRow(QStringLiteral("creditcard"), SettingsFigures::planTitle(plan),
            SettingsFigures::planCaption(plan), field, this);
        plans_->addWidget(row);
        planRows_ << row;
    }
}

QString AICard::finderText() const
{
    return finder_->isHidden() ? QString() : finder_->text();
}

QStringList AICard::offeredAddresses() const
{
    return offered(addresses_);
}

QStringList AICard::offeredModels() const
{
    return offered(models_);
}

void AICard::serversFound(const QStringList& answering)
{
    LanguageModel* model = services_.languageModel;
    if (answering.isEmpty()) {
        // A server of the user's own elsewhere on this computer needs no
        // advice.
        const bool ownAnswers = model && model->availability() == ModelAvailability::available;
        finder_->setText(noServerText);
        finder_->setVisible(!ownAnswers);
        return;
    }
    // With nothing set, the first server that answers is the one Ask uses.
    if (server_->text().trimmed().isEmpty()) {
        server_->setText(QUrl(answering.first()).authority());
        serverEdited();
        serverFinished();
    }
    QStringList names;
    for (const KnownModelServer& known : knownModelServers()) {
        if (answering.contains(known.address))
            names.append(QStringLiteral("%1 at %2").arg(known.name, QUrl(known.address).authority()));
    }
    finder_->setText(QStringLiteral("Answering on this computer: ") + names.join(QStringLiteral(", ")) + u'.');
    finder_->show();
}

void AICard::modelsListed()
{
    const QStringList listed = services_.languageModel ? services_.languageModel->models() : QStringList();
    static_cast<QStringListModel*>(models_->model())->setStringList(listed);
    modelName_->setPlaceholderText(listed.isEmpty() ? QStringLiteral("model name") : listed.first());
    showServerStatus();
}

QString AICard::serverStatus() const
{
    return status_->isHidden() ? QString() : status_->text();
}

void AICard::showServerStatus()
{
    LanguageModel* model = services_.languageModel;
    // While an address is being typed, nothing is said about the last one.
    if (!model || editing_)
        return;
    const QString stored = services_.model.settings().get(SettingKeys::modelServer);
    const ModelAvailability availability = model->availability();
    const QString text = stored.isEmpty() ? QString()
                                          : SettingsFigures::serverStatusText(SettingsFigures::serverFieldText(stored),
                                              model->checking(), availability, model->models(), model->callsTools());
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
    // The advice on starting a server is done with once the user's answers.
    if (availability == ModelAvailability::available && finder_->text() == noServerText)
        finder_->hide();
}

QString AICard::serverRefusal() const
{
    return refusal_->isHidden() ? QString() : refusal_->text();
}

void AICard::serverEdited()
{
    // An address that is not this computer's own is never kept: Ask stays
    // off until one is.
    const LoopbackAddress::Check check = LoopbackAddress::check(server_->text());
    services_.model.settings().set(SettingKeys::modelServer, check.url ? check.url->toString() : QString());
    if (check.refusal.isEmpty())
        refusal_->hide();
    // What the row said was about the address before.
    editing_ = true;
    status_->hide();
}

void AICard::serverFinished()
{
    serverEdited();
    editing_ = false;
    const LoopbackAddress::Check check = LoopbackAddress::check(server_->text());
    refusal_->setText(check.refusal);
    refusal_->setVisible(!check.refusal.isEmpty());
    // Shown as kept, whole in the narrow field.
    if (check.url)
        server_->setText(SettingsFigures::serverFieldText(services_.model.settings().get(SettingKeys::modelServer)));
    // Reading the availability checks a changed address at once; the row
    // follows the check.
    if (LanguageModel* model = services_.languageModel) {
        model->availability();
        showServerStatus();
    }
}

// --- Agents ----------------------------------------------------------------

namespace {

const QString jsonID = QStringLiteral("cursor");
const QString tomlID = QStringLiteral("codex");

AdaptiveButton* copyButton(QWidget* parent)
{
    auto* button = new AdaptiveButton(QString(), false, parent);
    button->setLabelFont(systemFont(12, QFont::DemiBold));
    return button;
}

} // namespace

AgentsCard::AgentsCard(const ScreenServices&, QWidget* parent)
    : SettingsCard(14, parent)
{
    column()->addWidget(new CardTitle(QStringLiteral("link"), QStringLiteral("Agents"),
        QStringLiteral("Claude, Codex and Cursor can ask about your time."), this));
    // Building a snippet writes the launcher script afresh, so what is
    // shown always names a script that is there.
    json_ = new SnippetView(this);
    json_->setSource(MCPServer::configJSON());
    column()->addWidget(json_);
    jsonCopy_ = copyButton(this);
    connect(jsonCopy_, &QAbstractButton::clicked, this, [this] { copy(jsonID); });
    column()->addWidget(jsonCopy_, 0, Qt::AlignLeft);
    toml_ = new SnippetView(this);
    toml_->setSource(MCPServer::configTOML());
    column()->addWidget(toml_);
    tomlCopy_ = copyButton(this);
    connect(tomlCopy_, &QAbstractButton::clicked, this, [this] { copy(tomlID); });
    column()->addWidget(tomlCopy_, 0, Qt::AlignLeft);
    auto* note = new ThemedText(QStringLiteral("Paste the first into Cursor, Claude Desktop, or Claude Code. Paste "
                                               "the second into Codex's config."),
        systemFont(11), ThemeColor::muted, this);
    note->setWrapping(true);
    column()->addWidget(note);

    copyReset_.setSingleShot(true);
    copyReset_.setInterval(confirmMs);
    connect(&copyReset_, &QTimer::timeout, this, &AgentsCard::clearCopied);
    relabel();
}

void AgentsCard::copy(const QString& id)
{
    const QString text = id == jsonID ? MCPServer::configJSON() : MCPServer::configTOML();
    (id == jsonID ? json_ : toml_)->setSource(text);
    QGuiApplication::clipboard()->setText(text);
    copied_ = id;
    copyReset_.start(); // restarts a running confirmation
    relabel();
}

void AgentsCard::clearCopied()
{
    copyReset_.stop();
    copied_.reset();
    relabel();
}

void AgentsCard::relabel()
{
    const auto label = [this](AdaptiveButton* button, const QString& id, const QString& title) {
        const bool done = copied_ == id;
        button->setText(done ? QStringLiteral("Copied") : title);
        button->setSymbol(done ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    };
    label(jsonCopy_, jsonID, QStringLiteral("Copy for Cursor or Claude"));
    label(tomlCopy_, tomlID, QStringLiteral("Copy for Codex"));
}
