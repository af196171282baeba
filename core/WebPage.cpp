/*
 * Opens web pages through a browser starter kept in one replaceable static slot. UF_OpenWebPage
 * parses the address strictly and calls whatever starter is in the slot. When either step fails,
 * it shows an error that includes the address.
 */
#include "core/WebPage.h"

#include "core/lib/LarkLib.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
bool systemStart(const QUrl& AUrl) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open fails when no browser is set up, which the desktop service
    // would not tell; it returns once the browser took the page
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        auto* p = new QProcess(QCoreApplication::instance());
        // The process deletes itself once it finishes, whether that happens within the wait below
        // or later.
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->start(opener, {AUrl.toString(QUrl::FullyEncoded)});
        // A process that does not start within 3 seconds is freed at once and counts as failure.
        if (!p->waitForStarted(3000)) {
            delete p;
            return false;
        }
        // The process keeps running, still parented to the application, and frees itself when it
        // ends.
        if (!p->waitForFinished(3000)) return true; // a browser that keeps it waiting
        return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }
#endif
    return QDesktopServices::openUrl(AUrl);
}

TBrowserStart& startSlot() {
    // It starts out as the system starter the first time it is used.
    static TBrowserStart s = systemStart;
    return s;
}
} // namespace

TBrowserStart UF_SetBrowserStart(TBrowserStart AStart) {
    TBrowserStart old = std::move(startSlot());
    // An empty starter puts the system starter back, so the slot never holds an empty function.
    startSlot() = AStart ? std::move(AStart) : TBrowserStart(systemStart);
    return old;
}

bool UF_OpenWebPage(QWidget* AOwner, const QString& ACaption, const QString& AUrl) {
    const QUrl url(AUrl, QUrl::StrictMode);
    // An address that fails strict parsing skips the browser and goes straight to the message.
    if (url.isValid() && startSlot()(url)) return true;
    UP_MsgError(AOwner, ACaption,
                QStringLiteral("웹브라우저를 열 수 없습니다!\r\n"
                               "다음 주소를 웹브라우저에서 열어 주세요."),
                AUrl);
    return false;
}
