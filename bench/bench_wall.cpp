// The wallpaper calendar and the online calendar exchange: (a) the wallpaper
// picture of a full month at 1920 x 1080 with three text blocks in every
// cell, the window made, filled and drawn (goal: median under 50 ms), and
// written as wallpaper.bmp; (b) an import of 2,000 online events over 10
// pages from a local HTTPS server, login and database write included
// (goal: under 2 s).
// Usage: build/bench/bench_wall
#include "bench/BenchInstall.h"
#include "bench/BenchUtil.h"
#include "calendar/QelCalendar.h"
#include "calendar/WallSize.h"
#include "core/MainDM.h"
#include "core/lib/IniFile.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "schedule/GoogleCal.h"
#include "schedule/GoogleCalDlg.h"
#include "tests/schedule/test_googlecal_server.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    if (!UF_BenchInstall(tmp, false, true)) return 1;
    TdmMain dm;
    UP_InitFonts();

    // (a) the wallpaper of a full month
    {
        // Kept in its own block so the TIniFile is destroyed before the calendar and
        // UF_WallPicture run. The printed picture size shows whether 1920 x 1080 was used.
        TIniFile ini(UF_UserIniPath());
        ini.WriteInteger(QStringLiteral("TdlgSetWallSize"), QStringLiteral("Width"), 1920);
        ini.WriteInteger(QStringLiteral("TdlgSetWallSize"), QStringLiteral("Height"), 1080);
    }
    TQelCalendar board;
    board.resize(1280, 720);
    board.SetYear(2024);
    board.SetMonth(5);
    board.SetVisibleLunar(true);
    QPixmap mark(10, 11);
    mark.fill(Qt::darkCyan);
    board.SetBitmap1(mark);
    board.SetBitmap2(mark);
    board.SetBitmap3(mark);
    // Fills every grid day, the neighbouring months' days included, so d.day() is taken within
    // each day's own month. Today is only 2024-05-15 and off days are Sundays; mark 2 goes on odd
    // days and mark 3 on multiples of three.
    for (QDate d = board.StartDate(); d <= board.EndDate(); d = d.addDays(1))
        board.SetText(d, QStringLiteral("+생일: 홍길동\r\n결혼기념일"),
                      QStringLiteral("~제사 (음 %1)").arg(d.day()),
                      QStringLiteral("10:00 팀 회의\r\n_치과 예약\r\n-취소된 약속"),
                      d == QDate(2024, 5, 15), d.dayOfWeek() == 7, true, d.day() % 2,
                      d.day() % 3 == 0, Qt::white);
    board.GoToDate(QDate(2024, 5, 15));
    // A lunar table with no records only warns; the run goes on.
    if (board.Lunar()->RecCnt() == 0) std::fprintf(stderr, "warning: no lunar table found\n");
    // Untimed runs, so first-use costs stay out of the median.
    for (int k = 0; k < 3; ++k)
        UF_WallPicture(&board); // warm the font caches
    QVector<double> renders, saves;
    QImage pic;
    for (int r = 0; r < 21; ++r) {
        QElapsedTimer t;
        t.start();
        pic = UF_WallPicture(&board);
        renders << UF_MsSince(t);
        // The timer restarts so the save is timed apart from the render. pic keeps the last
        // picture, whose size is printed.
        t.restart();
        pic.save(tmp.filePath(QStringLiteral("wallpaper.bmp")), "BMP");
        saves << UF_MsSince(t);
    }
    std::printf("wallpaper %dx%d, 42 cells with 3 text blocks: median %.1f ms to make the picture "
                "(goal < 50 ms), %.1f ms to write the BMP (21 runs)\n",
                pic.width(), pic.height(), UF_Median(renders), UF_Median(saves));

    // (b) an import of 2,000 events over 10 pages
    QList<QByteArray> pages;
    for (int p = 0; p < 10; ++p) {
        QJsonArray items;
        for (int i = 0; i < 200; ++i) {
            // n runs from 0 to 1999, and the day repeats every 365 events. For example, n = 400
            // gives 400 % 365 = 35 days after 2013-01-01, which is 2013-02-05.
            const int n = p * 200 + i;
            const QString day = QDate(2013, 1, 1).addDays(n % 365).toString(Qt::ISODate);
            items << QJsonObject{{"id", QStringLiteral("ev%1").arg(n)},
                                 {"summary", QStringLiteral("일정 %1 회의와 약속").arg(n)},
                                 {"start", QJsonObject{{"date", day}}},
                                 {"end", QJsonObject{{"date", day}}}};
        }
        QJsonObject o{{"items", items}};
        // Every page but the last names the next one: page p gets "p" followed by p + 2, so page 0
        // points to "p2".
        if (p < 9) o.insert("nextPageToken", QStringLiteral("p%1").arg(p + 2));
        pages << QJsonDocument(o).toJson(QJsonDocument::Compact);
    }
    TLocalHttps server([&](const THttpRequest& r) -> THttpResponse {
        if (r.Path.endsWith(QLatin1String("/token")))
            return {200, R"({"access_token":"tok","token_type":"Bearer"})"};
        const QString tok = r.Query.queryItemValue(QStringLiteral("pageToken"));
        // Maps the token back to a page: no token gives pages[0], and "p2" gives mid(1) = 2, minus
        // 1, so pages[1]. Every path other than /token is served this way.
        return {200, pages[tok.isEmpty() ? 0 : tok.mid(1).toInt() - 1]};
    });
    // Both URLs are pointed at the local server before any dialog is made.
    G_GoogleCalUrls.Token = server.base() + QStringLiteral("/o/oauth2/token");
    G_GoogleCalUrls.Events =
        server.base() + QStringLiteral("/calendar/v3/calendars/<e-Mail>/events");
    QVector<double> imports;
    QString failure;
    // This handler drives each import. A Modal request gets its dialog filled and its receive
    // button clicked, and only that click is timed. Any error text is kept in failure, and every
    // request is answered yes.
    UF_SetUiHandler([&](const TUiRequest& r) {
        TUiAnswer a;
        a.code = C_IdYes;
        if (r.kind == TUiRequest::Error) failure = r.text;
        if (r.kind != TUiRequest::Modal) return a;
        auto* dlg = static_cast<TdlgGoogleCal*>(r.dialog);
        dlg->show();
        // Lets the dialog's client accept the local server's certificate.
        dlg->u_Client->ExtraCaPem = TLocalHttps::trusting();
        dlg->edEMail->setText(QStringLiteral("lark@gmail.com"));
        dlg->edKey->setText(QStringLiteral("code"));
        dlg->dteFrom->setDate(QDate(2013, 1, 1));
        dlg->dteTo->setDate(QDate(2013, 12, 31));
        QElapsedTimer t;
        t.start();
        dlg->btnRcv->click();
        imports << UF_MsSince(t);
        dlg->close();
        return a;
    });
    for (int r = 0; r < 5; ++r) {
        TdlgGoogleCal dlg(&dm);
        UF_ExecModal(&dlg);
    }
    // Cleared so later requests no longer reach the lambda, which refers to this frame's locals.
    UF_SetUiHandler({});
    // An error from any of the five runs makes the whole bench fail.
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(failure));
        return 1;
    }
    // Counted once, after all five imports; this is the printed days-written figure.
    TQuery q(&dm.dbMain);
    q.SQL = QStringList{QStringLiteral("SELECT COUNT(*) FROM pims_sch")};
    q.Open();
    std::printf(
        "import of 2000 events over 10 pages (login, pages, %d days written): median %.0f ms "
        "(goal < 2000 ms; min %.0f, max %.0f, 5 runs)\n",
        q.Fields(0).AsInteger(), UF_Median(imports),
        *std::min_element(imports.begin(), imports.end()),
        *std::max_element(imports.begin(), imports.end()));
    return 0;
}
