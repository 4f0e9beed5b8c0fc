#include "ui/kit/ToolTipRouter.h"

#include "ui/kit/FloatingTip.h"
#include "ui/kit/HelpTip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTextDocumentFragment>
#include <QWidget>

namespace {

// Tooltips set as escaped rich text (so outside text is never read as
// markup) are shown as the plain text they stand for.
QString plainText(const QString& tip)
{
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

} // namespace

void ToolTipRouter::install()
{
    static ToolTipRouter* router = nullptr;
    if (router || !QCoreApplication::instance())
        return;
    router = new ToolTipRouter;
    router->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
}

bool ToolTipRouter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Enter && type != QEvent::Leave && type != QEvent::Hide && type != QEvent::ToolTip
        && type != QEvent::MouseButtonPress && type != QEvent::ToolTipChange)
        return false;
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (type) {
    case QEvent::Enter: {
        const QString tip = widget->toolTip();
        FloatingTipHost* host = tip.isEmpty() ? nullptr : FloatingTipHost::hostFor(widget);
        if (!host)
            return false;
        withdraw();
        shown_ = widget;
        publishFloatingTip(widget, false, QPointF(0, 0), makeHelpTip(plainText(tip)));
        return false;
    }
    case QEvent::ToolTipChange:
        if (widget == shown_) {
            const QString tip = widget->toolTip();
            publishFloatingTip(widget, false, QPointF(0, 0), tip.isEmpty() ? nullptr : makeHelpTip(plainText(tip)));
        }
        return false;
    case QEvent::ToolTip:
        // Shown as the kit's tip already; the toolkit's would double it.
        return !widget->toolTip().isEmpty() && FloatingTipHost::hostFor(widget);
    default:
        if (widget == shown_)
            withdraw();
        return false;
    }
}

void ToolTipRouter::withdraw()
{
    if (shown_)
        publishFloatingTip(shown_, false, QPointF(0, 0), nullptr);
    shown_ = nullptr;
}
