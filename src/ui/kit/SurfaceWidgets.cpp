#include "ui/kit/SurfaceWidgets.h"

#include "ui/kit/Surfaces.h"
#include "ui/kit/Theme.h"

#include <QChildEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class GlassRim : public QWidget {
public:
    GlassRim(qreal radius, QWidget* parent)
        : QWidget(parent)
        , radius_(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintGlassRim(painter, rect(), radius_);
    }

private:
    qreal radius_;
};

} // namespace

PaperPanel::PaperPanel(qreal radius, int padding, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
    , content_(new QVBoxLayout(this))
{
    content_->setContentsMargins(padding, padding, padding, padding);
    content_->setSpacing(0);
}

void PaperPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPaperPanel(painter, rect(), radius_);
}

GlassPanel::GlassPanel(qreal radius, QColor tint, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
    , tint_(tint)
{
    rim_ = new GlassRim(radius, this);
}

void GlassPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGlassPanel(painter, rect(), radius_, tint_);
}

void GlassPanel::resizeEvent(QResizeEvent* event)
{
    rim_->setGeometry(rect());
    rim_->raise();
    QWidget::resizeEvent(event);
}

void GlassPanel::childEvent(QChildEvent* event)
{
    // A child added later would cover the rim; keep the rim on top.
    if (event->added() && rim_ && event->child() != rim_)
        rim_->raise();
    QWidget::childEvent(event);
}

VerticalRule::VerticalRule(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(1);
}

void VerticalRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::hairline));
}

HorizontalRule::HorizontalRule(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HorizontalRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(ThemeColor::hairline));
}

ScreenBloom::ScreenBloom(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScreenBloom::paintEvent(QPaintEvent*)
{
    // The bloom keeps its glows' picture per size and appearance; below them
    // it is a plain fill. A picture of the whole page on top (as tall as a
    // long screen: megabytes of fresh memory) would only be copied from.
    QPainter painter(this);
    paintScreenBloom(painter, rect());
}
