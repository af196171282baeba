#include "modules/workman/AlarmSound.h"

#include <QCoreApplication>
#include <QFile>

namespace {
using TOpen = void* (*)(const QString&);
using TAct = void (*)(void*);

// beside the program; the tests run from a folder beside it
QString pluginPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& d : {dir, dir + QStringLiteral("/../bin")}) {
        const QString f = d + QStringLiteral("/liblarksound.so");
        if (QFile::exists(f)) return f;
    }
    return QString();
}
} // namespace

TAlarmSound::TAlarmSound(const QString& AWavFile) {
    if (!QFile::exists(AWavFile)) return;
    const QString plugin = pluginPath();
    if (plugin.isEmpty()) return;
    u_Lib.setFileName(plugin);
    if (!u_Lib.load()) return;
    auto open = reinterpret_cast<TOpen>(u_Lib.resolve("lark_sound_open"));
    u_Play = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_play"));
    u_Stop = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_stop"));
    u_Close = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_close"));
    if (open && u_Play && u_Stop && u_Close) u_Effect = open(AWavFile);
}

// the plug-in stays loaded: Qt's multimedia library cannot be unloaded safely
TAlarmSound::~TAlarmSound() {
    if (u_Effect) u_Close(u_Effect);
}

void TAlarmSound::Play() {
    if (u_Effect) u_Play(u_Effect);
}

void TAlarmSound::Stop() {
    if (u_Effect) u_Stop(u_Effect);
}
