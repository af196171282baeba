/*
 * Parses the arguments for the four interop flags, checks them, then opens a session and runs the
 * chosen import or export, printing its summary. Each flag and each of --from and --to must be
 * followed by a value, and only one operation flag may be given. A period needs both ends, in
 * order, and is accepted only with the iCalendar flags. Imports open the session with writes set
 * to true, exports with false. The short overload's preparation step only sets up the application
 * globals.
 */
#include "interop/InteropCli.h"

#include "core/AppInit.h"
#include "core/lib/LarkLib.h"
#include "interop/CliSession.h"
#include "interop/InteropFile.h"

#include <QDate>

namespace {

// The four operations; any other argument except --from and --to is refused by
// UF_RunInteropCommand.
const QStringList kFlags = {QStringLiteral("--export-ics"), QStringLiteral("--import-ics"),
                            QStringLiteral("--export-vcf"), QStringLiteral("--import-vcf")};

// Prints AText to AErr and gives exit code 1, so each refusal below is a single return.
int fail(FILE* AErr, const QString& AText) {
    TCliSession::UP_PrintLine(AErr, AText);
    return 1;
}

} // namespace

// Matches a flag in any position, even when other arguments are wrong; the full check is left to
// UF_RunInteropCommand.
bool UF_IsInteropCommand(const QStringList& AArgs) {
    for (const QString& a : AArgs)
        if (kFlags.contains(a)) return true;
    return false;
}

int UF_RunInteropCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                         FILE* AErr) {
    // The preparation returns an empty string, so there is nothing extra to print.
    return UF_RunInteropCommand(AArgs, AGuardName, AIn, AOut, AErr, [] {
        UP_InitAppGlobals();
        return QString();
    });
}

int UF_RunInteropCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                         FILE* AErr, const std::function<QString()>& APrepare) {
    const QString usage = QStringLiteral(
        "사용법: Larkspur8 --export-ics 파일 [--from YYYY-MM-DD --to YYYY-MM-DD] | --import-ics "
        "파일 | --export-vcf 파일 | --import-vcf 파일");
    QString flag, file;
    QDate from, to;
    // Arguments are read in pairs: each recognised name consumes the next argument as its value,
    // so "--export-ics a.ics --from X --to Y" is read in three steps.
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs.at(i);
        const bool date = a == QLatin1String("--from") || a == QLatin1String("--to");
        if (!kFlags.contains(a) && !date)
            return fail(AErr, QStringLiteral("알 수 없는 인수입니다: ") + a + QStringLiteral("\n") +
                                  usage);
        if (i + 1 >= AArgs.size())
            return fail(AErr, a + QStringLiteral(" 뒤에 값이 없습니다.\n") + usage);
        // The value is taken whatever it looks like: in "--export-ics --from" the file name
        // becomes "--from".
        const QString v = AArgs.at(++i);
        if (date) {
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) return fail(AErr, QStringLiteral("날짜가 잘못되었습니다: ") + v);
            (a == QLatin1String("--from") ? from : to) = d;
        } else {
            // A second operation flag is refused rather than replacing the first.
            if (!flag.isEmpty())
                return fail(AErr,
                            QStringLiteral("한 번에 하나의 작업만 할 수 있습니다.\n") + usage);
            flag = a;
            file = v;
        }
    }
    if (flag.isEmpty()) return fail(AErr, usage);
    if ((from.isValid() || to.isValid()) && flag != QLatin1String("--export-ics") &&
        flag != QLatin1String("--import-ics"))
        return fail(AErr, QStringLiteral("--from, --to는 iCalendar에만 쓸 수 있습니다."));
    if (from.isValid() != to.isValid())
        return fail(AErr, QStringLiteral("--from과 --to를 함께 주어야 합니다."));
    if (from.isValid() && from > to)
        return fail(AErr, QStringLiteral("기간이 잘못되었습니다: --from이 --to보다 늦습니다."));

    const bool writes = flag.startsWith(QLatin1String("--import"));
    TCliSession session(AIn, AOut, AErr);
    if (!session.UF_Open(AGuardName, APrepare, writes)) return 1;

    TInteropSummary sum;
    if (flag == QLatin1String("--export-ics"))
        sum = UF_ExportIcs(session.DM(), file, from, to);
    else if (flag == QLatin1String("--import-ics"))
        sum = UF_ImportIcs(session.DM(), file, from, to);
    else if (flag == QLatin1String("--export-vcf"))
        sum = UF_ExportVcf(session.DM(), file);
    else
        sum = UF_ImportVcf(session.DM(), file);
    // On an error the whole summary, with its counts and skipped items, goes to UF_Fail.
    if (!sum.Error.isEmpty())
        return session.UF_Fail(QStringLiteral("처리 도중 오류가 발생하였습니다!\n") +
                               sum.UF_Text());
    session.UP_Print(sum.UF_Text());
    return 0;
}
