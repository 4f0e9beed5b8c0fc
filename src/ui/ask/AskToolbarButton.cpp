#include "ui/ask/AskToolbarButton.h"

#include "core/app/AppModel.h"
#include "core/ask/AskChat.h"
#include "ui/ask/AskMark.h"
#include "ui/ask/AskPanel.h"
#include "ui/ask/AskSuggestions.h"
#include "ui/kit/Accessible.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Popover.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>

AskToolbarButton::AskToolbarButton(AskChat& chat, AppModel& model, AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , chat_(chat)
    , model_(model)
    , driver_(driver)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Ask Quorlane (Ctrl+J)"));
    KeyboardFocus::install(this);
    Accessible::describe(this, QAccessible::Button, QStringLiteral("Ask"), QStringLiteral("Ctrl+J"));
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { chat_.setAskOpen(!chat_.askOpen()); });
    connect(&chat_, &AskChat::askOpenChanged, this, &AskToolbarButton::follow);
    // The suggestions are the screen's: another screen closes them.
    connect(&model_, &AppModel::screenChanged, this, [this] {
        const bool open = popover_;
        chat_.setAskOpen(false);
        // The screen is about to be replaced, and perhaps the button hidden:
        // the keys go to the window, from where Tab walks the new screen.
        if (open && hasFocus())
            window()->setFocus(Qt::PopupFocusReason);
    });
    follow();
}

AskToolbarButton::~AskToolbarButton()
{
    delete popover_.data();
}

AskPanel* AskToolbarButton::panel() const
{
    return popover_ ? static_cast<AskPanel*>(popover_->content()) : nullptr;
}

QSize AskToolbarButton::sizeHint() const
{
    return QSize(76, 28);
}

void AskToolbarButton::follow()
{
    if (chat_.askOpen() && !popover_) {
        auto* panel = new AskPanel(chat_, driver_, askSuggestions(model_.screen()));
        panel->setFixedSize(popoverWidth, popoverHeight);
        popover_ = new Popover(panel, this);
        popover_->setWindowTitle(QStringLiteral("Ask Quorlane"));
        // The open popover holds the keyboard: the same keys close it again.
        auto* close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), popover_);
        connect(close, &QShortcut::activated, this, [this] { chat_.setAskOpen(false); });
        connect(popover_, &Popover::closed, this, [this] {
            if (popover_)
                popover_->deleteLater();
            chat_.setAskOpen(false);
        });
        popover_->openBelow(this, rect());
        panel->input()->setFocus();
        // Hides and moves come from the button and its parents; an ancestor
        // made the window's content after the button was made is found now.
        installEventFilter(this);
        for (QWidget* ancestor : ancestors())
            ancestor->installEventFilter(this);
    } else if (!chat_.askOpen() && popover_) {
        Popover* popover = popover_;
        popover_ = nullptr;
        removeEventFilter(this);
        for (QWidget* ancestor : ancestors())
            ancestor->removeEventFilter(this);
        const bool hadFocus = popover->isAncestorOf(QApplication::focusWidget());
        popover->hide();
        popover->deleteLater();
        // The keys go back to the window: to the button while it shows,
        // else to the window itself, from where Tab walks its controls.
        if (hadFocus || !QApplication::focusWidget()) {
            if (isVisible())
                setFocus(Qt::PopupFocusReason);
            else
                window()->setFocus(Qt::PopupFocusReason);
        }
    }
}

QList<QWidget*> AskToolbarButton::ancestors() const
{
    QList<QWidget*> list;
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        list.append(w);
    return list;
}

bool AskToolbarButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!popover_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Hide:
        // A screen without the button, or the window going away: nothing
        // left to point at.
        chat_.setAskOpen(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Laid out anew after the window's size changed: the popover
        // stays under the button, within the window and the screen.
        popover_->placeBelow(this, rect());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void AskToolbarButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        chat_.setAskOpen(!chat_.askOpen());
}

void AskToolbarButton::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        chat_.setAskOpen(!chat_.askOpen());
        return;
    }
    QWidget::keyPressEvent(event);
}

void AskToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintGlassPanel(painter, box, box.height() / 2);
    paintGlassRim(painter, box, box.height() / 2);
    if (KeyboardFocus::shows(this))
        paintFocusRing(painter, capsulePath(QRectF(rect())));
    const qreal mark = 15;
    const QRectF markBox(12, (height() - AskMarkShape::heightFor(mark)) / 2, mark, AskMarkShape::heightFor(mark));
    AskMarkShape::paint(painter, markBox, Theme::color(ThemeColor::accentText));
    painter.setFont(systemFont(12.5, QFont::DemiBold));
    painter.setPen(Theme::color(ThemeColor::ink));
    painter.drawText(QRectF(markBox.right() + 6, 0, width() - markBox.right() - 6, height()),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Ask"));
}
