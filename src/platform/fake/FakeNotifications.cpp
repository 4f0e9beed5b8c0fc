#include "platform/fake/FakeNotifications.h"

#include <QStringList>

void FakeNotifications::show(const QString& identifier, const QString& title, const QString& body)
{
    shown_.append({ identifier, title, body });
}

QStringList FakeNotifications::identifiers() const
{
    QStringList out;
    for (const Shown& s : shown_)
        out.append(s.identifier);
    return out;
}
