/*
 * Tests the work manager against a fresh database, with the clock at 2024-05-20 08:40 and the task
 * key counter seeded at 100. Some tests call pure rules directly: lateness, adding a line to a
 * day's text, TWorkAlarm and the alarm sound plug-in. The rest insert tasks with task() and open
 * TfrmWorkMan through page(). They drive it with widgets and answers from TScriptedUi, and move
 * the clock between direct calls to UP_AlarmTick. They then check row styles, filters, alarms,
 * schedule copies, batch state changes, saves, export and print.
 */
#include "core/BaseDlg.h"
#include "core/ColorDlg.h"
#include "core/MainDM.h"
#include "core/grid/DBGrid.h"
#include "core/lib/Clock.h"
#include "core/lib/Cp949.h"
#include "core/lib/LarkLib.h"
#include "modules/workman/AlarmSound.h"
#include "modules/workman/WorkGrid.h"
#include "modules/workman/WorkManFrm.h"
#include "modules/workman/WorkManLogic.h"
#include "reports/QrptWorkMan.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {
const QDate kDay(2024, 5, 20);
// Every test time falls on kDay, so only the time of day varies.
QDateTime at(int h, int m, int s = 0) {
    return QDateTime(kDay, QTime(h, m, s));
}
} // namespace

class TestWorkMan : public QObject, public TDbFixture {
    Q_OBJECT
    QPointer<TfrmWorkMan> f;

    void sql(const QString& s) { QVERIFY(dm->dbMain.ExecSQL(s) >= 0); }
    QString scalar(const QString& s) { return UF_Scalar(dm->dbMain, s); }
    void task(int seq, const QString& ttl, int state, const QString& s, const QString& e,
              const QString& alarm = QStringLiteral("-"), const QString& tchk = "0") {
        sql(QStringLiteral("INSERT INTO pims_wrk (seq, ttl, state, grd, gbn, tchk_yn, s_dt, e_dt, "
                           "alarm_gbn, cont) VALUES (%1, '%2', %3, 1, 1, '%4', '%5', '%6', '%7', "
                           "NULL)")
                .arg(seq)
                .arg(ttl)
                .arg(state)
                .arg(tchk, s, e, alarm));
    }
    TfrmWorkMan* page() {
        f = new TfrmWorkMan(dm.get());
        f->resize(1100, 600);
        f->show();
        return f;
    }
    // Returns the first row with that title, or -1 if no row has it.
    int rowOf(const QString& ttl) {
        for (int r = 0; r < f->qrWork->RecordCount(); ++r)
            if (f->qrWork->RowValue(r, f->qrWork->FieldIndex("ttl")).toString() == ttl) return r;
        return -1;
    }
    QStringList titles() {
        QStringList out;
        for (int r = 0; r < f->qrWork->RecordCount(); ++r)
            out << f->qrWork->RowValue(r, f->qrWork->FieldIndex("ttl")).toString();
        return out;
    }

private slots:
    void initTestCase() { UP_InitFonts(); }

    // The sound's plug-in is found beside the program and loaded only when
    // there is a sound file; without an output device it stays silent.
    void alarmSoundPlugin() {
        // With no sound file the plug-in is not loaded. A four-byte file is enough for it to load,
        // and Play and Stop must not fail without an output device.
        QTemporaryDir dir;
        QVERIFY(!TAlarmSound(dir.filePath(QStringLiteral("user.wav"))).PluginLoaded());
        QFile wav(dir.filePath(QStringLiteral("user.wav")));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.write("RIFF");
        wav.close();
        TAlarmSound s(wav.fileName());
        QVERIFY(s.PluginLoaded());
        s.Play();
        s.Stop();
    }
    void init() {
        UP_OpenDb();
        UP_SetNow(at(8, 40));
        // Seeds the task key counter at 100; newTaskAndRefusedSave expects the new task's seq to
        // be 101.
        sql("INSERT OR REPLACE INTO pims_env (gbn, base_code, s_value, i_value, b_value, use_yn) "
            "VALUES (21, 2, '-', 100, '0', '1')");
    }
    void cleanup() {
        if (f) {
            f->setAttribute(Qt::WA_DeleteOnClose, false);
            delete f;
        }
        UP_CloseDb();
    }

