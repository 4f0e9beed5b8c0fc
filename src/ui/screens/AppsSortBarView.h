#pragma once

#include "core/theme/Animation.h"

#include <QString>
#include <QWidget>

class AppsButton;
class Spinner;

// The sorting bar's state: a run under way, its result, the button, or
// nothing.
struct AppsSortBar {
    enum class State { sorting, result, ready, empty };
    State state = State::empty;
    QString text; // "Sorting 3 of 12…", the result, or "Sort 12 with AI"
    int candidates = 0;

    bool operator==(const AppsSortBar&) const = default;
};

// The sorting bar at the end of the chip row: the progress pill with its
// spinner, the result label (which fades in and out), the sort button, or
// nothing at all (it then takes no space). It lives as long as the chip
// row, so a run's progress updates the pill it shows.
class AppsSortBarView : public QWidget {
    Q_OBJECT
public:
    explicit AppsSortBarView(AnimationDriver& driver, QWidget* parent = nullptr);

    void setBar(const AppsSortBar& bar);
    // What is on screen: the previous state while the result fades out.
    const AppsSortBar& shown() const { return shown_; }
    // The result label's opacity, 0 to 1.
    double resultOpacity() const;
    Spinner* spinner() const { return spinner_; }
    AppsButton* sortButton() const { return button_; }

Q_SIGNALS:
    void sortRequested();

private:
    void present(const AppsSortBar& bar);
    void followFade();

    AnimationDriver& driver_;
    AppsSortBar shown_;
    AppsSortBar pending_;
    bool leaving_ = false;
    AnimatedValue opacity_ { 0 };
    QWidget* progress_;
    Spinner* spinner_;
    QWidget* result_;
    AppsButton* button_ = nullptr;
};
