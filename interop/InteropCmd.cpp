/*
 * Menu-side wrappers around the file work: each command asks for a file, and the iCalendar export
 * also for a period. It then shows a wait message, runs the work with a progress callback that
 * rewrites that message, and finally hides it and shows the summary. The import commands return
 * whether anything was added, so the caller knows to refresh.
 */
#include "interop/InteropCmd.h"

#include "core/GetDateDlg.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "interop/InteropFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kIcsFilter = QStringLiteral("iCalendar 파일 (*.ics);;모든 파일 (*)");
const QString kVcfFilter = QStringLiteral("vCard 파일 (*.vcf);;모든 파일 (*)");

// Rewrites the wait message with the done and total counts on each call. It always returns true,
// so the menu commands never cancel the work themselves.
TInteropProgress waitProgress() {
    return [](int ADone, int ATotal) {
        UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요! (%1/%2)")
                        .arg(ADone)
                        .arg(ATotal));
        return true;
    };
}

// The summary box: an error box when the work stopped on a failure.
bool report(QWidget* AOwner, const QString& ACaption, const TInteropSummary& ASum) {
    // The wait message is hidden first so it does not stay over the summary box.
    UP_HideWait();
    if (!ASum.Error.isEmpty())
        UP_MsgError(AOwner, ACaption, QStringLiteral("처리 도중 오류가 발생하였습니다!"),
                    ASum.UF_Text());
    else
        UP_MsgInfo(AOwner, ACaption, ASum.UF_Text());
    // Only Added counts here; items already present or skipped do not ask for a refresh. It is
    // also true when the work stopped on an error after some items were added.
    return ASum.Added > 0;
}

QString proposed(const QString& AName) {
    return QDir::homePath() + QStringLiteral("/") + AName;
}

} // namespace

void UP_CmdExportIcs(QWidget* AOwner, TdmMain& ADM) {
    const QString caption = QStringLiteral("iCalendar 내보내기");
    // Yes means the whole period: from and to then stay invalid QDates and are passed on like
    // that.
    const int whole =
        UF_MsgYesNo(AOwner, caption,
                    QStringLiteral("전체 기간을 내보내시겠습니까?\r\n(아니오: 기간 선택)"), true);
    // Cancel ends the command before any dialog or file work.
    if (whole == C_IdCancel) return;
    QDate from, to;
    if (whole == C_IdNo) {
        TdlgGetDate dlg(AOwner);
        UF_ExecModal(&dlg);
        if (!dlg.r_OK) return;
        // The dialog may return its two dates in either order; min and max put them in order.
        from = std::min(dlg.r_FDate, dlg.r_TDate);
        to = std::max(dlg.r_FDate, dlg.r_TDate);
    }
    const QString file =
        UF_SaveFileDialog(AOwner, caption, proposed(QStringLiteral("larkspur.ics")), kIcsFilter,
                          QStringLiteral("ics"));
    if (file.isEmpty()) return;
    UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
    report(AOwner, caption, UF_ExportIcs(ADM, file, from, to, waitProgress()));
}

bool UP_CmdImportIcs(QWidget* AOwner, TdmMain& ADM) {
    const QString caption = QStringLiteral("iCalendar 가져오기");
    const QString file = UF_OpenFileDialog(AOwner, caption, QDir::homePath(), kIcsFilter);
    if (file.isEmpty()) return false;
    UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
    // Empty dates make UF_ImportIcs use its default period, one year back to five years ahead of
    // today.
    return report(AOwner, caption, UF_ImportIcs(ADM, file, {}, {}, waitProgress()));
}

void UP_CmdExportVcf(QWidget* AOwner, TdmMain& ADM, const QList<qint64>& ASeqs) {
    const QString caption = QStringLiteral("vCard 내보내기");
    const QString file =
        UF_SaveFileDialog(AOwner, caption, proposed(QStringLiteral("contacts.vcf")), kVcfFilter,
                          QStringLiteral("vcf"));
    if (file.isEmpty()) return;
    UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
    report(AOwner, caption, UF_ExportVcf(ADM, file, ASeqs, waitProgress()));
}

bool UP_CmdImportVcf(QWidget* AOwner, TdmMain& ADM) {
    const QString caption = QStringLiteral("vCard 가져오기");
    const QString file = UF_OpenFileDialog(AOwner, caption, QDir::homePath(), kVcfFilter);
    if (file.isEmpty()) return false;
    UP_ShowWait(QStringLiteral("지금 처리 중 입니다. 잠시만 기다려 주세요!"));
    return report(AOwner, caption, UF_ImportVcf(ADM, file, waitProgress()));
}
