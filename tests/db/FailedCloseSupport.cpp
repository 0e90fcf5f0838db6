/*
 * Plants faults for tests of closing a match and undoes them: a second SQLite connection holding a
 * lock, the immutable attribute set through ioctl, a size-limited tmpfs filled by a filler file,
 * and a private MariaDB server that can be killed and restarted. Each class keeps just the state
 * its destructor needs to undo the change: a connection name, FSet, FMounted or the server's
 * command line. Mounting and setting the immutable flag need system privileges. Their methods
 * answer the system's error text instead of failing a test.
 */
#include "FailedCloseSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Gives each lock holder its own Qt connection name.
std::atomic<int> GHolderCounter{0};

QString ErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Polls until the condition holds or the deadline passes.
bool WaitFor(const std::function<bool()> &pCondition, int pMilliseconds)
{
    // Polls every 50 ms. It answers true as soon as the condition holds, and false only after a
    // failed check once the deadline has passed.
    const QDeadlineTimer deadline(pMilliseconds);
    while (!pCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Gone, or a zombie nobody has reaped yet.
bool ProcessGone(qint64 pPid)
{
    // A missing /proc entry means the process is gone. The state letter follows the ")" that
    // closes the command name and one space. The last ")" is searched for because the name itself
    // may contain one. E.g. "123 (mariadbd) Z 1 ..." gives Z.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pPid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

const QString ServerScript = QStringLiteral(KC_SOURCE_DIR "/tools/mariadb-test-server.sh");

} // namespace

// A QSQLITE connection of its own, apart from any connection the program holds on the same file.
TLockHolder::TLockHolder(const QString &pFileName) : FName(QStringLiteral("lock_holder_%1").arg(++GHolderCounter))
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    database.setDatabaseName(pFileName);
    database.open();
}

// Rolls back first so the lock is gone, then closes and removes the connection.
TLockHolder::~TLockHolder()
{
    Release();
    Database().close();
    QSqlDatabase::removeDatabase(FName);
}

QSqlDatabase TLockHolder::Database() const
{
    return QSqlDatabase::database(FName, false);
}

// Stops at the first failing statement. Each result is read to the end, so a SELECT really steps
// through its table.
bool TLockHolder::Exec(const QStringList &pStatements)
{
    for (const QString &statement : pStatements) {
        QSqlQuery query(Database());
        if (!query.exec(statement))
            return false;
        while (query.next()) {
        }
    }
    return true;
}

// The shared lock stays until the transaction ends.
bool TLockHolder::HoldReadLock()
{
    // A plain BEGIN takes no lock until the SELECT reads Tags, so the file needs that table.
    return Exec({QStringLiteral("BEGIN"), QStringLiteral("SELECT COUNT(*) FROM Tags")});
}

bool TLockHolder::HoldWriteLock()
{
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a write.
    return Exec({QStringLiteral("BEGIN IMMEDIATE")});
}

// Without an open transaction the ROLLBACK just fails, and the destructor's second call only
// yields an ignored error.
void TLockHolder::Release()
{
    QSqlQuery(Database()).exec(QStringLiteral("ROLLBACK"));
}

TImmutableFile::TImmutableFile(const QString &pFileName) : FFileName(pFileName)
{
}

TImmutableFile::~TImmutableFile()
{
    Clear();
}

// FSet records whether the attribute is now set, so Clear only touches a file this object changed.
QString TImmutableFile::Set()
{
    QString error;
    FSet = Change(true, &error);
    return error;
}

// FSet stays true when clearing fails, so the destructor tries again.
void TImmutableFile::Clear()
{
    if (FSet && Change(false, nullptr))
        FSet = false;
}

// Reads the flags, changes only FS_IMMUTABLE_FL, and writes them back, keeping the file's other
// attributes. A read-only descriptor is enough for both ioctls. The errno text is taken before
// close, so it describes the step that failed.
bool TImmutableFile::Change(bool pImmutable, QString *vError)
{
    const int fd = ::open(QFile::encodeName(FFileName).constData(), O_RDONLY);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = pImmutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!done && vError)
        *vError = ErrnoText();
    if (fd >= 0)
        ::close(fd);
    return done;
}

TTmpfsMount::TTmpfsMount(const QString &pFolder) : FFolder(pFolder)
{
}

TTmpfsMount::~TTmpfsMount()
{
    // Only a mount made by this object is undone.
    if (!FMounted)
        return;
    const QByteArray folder = QFile::encodeName(FFolder);
    // A file still open would hold a plain unmount back; detaching always succeeds.
    if (::umount(folder.constData()) != 0)
        ::umount2(folder.constData(), MNT_DETACH);
}

