#pragma once

// Faults planted while a match is closed: locks held by another connection, a file
// made immutable, a full disk, a database server that stops. Each undoes itself.

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;

// A connection of its own to a SQLite file that holds a lock until released.
class TLockHolder
{
public:
    explicit TLockHolder(const QString &pFileName);
    ~TLockHolder();
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;

    // A read transaction (as "BEGIN; SELECT …" in the sqlite3 shell) or the write lock.
    bool HoldReadLock();
    bool HoldWriteLock();
    void Release();

private:
    bool Exec(const QStringList &pStatements);
    QSqlDatabase Database() const;

    QString FName;
};

// Sets the immutable attribute of a file ("chattr +i") and clears it again.
class TImmutableFile
{
public:
    explicit TImmutableFile(const QString &pFileName);
    ~TImmutableFile();
    TImmutableFile(const TImmutableFile &) = delete;
    TImmutableFile &operator=(const TImmutableFile &) = delete;

    // Empty when set; else why the machine refused.
    QString Set();
    void Clear();

private:
    bool Change(bool pImmutable, QString *vError);

    QString FFileName;
    bool FSet = false;
};

// A small tmpfs mounted on a folder for one test, unmounted with the object.
class TTmpfsMount
{
public:
    explicit TTmpfsMount(const QString &pFolder);
    ~TTmpfsMount();
    TTmpfsMount(const TTmpfsMount &) = delete;
    TTmpfsMount &operator=(const TTmpfsMount &) = delete;

    // Empty when mounted; else why the machine refused.
    QString Mount(qint64 pBytes);
    // Fills the disk with a file until pLeft bytes stay free; false when it cannot.
    bool FillUpTo(qint64 pLeft);
    void RemoveFiller();

private:
    QString FFolder;
    bool FMounted = false;
};

// A MariaDB server of one test, started with the project's script in a folder of
// its own, so that stopping it disturbs no other test.
class TPrivateServer
{
public:
    TPrivateServer();
    ~TPrivateServer();
    TPrivateServer(const TPrivateServer &) = delete;
    TPrivateServer &operator=(const TPrivateServer &) = delete;

    // Empty when it answers; else why not.
    QString Start();
    // Kills the server process as a crash would and waits until it is gone.
    bool Kill();
    // Starts the killed server again on its data, socket and port; waits until it answers.
    bool Restart();
    QString Socket() const { return FSocket; }

private:
    bool Answers() const;

    std::unique_ptr<class QTemporaryDir> FDir;
    QString FFolder;
    QString FSocket;
    QStringList FCommandLine; // of the running server, to start it again
};
