/*
 * Start and end helpers shared by the programs. The start guard sets the fonts and takes the
 * single-instance lock, two helpers tell the user the database could not be opened or is
 * read-only, and the fast exit ends the process at once unless the clipboard still depends on it.
 */
#include "core/AppStart.h"

#include "core/db/Database.h"
#include "core/db/DbError.h"
#include "core/lib/LarkLib.h"
#include "core/platform/SingleInstance.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFont>
#include <cstdio>
#include <cstdlib>

bool UF_StartGuard(TSingleInstance& AGuard, const QString& ASuffix, const QString& ATitle) {
    UP_InitFonts();
    QApplication::setFont(UF_Font(QStringLiteral("굴림체"), 9));
    // The guard name comes from this executable's path plus ASuffix, so a second start of the same
    // program file fails to acquire it.
    const QString guard =
        TSingleInstance::UF_GuardName(QCoreApplication::applicationFilePath(), ASuffix);
    if (!AGuard.Acquire(guard)) {
        UP_MsgError(nullptr, ATitle, QStringLiteral("이미 프로그램이 실행중입니다!"));
        return false;
    }
    // the name the desktop shows for the program (window titles stay our own)
    QCoreApplication::setApplicationName(ATitle);
    return true;
}

void UP_ShowOpenError(const QString& ATitle, const EDbError& AError) {
    UP_MsgError(nullptr, ATitle,
                QStringLiteral("데이터베이스를 열 수 없습니다! 프로그램을 종료합니다."),
                AError.Message);
}

void UP_WarnReadOnly(const QString& ATitle, const TDatabase& ADb) {
    // Nothing is said when there is no connection.
    if (!ADb.Connected() || !ADb.ReadOnly()) return;
    UP_MsgError(nullptr, ATitle,
                QStringLiteral("읽기 전용 파일입니다: %1\r\n변경한 내용은 저장되지 않습니다.")
                    .arg(QDir::toNativeSeparators(ADb.FileName())));
}

bool UF_CanFastExit() {
    const QClipboard* c = QGuiApplication::clipboard();
    // True when there is no clipboard, or when this program owns neither the clipboard nor the
    // selection.
    return !c || !(c->ownsClipboard() || c->ownsSelection());
}

void UP_FastExit(int ACode) {
    if (!UF_CanFastExit()) return;
    // _Exit need not flush streams and skips atexit handlers, so buffered C output is flushed here
    // first.
    std::fflush(nullptr);
    std::_Exit(ACode);
}
