#pragma once

#include "core/seams/MachineInfo.h"

// The machine from the firmware tables the kernel publishes
// (/sys/class/dmi/id), the user from the password database (the full name is
// the first field of GECOS).
class LinuxMachineInfo final : public MachineInfo {
public:
    // dmiFolder stands in for /sys/class/dmi/id in tests.
    explicit LinuxMachineInfo(QString dmiFolder = QStringLiteral("/sys/class/dmi/id"));

    QByteArray productName() const override;
    int chassisType() const override;
    QString userFullName() const override;
    QString loginName() const override;

    // The full name in a GECOS field: its first comma-separated part, where
    // "&" stands for the login name with its first letter upper-cased.
    static QString fullNameFromGecos(const QByteArray& gecos, const QByteArray& login);

private:
    QByteArray readDmi(const char* name) const;

    QString dmiFolder_;
};
