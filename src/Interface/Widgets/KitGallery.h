#pragma once

#include <QString>
#include <QWidget>

class PaperPanel;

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

// A paper card with a symbol, a title and a subtitle over a body, as the
// gallery pages set out their sections.
PaperPanel* galleryCard(const QString& symbol, const QString& title, const QString& subtitle, QWidget* body);
