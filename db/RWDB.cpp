/*
 * Works out who the current user is. The constructor starts from the system account name and then
 * lets a "/USER:name" argument replace it. A user counts as administrator either by one of the
 * built-in names or by the level that ReadUserRights raises.
 */
#include "RWDB.h"

#include "RWUtils.h"

#include <QCoreApplication>

#include <pwd.h>
#include <unistd.h>

namespace {

bool IsAdminName(const QString &name)
{
    return SameName(name, QStringLiteral("Admin")) || SameName(name, QStringLiteral("Administrator"));
}

} // namespace

QString GetSystemUserName()
{
    // A USER variable that is unset or only blank falls through to the passwd entry of the
    // effective user id.
    const QString fromEnvironment = qEnvironmentVariable("USER").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const passwd *account = getpwuid(geteuid());
    return account && account->pw_name ? QString::fromLocal8Bit(account->pw_name) : QString();
}

TRWUser::TRWUser()
{
    const QString systemName = GetSystemUserName();
    if (!IsBlank(systemName))
        SetUserName(systemName);
    // Arguments are read only when an application object exists, because arguments() needs one.
    if (QCoreApplication::instance())
        ReadCommandLine(QCoreApplication::arguments());
}

void TRWUser::SetUserName(const QString &pUserName)
{
    FUserName = pUserName.trimmed();
}

bool TRWUser::IsAdmin() const
{
    return FUserLevel == ulAdmin || IsAdminName(FUserName);
}

bool TRWUser::ReadUserRights()
{
    if (IsAdminName(FUserName))
        FUserLevel = ulAdmin;
    return true;
}

void TRWUser::ReadCommandLine(const QStringList &pArguments)
{
    for (const QString &argument : pArguments) {
        // "/USER:a:b" splits into three parts and takes only "a"; when several arguments match,
        // the last one wins.
        const QStringList parts = argument.split(':');
        if (parts.size() >= 2 && SameName(parts.at(0), QStringLiteral("/USER")) && !IsBlank(parts.at(1)))
            SetUserName(parts.at(1));
    }
}
