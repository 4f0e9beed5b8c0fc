#pragma once

#include <QString>
#include <QStringList>

// Well-known applications under their Linux names (desktop-file ids, Flatpak
// ids, window classes; compared without case) and the reverse-DNS
// identifiers the built-in category, browser and icon tables know them by.
namespace DesktopAliases {

// The identifier an application with this Linux name is recorded under;
// empty when it is not a well-known application.
QString wellKnownIdentifier(const QString& linuxName);

// Every Linux name (lower-case) recorded under an identifier, in table order.
QStringList linuxNames(const QString& identifier);

} // namespace DesktopAliases
