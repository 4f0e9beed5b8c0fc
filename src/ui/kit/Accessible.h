#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What assistive technology reads for a view we paint ourselves: a role and
// a name that says what the view shows (a chart's summary, a figure with its
// value). Views that keep these up to date call describe() whenever their
// figures change; a screen reader is told of the new name.
namespace Accessible {

void describe(QWidget* view, QAccessible::Role role, const QString& name, const QString& description = {});

// The role given by describe(); the widget's own otherwise.
QAccessible::Role roleOf(const QWidget* view);

} // namespace Accessible
