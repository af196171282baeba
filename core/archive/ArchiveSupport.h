#pragma once
// Internal helpers of the archive layer (not for callers).
#include "core/archive/Archive.h"

#include <locale.h>
#include <memory>
#include <utility>

struct archive;

namespace ArcSupport {

// libarchive converts entry names through the C library's character type
// locale; under a non-UTF-8 one Korean names are lost. Switches this thread
// to C.UTF-8 for the guard's lifetime when needed; it must outlive every
// archive object used under it.
class TUtf8Ctype {
public:
    TUtf8Ctype();
    ~TUtf8Ctype();
    TUtf8Ctype(const TUtf8Ctype&) = delete;
    TUtf8Ctype& operator=(const TUtf8Ctype&) = delete;

private:
    locale_t utf8_ = nullptr;
    locale_t old_ = nullptr;
};

struct TReadFree {
    void operator()(archive* A) const;
};
struct TWriteFree {
    void operator()(archive* A) const;
};
using TReadPtr = std::unique_ptr<archive, TReadFree>;
using TWritePtr = std::unique_ptr<archive, TWriteFree>;

// The library's last error, or AFallback when it has none.
QString UF_LastError(archive* A, const QString& AFallback = QStringLiteral("unknown error"));
// "path: cause", the path as the user knows it.
[[noreturn]] void UP_Fail(const QString& APath, const QString& ACause);
// libarchive is loaded on first use: fails (APath: why) when it cannot be.
// Before the first call into it.
void UP_NeedLibrary(const QString& APath);

// Entry name as a relative path inside the target folder: '\' counts as a
// separator, "." and empty parts are dropped. False for absolute names,
// drive letters and any ".." part; ARel is then untouched.
bool UF_SafeRelativePath(const QString& AName, QString& ARel);

// Writes a 7z archive of stored entries (source path, entry name) in one
// pass; the file appears under APath only once complete and on the disk.
void UP_WriteStored7z(const QString& APath, const QList<std::pair<QString, QString>>& AItems);

} // namespace ArcSupport
