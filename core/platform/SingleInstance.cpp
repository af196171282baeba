#include "core/platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TSingleInstance::~TSingleInstance() {
    if (fd_ >= 0) ::close(fd_);
}

QString TSingleInstance::UF_GuardName(const QString& AProgramPath, const QString& ASuffix) {
    QString name = QFileInfo(AProgramPath).absoluteFilePath();
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name + ASuffix;
}

bool TSingleInstance::Acquire(const QString& AGuardName) {
    // Long paths would exceed a file name's limit: keep the tail, which differs.
    QString file = AGuardName.right(200) + QStringLiteral(".lock");
    const QByteArray path = (QDir::tempPath() + u'/' + file).toLocal8Bit();
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true; // no place for the guard: do not keep the user out
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err != EWOULDBLOCK;
    }
    fd_ = fd;
    return true;
}
