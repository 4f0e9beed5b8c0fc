#include "ui/screens/AppsSortBarView.h"

#include "core/base/LinuxWording.h"
#include "ui/ask/AskMark.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/Surfaces.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/screens/AppsParts.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int pillHeight = 30;
constexpr double spinnerSide = 12;

QFont labelFont(QFont::Weight weight = QFont::Medium)
{
    return systemFont(12, weight);
}

} // namespace

AppsSortBarView::AppsSortBarView(AnimationDriver& driver, QWidget* parent)
    : QWidget(parent)
    , driver_(driver)
{
    progress_ = new AppsPainted(
        QSize(0, pillHeight),
        [this](QPainter& p, const QRectF& r) {
            paintGlassBackground(p, capsulePath(r));
            p.setPen(Theme::color(ThemeColor::muted));
            const double x = 12 + spinnerSide + 7;
            drawTabularText(p, QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft, labelFont(), shown_.text);
        },
        this);
    progress_->setAttribute(Qt::WA_TransparentForMouseEvents);
    spinner_ = new Spinner(driver_, spinnerSide, progress_);
    spinner_->move(12, int(std::lround((pillHeight - spinnerSide) / 2)));
    result_ = new AppsPainted(
        QSize(0, pillHeight),
        [this](QPainter& p, const QRectF& r) {
            p.setOpacity(resultOpacity());
            paintGlassBackground(p, capsulePath(r));
            const QColor color = Theme::color(ThemeColor::accentText);
            drawSymbol(p, QRectF(r.left() + 12, r.center().y() - 6, 12, 12), u"checkmark", 12, color);
            p.setFont(labelFont());
            p.setPen(color);
            p.drawText(r.adjusted(28, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, shown_.text);
        },
        this);
    result_->setAttribute(Qt::WA_TransparentForMouseEvents);
    button_ = new AppsButton(
        QSize(0, pillHeight),
        [this](QPainter& p, const QRectF& r, bool) {
            paintGlassBackground(p, capsulePath(r));
            const QColor color = Theme::color(ThemeColor::accentText);
            double x = r.left() + 12;
            const double side = 12;
            const double h = AskMarkShape::heightFor(side);
            AskMarkShape::paint(p, QRectF(x, r.center().y() - h / 2, side, h), color);
            x += side + 6;
            p.setFont(labelFont(QFont::DemiBold));
            p.setPen(color);
            p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown_.text);
        },
        this);
    button_->setToolTip(linuxWording(QStringLiteral(
        "File apps and sites still in Other, using Apple Intelligence on this Mac. You can re-file any of them.")));
    connect(button_, &QAbstractButton::clicked, this, &AppsSortBarView::sortRequested);
    connect(&driver_, &AnimationDriver::frame, this, &AppsSortBarView::followFade);
    present(shown_);
}

double AppsSortBarView::resultOpacity() const
{
    return std::clamp(opacity_.value(), 0.0, 1.0);
}

void AppsSortBarView::setBar(const AppsSortBar& bar)
{
    if (leaving_) {
        pending_ = bar;
        if (bar.state != AppsSortBar::State::result)
            return;
        // The result is back before it was gone: it fades in again.
        leaving_ = false;
        present(bar);
        return;
    }
    if (bar == shown_)
        return;
    if (shown_.state == AppsSortBar::State::result && bar.state != AppsSortBar::State::result) {
        // The result fades out first; what follows takes its place after.
        leaving_ = true;
        pending_ = bar;
        driver_.animate(opacity_, 0, Animation::springy());
        followFade();
        return;
    }
    present(bar);
}

void AppsSortBarView::followFade()
{
    if (shown_.state == AppsSortBar::State::result)
        result_->update();
    if (leaving_ && !opacity_.isAnimating()) {
        leaving_ = false;
        present(pending_);
    }
}

void AppsSortBarView::present(const AppsSortBar& bar)
{
    const bool entering = bar.state == AppsSortBar::State::result && shown_.state != AppsSortBar::State::result;
    shown_ = bar;
    int width = 0;
    switch (bar.state) {
    case AppsSortBar::State::sorting:
        width = int(std::ceil(12 + spinnerSide + 7 + tabularTextWidth(labelFont(), bar.text) + 12));
        break;
    case AppsSortBar::State::result:
        width = 24 + textWidth(labelFont(), bar.text) + 16;
        break;
    case AppsSortBar::State::ready:
        width = 24 + textWidth(labelFont(QFont::DemiBold), bar.text) + 18;
        break;
    case AppsSortBar::State::empty:
        break;
    }
    progress_->setVisible(bar.state == AppsSortBar::State::sorting);
    result_->setVisible(bar.state == AppsSortBar::State::result);
    button_->setVisible(bar.state == AppsSortBar::State::ready);
    // Named by its words, as the sighted read it; the tip says more.
    if (bar.state == AppsSortBar::State::ready) {
        button_->setAccessibleName(bar.text);
        button_->setAccessibleDescription(button_->toolTip());
    }
    for (QWidget* part : { progress_, result_, static_cast<QWidget*>(button_) })
        part->setGeometry(0, 0, width, pillHeight);
    button_->setFixedSize(std::max(width, 1), pillHeight);
    setFixedSize(width, pillHeight);
    setVisible(bar.state != AppsSortBar::State::empty);
    if (entering) {
        opacity_.set(0);
        driver_.animate(opacity_, 1, Animation::springy());
    }
    progress_->update();
    result_->update();
    button_->update();
}