    void lateRule_data() {
        QTest::addColumn<QString>("tchk");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("lead");
        QTest::addColumn<bool>("late");
        // now is 08:50:00
        QTest::newRow("end = now + lead") << "1"
                                          << "2024-05-20 09:00" << 10 << true;
        // 09:01 is past 08:50 + 10 minutes; lateness needs tchk "1", a readable end, and an end no
        // later than now plus the lead.
        QTest::newRow("a minute later") << "1"
                                        << "2024-05-20 09:01" << 10 << false;
        QTest::newRow("past, not checked") << "0"
                                           << "2024-05-20 08:00" << 10 << false;
        QTest::newRow("no end") << "1"
                                << "" << 10 << false;
        QTest::newRow("unreadable end") << "1"
                                        << "언젠가" << 10 << false;
        // With lead 0 an end equal to now already counts as late.
        QTest::newRow("lead 0, now") << "1"
                                     << "2024-05-20 08:50" << 0 << true;
    }
    void lateRule() {
        QFETCH(QString, tchk);
        QFETCH(QString, end);
        QFETCH(int, lead);
        QFETCH(bool, late);
        QCOMPARE(UF_IsLate(tchk, end, at(8, 50), lead), late);
    }

    // A title joins a day's text as a line of its own unless a whole line
    // already says it.
    void addLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("empty day") << ""
                                   << "회의";
        // The title only inside a longer line does not count, so it is added after a CRLF.
        QTest::newRow("inside a longer line") << "주간회의"
                                              << "주간회의\r\n회의";
        QTest::newRow("a line of its own") << "점심\r\n회의"
                                           << "점심\r\n회의";
        // A line ended by a bare LF still counts as a whole line.
        QTest::newRow("line feeds only") << "회의\n점심"
                                         << "회의\n점심";
        // A text that already ends with a break gets no second break.
        QTest::newRow("ends with a break") << "점심\r\n"
                                           << "점심\r\n회의";
    }
    void addLine() {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QCOMPARE(UF_AddLine(text, QStringLiteral("회의")), result);
    }

    // Lead 0: the start is announced in its own minute, once; the minute of
    // switching on is not announced by the first tick.
    void alarmWithoutLead() {
        const QList<TAlarmTask> tasks{{"점검", C_AlarmStart, "2024-05-20 09:00", ""},
                                      {"지난", C_AlarmStart, "2024-05-20 08:58", ""}};
        TWorkAlarm a;
        // Switched on at 08:58:10, the alarm never announces the 08:58 task: the first tick covers
        // 08:59 only, and that task's minute has passed.
        a.UP_Start(at(8, 58, 10));
        QVERIFY(a.UF_Check(tasks, at(8, 59, 10), 0).isEmpty());
        QCOMPARE(a.UF_Check(tasks, at(9, 0, 10), 0), QStringList{"\"점검\" 작업 시작시간입니다!"});
        // A second tick inside 09:00 does not announce it again.
        QVERIFY(a.UF_Check(tasks, at(9, 0, 50), 0).isEmpty());
        QVERIFY(a.UF_Check(tasks, at(9, 1, 10), 0).isEmpty());
    }

    // Rows take their state's colour from the codes; late rows red text;
    // a retired state keeps the normal look.
    void stateColours() {
        // State 5 is retired (use_yn '0'), so it drops out of the state list and loses its colour.
        sql("UPDATE pims_env SET use_yn = '0' WHERE gbn = 41 AND base_code = 5");
        task(1, "대기중", 1, "2024-05-20 09:00", "2024-05-20 12:00", "-", "1");
        // With tchk "1" and an end equal to now (08:40), this task counts as late.
        task(2, "늦음", 2, "2024-05-20 08:00", "2024-05-20 08:40", "-", "1"); // ends now
        task(3, "취소됨", 5, "2024-05-20 10:00", "2024-05-20 11:00");
        TScriptedUi ui;
        page();
        QCOMPARE(f->cbxState->itemText(0), QStringLiteral("전체"));
        QCOMPARE(f->cbxState->count(), 5); // 전체 and the four states in use
        // The count includes the task whose state is retired.
        QCOMPARE(f->lbCount->text(), QStringLiteral(" 3 건 "));
        const TGridStyle* s1 = f->UF_RowStyle(rowOf("대기중"));
        QVERIFY(s1);
        QCOMPARE(
            s1->Color,
            UF_IntToColor(scalar("SELECT i_value FROM pims_env WHERE gbn = 41 AND base_code = 1")
                              .toLongLong()));
        QVERIFY(!s1->TextColor.isValid() || s1->TextColor != QColor(Qt::red));
        const TGridStyle* s2 = f->UF_RowStyle(rowOf("늦음"));
        QVERIFY(s2);
        QCOMPARE(
            s2->Color,
            UF_IntToColor(scalar("SELECT i_value FROM pims_env WHERE gbn = 41 AND base_code = 2")
                              .toLongLong()));
        QCOMPARE(s2->TextColor, QColor(Qt::red));
        // A null style means the row keeps the grid's normal look.
        QVERIFY(!f->UF_RowStyle(rowOf("취소됨")));
        // painted: the late row on its state's colour with red text; the
        // retired state's row white
        TWorkGrid* g = f->cxgWork;
        // The selection and current cell are cleared so their highlight does not cover the painted
        // colours.
        g->selectionModel()->clearSelection();
        g->setCurrentIndex(QModelIndex());
        const int ttl = g->ColumnIndex("ttl");
        QColor back, text;
        g->UP_CellColors(g->model()->index(rowOf("늦음"), ttl), back, text);
        QCOMPARE(back, s2->Color);
        QCOMPARE(text, QColor(Qt::red));
        // The viewport is grabbed as an image, and each row is sampled 3 pixels inside the title
        // cell's right edge at its vertical centre, where the short titles leave only background.
        const QImage shot = g->viewport()->grab().toImage();
        auto pixel = [&](const QString& ATtl) {
            const QRect r = g->visualRect(g->model()->index(rowOf(ATtl), ttl));
            return QColor(shot.pixel(r.right() - 3, r.center().y()));
        };
        QCOMPARE(pixel("늦음"), s2->Color);
        QCOMPARE(pixel("대기중"), s1->Color);
        // The retired state's row is painted with the form's normal content style.
        QCOMPARE(pixel("취소됨"), dm->styCont.Color);
    }

    // The to-do view searches titles, with or without a state; a quote in
    // the search text is searched for like any other letter.
    void todoSearch() {
        task(1, "주간회의", 1, "2024-01-01 09:00", "2024-01-01 10:00");
        task(2, "회의록 작성", 2, "2024-05-20 09:00", "");
        task(3, "장보기", 1, "2024-05-20 18:00", "");
        // The doubled quote is stored as "O'Neil".
        task(4, "O''Neil 통화", 2, "2024-04-01 09:00", "");
        TScriptedUi ui;
        page();
        // The default period view shows only today's tasks.
        QCOMPARE(titles(), (QStringList{"회의록 작성", "장보기"})); // today's period
        f->edSearch->setText(QStringLiteral("회의"));
        // Index 1 is the to-do view: the search box shows and the date range hides, so matches
        // ignore the date.
        f->cbxType->setCurrentIndex(1);
        QVERIFY(f->edSearch->isVisibleTo(f) && !f->dteFrom->isVisibleTo(f));
        QCOMPARE(titles(), (QStringList{"주간회의", "회의록 작성"}));
        f->cbxState->setCurrentIndex(static_cast<int>(f->u_StateLst.indexOf("2")));
        QCOMPARE(titles(), QStringList{"회의록 작성"});
        f->edSearch->clear();
        // clear() does not emit editingFinished, so it is emitted by hand to re-run the search.
        emit f->edSearch->editingFinished();
        // With no search text, state 2 alone gives both state 2 tasks.
        QCOMPARE(titles(), (QStringList{"O'Neil 통화", "회의록 작성"}));
        f->edSearch->setText(QStringLiteral("O'Neil"));
        emit f->edSearch->editingFinished();
        QCOMPARE(titles(), QStringList{"O'Neil 통화"});
    }

    // Lead 10: the 09:00 start is announced by the tick in minute 08:50,
    // not again at 08:51; the end alarm of another task in its own minute.
    void alarmLead() {
        task(1, "보고서", 1, "2024-05-20 09:00", "2024-05-20 09:30", "시작기준");
        task(2, "회의", 1, "2024-05-20 08:00", "2024-05-20 09:05", "종료기준");
        // This task shares the 09:00 start but has no alarm, so it is never announced.
        task(3, "무알람", 1, "2024-05-20 09:00", "2024-05-20 09:00", "-");
        TScriptedUi ui;
        page();
        f->edGap->setValue(10);
        f->ckxAlarm->setChecked(true);
        QVERIFY(f->tmAlarm->isActive());
        QCOMPARE(f->tmAlarm->interval(), 60000);
        // At 08:49 the tick looks 10 minutes ahead to 08:59, where nothing starts.
        UP_SetNow(at(8, 49, 40));
        f->UP_AlarmTick();
        QVERIFY(ui.shown.isEmpty());
        UP_SetNow(at(8, 50, 20));
        ui.expectInfo(QStringLiteral("\"보고서\" 작업 시작시간입니다!"));
        f->UP_AlarmTick();
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("\"보고서\" 작업 시작시간입니다!")});
        UP_SetNow(at(8, 51, 20));
        f->UP_AlarmTick();
        QCOMPARE(ui.shown.size(), 1);
        // 08:55 + 10 = 09:05, which is the other task's end time with an end alarm.
        UP_SetNow(at(8, 55, 0));
        ui.expectInfo(QStringLiteral("\"회의\" 작업 종료시간입니다!"));
        f->UP_AlarmTick();
        QCOMPARE(ui.texts(TUiRequest::Info).last(),
                 QStringLiteral("\"회의\" 작업 종료시간입니다!"));
        QVERIFY(f->tmAlarm->isActive());
        f->ckxAlarm->setChecked(false);
        QVERIFY(!f->tmAlarm->isActive());
    }

    // A minute that passed while a task was being edited, or while the
    // message box held the tick up, is announced once at the next tick.
    void missedMinute() {
        task(1, "점검", 1, "2024-05-20 09:00", "", "시작기준");
        task(2, "정리", 1, "2024-05-20 09:03", "", "시작기준");
        TScriptedUi ui;
        page();
        f->edGap->setValue(10);
        // Switched on at 08:48, before the 08:50 minute that announces 09:00.
        UP_SetNow(at(8, 48, 30));
        f->ckxAlarm->setChecked(true);
        // 08:50 goes by while a task is being typed
        f->qrWork->First();
        f->qrWork->FieldByName("ttl").SetValue(QStringLiteral("점검"));
        UP_SetNow(at(8, 50, 5));
        f->UP_AlarmTick();
        QVERIFY(ui.shown.isEmpty());
        f->qrWork->Post();
        // After Post, the tick in 08:51 still announces the 09:00 start held back from 08:50.
        UP_SetNow(at(8, 51, 5));
        ui.expectInfo(QStringLiteral("\"점검\" 작업 시작시간입니다!"));
        f->UP_AlarmTick();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"\"점검\" 작업 시작시간입니다!"});
        // the next ticks come late (a box stayed open over 08:53): still once
        UP_SetNow(at(8, 54, 50));
        ui.expectInfo(QStringLiteral("\"정리\" 작업 시작시간입니다!"));
        f->UP_AlarmTick();
        QCOMPARE(ui.texts(TUiRequest::Info).last(),
                 QStringLiteral("\"정리\" 작업 시작시간입니다!"));
        UP_SetNow(at(8, 55, 50));
        f->UP_AlarmTick();
        // The 08:55 tick finds nothing new, so two messages in all.
        QCOMPARE(ui.shown.size(), 2);
    }

    // Over three days: a day whose text holds the title only inside a longer
    // line gets it, an empty day gets a row, a day with the line keeps its text.
    void copyToSchedule() {
        // Day 20 holds the title only inside a longer line, while day 22 has it as a line of its
        // own.
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2024-05-20', '주간회의', "
            "255)");
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2024-05-22', "
            "'회의\r\n점심', 255)");
        task(1, "회의", 1, "2024-05-20 09:00", "2024-05-22 18:00");
        TScriptedUi ui;
        page();
        f->qrWork->First();
        // Yes answers the confirmation; the colour dialog then sets 65280 and confirms.
        ui.answerYes();
        ui.onModal([](QDialog* d) {
            auto* c = static_cast<TdlgGetColor*>(d);
            c->cbxColor->SetColorValue(65280);
            c->btnOKClick();
            return 1;
        });
        ui.expectInfo(QStringLiteral("해당 내용이 일정으로 등록되었습니다!"));
        f->UP_CopyToSchedule();
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{QStringLiteral("해당 내용이 일정으로 등록되었습니다!")});
        QCOMPARE(scalar("SELECT cont || '|' || bg_color FROM pims_sch WHERE sch_date = "
                        "'2024-05-20'"),
                 QStringLiteral("주간회의\r\n회의|65280"));
        QCOMPARE(scalar("SELECT cont || '|' || bg_color FROM pims_sch WHERE sch_date = "
                        "'2024-05-21'"),
                 QStringLiteral("회의|65280"));
        // Day 22 is left whole, its old colour 255 included, because its text already has the
        // line.
        QCOMPARE(scalar("SELECT cont || '|' || bg_color FROM pims_sch WHERE sch_date = "
                        "'2024-05-22'"),
                 QStringLiteral("회의\r\n점심|255"));
        // a task without an end is refused
        sql("UPDATE pims_wrk SET e_dt = ''");
        // The form must be refreshed to read the task's cleared end.
        f->UP_Refresh();
        ui.expectError(QStringLiteral("기간 설정이 잘못 되었습니다!"));
        f->UP_CopyToSchedule();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{"기간 설정이 잘못 되었습니다!"});
    }

    // With the change stamp refused no day of the period is written.
    void copyToScheduleRefused() {
        sql("INSERT INTO pims_sch (sch_date, cont, bg_color) VALUES ('2024-05-20', '주간회의', "
            "255)");
        task(1, "회의", 1, "2024-05-20 09:00", "2024-05-22 18:00");
        // The trigger refuses the update of the env row with gbn 0 and base_code 0, which the copy
        // writes as part of its work.
        sql("CREATE TRIGGER refuse BEFORE UPDATE ON pims_env WHEN OLD.gbn = 0 AND OLD.base_code = "
            "0 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        TScriptedUi ui;
        page();
        f->qrWork->First();
        ui.answerYes();
        ui.onModal([](QDialog* d) {
            static_cast<TdlgGetColor*>(d)->btnOKClick();
            return 1;
        });
        ui.answer(TUiRequest::Error, TScriptedUi::code(C_IdOk));
        f->UP_CopyToSchedule();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        QVERIFY(ui.texts(TUiRequest::Info).isEmpty());
        // The refused copy leaves no open transaction, and the 20th keeps its single original row.
        QVERIFY(!dm->dbMain.InTransaction());
        QCOMPARE(scalar("SELECT group_concat(sch_date || cont) FROM pims_sch"),
                 QStringLiteral("2024-05-20주간회의"));
    }

    // One state set on three selected tasks, written by the next save.
    void batchState() {
        task(1, "가", 1, "2024-05-20 09:00", "", "-", "1");
        task(2, "나", 1, "2024-05-20 10:00", "", "-", "1");
        task(3, "다", 2, "2024-05-20 11:00", "", "-", "1");
        task(4, "라", 1, "2024-05-20 12:00", "", "-", "1");
        TScriptedUi ui;
        page();
        QItemSelectionModel* sel = f->cxgWork->selectionModel();
        sel->clearSelection();
        // Selects cells in column 3 of rows 2, 0 and 1, in that order.
        for (int r : {2, 0, 1})
            sel->select(f->cxgWork->model()->index(r, 3), QItemSelectionModel::Select);
        // UF_SelectedRows keeps the order of selection; it does not sort.
        QCOMPARE(f->UF_SelectedRows(), (QList<int>{2, 0, 1}));
        ui.onModal([](QDialog* d) {
            auto* b = static_cast<TdlgBase*>(d);
            // Locates base code 4, and the double-click makes it the dialog's choice.
            b->qrMaster->Locate("base_code", 4); // 완료
            b->cxgBaseDblClick();
            return 1;
        });
        ui.expectInfo(QStringLiteral("상태가 일괄 변경되었습니다!"));
        f->UP_BatchState();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"상태가 일괄 변경되었습니다!"});
        // The batch change only edits the rows, so no task has state 4 until the save.
        QCOMPARE(scalar("SELECT COUNT(*) FROM pims_wrk WHERE state = 4"), QStringLiteral("0"));
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        f->btnSaveClick();
        // The three selected tasks get state 4 with their late check cleared to 0; the unselected
        // 라 keeps state 1 and its check.
        QCOMPARE(scalar("SELECT GROUP_CONCAT(ttl || state || tchk_yn, ',') FROM pims_wrk"),
                 QStringLiteral("가40,나40,다40,라11"));
    }

    // A new task takes the chosen state but not its late check; a refused
    // save keeps it through refresh and close.
    void newTaskAndRefusedSave() {
        TScriptedUi ui;
        // Two errors are expected in order: one from the refresh's save and one from the close's
        // save.
        ui.expectError(QStringLiteral("refused")); // the refresh's save
        ui.expectError(QStringLiteral("refused")); // the close's save
        page();
        // The state filter is set before the trigger, so this re-query still runs normally.
        f->cbxState->setCurrentIndex(static_cast<int>(f->u_StateLst.indexOf("2")));
        sql("CREATE TRIGGER refuse BEFORE INSERT ON pims_wrk BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
        f->btnNewClick();
        // The key comes from the counter seeded at 100.
        QCOMPARE(f->qrWork->FieldByName("seq").AsInteger(), 101);
        QCOMPARE(f->qrWork->FieldByName("state").AsInteger(), 2);
        QCOMPARE(f->qrWork->FieldByName("state_nm").AsString(), f->cbxState->itemText(2));
        QCOMPARE(f->qrWork->FieldByName("tchk_yn").AsString(), QStringLiteral("0"));
        QCOMPARE(f->qrWork->FieldByName("alarm_gbn").AsString(), QStringLiteral("-"));
        // The start defaults to now, cut to the minute.
        QCOMPARE(f->qrWork->FieldByName("s_dt").AsString(), QStringLiteral("2024-05-20 08:40"));
        f->qrWork->FieldByName("ttl").SetValue(QStringLiteral("새 작업"));
        f->UP_Refresh();
        QCOMPARE(ui.texts(TUiRequest::Error), QStringList{C_SaveErrText});
        // The failed save keeps the unsaved new task as the only row.
        QCOMPARE(f->qrWork->RecordCount(), 1);
        ui.answerNo();
        // The close tries the save, meets the trigger again and, answered No, stays open.
        QVERIFY(!f->close());
        sql("DROP TRIGGER refuse");
        // With the trigger dropped, this close saves the task and closes.
        QVERIFY(f->close());
        QCOMPARE(scalar("SELECT ttl || state FROM pims_wrk WHERE seq = 101"),
                 QStringLiteral("새 작업2"));
    }

    // The text export: the names after the memo, kind first, each under its header.
    void exportOrder() {
        task(1, "보고서", 1, "2024-05-20 09:00", "2024-05-20 10:00", "시작기준");
        TScriptedUi ui;
        page();
        // The output path comes from the test environment; the save dialog is scripted to return
        // it.
        const QString out = inst->file("work.txt");
        ui.chooseSaveFile(out);
        ui.expectInfo(QStringLiteral("자료변환이 완료되었습니다!"));
        f->itmExport->trigger();
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is CP949 text with CRLF line ends.
        const QStringList lines = Cp949::decode(file.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0),
                 QStringLiteral("해야할 일\t지연체크\t시작일시\t종료일시\t알람설정\t"
                                "내 용\t분 류\t중요도\t상 태"));
        const QString kind =
            scalar("SELECT s_value FROM pims_env WHERE gbn = 43 AND base_code = 1");
        const QString grade =
            scalar("SELECT s_value FROM pims_env WHERE gbn = 42 AND base_code = 1");
        const QString state =
            scalar("SELECT s_value FROM pims_env WHERE gbn = 41 AND base_code = 1");
        // The three names must differ, or the order check below would prove nothing.
        QVERIFY(kind != grade && grade != state);
        // The five columns before the memo are skipped. The NULL memo exports as "", followed by
        // the kind, grade and state names, each in quotes.
        QCOMPARE(lines.value(1).split(u'\t').mid(5),
                 (QStringList{"\"\"", '"' + kind + '"', '"' + grade + '"', '"' + state + '"'}));
    }

    // The alarm column is a fixed list; a choice is posted to the task, the
    // wheel leaves it alone. The time columns show the edit mask's look.
    void alarmListAndMask() {
        task(1, "보고서", 1, "2024-05-20 09:00", "", "-");
        // This task's start is a date only, and its end stops after one digit of the hour.
        task(2, "날짜만", 1, "2024-05-20", "2024-05-20 1", "-");
        TScriptedUi ui;
        page();
        TWorkGrid* g = f->cxgWork;
        const int alarm = g->ColumnIndex("alarm_gbn");
        const int start = g->ColumnIndex("s_dt"), end = g->ColumnIndex("e_dt");
        auto shown = [&](int ARow, int ACol) {
            return g->model()->index(ARow, ACol).data(Qt::DisplayRole).toString();
        };
        const int r1 = rowOf("보고서"), r2 = rowOf("날짜만");
        QCOMPARE(shown(r1, start), QStringLiteral("2024-05-20 09:00"));
        QCOMPARE(shown(r1, end), QString());
        // Missing time digits are shown as the mask's underscores, while an empty end shows as
        // empty.
        QCOMPARE(shown(r2, start), QStringLiteral("2024-05-20 __:__"));
        QCOMPARE(shown(r2, end), QStringLiteral("2024-05-20 1_:__"));
        QCOMPARE(f->qrWork->RowValue(r2, f->qrWork->FieldIndex("s_dt")).toString(),
                 QStringLiteral("2024-05-20")); // the stored text is left as it is

        g->setFocus();
        const QModelIndex cell = g->model()->index(r1, alarm);
        g->setCurrentIndex(cell);
        // Opening the editor puts a combo box inside the viewport; it is found there.
        g->edit(cell);
        auto* box = g->viewport()->findChild<QComboBox*>();
        QVERIFY(box);
        QVERIFY(!box->isEditable());
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, (QStringList{"-", "시작기준", "종료기준"}));
        QCOMPARE(box->currentText(), QStringLiteral("-"));
        // A wheel step downwards (-120) must not change the choice.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentText(), QStringLiteral("-"));
        box->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so it is emitted by hand to post the choice
        // into the row.
        emit box->activated(2);
        QCOMPARE(f->qrWork->RowValue(r1, f->qrWork->FieldIndex("alarm_gbn")).toString(),
                 QStringLiteral("종료기준"));
        ui.expectInfo(QStringLiteral("저장 되었습니다!"));
        f->btnSaveClick();
        // The save writes the posted choice to the database.
        QCOMPARE(scalar("SELECT alarm_gbn FROM pims_wrk WHERE seq = 1"),
                 QStringLiteral("종료기준"));
    }

    // After the states were edited the filter shows every state again.
    void stateEditResetsFilter() {
        task(1, "대기", 1, "2024-05-20 09:00", "");
        task(2, "진행", 2, "2024-05-20 10:00", "");
        TScriptedUi ui;
        page();
        f->cbxState->setCurrentIndex(static_cast<int>(f->u_StateLst.indexOf("2")));
        QCOMPARE(titles(), QStringList{"진행"});
        // In the state dialog, state 2 is renamed and posted; the dialog saves when it closes.
        ui.onModal([](QDialog* d) {
            auto* b = static_cast<TdlgBase*>(d);
            b->qrMaster->Locate("base_code", 2);
            b->qrMaster->Edit();
            b->qrMaster->FieldByName("s_value").SetValue(QStringLiteral("진행 중"));
            b->qrMaster->Post();
            b->close(); // closing saves
            return b->result();
        });
        f->itmState->trigger();
        QCOMPARE(scalar("SELECT s_value FROM pims_env WHERE gbn = 41 AND base_code = 2"),
                 QStringLiteral("진행 중"));
        // After the edit the filter is back at index 0, the all-states entry, so both tasks show.
        QCOMPARE(f->cbxState->currentIndex(), 0);
        QCOMPARE(f->cbxState->currentText(), QStringLiteral("전체"));
        QCOMPARE(titles(), (QStringList{"대기", "진행"}));
    }

    // Switched on at 08:50:30 with lead 10: the first tick (08:51:30) looks at
    // 08:51 only, so the 09:00 start is not announced, the 09:01 one is.
    void alarmStartsAtSwitchOn() {
        task(1, "점검", 1, "2024-05-20 09:00", "", "시작기준");
        task(2, "정리", 1, "2024-05-20 09:01", "", "시작기준");
        TScriptedUi ui;
        page();
        f->edGap->setValue(10);
        // Switching on at 08:50:30 puts the 08:50 minute (the 09:00 start) before the alarm's
        // first look.
        UP_SetNow(at(8, 50, 30));
        f->ckxAlarm->setChecked(true);
        UP_SetNow(at(8, 51, 30));
        ui.expectInfo(QStringLiteral("\"정리\" 작업 시작시간입니다!"));
        // The tick at 08:51:30 covers 08:51 + 10 = 09:01 only, which announces the second task.
        f->UP_AlarmTick();
        QCOMPARE(ui.texts(TUiRequest::Info), QStringList{"\"정리\" 작업 시작시간입니다!"});
    }

    // The print lists the view's tasks, each text under its task only where it has one.
    void print() {
        task(1, "보고서", 1, "2024-05-20 09:00", "2024-05-20 10:00");
        task(2, "메모", 1, "2024-05-20 11:00", "2024-05-20 12:00");
        sql("UPDATE pims_wrk SET cont = '자료 첨부' WHERE seq = 2");
        TScriptedUi ui;
        page();
        TqrptWorkMan r(dm.get());
        // The report takes slot 5 of the form's query SQL, so it prints the view's tasks.
        r.UP_SetWhere(f->qrWork->SQL[5]);
        const std::optional<TLaidReport> laid = r.UF_Prepare();
        QVERIFY(laid && !laid->Pages.isEmpty());
        QStringList t;
        for (const TLaidItem& i : laid->Pages.first().Items)
            if (i.Kind == TReportItem::Text && i.Column >= 0) t << i.Text;
        QCOMPARE(t.first(), QStringLiteral("보고서"));
        // The first task has no text, so its line is six items and the second task's line starts
        // at index 6; its text follows as the last item.
        QCOMPARE(t.mid(6), (QStringList{"메모", "2024-05-20 11:00", "2024-05-20 12:00", "긴급",
                                        f->cbxState->itemText(1), "업무", "자료 첨부"}));
    }
};

// QTEST_MAIN supplies main() for the suite; the moc include is needed because Q_OBJECT sits in
// this .cpp file.
QTEST_MAIN(TestWorkMan)
#include "test_workman.moc"
