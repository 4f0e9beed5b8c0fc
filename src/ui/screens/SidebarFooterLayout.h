#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// What the sidebar's status footer shows, taken from the tracker and today's
// summary.
struct SidebarFooterState {
    bool paused = false;
    bool idle = false;
    double total = 0; // today's seconds on screen
    double dayStart = 0; // the logical day's start
    double now = 0;
    std::optional<double> punchIn;
    std::optional<QString> frontName;
    // Why the front window cannot be seen and what to do; none while it can.
    std::optional<QString> blindness;
    // A problem the user must know of (the store refusing recorded time),
    // shown under the subtitle (or the blindness text) while set.
    std::optional<QString> problem;
    // Today's figures could not be read: the total is not shown as a zero.
    bool unreadable = false;
};

// The heights of the footer's three text lines, from its fonts.
struct SidebarFooterMetrics {
    qreal statusLine = 14;
    qreal totalLine = 27;
    qreal subtitleLine = 13;
    // The blindness text and the problem wrapped to the panel's inner
    // width; 0 without one.
    qreal blindnessHeight = 0;
    qreal problemHeight = 0;
};

// The footer's panel and everything in it, for a sidebar of a given width.
// Top to bottom: the status row (live dot, status word, pause button),
// today's total, the day's progress bar and a one-line subtitle. While the
// desktop cannot show us the front window (and recording is not paused) the
// status says so and the subtitle gives way to the whole blindness text, so
// the user learns why nothing is recorded and what to do. A problem with
// saving goes under the last line; with both, both are shown in full.
struct SidebarFooterLayout {
    qreal height = 0; // the footer with its margins
    QRectF panel;

    bool dotActive = false;
    QRectF dot;
    QString statusWord;
    QRectF statusWordBox;
    QRectF button;
    QString buttonSymbol;
    QString buttonHelp;

    QString total;
    QRectF totalBox;

    double progress = 0; // share of the logical day gone, 0 to 1
    QRectF progressTrack;
    QRectF progressFill;

    QString subtitle;
    QRectF subtitleBox;

    // The blindness text in place of the subtitle, and the problem under
    // whichever of them is shown, each wrapped in its box; empty, with an
    // empty box, when there is none.
    QString blindness;
    QRectF blindnessBox;
    QString problem;
    QRectF problemBox;

    static constexpr qreal margin = 10; // left, right and below the panel
    static constexpr qreal padding = 12;
    static constexpr qreal spacing = 10;
    static constexpr qreal radius = 14;
    static constexpr qreal dotSide = 14;
    static constexpr qreal buttonSide = 24;
    static constexpr qreal barHeight = 4;
};

SidebarFooterLayout layoutSidebarFooter(
    const SidebarFooterState& state, qreal width, const SidebarFooterMetrics& metrics);
