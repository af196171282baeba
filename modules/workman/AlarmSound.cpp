/*
 * Loads the sound plug-in, resolves its open, play, stop and close entry points, and opens the WAV
 * file through it. Play, Stop and the destructor act on that handle, and each does nothing when no
 * handle was opened.
 */
#include "modules/workman/AlarmSound.h"

#include "core/platform/PluginFile.h"

#include <QFile>

namespace {
using TOpen = void* (*)(const QString&);
using TAct = void (*)(void*);
} // namespace

TAlarmSound::TAlarmSound(const QString& AWavFile) {
    if (!QFile::exists(AWavFile)) return;
    u_Lib.setFileName(UF_PluginFile(QStringLiteral("liblarksound.so")));
    if (!u_Lib.load()) return;
    auto open = reinterpret_cast<TOpen>(u_Lib.resolve("lark_sound_open"));
    u_Play = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_play"));
    u_Stop = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_stop"));
    u_Close = reinterpret_cast<TAct>(u_Lib.resolve("lark_sound_close"));
    // The file is opened only when all four entry points resolved, so a non-null u_Effect means
    // play, stop and close all exist.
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
