/*
 * Shared helpers of the archive layer: a per-thread locale guard, deleters for libarchive handles,
 * error text and throwing, the lazy load of libarchive, and the check that turns an entry name
 * into a relative path.
 */
#include "core/archive/ArchiveSupport.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"

#include <QDir>
#include <QRegularExpression>
#include <archive.h>
#include <cstring>
#include <langinfo.h>

namespace ArcSupport {

// Does nothing when the codeset is already UTF-8; otherwise only this thread switches, through
// uselocale. If C.UTF-8 cannot be created, utf8_ stays null, nothing changes, and the destructor
// does nothing.
TUtf8Ctype::TUtf8Ctype() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && std::strcmp(codeset, "UTF-8") == 0) return;
    utf8_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8_) old_ = uselocale(utf8_);
}

TUtf8Ctype::~TUtf8Ctype() {
    if (!utf8_) return;
    uselocale(old_);
    freelocale(utf8_);
}

void TReadFree::operator()(archive* A) const {
    archive_read_free(A);
}
void TWriteFree::operator()(archive* A) const {
    archive_write_free(A);
}

QString UF_LastError(archive* A, const QString& AFallback) {
    const char* text = A ? archive_error_string(A) : nullptr;
    // An empty error text also gives AFallback.
    return text && *text ? QString::fromUtf8(text) : AFallback;
}

void UP_Fail(const QString& APath, const QString& ACause) {
    throw EArchiveError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(APath), ACause));
}

void UP_NeedLibrary(const QString& APath) {
    QString error;
    if (!UF_LazyLoad(C_SonameArchive, error)) UP_Fail(APath, error);
}

// Backslashes become '/' before any test. Example: "a\..\b" becomes "a/../b" and is refused for
// its ".." part, while "./x//y" gives "x/y".
bool UF_SafeRelativePath(const QString& AName, QString& ARel) {
    QString name = AName;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/')) return false;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(name).hasMatch()) return false;
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) return false;
        if (part != QLatin1String(".")) parts << part;
    }
    ARel = parts.join(u'/');
    return true;
}

} // namespace ArcSupport