// The mount point must exist, so the folder is made first. The size option caps the filesystem,
// e.g. 1048576 gives a 1 MiB disk.
QString TTmpfsMount::Mount(qint64 pBytes)
{
    if (!QDir().mkpath(FFolder))
        return QStringLiteral("cannot create ") + FFolder;
    const QByteArray options = "size=" + QByteArray::number(pBytes);
    if (::mount("kc-test", QFile::encodeName(FFolder).constData(), "tmpfs", 0, options.constData()) != 0)
        return ErrnoText();
    FMounted = true;
    return QString();
}

// Free space is f_bavail blocks times f_frsize. E.g. 1,000,000 free bytes and pLeft 65,536 give a
// filler of 934,464 bytes, written in 64 KiB blocks with the last one cut to the rest. With no
// more than pLeft free, or on a short write, it answers false.
bool TTmpfsMount::FillUpTo(qint64 pLeft)
{
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(FFolder).constData(), &disk) != 0)
        return false;
    qint64 toFill = qint64(disk.f_bavail) * qint64(disk.f_frsize) - pLeft;
    QFile filler(FFolder + QStringLiteral("/filler"));
    if (toFill <= 0 || !filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, '\0'); // written, not sparse: tmpfs counts what is written
    while (toFill > 0) {
        const qint64 size = std::min<qint64>(toFill, block.size());
        if (filler.write(block.constData(), size) != size)
            return false;
        toFill -= size;
    }
    return filler.flush();
}

void TTmpfsMount::RemoveFiller()
{
    QFile::remove(FFolder + QStringLiteral("/filler"));
}

// QTemporaryDir gives a unique kc-srv-XXXXXX folder, removed with the object; the server uses its
// "server" subfolder.
TPrivateServer::TPrivateServer() : FDir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/kc-srv-XXXXXX"))
{
    FFolder = FDir->filePath(QStringLiteral("server"));
}

// The script gets one minute to stop the server. FDir, and with it the folder, goes only after
// this body.
TPrivateServer::~TPrivateServer()
{
    QProcess stop;
    stop.start(ServerScript, {QStringLiteral("stop"), FFolder});
    stop.waitForFinished(60000);
}

// The script gets up to three minutes. Of server.env only the KC_MARIADB_SOCKET line counts; the
// last such line wins, and no socket counts as a failure.
QString TPrivateServer::Start()
{
    QProcess script;
    script.start(ServerScript, {QStringLiteral("start"), FFolder});
    if (!script.waitForFinished(180000) || script.exitCode() != 0)
        return QString::fromLocal8Bit(script.readAllStandardError()).trimmed();
    QFile env(FFolder + QStringLiteral("/server.env"));
    if (!env.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("no server.env");
    for (const QByteArray &line : env.readAll().split('\n'))
        if (line.startsWith("KC_MARIADB_SOCKET="))
            FSocket = QString::fromLocal8Bit(line.mid(int(qstrlen("KC_MARIADB_SOCKET="))));
    return FSocket.isEmpty() ? QStringLiteral("no socket in server.env") : QString();
}

// The pid comes from mariadbd.pid. The program is taken from /proc/<pid>/exe, and the arguments
// from the NUL-separated cmdline, skipping argv[0] and empty pieces such as the one after the
// final NUL. SIGKILL ends the server without a shutdown. Success also needs the process gone, or a
// zombie, within 30 s.
bool TPrivateServer::Kill()
{
    QFile pidFile(FFolder + QStringLiteral("/mariadbd.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !commandLine.open(QIODevice::ReadOnly))
        return false;
    // The program as it runs: the script found it on a search path of its own.
    FCommandLine = {QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid))};
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].isEmpty())
            FCommandLine.append(QString::fromLocal8Bit(arguments[i]));
    return ::kill(pid_t(pid), SIGKILL) == 0 && WaitFor([pid] { return ProcessGone(pid); }, 30000);
}

// An empty command line, as before any Kill, answers false before anything is started. The server
// is started detached with its output discarded, so it outlives this QProcess. Answers is then
// polled for up to two minutes.
bool TPrivateServer::Restart()
{
    QProcess server;
    server.setProgram(FCommandLine.value(0));
    server.setArguments(FCommandLine.mid(1));
    server.setStandardOutputFile(QProcess::nullDevice());
    server.setStandardErrorFile(QProcess::nullDevice());
    if (FCommandLine.isEmpty() || !server.startDetached())
        return false;
    return WaitFor([this] { return Answers(); }, 120000);
}

// --no-defaults keeps option files on the machine out of the ping, and the two-second connect
// timeout keeps each poll short. Only a normal exit with code 0 counts.
bool TPrivateServer::Answers() const
{
    QProcess ping;
    ping.start(QStringLiteral("mariadb-admin"),
               {QStringLiteral("--no-defaults"), "--socket=" + FSocket, QStringLiteral("--user=root"),
                QStringLiteral("--connect-timeout=2"), QStringLiteral("ping")});
    return ping.waitForFinished(30000) && ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0;
}
