#include "lazylink/LazyLib.h"

#include <QByteArray>
#include <cstdio>
#include <dlfcn.h>

namespace {

// dlopen by soname, searched as the program's own link would be. Each call
// takes a reference that is never given back, so the library stays loaded
// until the program ends, as a linked one does (the stub's own unload at
// exit gives back only its own reference).
void* loadLib(const char* ASoname, QString* AError) {
    if (void* h = dlopen(ASoname, RTLD_LAZY | RTLD_GLOBAL)) return h;
    const char* why = dlerror();
    if (AError)
        *AError = QStringLiteral("%1 라이브러리를 불러올 수 없어 이 기능을 쓸 수 없습니다.\n%2")
                      .arg(QString::fromUtf8(ASoname), QString::fromLocal8Bit(why ? why : ""));
    return nullptr;
}

} // namespace

bool UF_LazyLoad(const char* ASoname, QString& AError) {
    return loadLib(ASoname, &AError) != nullptr;
}

extern "C" void* lark_lazy_dlopen(const char* ASoname) {
    QString error;
    void* h = loadLib(ASoname, &error);
    if (!h) std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return h;
}
