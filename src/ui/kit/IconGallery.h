#pragma once

#include <QWidget>

// A gallery page of item icons and tooltips: real apps installed here,
// brand marks and monograms at the sizes the views use, with their tints,
// and tooltip cards published to the page's floating tip host the way the
// charts publish them. The screenshot script photographs it.
class IconGallery : public QWidget {
    Q_OBJECT
public:
    explicit IconGallery(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
