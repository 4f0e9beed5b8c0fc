#include "ui/screens/SettingsScreen.h"
#include "AIStoreFixture.h"

#include "core/aiusage/AIUsageStore.h"
#include "core/app/AppModelTestSupport.h"
#include "core/app/LoginItem.h"
#include "core/ask/AskChat.h"
#include "core/base/Formatters.h"
#include "core/mcp/MCPLauncher.h"
#include "core/recording/ActivityTracker.h"
#include "core/seams/FolderOpener.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "platform/fake/FakeLanguageModel.h"
#include "platform/linux/LocalModelServer.h"
#include "platform/linux/ScriptedModelServer.h"
#include "ui/kit/AdaptiveButton.h"
#include "ui/kit/ClockFacePicker.h"
#include "ui/kit/SettingRows.h"
#include "ui/kit/Switch.h"
#include "ui/screens/SettingsCards.h"
#include "ui/screens/SettingsControls.h"
#include "ui/screens/SettingsFigures.h"
#include "ui/screens/SettingsParts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTimeEdit>

#include <optional>

namespace {

class RecordingFolderOpener final : public FolderOpener {
public:
    QStringList opened;
    bool openFolder(const QString& path) override
    {
        opened << path;
        return true;
    }
};

// A seeded home: a week of sessions from 2 March, two hidden items, a
// stored card and a few imported rows, on a fake desktop with two browsers
// installed, and an AI usage store that finds two plans.
class SettingsScreenTest : public AIStoreFixture {
protected:
    SettingsScreenTest()
    {
        at(2026, 3, 10, 17, 18);
        desk.workspace.setFront(RunningApplication { "org.example.Editor", QString("Editor"), 4100 });
        desk.workspace.setInstalledName("com.google.Chrome", "Google Chrome");
        desk.workspace.setInstalledName("com.brave.Browser", "Brave");
        model->tracker().start();
        for (int day = 2; day <= 9; ++day)
            record("org.example.Editor", localTime(2026, 3, day, 9), 3600);
        file("com.example.b", "b", ItemCategory::other);
        file("com.example.B", "B", ItemCategory::other);
        db->setHidden(true, "com.example.b");
        db->setHidden(true, "com.example.B");
        db->saveCard(model->summary(localTime(2026, 3, 9), now()), localTime(2026, 3, 9, 18));
        db->insertSession(
            "com.example.Old", std::nullopt, localTime(2026, 2, 20, 9), localTime(2026, 2, 20, 10), "screentime");
        model->refresh();
        found.plans = { { AITool::claude, "Max 20x", 200.0 }, { AITool::codex, "Plus", 20.0 } };
    }

    std::unique_ptr<SettingsScreen> open()
    {
        auto screen = std::make_unique<SettingsScreen>(services);
        screen->resize(1100, 1600);
        screen->show();
        return screen;
    }

    void waitForAIUsage() { ASSERT_TRUE(storeLoaded(5000)); }

