/*
 * Loads the network plug-in on first need and forwards sessions and keyring calls to the functions
 * it exports. One process-wide TPlugin holds the library, the resolved pointers and any load
 * error; loaded() attempts the load only once and returns null while an error is recorded, so
 * later calls fail at once with the same reason. A TNetSession opens its plug-in handle on the
 * first send and closes it when destroyed.
 */
#include "sync/net/NetSession.h"

#include "core/platform/PluginFile.h"

#include <QLibrary>

namespace {

using TOpen = void* (*)();
using TSend = void (*)(void*, const TNetRequest&, TNetReply&);
using TAct = void (*)(void*);
using TKeyWrite = bool (*)(const QString&, const QString&, const QString&);
using TKeyRead = bool (*)(const QString&, const QString&, QString&);

struct TPlugin {
    QLibrary Lib;
    // Set on the first attempt whether or not it succeeds, so a failed load is not retried until
    // UP_SetNetPluginPath clears it.
    bool Tried = false;
    QString Error;
    TOpen Open = nullptr;
    TSend Send = nullptr;
    TAct Abort = nullptr;
    TAct Close = nullptr;
    TKeyWrite KeyWrite = nullptr;
    TKeyRead KeyRead = nullptr;
};

TPlugin& plugin() {
    static TPlugin p;
    return p;
}

QString& pathOverride() {
    static QString path;
    return path;
}

QString pluginPath() {
    return pathOverride().isEmpty() ? UF_PluginFile(QStringLiteral("liblarknet.so"))
                                    : pathOverride();
}

// Loaded once, on first use; the library stays loaded (Qt's network
// library cannot be unloaded safely).
TPlugin* loaded() {
    TPlugin& p = plugin();
    if (!p.Tried) {
        p.Tried = true;
        p.Lib.setFileName(pluginPath());
        if (p.Lib.load()) {
            p.Open = reinterpret_cast<TOpen>(p.Lib.resolve("lark_net_open"));
            p.Send = reinterpret_cast<TSend>(p.Lib.resolve("lark_net_send"));
            p.Abort = reinterpret_cast<TAct>(p.Lib.resolve("lark_net_abort"));
            p.Close = reinterpret_cast<TAct>(p.Lib.resolve("lark_net_close"));
            p.KeyWrite = reinterpret_cast<TKeyWrite>(p.Lib.resolve("lark_keyring_write"));
            p.KeyRead = reinterpret_cast<TKeyRead>(p.Lib.resolve("lark_keyring_read"));
            // All six functions must resolve; if any is missing the plug-in counts as unusable,
            // though the library itself stays loaded.
            if (!p.Open || !p.Send || !p.Abort || !p.Close || !p.KeyWrite || !p.KeyRead)
                p.Error = QStringLiteral("%1: 필요한 함수가 없습니다.").arg(p.Lib.fileName());
        } else {
            p.Error = p.Lib.errorString();
        }
    }
    return p.Error.isEmpty() ? &p : nullptr;
}

} // namespace

TNetSession::~TNetSession() {
    // No loaded() check is needed: a handle exists only after a load in which every function,
    // Close included, resolved.
    if (u_Handle) plugin().Close(u_Handle);
}

TNetReply TNetSession::UF_Send(const TNetRequest& ARequest) {
    TNetReply r;
    TPlugin* p = loaded();
    if (!p) {
        r.Error = TNetError::Other;
        r.ErrorText = QStringLiteral("통신 모듈을 불러올 수 없습니다: ") + plugin().Error;
        return r;
    }
    if (!u_Handle) u_Handle = p->Open();
    // Busy only while Send waits; UP_Abort, reached from the event loop inside Send, uses this to
    // know a request is running.
    u_Busy = true;
    p->Send(u_Handle, ARequest, r);
    u_Busy = false;
    return r;
}

void TNetSession::UP_Abort() {
    if (u_Handle && u_Busy) plugin().Abort(u_Handle);
}

bool UF_KeyringWrite(const QString& AService, const QString& AKey, const QString& APassword) {
    TPlugin* p = loaded();
    return p && p->KeyWrite(AService, AKey, APassword);
}

bool UF_KeyringRead(const QString& AService, const QString& AKey, QString& APassword) {
    TPlugin* p = loaded();
    return p && p->KeyRead(AService, AKey, APassword);
}

bool UF_NetPluginLoaded() {
    return plugin().Lib.isLoaded();
}

void UP_SetNetPluginPath(const QString& APath) {
    TPlugin& p = plugin();
    if (p.Lib.isLoaded()) return; // a loaded library stays
    pathOverride() = APath;
    // Clearing Tried and the error makes the next call try the new path.
    p.Tried = false;
    p.Error.clear();
}
