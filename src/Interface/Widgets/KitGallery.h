#pragma once

#include <QWidget>

// One page that shows the interface kit as the views use it: every theme
// colour, the seven fonts, every symbol, the surfaces, the buttons and a
// settings card, in the current appearance over the screen bloom. It is
// what the screenshot script photographs to check the kit by eye.
class KitGallery : public QWidget {
    Q_OBJECT
public:
    explicit KitGallery(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