    RecordingFolderOpener folders;
    ScreenServices services { *model, desk.clock, animation, &store, &folders, &desk.workspace, nullptr };
    FakeLanguageModel languageModel;
};

TEST_F(SettingsScreenTest, EachCardShowsTheSeededHome)
{
    ASSERT_TRUE(writeTextFile(Database::folder() + "/ai-usage.json", QByteArray(1500, 'x')));
    const auto screen = open();
    waitForAIUsage();

    PrinterCard* printer = screen->printerCard();
    EXPECT_EQ(printer->printTime()->minutes(), 1080);
    EXPECT_EQ(printer->countdown(), "in 42m");
    EXPECT_EQ(printer->dayEnd()->selection(), 0);
    EXPECT_TRUE(printer->soundSwitch()->isChecked());

    QList<bool> selected;
    for (PaperSwatch* swatch : screen->paperCard()->swatches())
        selected << swatch->selected();
    EXPECT_EQ(selected, (QList<bool> { false, true })) << "carbon when nothing is stored";

    TrackingCard* tracking = screen->trackingCard();
    EXPECT_EQ(tracking->browsers(), (QStringList { "com.google.Chrome", "com.brave.Browser" }));
    EXPECT_EQ(tracking->browserCaption(), "Browsers count as one app");

    EXPECT_EQ(screen->historyCard()->importButton()->text(), "Import again");
    EXPECT_FALSE(screen->historyCard()->importButton()->isEnabled()) << "no history file";

    EXPECT_EQ(screen->hiddenCard()->chipKeys(), (QStringList { "com.example.B", "com.example.b" }));
    EXPECT_FALSE(screen->hiddenCard()->showsPlaceholder());

    AICard* ai = screen->aiCard();
    ASSERT_EQ(ai->planRows().size(), 2);
    EXPECT_FALSE(ai->showsNoPlan());
    EXPECT_TRUE(ai->alertsSwitch()->isChecked());

    PrivacyCard* privacy = screen->privacyCard();
    EXPECT_EQ(privacy->keptSince()->value(), formatShortDay(QDate(2026, 2, 20)));
    EXPECT_EQ(privacy->cardCount()->value(), "1");
    EXPECT_EQ(
        privacy->onDisk()->value(), SettingsFigures::byteCountText(SettingsFigures::folderBytes(Database::folder())));
    EXPECT_GE(SettingsFigures::folderBytes(Database::folder()), 1500);

    EXPECT_TRUE(screen->agentsCard()->jsonSnippet()->source().contains(MCPServer::launcherPath()));
    EXPECT_EQ(screen->aboutBlock()->version(), "Quorlane 1.0");
}

// The snippets break long paths after each slash with a zero-width space;
// a screen reader reads them as they are copied, without those marks.
TEST_F(SettingsScreenTest, TheAgentsSnippetsAreReadAsTheyAreCopied)
{
    const auto screen = open();
    const QChar zeroWidthSpace(0x200B);
    for (SnippetView* snippet : { screen->agentsCard()->jsonSnippet(), screen->agentsCard()->tomlSnippet() }) {
        ASSERT_TRUE(snippet->source().contains(QLatin1Char('/')));
        const QString name = QAccessible::queryAccessibleInterface(snippet)->text(QAccessible::Name);
        EXPECT_EQ(name, snippet->source());
        EXPECT_FALSE(name.contains(zeroWidthSpace));
        EXPECT_TRUE(snippet->text().contains(QStringLiteral("/") + zeroWidthSpace)) << "the drawn text still breaks";
    }
}

TEST_F(SettingsScreenTest, ControlsWriteAtOnceAndFollowTheModel)
{
    const auto screen = open();
    PrinterCard* printer = screen->printerCard();

    // The popup's preset and its field.
    printer->printTime()->click();
    ASSERT_TRUE(printer->printTime()->isOpen());
    ASSERT_EQ(printer->printTime()->presets().size(), 5);
    EXPECT_TRUE(printer->printTime()->presets()[1]->prominent()) << "6 PM is the print time";
    printer->printTime()->timeField()->setTime(QTime(19, 30));
    EXPECT_EQ(model->printMinutes(), 1170);
    EXPECT_EQ(printer->printTime()->clockFace()->minutes(), 1170) << "the face shows the field's time";
    // The face's minute hand dragged to quarter to: the field follows.
    ClockFacePicker* face = printer->printTime()->clockFace();
    const QPointF nineOClock = face->centre() - QPointF(face->radius() * 0.8, 0);
    QTest::mouseClick(face, Qt::LeftButton, {}, nineOClock.toPoint());
    EXPECT_EQ(model->printMinutes(), 19 * 60 + 45);
    EXPECT_EQ(printer->printTime()->timeField()->time(), QTime(19, 45));
    printer->printTime()->timeField()->setTime(QTime(19, 30));
    EXPECT_FALSE(printer->printTime()->presets()[2]->prominent()) << "7 PM tints only at exactly 1140";
    printer->printTime()->presets()[4]->click();
    EXPECT_EQ(model->printMinutes(), 1260);
    QCoreApplication::processEvents();
    EXPECT_FALSE(printer->printTime()->isOpen());
    EXPECT_EQ(printer->countdown(), "in 3h 42m");

    const DayEndCell three = printer->dayEnd()->cells()[3];
    QTest::mouseClick(printer->dayEnd(), Qt::LeftButton, {}, three.rect.center().toPoint());
    EXPECT_EQ(model->dayEndsAt(), 3);

    printer->soundSwitch()->click();
    EXPECT_EQ(settings.value("printSound"), QVariant(false));

    screen->paperCard()->swatches()[0]->click();
    EXPECT_EQ(model->paper(), Paper::classic);
    EXPECT_TRUE(screen->paperCard()->swatches()[0]->selected());
    EXPECT_FALSE(screen->paperCard()->swatches()[1]->selected());

    // A change made elsewhere shows at once.
    model->setPrintMinutes(450);
    EXPECT_EQ(printer->printTime()->minutes(), 450);
}

// The settings allow a day end up to 23, though the cells offer 00 to 06:
// an hour they do not offer selects none and is still read as it is.
TEST_F(SettingsScreenTest, TheDayEndIsReadAsTheHourStoredWhetherOrNotACellOffersIt)
{
    const struct {
        int stored;
        const char* name;
        int checked; // the cell read as chosen; -1 for none
    } cases[] = {
        { 0, "Day ends at 00:00", 0 },
        { 6, "Day ends at 06:00", 6 },
        { 7, "Day ends at 07:00", -1 },
        { 12, "Day ends at 12:00", -1 },
        { 23, "Day ends at 23:00", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        settings.setValue(SettingKeys::dayEndsAt.name, c.stored);
        const auto screen = open();
        DayEndPicker* dayEnd = screen->printerCard()->dayEnd();
        EXPECT_EQ(dayEnd->selection(), c.stored);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(dayEnd);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromLatin1(c.name));
        ASSERT_EQ(read->childCount(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bool(read->child(i)->state().checked), i == c.checked) << i;
    }
}

TEST_F(SettingsScreenTest, TheDayEndIsSetWithTheArrowsAndControlsAreReadWithTheirValues)
{
    const auto screen = open();
    PrinterCard* printer = screen->printerCard();
    DayEndPicker* dayEnd = printer->dayEnd();
    ASSERT_TRUE(dayEnd->focusPolicy() & Qt::TabFocus) << "a stop for Tab";
    model->setDayEndsAt(2);
    dayEnd->setSelection(2);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(dayEnd);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Day ends at 02:00"));

    const struct {
        Qt::Key key;
        int hour;
    } steps[] = {
        { Qt::Key_Right, 3 },
        { Qt::Key_Down, 4 },
        { Qt::Key_Left, 3 },
        { Qt::Key_Home, 0 },
        { Qt::Key_Left, 0 }, // the first hour stays
        { Qt::Key_End, 6 },
        { Qt::Key_Right, 6 },
    };
    for (const auto& step : steps) {
        QTest::keyClick(dayEnd, step.key);
        EXPECT_EQ(model->dayEndsAt(), step.hour) << QTest::toString(step.key);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Day ends at %1:00").arg(step.hour, 2, 10, QChar('0')));
        ASSERT_EQ(read->childCount(), 7);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(bool(read->child(i)->state().checked), i == step.hour) << i;
        EXPECT_EQ(dayEnd->focusedPart(), step.hour);
    }

    // The chip is read as it shows the time.
    model->setPrintMinutes(18 * 60);
    EXPECT_EQ(printer->printTime()->accessibleName(), QStringLiteral("Prints at 6:00 PM"));
    // Each hidden item's cross names its item.
    auto* chip = screen->hiddenCard()->chips()->findChild<HiddenItemChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->unhideButton()->accessibleName().startsWith(QStringLiteral("Show ")));
    EXPECT_TRUE(chip->unhideButton()->accessibleName().endsWith(QStringLiteral(" on cards again")));
    EXPECT_GT(chip->unhideButton()->accessibleName().size(), QStringLiteral("Show  on cards again").size());
    // The swatches are options, one chosen.
    const QList<PaperSwatch*> swatches = screen->paperCard()->swatches();
    ASSERT_EQ(swatches.size(), 2);
    EXPECT_NE(Accessible::isChosen(swatches[0]), Accessible::isChosen(swatches[1]));
}

// Start at login names this program when switched on here; when the entry
// starts another copy (an installed one, with this run from a build folder)
// the row says which.
TEST_F(SettingsScreenTest, TheLoginRowSaysWhichCopyStartsAtLogin)
{
    const auto screen = open();
    GeneralCard* general = screen->generalCard();
    const QString usual = GeneralCard::loginSubtitle(std::nullopt);
    EXPECT_EQ(general->loginRow()->subtitle(), usual);

    general->loginSwitch()->click();
    ASSERT_TRUE(model->launchAtLogin());
    EXPECT_EQ(LoginItem::registeredExecutable(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(general->loginRow()->subtitle(), usual);

    const QString installed = home.path() + "/usr/bin/quorlane";
    ASSERT_TRUE(writeTextFile(installed, "#!/bin/sh\n"));
    ASSERT_TRUE(LoginItem::setEnabled(true, installed));
    general->refresh();
    EXPECT_EQ(general->loginRow()->subtitle(), "Starts the copy at " + installed);

    general->loginSwitch()->click();
    EXPECT_FALSE(model->launchAtLogin());
    EXPECT_EQ(general->loginRow()->subtitle(), usual) << "off names no copy";
}

TEST_F(SettingsScreenTest, TheTestPrintHandsTodayToThePrinter)
{
    const auto screen = open();
    screen->printerCard()->testPrintButton()->click();
    screen->printerCard()->testPrintButton()->click();
    ASSERT_EQ(printer.prints.size(), 2);
    EXPECT_TRUE(db->card("2026-03-10") == std::nullopt);
}

TEST_F(SettingsScreenTest, PausingAndWebsiteNames)
{
    const auto screen = open();
    TrackingCard* tracking = screen->trackingCard();
    tracking->pauseButton()->click();
    EXPECT_TRUE(model->tracker().paused());
    EXPECT_EQ(tracking->pauseButton()->text(), "Resume");
    tracking->pauseButton()->click();
    EXPECT_FALSE(model->tracker().paused());
    EXPECT_EQ(tracking->pauseButton()->text(), "Pause");

    tracking->websiteNamesSwitch()->click();
    EXPECT_EQ(settings.value("websiteNames"), QVariant(true));
    EXPECT_EQ(tracking->browserCaption(), "Splitting 2 browsers into sites");
}

TEST_F(SettingsScreenTest, UnhidingAnItemRemovesItsChip)
{
    const auto screen = open();
    HiddenCard* hidden = screen->hiddenCard();
    auto* chip = hidden->chips()->findChild<HiddenItemChip*>();
    ASSERT_NE(chip, nullptr);
    const QString key = chip->key();
    chip->unhideButton()->click();
    EXPECT_FALSE(model->items().value(key).hidden);
    EXPECT_EQ(hidden->chipKeys().size(), 1);
    hidden->chips()->findChild<HiddenItemChip*>()->unhideButton()->click();
    EXPECT_TRUE(hidden->chipKeys().isEmpty());
    EXPECT_TRUE(hidden->showsPlaceholder());
}

TEST_F(SettingsScreenTest, APlanPriceFieldStoresWhatItCanReadAndShowsWhatIsStored)
{
    settings.setValue("planPrice.claude", 12.3456789);
    settings.setValue("planPrice.codex", -4.0);
    const auto screen = open();
    waitForAIUsage();
    const QList<SettingRow*> rows = screen->aiCard()->planRows();
    ASSERT_EQ(rows.size(), 2);
    auto* claude = static_cast<PlanPriceField*>(rows[0]->trailing());
    auto* codex = static_cast<PlanPriceField*>(rows[1]->trailing());
    EXPECT_EQ(claude->edit()->text(), "12.3457");
    EXPECT_EQ(settings.value("planPrice.claude"), QVariant(12.3457)) << "stored back as shown";
    EXPECT_EQ(codex->edit()->text(), "");
    EXPECT_EQ(codex->edit()->placeholderText(), "20");

    for (const auto& [typed, stored] : { std::pair { " 35 ", 35.0 }, std::pair { "12,5", 0.0 },
             std::pair { "inf", 0.0 }, std::pair { "", 0.0 }, std::pair { "12.5", 12.5 } }) {
        claude->edit()->selectAll();
        QTest::keyClicks(claude->edit(), typed);
        if (!*typed)
            QTest::keyClick(claude->edit(), Qt::Key_Backspace);
        EXPECT_EQ(settings.value("planPrice.claude"), QVariant(stored)) << typed;
    }
}

TEST_F(SettingsScreenTest, NoPlanFoundLeavesTheLineAndTheAlerts)
{
    found.plans.clear();
    const auto screen = open();
    waitForAIUsage();
    EXPECT_TRUE(screen->aiCard()->showsNoPlan());
    EXPECT_TRUE(screen->aiCard()->planRows().isEmpty());
    const int before = reads;
    const auto again = open();
    EXPECT_EQ(reads, before) << "a store that has loaded is not read again";
}

TEST_F(SettingsScreenTest, TheModelServerMustBeOnThisComputer)
{
    const auto screen = open();
    QLineEdit* server = screen->aiCard()->serverField();
    QTest::keyClicks(server, "http://192.168.1.5:8080");
    EXPECT_EQ(settings.value("modelServer"), QVariant(QString()));
    Q_EMIT server->editingFinished();
    EXPECT_TRUE(screen->aiCard()->serverRefusal().contains("this computer"));

    server->clear();
    QTest::keyClicks(server, "127.0.0.1:8080");
    Q_EMIT server->editingFinished();
    EXPECT_EQ(settings.value("modelServer"), QVariant(QString("http://127.0.0.1:8080")));
    EXPECT_TRUE(screen->aiCard()->serverRefusal().isEmpty());

    QTest::keyClicks(screen->aiCard()->modelField(), "qwen3:8b");
    EXPECT_EQ(settings.value("modelName"), QVariant(QString("qwen3:8b")));
}

TEST_F(SettingsScreenTest, TheModelRowsFindTheServersThatAnswerAndListTheirModels)
{
    services.languageModel = &languageModel;
    languageModel.setAvailability(ModelAvailability::unreachable);
    const struct {
        const char* name;
        QStringList answering;
        QString set; // the address set before
        QString field; // the address shown after
        QString kept;
        QString finder;
    } cases[] = {
        { "none answers", {}, "", "", "",
            "No model server answers on this computer. Start one, then come back here:\n"
            "Ollama: ollama serve, then ollama pull qwen2.5:7b\n"
            "llama.cpp: llama-server --jinja -hf Qwen/Qwen2.5-7B-Instruct-GGUF" },
        { "llama.cpp answers", { "http://127.0.0.1:8080" }, "", "127.0.0.1:8080", "http://127.0.0.1:8080",
            "Answering on this computer: llama.cpp at 127.0.0.1:8080." },
        { "two answer, one of the user's own is set", { "http://127.0.0.1:11434", "http://127.0.0.1:1234" },
            "http://127.0.0.1:9000", "127.0.0.1:9000", "http://127.0.0.1:9000",
            "Answering on this computer: Ollama at 127.0.0.1:11434, LM Studio at 127.0.0.1:1234." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setValue("modelServer", c.set);
        languageModel.setAnswering(c.answering);
        const int searches = languageModel.serverSearches();
        const auto screen = open();
        EXPECT_EQ(languageModel.serverSearches(), searches + 1);
        EXPECT_EQ(screen->aiCard()->serverField()->text(), c.field);
        EXPECT_EQ(settings.value("modelServer"), QVariant(c.kept));
        EXPECT_EQ(screen->aiCard()->finderText(), c.finder);
        EXPECT_EQ(screen->aiCard()->offeredAddresses(),
            QStringList({ "127.0.0.1:11434", "127.0.0.1:8080", "127.0.0.1:1234" }));
    }

    // The model field offers what the server lists, the first as the one
    // used when nothing is typed.
    const auto screen = open();
    EXPECT_TRUE(screen->aiCard()->offeredModels().isEmpty());
    languageModel.setModels({ "qwen2.5:7b", "llama3.1:8b" });
    EXPECT_EQ(screen->aiCard()->offeredModels(), QStringList({ "qwen2.5:7b", "llama3.1:8b" }));
    EXPECT_EQ(screen->aiCard()->modelField()->placeholderText(), "qwen2.5:7b");
}

// The field keeps the whole address in view: the scheme added when it is
// kept is left out, and the row says what the check found.
TEST_F(SettingsScreenTest, TheServerRowSaysWhatTheCheckOfItsAddressFound)
{
    services.languageModel = &languageModel;
    settings.setValue("modelServer", "http://127.0.0.1:11434");
    const auto screen = open();
    AICard* ai = screen->aiCard();
    EXPECT_EQ(ai->serverField()->text(), "127.0.0.1:11434");
    const QFontMetrics metrics(ai->serverField()->font());
    EXPECT_LT(metrics.horizontalAdvance(ai->serverField()->text()), ai->serverField()->contentsRect().width());

    const struct {
        const char* name;
        bool checking;
        ModelAvailability availability;
        QStringList models;
        bool callsTools;
        QString said;
    } cases[] = {
        { "checking", true, ModelAvailability::unreachable, {}, true, "Checking 127.0.0.1:11434\u2026" },
        { "nothing answers", false, ModelAvailability::unreachable, {}, true,
            "Nothing answers at 127.0.0.1:11434. Start the server, or check the address." },
        { "loading", false, ModelAvailability::loading, {}, true,
            "The server at 127.0.0.1:11434 answers and is still loading its model." },
        { "not a model server", false, ModelAvailability::notModelServer, {}, true,
            "The server at 127.0.0.1:11434 answers but is not a model server. Check the address." },
        { "one model", false, ModelAvailability::available, { "qwen3:8b" }, true,
            "Answering at 127.0.0.1:11434 with qwen3:8b." },
        { "many models", false, ModelAvailability::available, { "a", "b", "c", "d", "e" }, true,
            "Answering at 127.0.0.1:11434 with 5 models: a, b, c and 2 more." },
        { "no tools", false, ModelAvailability::available, { "gemma" }, false, AskChat::noToolsText() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        languageModel.setChecking(c.checking);
        languageModel.setAvailability(c.availability);
        languageModel.setModels(c.models);
        languageModel.setCallsTools(c.callsTools);
        EXPECT_EQ(ai->serverStatus(), c.said);
    }

    // Nothing is said about the old address while a new one is typed.
    ai->serverField()->end(false);
    QTest::keyClick(ai->serverField(), Qt::Key_Backspace);
    EXPECT_EQ(ai->serverStatus(), "");
    Q_EMIT ai->serverField()->editingFinished();
    EXPECT_EQ(ai->serverStatus(), AskChat::noToolsText());
}

// The model field offers the server's models when the user brings the focus
// to it empty, not whenever the focus comes back (the window made active
// again, the list itself closing).
TEST_F(SettingsScreenTest, TheModelsAreOfferedWhenTheUserComesToTheEmptyField)
{
    services.languageModel = &languageModel;
    languageModel.setAvailability(ModelAvailability::available);
    languageModel.setModels({ "qwen3:8b", "llama3.1:8b" });
    const auto screen = open();
    QLineEdit* field = screen->aiCard()->modelField();
    ASSERT_TRUE(field->text().isEmpty());
    ASSERT_TRUE(field->completer());
    const struct {
        const char* name;
        Qt::FocusReason reason;
        bool offered;
    } cases[] = {
        { "Tab", Qt::TabFocusReason, true },
        { "Shift+Tab", Qt::BacktabFocusReason, true },
        { "a click", Qt::MouseFocusReason, true },
        { "the window made active again", Qt::ActiveWindowFocusReason, false },
        { "the list closing", Qt::PopupFocusReason, false },
        { "the program", Qt::OtherFocusReason, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field->completer()->popup()->hide();
        QFocusEvent in(QEvent::FocusIn, c.reason);
        QCoreApplication::sendEvent(field, &in);
        EXPECT_EQ(field->completer()->popup()->isVisible(), c.offered);
    }
    field->completer()->popup()->hide();
}

TEST_F(SettingsScreenTest, AnAddressTypedAfterTheServerStartedIsCheckedAtOnce)
{
    QtTimers timers;
    LocalModelServer local(model->settings(), desk.clock, timers);
    services.languageModel = &local;
    const auto screen = open();
    AICard* ai = screen->aiCard();
    // The search of the usual addresses is over before the address is typed.
    QSignalSpy found(&local, &LanguageModel::serversFound);
    ASSERT_TRUE(found.wait(10000));

    std::optional<ScriptedModelServer> server(std::in_place);
    const QString typed = server->address().mid(QString("http://").size());
    ai->serverField()->clear();
    QTest::keyClicks(ai->serverField(), typed);
    QTest::keyClick(ai->serverField(), Qt::Key_Return);
    EXPECT_EQ(ai->serverStatus(), "Checking " + typed + "\u2026");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->offeredModels().isEmpty(); }, 10000))
        << "the row waits for Ask to be used";
    EXPECT_EQ(ai->offeredModels(), QStringList { "local-model" });
    EXPECT_EQ(ai->serverStatus(), "Answering at " + typed + " with local-model.");
    EXPECT_FALSE(ai->finderText().startsWith("No model server answers"));
    EXPECT_EQ(ai->serverField()->text(), typed);

    // An address where nothing answers says so.
    server.reset();
    // A port where nothing listens: one just let go.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    ai->serverField()->clear();
    QTest::keyClicks(ai->serverField(), "127.0.0.1:" + port);
    QTest::keyClick(ai->serverField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->serverStatus().startsWith("Checking"); }, 10000));
    EXPECT_EQ(ai->serverStatus(), "Nothing answers at 127.0.0.1:" + port + ". Start the server, or check the address.");
    EXPECT_TRUE(ai->offeredModels().isEmpty());

    // A web server's address: it answers, with a page.
    ScriptedModelServer web;
    web.models({ "200 OK", "text/html", { "<!doctype html><title>My site</title>" } });
    const QString site = web.address().mid(QString("http://").size());
    ai->serverField()->clear();
    QTest::keyClicks(ai->serverField(), site);
    QTest::keyClick(ai->serverField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->serverStatus().startsWith("Checking"); }, 10000));
    EXPECT_EQ(ai->serverStatus(), "The server at " + site + " answers but is not a model server. Check the address.");
}

