#pragma once

class AnimationDriver;
class AppModel;
class Clock;

// What the main window's views work with, made where the app is assembled
// and handed down to every screen.
struct ScreenServices {
    AppModel& model;
    const Clock& clock;
    AnimationDriver& animation;
};
