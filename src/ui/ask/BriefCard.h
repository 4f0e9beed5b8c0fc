#pragma once

#include "core/theme/Animation.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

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

    // Its motion, 0 to 1: how far the card has come in (it moves down from
    // above its place as it fades in, and back as it leaves), and how far
    // the text shown now has faded in over the text before it.
    double presence() const { return presence_.value(); }
    double textOpacity() const { return textIn_.value(); }
    // How long either takes.
    static constexpr double transitionSeconds = 0.35;

    static constexpr const char* placeholder = "Reading your day\u2026";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startWriting();
    void showEntry(const QString& key);
    // Comes in or leaves with its transition.
    void setPresent(bool present);
    // Shows a new text, fading it in over the one before.
    void setText(const QString& text);
    // One frame of the motion.
    void applyMotion();

    Briefs& briefs_;
    AskChat& chat_;
    AnimationDriver& driver_;
    Inputs inputs_;
    QString identity_;
    AskMark* mark_ = nullptr;
    QLabel* text_ = nullptr;
    SymbolButton* followUp_ = nullptr;
    SymbolButton* again_ = nullptr;
    // The card's transition, and the text before the current one while it
    // fades out.
    AnimatedValue presence_;
    AnimatedValue textIn_ { 1 };
    QWidget* fadingOut_ = nullptr;
    QPixmap previousText_;
};