TEST_F(SettingsScreenTest, CopyingConfirmsOnTheCopiedButtonOnly)
{
    const auto screen = open();
    AgentsCard* agents = screen->agentsCard();
    agents->jsonCopy()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), agents->jsonSnippet()->source());
    EXPECT_EQ(agents->jsonCopy()->text(), "Copied");
    EXPECT_TRUE(agents->copyReset().isActive());
    EXPECT_EQ(agents->copyReset().interval(), 1600);

    agents->tomlCopy()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), agents->tomlSnippet()->source());
    EXPECT_EQ(agents->jsonCopy()->text(), "Copy for Cursor or Claude");
    EXPECT_EQ(agents->tomlCopy()->text(), "Copied");

    agents->clearCopied(); // what the timer does 1.6 s after the last copy
    EXPECT_EQ(agents->tomlCopy()->text(), "Copy for Codex");
    EXPECT_FALSE(agents->copied().has_value());
}

TEST_F(SettingsScreenTest, ShowInFilesOpensTheDataFolder)
{
    const auto screen = open();
    screen->privacyCard()->showFolderButton()->click();
    EXPECT_EQ(folders.opened, QStringList { Database::folder() });
}

TEST_F(SettingsScreenTest, DeletingEverythingAsksFirst)
{
    const auto screen = open();
    int asked = 0;
    screen->setConfirmation([&] {
        ++asked;
        return false;
    });
    screen->privacyCard()->deleteButton()->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(model->cards().size(), 1) << "cancelled: nothing deleted";

    screen->setConfirmation([] { return true; });
    screen->privacyCard()->deleteButton()->click();
    // The dialog is gone and the erase runs on: the card says so until its
    // end comes back to the window's thread.
    EXPECT_TRUE(model->erasing());
    EXPECT_FALSE(screen->privacyCard()->erasingNote()->isHidden());
    EXPECT_EQ(screen->privacyCard()->erasingNote()->text(), "Deleting all data…");
    EXPECT_FALSE(screen->privacyCard()->deleteButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->erasing(); }, 30000));
    EXPECT_TRUE(screen->privacyCard()->erasingNote()->isHidden());
    EXPECT_TRUE(screen->privacyCard()->deleteButton()->isEnabled());
    EXPECT_TRUE(model->cards().isEmpty());
    EXPECT_TRUE(screen->hiddenCard()->chipKeys().isEmpty());
    EXPECT_EQ(screen->privacyCard()->cardCount()->value(), "0");
    EXPECT_TRUE(screen->privacyCard()->outcome().isEmpty()) << "a clean erase needs no words";
}

