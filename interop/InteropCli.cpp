#include "interop/InteropCli.h"

#include "core/AppInit.h"
#include "core/MainDM.h"
#include "core/db/DbError.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "core/platform/SingleInstance.h"
#include "interop/InteropFile.h"

#include <QDate>

#include <memory>
#include <unistd.h>

namespace {

const QStringList kFlags = {QStringLiteral("--export-ics"), QStringLiteral("--import-ics"),
                            QStringLiteral("--export-vcf"), QStringLiteral("--import-vcf")};

void print(FILE* AFile, const QString& AText) {
    const QByteArray b = AText.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), AFile);
    std::fflush(AFile);
}

int fail(FILE* AErr, const QString& AText) {
    print(AErr, AText);
    return 1;
}

QString readLine(FILE* AIn) {
    QByteArray line;
    for (int c = std::fgetc(AIn); c != EOF && c != '\n'; c = std::fgetc(AIn)) {
        line += static_cast<char>(c);
        if (line.size() > 4096) break;
    }
    if (line.endsWith('\r')) line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

bool UF_IsInteropCommand(const QStringList& AArgs) {
    for (const QString& a : AArgs)
        if (kFlags.contains(a)) return true;
    return false;
}

int UF_RunInteropCommand(const QStringList& AArgs, const QString& AGuardName, FILE* AIn, FILE* AOut,
                         FILE* AErr) {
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
    for (qsizetype i = 0; i < AArgs.size(); ++i) {
        const QString& a = AArgs.at(i);
        const bool date = a == QLatin1String("--from") || a == QLatin1String("--to");
        if (!kFlags.contains(a) && !date)
            return fail(AErr, QStringLiteral("알 수 없는 인수입니다: ") + a + QStringLiteral("\n") +
                                  usage);
        if (i + 1 >= AArgs.size())
            return fail(AErr, a + QStringLiteral(" 뒤에 값이 없습니다.\n") + usage);
        const QString v = AArgs.at(++i);
        if (date) {
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) return fail(AErr, QStringLiteral("날짜가 잘못되었습니다: ") + v);
            (a == QLatin1String("--from") ? from : to) = d;
        } else {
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

    // the program's own lock: no import or export while a window works on the data
    TSingleInstance guard;
    if (!guard.Acquire(AGuardName))
        return fail(AErr,
                    QStringLiteral("프로그램이 실행 중입니다. 프로그램을 닫은 뒤 다시 하십시오."));
    // no window may open here: every box goes to standard error, answered "no"
    const TUiHandler oldUi = UF_SetUiHandler([AErr](const TUiRequest& ARequest) {
        print(AErr,
              ARequest.text +
                  (ARequest.detail.isEmpty() ? QString() : QStringLiteral("\n") + ARequest.detail));
        TUiAnswer a;
        a.code = C_IdNo;
        return a;
    });
    struct TRestoreUi {
        TUiHandler h;
        ~TRestoreUi() { UF_SetUiHandler(h); }
    } restoreUi{oldUi};

    if (APrepare) {
        const QString told = APrepare();
        if (!told.isEmpty()) print(AErr, told);
    }
    std::unique_ptr<TdmMain> dm;
    try {
        dm = std::make_unique<TdmMain>();
    } catch (const EDbError& e) {
        return fail(AErr, QStringLiteral("데이터베이스를 열 수 없습니다!\n") + e.Message);
    }
    const bool writes = flag.startsWith(QLatin1String("--import"));
    if (writes && dm->dbMain.ReadOnly())
        return fail(AErr, QStringLiteral("읽기 전용 파일입니다: ") + dm->dbMain.FileName());
    const std::optional<QString> passwd = dm->UF_TryGetBaseValue(nullptr, true, 1);
    if (!passwd) return fail(AErr, QStringLiteral("암호를 읽을 수 없습니다."));
    if (!passwd->isEmpty() && isatty(fileno(AIn)))
        print(AErr, QStringLiteral("암호를 입력하세요:"));
    if (!passwd->isEmpty() && readLine(AIn) != *passwd)
        return fail(AErr, QStringLiteral("암호가 틀렸습니다."));

    TInteropSummary sum;
    if (flag == QLatin1String("--export-ics"))
        sum = UF_ExportIcs(*dm, file, from, to);
    else if (flag == QLatin1String("--import-ics"))
        sum = UF_ImportIcs(*dm, file, from, to);
    else if (flag == QLatin1String("--export-vcf"))
        sum = UF_ExportVcf(*dm, file);
    else
        sum = UF_ImportVcf(*dm, file);
    if (!sum.Error.isEmpty())
        return fail(AErr, QStringLiteral("처리 도중 오류가 발생하였습니다!\n") + sum.UF_Text());
    print(AOut, sum.UF_Text());
    return 0;
}
