#include "tests/common/ScriptedUi.h"

#include <QDialog>
#include <QTest>

TScriptedUi::TScriptedUi() {
    previous_ = UF_SetUiHandler([this](const TUiRequest& r) { return handle(r); });
}

TScriptedUi::~TScriptedUi() {
    UF_SetUiHandler(previous_);
    // a test that failed already has said why; this would only add noise
    if (QTest::currentTestFailed() || !QTest::currentTestFunction()) return;
    if (!unexpected.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("shown without a scripted answer: ") +
                                unexpected.join(QStringLiteral(" | "))),
                     __FILE__, __LINE__);
    else if (!allowLeftovers_ && pending() > 0)
        QTest::qFail(
            qPrintable(QStringLiteral("%1 scripted answer(s) never asked for").arg(pending())),
            __FILE__, __LINE__);
}

void TScriptedUi::answer(TUiRequest::Kind AKind, const TUiAnswer& AAnswer) {
    script_.append({AKind, AAnswer});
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
    TUiRequest copy = r;
    shown.append(copy);
    if (r.kind == TUiRequest::Modal) {
        if (modal_.isEmpty()) {
            unexpected << QStringLiteral("modal dialog: ") + r.caption;
            return code(QDialog::Rejected);
        }
        auto driver = modal_.takeFirst();
        r.dialog->show();
        QCoreApplication::processEvents();
        TUiAnswer a;
        a.code = driver(r.dialog);
        return a;
    }
    for (int i = 0; i < script_.size(); ++i)
        if (script_[i].first == r.kind) return script_.takeAt(i).second;
    if (r.kind == TUiRequest::Info || r.kind == TUiRequest::Error) return code(C_IdOk);
    unexpected << QStringLiteral("%1: %2 %3").arg(int(r.kind)).arg(r.caption, r.text);
    return r.kind == TUiRequest::YesNo ? code(r.withCancel ? 2 : 7) : TUiAnswer{};
}