TEST_F(SettingsScreenTest, TheCardCountFollowsTheCardsFromTheStoresWorker)
{
    const auto screen = open();
    EXPECT_EQ(screen->privacyCard()->cardCount()->value(), "1");
    DaySummary another = model->summary(localTime(2026, 3, 1), now());
    another.number = 9;
    ASSERT_TRUE(db->saveCard(another, now()));
    model->startStoreWorker();
    model->refresh();
    EXPECT_EQ(screen->privacyCard()->cardCount()->value(), "1") << "the worker's read has yet to come";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->privacyCard()->cardCount()->value() == "2"; }, 10000));
}

TEST_F(SettingsScreenTest, AFailedDeleteSaysNothingWasDeleted)
{
    // In the file, as the erase has a connection of its own.
    ASSERT_EQ(db->exec("CREATE TRIGGER refuse BEFORE DELETE ON card BEGIN SELECT RAISE(ABORT, 'disk full'); END"), 0);
    const auto screen = open();
    screen->setConfirmation([] { return true; });
    screen->privacyCard()->deleteButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->erasing(); }, 30000));
    EXPECT_EQ(model->cards().size(), 1);
    EXPECT_EQ(screen->hiddenCard()->chipKeys().size(), 2);
    EXPECT_TRUE(screen->privacyCard()->outcome().startsWith("Nothing was deleted"))
        << screen->privacyCard()->outcome().toStdString();
    EXPECT_TRUE(screen->privacyCard()->outcome().contains("disk full"));
}

