#include "ui/card/NotchPrinter.h"

#include "core/seams/SettingKeys.h"
#include "core/seams/Settings.h"
#include "core/seams/Timers.h"
#include "core/theme/Animation.h"
#include "ui/card/PrintJob.h"
#include "ui/card/PrintedCard.h"
#include "ui/card/PrinterView.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <memory>

NotchPrinter::NotchPrinter(const Services& services, QObject* parent)
    : QObject(parent)
    , services_(services)
{
    if (!services_.cardPicture)
        services_.cardPicture = printedCardImage;
    if (!services_.screen)
        services_.screen = &NotchPrinter::primaryScreen;
}

NotchPrinter::~NotchPrinter()
{
    // The panel owns the job.
    delete panel_.data();
}

namespace {

std::optional<PrinterScreen> printerScreenOf(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    PrinterScreen out;
    out.notch = PrinterLayout::notchOf(screen->geometry(), screen->availableGeometry());
    out.pixelRatio = screen->devicePixelRatio();
    return out;
}

} // namespace

std::optional<PrinterScreen> NotchPrinter::primaryScreen()
{
    return printerScreenOf(QGuiApplication::primaryScreen());
}

std::optional<PrinterScreen> NotchPrinter::screenInView(const QWidget* window)
{
    if (const QScreen* pointer = QGuiApplication::screenAt(QCursor::pos()))
        return printerScreenOf(pointer);
    if (window && window->screen())
        return printerScreenOf(window->screen());
    return primaryScreen();
}

PrintJob* NotchPrinter::job() const
{
    return job_;
}

PrinterView* NotchPrinter::panel() const
{
    return panel_;
}

bool NotchPrinter::feeding() const
{
    return !feed_.isNull();
}

QStringList NotchPrinter::queuedDays() const
{
    QStringList days;
    for (const Request& request : queue_)
        days.append(request.summary.day);
    return days;
}

void NotchPrinter::setIsPrinting(bool value)
{
    if (value == isPrinting_)
        return;
    isPrinting_ = value;
    Q_EMIT isPrintingChanged();
}

void NotchPrinter::print(const DaySummary& summary, Paper paper)
{
    if (isPrinting_) {
        queue_.append(Request { summary, paper });
        return;
    }
    setIsPrinting(true);
    if (locked_) {
        waiting_ = Request { summary, paper };
        return;
    }
    start(Request { summary, paper });
}

void NotchPrinter::setSessionLocked(bool locked)
{
    if (locked == locked_)
        return;
    locked_ = locked;
    if (!locked_ && waiting_) {
        const Request request = *waiting_;
        waiting_.reset();
        start(request);
    }
}

void NotchPrinter::start(const Request& request)
{
    const std::optional<PrinterScreen> screen = services_.screen();
    if (!screen) {
        // Nowhere to show it: the print ends here, so the queue moves on.
        end();
        return;
    }
    // The card is drawn once, and its size is the card's measure.
    const QImage card = services_.cardPicture(request.summary, request.paper, screen->pixelRatio);
    const QSizeF cardSize = card.deviceIndependentSize();
    const PrinterLayout::Notch& notch = screen->notch;
    const QRectF frame = PrinterLayout::panelFrame(notch, cardSize);

    auto* job = new PrintJob(request.summary, request.paper, cardSize, notch.menuBarH, notch.notchW,
        PrintJob::Services { services_.driver, services_.timers, services_.settings, services_.sounds });
    const QPointer<NotchPrinter> printer(this);
    job->setOnTear([printer, job] {
        if (printer)
            printer->finish(job);
    });
    job->setOnClose([printer, job] {
        if (printer)
            printer->finish(job);
    });

    auto* panel = new PrinterView(*job, card, *services_.driver);
    job->setParent(panel);
    panel->setFloor(PrinterLayout::panelFloor(notch));
    if (services_.share) {
        // The composer opens while the panel still closes; the printer, not
        // the panel that is about to go, holds the delayed step.
        panel->setOnShare([this](const DaySummary& summary) {
            services_.timers->after(shareLead, this, [this, summary] { services_.share(summary); });
        });
    }
    panel->setWindowTitle(QStringLiteral("Quorlane printer"));
    // A panel over everything that never takes the focus from the window
    // the user works in.
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setGeometry(frame.toAlignedRect());
    if (services_.everyWorkspace) {
        panel->winId();
        services_.everyWorkspace(panel);
    }
    panel->show();
    job_ = job;
    panel_ = panel;

    job->setSlotOpen(true, Animation::springy(0.35, 0.8));
    if (services_.driver->reduceMotion()) {
        // The card stands out at once and waits; no feed, no tick, no
        // automatic tear.
        job->setRevealed(cardSize.height());
        job->setDone(true);
        return;
    }
    // The job is the context: a print that ended meanwhile starts no feed.
    services_.timers->after(feedLead, job, [printer, job] {
        if (printer)
            printer->startFeed(job);
    });
}

void NotchPrinter::startFeed(PrintJob* job)
{
    // One reading for the whole feed.
    const bool sound = !services_.settings || services_.settings->get(SettingKeys::printSound);
    auto* feed = new QObject(job);
    feed_ = feed;
    auto ended = std::make_shared<bool>(false);
    const QPointer<NotchPrinter> printer(this);
    services_.timers->every(feedInterval, feed, [printer, job, feed, sound, ended] {
        if (*ended || !job->feedTick(sound))
            return;
        *ended = true;
        if (printer && printer->feed_ == feed)
            printer->feed_ = nullptr;
        feed->deleteLater();
    });
}

void NotchPrinter::finish(PrintJob* job)
{
    // A late callback of an earlier print never ends the current one.
    if (!job || job != job_)
        return;
    end();
}

bool NotchPrinter::dismiss()
{
    if (!job_)
        return false;
    job_->setTouched(true);
    job_->fileAway();
    return true;
}

bool NotchPrinter::takeKeyboard()
{
    if (!panel_ || !job_)
        return false;
    // It waits for the keyboard's choice instead of tearing by itself.
    job_->setTouched(true);
    keyboardFrom_ = QApplication::activeWindow();
    // Asked for now: the panel may take the focus until it goes.
    panel_->windowHandle()->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    panel_->activateWindow();
    panel_->takeKeyboard();
    return true;
}

void NotchPrinter::end()
{
    if (panel_) {
        const bool hadKeyboard = panel_->isActiveWindow();
        panel_->hide();
        panel_->deleteLater();
        if (hadKeyboard && keyboardFrom_)
            keyboardFrom_->activateWindow();
    }
    keyboardFrom_.clear();
    panel_ = nullptr;
    job_ = nullptr;
    feed_ = nullptr;
    setIsPrinting(false);
    if (services_.refresh)
        services_.refresh();
    if (!queue_.isEmpty()) {
        const Request next = queue_.takeFirst();
        services_.timers->after(nextPrintDelay, this, [this, next] { print(next.summary, next.paper); });
    }
}
