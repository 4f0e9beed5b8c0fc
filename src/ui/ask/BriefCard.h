#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AnimationDriver;
class AskChat;
class AskMark;
class Briefs;
class QLabel;
class SymbolButton;

// The model-written brief at the top of the Today and Week screens. It asks
// the writer for the brief of its key when the key or the stamp is new,
// shows the text as it streams in, and offers a follow-up in the Ask
// popover and "Write it again". With no model it shows nothing at all.
class BriefCard : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        // The brief's key: one per day or range shown.
        QString base;
        // Changes whenever the brief should be written again: the period's
        // total in whole half hours.
        QString stamp;
        // Builds the facts on demand (reads the store); none under a minute
        // on screen.
        std::function<std::optional<QString>()> facts;
    };

    BriefCard(Briefs& briefs, AskChat& chat, AnimationDriver& driver, QWidget* parent = nullptr);

    // A new day, range or stamp: an unforced write when the identity changed.
    void setInputs(Inputs inputs);
    // Asks again after the model's availability may have changed.
    void refresh();

    // What writing the brief is bound to: base + "|" + stamp.
    static QString identity(const QString& base, const QString& stamp);
    // The stamp for a period's total seconds: whole half hours.
    static QString stampFor(double totalSeconds);

    // What the card shows now; none when it is hidden.
    std::optional<QString> shownText() const;
    bool thinking() const;
    bool canWriteAgain() const;
    void writeAgain();

    static constexpr const char* placeholder = "Reading your day\u2026";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startWriting();
    void showEntry(const QString& key);

    Briefs& briefs_;
    AskChat& chat_;
    Inputs inputs_;
    QString identity_;
    AskMark* mark_ = nullptr;
    QLabel* text_ = nullptr;
    SymbolButton* followUp_ = nullptr;
    SymbolButton* again_ = nullptr;
};
