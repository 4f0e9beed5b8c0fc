#pragma once

#include <QByteArray>
#include <QString>

class MachineInfo;

// The two names in a card's header: who worked (`employee`) and on what
// (`machine`). Both are upper-case. The application model computes each once
// per process.

// The first word of the full name (split at spaces, empty pieces dropped);
// the login name when the full name has no word.
QString cardUserName(const QString& fullName, const QString& loginName);
QString cardUserName(const MachineInfo& machine);

// The product name trimmed of white space and control characters and cut
// before the first " ("; a placeholder left by the maker ("To Be Filled By
// O.E.M.", "System Product Name"...) counts as none. Without a product name,
// the kind of machine from its chassis type (LAPTOP, DESKTOP, TABLET,
// SERVER); without that, "PC".
QString cardMachineName(const QByteArray& productName, int chassisType);
QString cardMachineName(const MachineInfo& machine);