TEST_F(SettingsScreenTest, TheImportShowsItsSpinnerFirstAndThenItsOutcome)
{
    // Something that is not a usage history where the history belongs.
    ASSERT_TRUE(writeTextFile(ScreenTimeImporter::sourcePath(), "not a database"));
    const auto screen = open();
    HistoryCard* history = screen->historyCard();
    ASSERT_TRUE(history->importButton()->isEnabled());
    history->importButton()->click();
    EXPECT_TRUE(history->importing());
    EXPECT_TRUE(history->importButton()->isHidden());
    QCoreApplication::processEvents();
    EXPECT_FALSE(history->importing());
    ASSERT_TRUE(history->result().has_value());
    EXPECT_EQ(history->resultText(), "No Screen Time history on this version of the system.");
}

TEST_F(SettingsScreenTest, TheColumnIsAtMostAThousandPointsAndCentred)
{
    const auto screen = open();
    screen->resize(1600, 1200);
    QCoreApplication::processEvents();
    const QRect column = screen->column()->geometry();
    EXPECT_EQ(column.width(), SettingsScreen::maximumColumn);
    const int room = screen->viewport()->width() - column.width();
    EXPECT_LE(std::abs(column.left() - room / 2), 1);

    screen->resize(800, 1200);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->column()->width(), screen->viewport()->width());
}

} // namespace

// An address longer than its field reads from its start, whether it was
// set from outside or the user has just left the field.
TEST(SettingFieldTest, ALongTextShowsItsStart)
{
    QWidget window;
    SettingField field(QStringLiteral("127.0.0.1:8080"), 120, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    const QString address = QStringLiteral("http://127.0.0.1:8080/a/long/path/to/the/model/server");
    field.setText(address);
    EXPECT_EQ(field.cursorPosition(), 0);

    field.setFocus(Qt::TabFocusReason);
    field.setCursorPosition(int(address.size()));
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &out);
    EXPECT_EQ(field.cursorPosition(), 0);

    field.setCursorPosition(int(address.size()));
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(&field, &popup);
    EXPECT_EQ(field.cursorPosition(), int(address.size())) << "a completer's list leaves the user in the field";
}
