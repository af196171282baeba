#pragma once
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers every modal interaction of the code under test from a script and
// records what was shown. Information and error boxes need no script (they
// only have OK); a question or dialog without a scripted answer is answered
// with "No"/cancel and recorded in `unexpected`. When it goes, the test fails
// if anything was unexpected or a scripted answer was never asked for.
class TScriptedUi {
public:
    TScriptedUi();
    ~TScriptedUi();

    void answer(TUiRequest::Kind AKind, const TUiAnswer& AAnswer);
    void answerYes() { answer(TUiRequest::YesNo, code(C_IdYes)); }
    void answerNo() { answer(TUiRequest::YesNo, code(C_IdNo)); }
    void answerCancel() { answer(TUiRequest::YesNo, code(C_IdCancel)); }
    void chooseSaveFile(const QString& AFile) { answer(TUiRequest::SaveFile, text(AFile)); }
    void chooseOpenFile(const QString& AFile) { answer(TUiRequest::OpenFile, text(AFile)); }
    void chooseFolder(const QString& AFolder) { answer(TUiRequest::Folder, text(AFolder)); }
    void typeInput(const QString& AText) { answer(TUiRequest::Input, text(AText)); }
    // Drives the next modal dialog of ours: the function gets the dialog,
    // already shown, works it and returns its result code.
    void onModal(std::function<int(QDialog*)> ADriver);

    // For the rare test that scripts more than the code may ask.
    void allowLeftovers() { allowLeftovers_ = true; }

    QList<TUiRequest> shown;
    QStringList unexpected;
    // Texts of the shown messages of one kind (Info, Error, YesNo).
    QStringList texts(TUiRequest::Kind AKind) const;
    int pending() const { return int(script_.size() + modal_.size()); }

    static TUiAnswer code(int c) {
        TUiAnswer a;
        a.code = c;
        a.accepted = c == C_IdYes || c == C_IdOk;
        return a;
    }
    static TUiAnswer text(const QString& t) {
        TUiAnswer a;
        a.text = t;
        a.accepted = !t.isEmpty();
        return a;
    }

private:
    TUiAnswer handle(const TUiRequest& r);
    QList<QPair<TUiRequest::Kind, TUiAnswer>> script_;
    QList<std::function<int(QDialog*)>> modal_;
    TUiHandler previous_;
    bool allowLeftovers_ = false;
};
