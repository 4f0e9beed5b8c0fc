#pragma once

#include <QProxyStyle>
#include <QRect>

// The app's Qt style: Fusion for the few stock widgets the views use (text
// fields, menus, dialogs), with scroll bars drawn as a thin rounded thumb and
// no arrows, so a scrolling screen does not carry a grey gutter beside its
// painted panels. Set on an application, it also shows every control's
// tooltip as the kit's tip (`ToolTipRouter`), so each program with the app's
// look has the app's tips too.
class QuorlaneStyle : public QProxyStyle {
public:
    QuorlaneStyle();

    using QProxyStyle::polish;
    void polish(QApplication* application) override;

    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

// Where the thumb of a scroll bar of `length` points sits along it, for a
// range of [minimum, maximum] with `pageStep` in view and the bar at
// `position`: its start and its length. The thumb is at least `minimumLength`
// long and never longer than the bar.
struct ScrollThumb {
    int start = 0;
    int length = 0;
};
ScrollThumb scrollThumb(int length, int minimum, int maximum, int pageStep, int position, int minimumLength);
