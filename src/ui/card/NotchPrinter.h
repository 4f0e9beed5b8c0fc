#pragma once

#include "core/app/CardPrinter.h"
#include "core/app/Paper.h"
#include "core/daymodel/DaySummary.h"
#include "ui/card/PrinterLayout.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AnimationDriver;
class PrintJob;
class PrintSounds;
class PrinterView;
class Settings;
class Timers;
class QScreen;
class QWidget;

// The screen a card prints on.
struct PrinterScreen {
    PrinterLayout::Notch notch;
    qreal pixelRatio = 1;
};

// Delivers day cards the way a receipt printer would: a panel at the top
// centre of the screen, a black slot growing out of the notch, the card fed
// out in small steps with a tick each, and then a wait until the user tears
// it off or files it. When the card is gone the panel closes, the model
// refreshes, and the next waiting card prints 0.4 s later. One card at a
// time; every further request waits its turn, none is ever dropped. Main
// thread only.
class NotchPrinter : public QObject, public CardPrinter {
    Q_OBJECT
    Q_PROPERTY(bool isPrinting READ isPrinting NOTIFY isPrintingChanged)
public:
    // The slot opens for this long before the feed starts.
    static constexpr double feedLead = 0.35;
    static constexpr double feedInterval = 0.06;
    static constexpr double nextPrintDelay = 0.4;
    // Share files the card, and the composer opens this long after.
    static constexpr double shareLead = 0.35;

    // Draws a card's picture at a pixel ratio.
    using CardPicture = std::function<QImage(const DaySummary&, Paper, qreal pixelRatio)>;

    // What the printer works with; everything outlives the printer.
    struct Services {
        Timers* timers = nullptr;
        AnimationDriver* driver = nullptr;
        Settings* settings = nullptr;
        // None: silent.
        PrintSounds* sounds = nullptr;
        // The card's picture; the paper card when not set.
        CardPicture cardPicture;
        // Runs once at the end of every print (the model's refresh).
        std::function<void()> refresh;
        // The screen to print on, asked at the start of each print; none
        // when there is no screen. The primary screen when not set.
        std::function<std::optional<PrinterScreen>()> screen;
        // Puts the panel's window, created but not yet shown, on every
        // workspace and above normal windows; none: the toolkit's "stay on
        // top" alone.
        std::function<void(QWidget*)> everyWorkspace;
        // Opens the share composer on a day; none: Share only files the
        // card.
        std::function<void(const DaySummary&)> share;
    };

    explicit NotchPrinter(const Services& services, QObject* parent = nullptr);
    ~NotchPrinter() override;

    bool isPrinting() const override { return isPrinting_; }
    // Prints at once, or queues the request behind the print under way.
    void print(const DaySummary& summary, Paper paper) override;

    // Ends the print of this job: closes the panel, refreshes the model and
    // moves the queue. The job's tear and file-away call it; a call for any
    // job but the one printing (a late callback of an earlier print) does
    // nothing.
    void finish(PrintJob* job);

    // Files the card under way as Close does: Escape in the app's window,
    // whether or not the card tears off by itself. False when nothing
    // prints.
    bool dismiss();
    // Hands the keyboard to the panel's controls (the panel never takes the
    // focus by itself); the window that had it gets it back when the panel
    // goes. False when no panel shows.
    bool takeKeyboard();

    // While the session is locked no print starts: a request then waits
    // until the session is unlocked.
    void setSessionLocked(bool locked);
    bool sessionLocked() const { return locked_; }

    // The primary screen of the application.
    static std::optional<PrinterScreen> primaryScreen();
    // The screen that holds the pointer, else the one that holds `window`,
    // else the primary screen: a card prints where the user looks.
    static std::optional<PrinterScreen> screenInView(const QWidget* window);

    // The print under way, for the app's tests and pictures.
    PrintJob* job() const;
    PrinterView* panel() const;
    bool feeding() const;
    // The days of the requests waiting their turn, oldest first.
    QStringList queuedDays() const;

Q_SIGNALS:
    void isPrintingChanged();

private:
    struct Request {
        DaySummary summary;
        Paper paper;
    };
    void setIsPrinting(bool value);
    void start(const Request& request);
    void startFeed(PrintJob* job);
    void end();

    Services services_;
    bool isPrinting_ = false;
    // The window the keyboard came from, while the panel holds it.
    QPointer<QWidget> keyboardFrom_;
    bool locked_ = false;
    // A request held back by the lock; it counts as the print under way.
    std::optional<Request> waiting_;
    QList<Request> queue_;
    QPointer<PrinterView> panel_;
    QPointer<PrintJob> job_;
    QPointer<QObject> feed_;
};
