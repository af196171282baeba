/*
 * Answers UI-hook requests from a script during a test and reports what was asked for but never
 * used. A TScriptedUi puts its handle method in as the hook's handler when constructed and
 * restores the handler it replaced when destroyed, so nested instances must end in reverse order.
 * Each request is first added to shown. A Modal request goes to the next queued driver if there is
 * one; any other request takes the earliest scripted step of its kind. A request nothing answers
 * fails the test and gets the refusing answer from UF_RefuseUi.
 */
#include "tests/common/ScriptedUi.h"

#include <QDialog>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace {
// Set on the dialogs the script drives; the watcher over modal widgets
// (TestEnv.cpp) leaves them be.
constexpr char kAllowedModal[] = "larkTestAllowedModal";

// Gives the words used for each kind in failure texts, such as 'question' for YesNo.
const char* kindName(TUiRequest::Kind AKind) {
    switch (AKind) {
    case TUiRequest::Info:
        return "info box";
    case TUiRequest::Error:
        return "error box";
    case TUiRequest::YesNo:
        return "question";
    case TUiRequest::OpenFile:
        return "open-file dialog";
    case TUiRequest::SaveFile:
        return "save-file dialog";
    case TUiRequest::Folder:
        return "folder dialog";
    case TUiRequest::Color:
        return "colour dialog";
    case TUiRequest::Font:
        return "font dialog";
    case TUiRequest::Input:
        return "input box";
    case TUiRequest::Modal:
        return "modal dialog";
    }
    // Reached only for a value that matches none of the enumerators above.
    return "box";
}
} // namespace

// QTest::qFail records the failure and returns, so the caller keeps running; this is why handle
// and the fail-closed hook still return an answer after calling it.
void UP_FailTest(const QString& AWhy) {
    const QByteArray why = AWhy.toUtf8();
    if (QTest::currentTestFunction()) {
        QTest::qFail(why.constData(), __FILE__, __LINE__);
        return;
    }
    // stdout is flushed first so the test log printed so far comes before this line; _Exit runs no
    // destructors or atexit handlers.
    std::fflush(stdout);
    std::fprintf(stderr, "FAIL!  outside a test function: %s\n", why.constData());
    std::fflush(stderr);
    std::_Exit(1);
}

QString UF_DescribeUi(const TUiRequest& ARequest) {
    QString s =
        QStringLiteral("%1 '%2'").arg(QLatin1String(kindName(ARequest.kind)), ARequest.caption);
    // Only a Modal request carries a dialog, so only it adds the dialog's class name.
    if (ARequest.kind == TUiRequest::Modal && ARequest.dialog)
        s += QStringLiteral(" (%1)").arg(QLatin1String(ARequest.dialog->metaObject()->className()));
    if (!ARequest.text.isEmpty()) s += QStringLiteral(": ") + ARequest.text;
    if (!ARequest.detail.isEmpty()) s += QStringLiteral(" [") + ARequest.detail + u']';
    if (!ARequest.fileName.isEmpty()) s += QStringLiteral(" (") + ARequest.fileName + u')';
    return s;
}

// withCancel picks how a question is refused: a three-button question is cancelled and a
// two-button one is answered No. File, folder, colour, font and input requests get a
// default-constructed TUiAnswer, meaning nothing was chosen.
TUiAnswer UF_RefuseUi(const TUiRequest& ARequest) {
    switch (ARequest.kind) {
    case TUiRequest::Info:
    case TUiRequest::Error:
        return TScriptedUi::code(C_IdOk); // their only button
    case TUiRequest::YesNo:
        return TScriptedUi::code(ARequest.withCancel ? C_IdCancel : C_IdNo);
    case TUiRequest::Modal:
        return TScriptedUi::code(QDialog::Rejected);
    default:
        return TUiAnswer{};
    }
}

bool UF_ModalAllowed(const QWidget* AWidget) {
    return AWidget->property(kAllowedModal).toBool();
}

TScriptedUi::TScriptedUi() {
    // previous_ keeps the handler that was active before, either the fail-closed one or an outer
    // TScriptedUi's; the lambda captures this.
    previous_ = UF_SetUiHandler([this](const TUiRequest& r) { return handle(r); });
}

TScriptedUi::~TScriptedUi() {
    // The previous handler goes back before the leftover check, whatever that check decides.
    UF_SetUiHandler(previous_);
    // a test that failed already has said why; this would only add noise
    if (QTest::currentTestFailed() || allowLeftovers_ || pending() == 0) return;
    // Unused steps are listed by kind and expected part, then one entry per unused driver. For
    // example, two unused answerYes calls give "2 scripted answer(s) never asked for: question,
    // question".
    QStringList left;
    for (const TStep& s : script_)
        left << QLatin1String(kindName(s.kind)) +
                    (s.part.isEmpty() ? QString() : QStringLiteral(" '%1'").arg(s.part));
    for (qsizetype i = 0; i < modal_.size(); ++i)
        left << QStringLiteral("modal dialog");
    UP_FailTest(QStringLiteral("%1 scripted answer(s) never asked for: %2")
                    .arg(pending())
                    .arg(left.join(QStringLiteral(", "))));
}

void TScriptedUi::answer(TUiRequest::Kind AKind, const TUiAnswer& AAnswer, const QString& APart) {
    script_.append({AKind, AAnswer, APart});
}

void TScriptedUi::onModal(std::function<int(QDialog*)> ADriver) {
    modal_.append(ADriver);
}

QStringList TScriptedUi::texts(TUiRequest::Kind AKind) const {
    QStringList out;
    for (const TUiRequest& r : shown)
        if (r.kind == AKind) out << r.text;
    return out;
}

TUiAnswer TScriptedUi::handle(const TUiRequest& r) {
    shown.append(r);
    // Drivers are used in the order onModal was called. A Modal request reaches the script below
    // only when no driver is left.
    if (r.kind == TUiRequest::Modal && !modal_.isEmpty()) {
        auto driver = modal_.takeFirst();
        // The property tells the modal watcher to ignore this dialog when show() raises its Show
        // event. Without it the watcher would fail the test and queue the dialog's close.
        r.dialog->setProperty(kAllowedModal, true);
        r.dialog->show();
        // Runs pending events so the driver gets a dialog whose show has been processed.
        QCoreApplication::processEvents();
        TUiAnswer a;
        // Only the driver's return code is set; accepted and text keep their defaults.
        a.code = driver(r.dialog);
        return a;
    }
    // The first step of the same kind is used up even when its part check fails, so the next
    // request of that kind gets the next step.
    for (qsizetype i = 0; i < script_.size(); ++i) {
        if (script_[i].kind != r.kind) continue;
        const TStep step = script_.takeAt(i);
        // An empty part accepts any text; otherwise the part may appear in either the text or the
        // detail.
        if (!step.part.isEmpty() && !r.text.contains(step.part) && !r.detail.contains(step.part))
            UP_FailTest(QStringLiteral("the %1 should say '%2', shown: %3")
                            .arg(QLatin1String(kindName(r.kind)), step.part, UF_DescribeUi(r)));
        return step.answer;
    }
    // Recorded here because inside a test function UP_FailTest returns instead of ending the
    // process, so the test can still read unexpected.
    unexpected << UF_DescribeUi(r);
    UP_FailTest(QStringLiteral("shown without a scripted answer: ") + UF_DescribeUi(r));
    return UF_RefuseUi(r);
}
