#pragma once
#include <QLibrary>
#include <QString>

// The alarm's sound. It plays through Qt's multimedia library, which brings
// the whole audio stack with it, so that library lives in a plug-in of its
// own (liblarksound beside the program) that is loaded only when a page
// first needs a sound. Without the file, the plug-in or an output device
// there is simply no sound.
class TAlarmSound {
public:
    explicit TAlarmSound(const QString& AWavFile);
    ~TAlarmSound();
    TAlarmSound(const TAlarmSound&) = delete;
    TAlarmSound& operator=(const TAlarmSound&) = delete;

    bool Ready() const { return u_Effect != nullptr; }
    bool PluginLoaded() const { return u_Lib.isLoaded(); }
    void Play();
    void Stop();

private:
    QLibrary u_Lib;
    void* u_Effect = nullptr;
    void (*u_Play)(void*) = nullptr;
    void (*u_Stop)(void*) = nullptr;
    void (*u_Close)(void*) = nullptr;
};
