// The alarm sound plug-in: a QSoundEffect behind four C functions, so that
// the programs load Qt's multimedia library only when a sound is wanted.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

extern "C" {
// null without an output device
Q_DECL_EXPORT void* lark_sound_open(const QString& AWavFile) {
    if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
    auto* e = new QSoundEffect;
    e->setSource(QUrl::fromLocalFile(AWavFile));
    return e;
}

Q_DECL_EXPORT void lark_sound_play(void* AEffect) {
    static_cast<QSoundEffect*>(AEffect)->play();
}

Q_DECL_EXPORT void lark_sound_stop(void* AEffect) {
    static_cast<QSoundEffect*>(AEffect)->stop();
}

Q_DECL_EXPORT void lark_sound_close(void* AEffect) {
    delete static_cast<QSoundEffect*>(AEffect);
}
}
