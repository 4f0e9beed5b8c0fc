#pragma once

#include <QString>
#include <QWidget>

class PaperPanel;
class QPainter;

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

// What the gallery pages share: a card (a paper panel with a symbol, a
// title and a subtitle over its body) and the page's ground and heading.
PaperPanel* galleryCard(const QString& symbol, const QString& title, const QString& subtitle, QWidget* body);
// The heading's subtitle starts with the appearance ("Light appearance").
void paintGalleryPage(QPainter& painter, const QRect& rect, const QString& title, const QString& subtitleTail);
