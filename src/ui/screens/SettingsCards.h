#pragma once

#include "core/recording/ScreenTimeImporter.h"
#include "ui/kit/SurfaceWidgets.h"
#include "ui/screens/ScreenServices.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

class AdaptiveButton;
class CardTitle;
class DataTile;
class DayEndPicker;
class FlowChips;
class HiddenPlaceholder;
class LiveDot;
class NoticeBox;
class PaperSwatch;
class PlanPriceField;
class PrintTimeButton;
class QAbstractButton;
class QLineEdit;
class QCompleter;
class QVBoxLayout;
class SettingRow;
class SnippetView;
class Switch;
class TextButton;
class ThemedText;

// The cards of the Settings screen. Each reads what it shows when it is
// built and again in refresh(), which the screen calls when the model
// changes; nothing is worked out while painting. Controls write their value
// the moment it changes.

// A card: the paper panel with padding 20, its content a column with the
// card's own spacing.
class SettingsCard : public PaperPanel {
    Q_OBJECT
public:
    SettingsCard(int spacing, QWidget* parent);
    QVBoxLayout* column() const { return contentLayout(); }
};

// When and how the day's card prints: the test print, the print time with
// the countdown to the next card, the day-end hour and the printer sound.
class PrinterCard : public SettingsCard {
    Q_OBJECT
public:
    PrinterCard(const ScreenServices& services, QWidget* parent);
    void refresh();

    AdaptiveButton* testPrintButton() const { return testPrint_; }
    PrintTimeButton* printTime() const { return printTime_; }
    QString countdown() const;
    DayEndPicker* dayEnd() const { return dayEnd_; }
    Switch* soundSwitch() const { return sound_; }

private:
    void refreshCountdown();

    const ScreenServices& services_;
    AdaptiveButton* testPrint_;
    PrintTimeButton* printTime_;
    ThemedText* countdown_;
    DayEndPicker* dayEnd_;
    Switch* sound_;
    QTimer tick_;
};

// The paper of the cards, one swatch per paper.
class PaperCard : public SettingsCard {
    Q_OBJECT
public:
    PaperCard(const ScreenServices& services, QWidget* parent);
    void refresh();
    const QList<PaperSwatch*>& swatches() const { return swatches_; }

private:
    const ScreenServices& services_;
    QList<PaperSwatch*> swatches_;
};

// Pause and resume, website names and the browsers they apply to, breaks.
class TrackingCard : public SettingsCard {
    Q_OBJECT
public:
    TrackingCard(const ScreenServices& services, QWidget* parent);
    void refresh();

    CardTitle* title() const { return title_; }
    QAbstractButton* pauseButton() const { return pause_; }
    Switch* websiteNamesSwitch() const { return websiteNames_; }
    QStringList browsers() const { return browsers_; }
    QString browserCaption() const;
    // Shown while the front window cannot be seen.
    NoticeBox* blindNotice() const { return blind_; }
    // The GNOME extension's row and its button; null where none is needed.
    SettingRow* extensionRow() const { return extensionRow_; }
    AdaptiveButton* extensionButton() const { return extensionButton_; }

private:
    void turnOnExtension();

    const ScreenServices& services_;
    CardTitle* title_;
    NoticeBox* blind_;
    SettingRow* extensionRow_ = nullptr;
    AdaptiveButton* extensionButton_ = nullptr;
    QString extensionError_;
    QAbstractButton* pause_;
    Switch* websiteNames_;
    QWidget* browserRow_;
    QStringList browsers_;
};

// The system's own usage history: how much was brought in, the import and
// its outcome.
class HistoryCard : public SettingsCard {
    Q_OBJECT
public:
    HistoryCard(const ScreenServices& services, QWidget* parent);
    void refresh();
    // Shows the spinner, then imports one turn of the event loop later.
    void importHistory();

    CardTitle* title() const { return title_; }
    AdaptiveButton* importButton() const { return import_; }
    bool importing() const { return importing_; }
    std::optional<ScreenTimeImporter::Result> result() const { return result_; }
    QString resultText() const;

private:
    void runImport();

    const ScreenServices& services_;
    CardTitle* title_;
    AdaptiveButton* import_;
    ThemedText* spinner_;
    ThemedText* resultLine_;
    QWidget* guide_;
    bool importing_ = false;
    std::optional<ScreenTimeImporter::Result> result_;
};

// Start at login and the taskbar entry.
class GeneralCard : public SettingsCard {
    Q_OBJECT
public:
    GeneralCard(const ScreenServices& services, QWidget* parent);
    void refresh();
    Switch* loginSwitch() const { return login_; }
    Switch* taskbarSwitch() const { return taskbar_; }
    SettingRow* loginRow() const { return loginRow_; }
    // The login row's line under its title: which copy starts at login when
    // it is another one than this.
    static QString loginSubtitle(const std::optional<QString>& otherCopy);

private:
    const ScreenServices& services_;
    SettingRow* loginRow_;
    Switch* login_;
    Switch* taskbar_;
};

