#pragma once

#include <QByteArray>
#include <QString>

// What the machine and the account say about themselves, for the card's
// header. Each read is raw: the card-header rules (src/core/app/CardHeaderNames.h)
// clean and choose.
class MachineInfo {
public:
    virtual ~MachineInfo() = default;
    // The maker's product name of the machine, as stored; empty when unknown.
    virtual QByteArray productName() const = 0;
    // The machine's chassis kind as the firmware gives it (3 desktop, 10
    // notebook...); 0 when unknown.
    virtual int chassisType() const = 0;
    // The user's full name; empty when the account has none.
    virtual QString userFullName() const = 0;
    // The account's short (login) name.
    virtual QString loginName() const = 0;
};

// Fixed answers, for tests.
class FixedMachineInfo final : public MachineInfo {
public:
    QByteArray product;
    int chassis = 0;
    QString fullName;
    QString login;

    QByteArray productName() const override { return product; }
    int chassisType() const override { return chassis; }
    QString userFullName() const override { return fullName; }
    QString loginName() const override { return login; }
};
