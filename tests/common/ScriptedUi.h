#pragma once
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QList>
#include <QStringList>
#include <functional>

// Every test runs fail-closed (see TestEnv.cpp): a box, question or dialog
// that the test did not script fails the test at once, naming what was
// shown, and is answered "No"/cancel so that the code under test returns.
// A modal widget shown past the hook (a QMessageBox or QDialog::exec of its
// own) fails the test the same way and is closed.
//
// TScriptedUi answers the modal interactions of the code under test from a
// script, in the order given per kind, and records what was shown. An
// information or error box is scripted like any other answer. When it goes,
// the test fails if a scripted answer was never asked for.
class TScriptedUi {
public:
    TScriptedUi();
    ~TScriptedUi();

    // APart, when given, must be in the shown text (or detail): a box with
    // other words fails the test.
    void answer(TUiRequest::Kind AKind, const TUiAnswer& AAnswer, const QString& APart = {});
    void expectInfo(const QString& APart = {}) { answer(TUiRequest::Info, code(C_IdOk), APart); }
    void expectError(const QString& APart = {}) { answer(TUiRequest::Error, code(C_IdOk), APart); }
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
    // What was shown without a scripted answer (the test has failed already).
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
    struct TStep {
        TUiRequest::Kind kind;
        TUiAnswer answer;
        QString part;
    };
    TUiAnswer handle(const TUiRequest& r);
    QList<TStep> script_;
    QList<std::function<int(QDialog*)>> modal_;
    TUiHandler previous_;
    bool allowLeftovers_ = false;
};

// Fails the running test function; outside one (a test object's constructor
// or destructor, main) nothing would record it, so the process ends at once
// with exit code 1.
void UP_FailTest(const QString& AWhy);
// "error box '제목': 본문 [세부]" — what a request showed, for failure texts.
QString UF_DescribeUi(const TUiRequest& ARequest);
// The answer of a user who closes the box: cancel, no, or nothing chosen.
TUiAnswer UF_RefuseUi(const TUiRequest& ARequest);
// Whether a modal widget is one the script drives (the watcher over modal
// widgets lets those be).
bool UF_ModalAllowed(const QWidget* AWidget);
