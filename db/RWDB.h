#pragma once

// The current user, whose name the datasets write into the audit columns.

#include <QString>
#include <QStringList>

enum TUserLevel { ulUser, ulAdmin };

// The logged-on account: the USER environment variable, else the account name.
QString GetSystemUserName();

class TRWUser
{
public:
    // "unknown", then the account name, then "/USER:name" from the command line.
    TRWUser();
    virtual ~TRWUser() = default;

    QString UserName() const { return FUserName; }
    // Trims the name; an unchanged name is ignored.
    void SetUserName(const QString &pUserName);
    TUserLevel UserLevel() const { return FUserLevel; }
    // The built-in administrator names or level ulAdmin.
    bool IsAdmin() const;

    // Raises the level for the built-in administrator names; always true.
    virtual bool ReadUserRights();
    // An argument "/USER:name" with a non-blank name sets the name.
    void ReadCommandLine(const QStringList &pArguments);

private:
    QString FUserName = QStringLiteral("unknown");
    TUserLevel FUserLevel = ulUser;
};

// The user of the database object; its login goes to the connection.
class TDBUser : public TRWUser
{
public:
    QString DBUsername;
    QString DBPassword;
};
