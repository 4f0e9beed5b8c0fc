#include "platform/linux/LinuxMachineInfo.h"

#include <QFile>
#include <QIODevice>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

// The password entry of the user running us; false when there is none.
bool ownPasswordEntry(QByteArray& name, QByteArray& gecos)
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    name = QByteArray(found->pw_name ? found->pw_name : "");
    gecos = QByteArray(found->pw_gecos ? found->pw_gecos : "");
    return true;
}

} // namespace

LinuxMachineInfo::LinuxMachineInfo(QString dmiFolder)
    : dmiFolder_(std::move(dmiFolder))
{
}

QByteArray LinuxMachineInfo::readDmi(const char* name) const
{
    QFile file(dmiFolder_ + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

QByteArray LinuxMachineInfo::productName() const
{
    return readDmi("product_name");
}

int LinuxMachineInfo::chassisType() const
{
    bool ok = false;
    const int type = readDmi("chassis_type").trimmed().toInt(&ok);
    return ok && type > 0 ? type : 0;
}

QString LinuxMachineInfo::fullNameFromGecos(const QByteArray& gecos, const QByteArray& login)
{
    const qsizetype comma = gecos.indexOf(',');
    QString fullName = QString::fromUtf8(comma >= 0 ? gecos.left(comma) : gecos);
    if (fullName.contains(QLatin1Char('&')) && !login.isEmpty()) {
        QString capitalised = QString::fromUtf8(login);
        capitalised[0] = capitalised[0].toUpper();
        fullName.replace(QLatin1Char('&'), capitalised);
    }
    return fullName;
}

QString LinuxMachineInfo::userFullName() const
{
    QByteArray login;
    QByteArray gecos;
    if (!ownPasswordEntry(login, gecos))
        return {};
    return fullNameFromGecos(gecos, login);
}

QString LinuxMachineInfo::loginName() const
{
    QByteArray login;
    QByteArray gecos;
    if (ownPasswordEntry(login, gecos) && !login.isEmpty())
        return QString::fromUtf8(login);
    for (const char* variable : { "LOGNAME", "USER" }) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return {};
}
