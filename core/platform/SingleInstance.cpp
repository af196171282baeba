#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates AFolder for this user alone; false when it cannot be had that way.
bool privateFolder(const QString& AFolder) {
    QDir().mkpath(QFileInfo(AFolder).absolutePath());
    const QByteArray path = QFile::encodeName(AFolder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    return (st.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

} // namespace

TSingleInstance::~TSingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

QString TSingleInstance::UF_GuardName(const QString& AProgramPath, const QString& ASuffix) {
    QString name = QFileInfo(AProgramPath).absoluteFilePath();
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name + ASuffix;
}

QString TSingleInstance::UF_LockFolder() {
    // Not the shared temporary folder, where another user could create the
    // lock file first and keep this user's program from starting.
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (base.isEmpty() || !QDir::isAbsolutePath(base) || !QFileInfo(base).isDir())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) return {};
    return QDir(base).absolutePath() + QStringLiteral("/larkspur8");
}

QString TSingleInstance::UF_LockFile(const QString& AGuardName) {
    const QString folder = UF_LockFolder();
    if (folder.isEmpty()) return {};
    // Long paths would exceed a file name's limit: keep the tail, which differs.
    return folder + u'/' + AGuardName.right(200) + QStringLiteral(".lock");
}

bool TSingleInstance::Acquire(const QString& AGuardName) {
    const QString file = UF_LockFile(AGuardName);
    // No place for the guard: do not keep the user out.
    if (file.isEmpty() || !privateFolder(QFileInfo(file).absolutePath())) return true;
    const QByteArray path = QFile::encodeName(file);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err != EWOULDBLOCK;
    }
    fd_ = fd;
    return true;
}

bool TSingleInstance::UF_IsHeld(const QString& AGuardName) {
    const QString file = UF_LockFile(AGuardName);
    if (file.isEmpty()) return false;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false; // never started since the folder was made
    // A second descriptor of this process conflicts with its own lock as well.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
