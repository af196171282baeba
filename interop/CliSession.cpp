/*
 * Runs one command-line session: it takes the program's lock, installs a box handler that prints
 * to standard error and answers no, opens the data module, and checks the login password read from
 * standard input. UF_Open must succeed before DM is used. The destructor closes the data while
 * that handler is still in place and only then restores the previous handler.
 */
#include "interop/CliSession.h"

#include "core/MainDM.h"
#include "core/db/DbError.h"

#include <optional>
#include <unistd.h>

namespace {

// Reads one line without its line end. A line longer than 4096 bytes is cut there, and a trailing
// CR from Windows-style input is dropped.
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

TCliSession::TCliSession(FILE* AIn, FILE* AOut, FILE* AErr) : FIn(AIn), FOut(AOut), FErr(AErr) {}

TCliSession::~TCliSession() {
    // Closing the data first sends any box it raises during teardown to standard error. FGuard is
    // declared before FDm, so it is destroyed later and the lock is held until the data is closed.
    FDm.reset();
    if (FUiSet) UF_SetUiHandler(FOldUi);
}

void TCliSession::UP_PrintLine(FILE* AFile, const QString& AText) {
    const QByteArray b = AText.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), AFile);
    // Flushes after every line so that output keeps its order with what is written to the other
    // stream.
    std::fflush(AFile);
}

int TCliSession::UF_Fail(const QString& AText) const {
    UP_PrintLine(FErr, AText);
    return 1;
}

bool TCliSession::UF_Open(const QString& AGuardName, const std::function<QString()>& APrepare,
                          bool AWrites) {
    // the program's own lock: no command while a window works on the data
    if (!FGuard.Acquire(AGuardName)) {
        UF_Fail(QStringLiteral("프로그램이 실행 중입니다. 프로그램을 닫은 뒤 다시 하십시오."));
        return false;
    }
    // no window may open here: every box goes to standard error, answered "no"
    FILE* err = FErr;
    // The previous handler is kept so the destructor can restore it; FUiSet records that a restore
    // is due.
    FOldUi = UF_SetUiHandler([err](const TUiRequest& ARequest) {
        UP_PrintLine(err, ARequest.text + (ARequest.detail.isEmpty()
                                               ? QString()
                                               : QStringLiteral("\n") + ARequest.detail));
        TUiAnswer a;
        a.code = C_IdNo;
        return a;
    });
    FUiSet = true;

    if (APrepare) {
        const QString told = APrepare();
        if (!told.isEmpty()) UP_PrintLine(FErr, told);
    }
    try {
        FDm = std::make_unique<TdmMain>();
    } catch (const EDbError& e) {
        UF_Fail(QStringLiteral("데이터베이스를 열 수 없습니다!\n") + e.Message);
        return false;
    }
    if (AWrites && FDm->dbMain.ReadOnly()) {
        UF_Fail(QStringLiteral("읽기 전용 파일입니다: ") + FDm->dbMain.FileName());
        return false;
    }
    // No value at all means the password could not be read. An empty value means no password is
    // set: there is no prompt and standard input is not read.
    const std::optional<QString> passwd = FDm->UF_TryGetBaseValue(nullptr, true, 1);
    if (!passwd) {
        UF_Fail(QStringLiteral("암호를 읽을 수 없습니다."));
        return false;
    }
    if (passwd->isEmpty()) return true;
    // The prompt appears only for a terminal, so input piped in is read without any printed text.
    if (isatty(fileno(FIn))) UP_PrintLine(FErr, QStringLiteral("암호를 입력하세요:"));
    if (readLine(FIn) != *passwd) {
        UF_Fail(QStringLiteral("암호가 틀렸습니다."));
        return false;
    }
    return true;
}
