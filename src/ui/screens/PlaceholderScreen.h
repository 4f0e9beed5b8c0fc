#pragma once

#include "core/app/Screen.h"

#include <QRectF>
#include <QString>
#include <QWidget>

// Where a screen's title and its empty note go, for a screen that is not
// built yet.
struct PlaceholderLayout {
    QString title;
    QRectF titleBox;
    QString symbol;
    QRectF symbolBox;
    QString note;
    QRectF noteBox;
    QString message;
    QRectF messageBox;
};

PlaceholderLayout layoutPlaceholder(Screen screen, const QSizeF& size);

// A screen that shows only its title and a note that there is nothing here
// yet.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(Screen screen, QWidget* parent = nullptr);
    Screen screen() const { return screen_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Screen screen_;
};