// The apps and sites hidden from the printed cards, as removable chips.
class HiddenCard : public SettingsCard {
    Q_OBJECT
public:
    HiddenCard(const ScreenServices& services, QWidget* parent);
    void refresh();
    CardTitle* title() const { return title_; }
    // The keys of the chips shown, in order.
    QStringList chipKeys() const { return shown_; }
    FlowChips* chips() const { return chips_; }
    bool showsPlaceholder() const;

private:
    void unhide(const QString& key);

    const ScreenServices& services_;
    CardTitle* title_;
    HiddenPlaceholder* placeholder_;
    FlowChips* chips_;
    QStringList shown_;
};

// Plans and their prices, limit alerts, and the local model server Ask
// talks to.
class AICard : public SettingsCard {
    Q_OBJECT
public:
    AICard(const ScreenServices& services, QWidget* parent);
    void refresh();

    const QList<SettingRow*>& planRows() const { return planRows_; }
    bool showsNoPlan() const;
    Switch* alertsSwitch() const { return alerts_; }
    QLineEdit* serverField() const { return server_; }
    QLineEdit* modelField() const { return modelName_; }
    QString serverRefusal() const;
    // What the server row says about the server set: checking it, its
    // models, or why not; empty while it has nothing to say.
    QString serverStatus() const;
    // What the card says about the servers found on this computer; empty
    // while it has nothing to say.
    QString finderText() const;
    // The addresses and model names the two fields offer.
    QStringList offeredAddresses() const;
    QStringList offeredModels() const;

private:
    void rebuildPlans();
    void serverEdited();
    void serverFinished();
    void serversFound(const QStringList& answering);
    void modelsListed();
    void showServerStatus();

    const ScreenServices& services_;
    ThemedText* noPlan_;
    QVBoxLayout* plans_;
    QList<SettingRow*> planRows_;
    Switch* alerts_;
    QLineEdit* server_;
    QLineEdit* modelName_;
    ThemedText* refusal_;
    ThemedText* status_;
    bool editing_ = false;
    ThemedText* finder_;
    QCompleter* addresses_;
    QCompleter* models_;
};

// The MCP client snippets, shown and copied.
class AgentsCard : public SettingsCard {
    Q_OBJECT
public:
    AgentsCard(const ScreenServices& services, QWidget* parent);

    SnippetView* jsonSnippet() const { return json_; }
    SnippetView* tomlSnippet() const { return toml_; }
    AdaptiveButton* jsonCopy() const { return jsonCopy_; }
    AdaptiveButton* tomlCopy() const { return tomlCopy_; }
    // The snippet whose copy is being confirmed ("cursor" or "codex").
    std::optional<QString> copied() const { return copied_; }
    // What the confirmation's timer does after 1.6 s.
    void clearCopied();
    const QTimer& copyReset() const { return copyReset_; }

    static constexpr int confirmMs = 1600;

private:
    void copy(const QString& id);
    void relabel();

    SnippetView* json_;
    SnippetView* toml_;
    AdaptiveButton* jsonCopy_;
    AdaptiveButton* tomlCopy_;
    std::optional<QString> copied_;
    QTimer copyReset_;
};

// What is kept and where: nothing sent, the folder's size, the first day,
// the cards, the folder and the delete button.
class PrivacyCard : public SettingsCard {
    Q_OBJECT
public:
    PrivacyCard(const ScreenServices& services, QWidget* parent);
    void refresh();
    // Says how deleting everything went: nothing for a clean erase.
    void setOutcome(const QString& text);

    DataTile* onDisk() const { return onDisk_; }
    DataTile* keptSince() const { return keptSince_; }
    DataTile* cardCount() const { return cards_; }
    AdaptiveButton* showFolderButton() const { return showFolder_; }
    TextButton* deleteButton() const { return delete_; }
    QString outcome() const;
    // "Deleting all data…" while the erase runs (the button waits for it).
    ThemedText* erasingNote() const { return erasing_; }

Q_SIGNALS:
    void deleteAsked();

private:
    const ScreenServices& services_;
    DataTile* onDisk_;
    DataTile* keptSince_;
    DataTile* cards_;
    AdaptiveButton* showFolder_;
    TextButton* delete_;
    ThemedText* outcome_;
    ThemedText* erasing_;
};

// The logo, name and version, the web address and the update check.
class AboutBlock : public QWidget {
    Q_OBJECT
public:
    AboutBlock(const ScreenServices& services, QWidget* parent);
    QString version() const;
    TextButton* updateButton() const { return update_; }

private:
    ThemedText* version_;
    TextButton* update_ = nullptr;
};
