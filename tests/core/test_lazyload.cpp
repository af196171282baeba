#include "core/ExportGrid.h"
#include "core/MainDM.h"
#include "core/PicDlg.h"
#include "core/archive/Archive.h"
#include "core/db/Query.h"
#include "core/grid/DBGrid.h"
#include "interop/InteropFile.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The archive, spreadsheet, iCalendar and print libraries are loaded on first use.
// When one cannot be loaded, the command that needs it says why and the
// program goes on, its data untouched. Each case runs in a child of this
// test whose library path leads to damaged copies of those libraries.
class TestLazyLoad : public QObject, public TDbFixture {
    Q_OBJECT

    static bool inChild() { return qEnvironmentVariableIsSet("LARK_LAZYLOAD_CHILD"); }
    static QString cannotLoad(const char* ASoname) {
        return QString::fromUtf8(ASoname) + QStringLiteral(" 라이브러리를 불러올 수 없어");
    }

    // Runs the test function AFunction in a child that finds only damaged
    // copies of the libraries; passes when the child's checks pass.
    static void runChild(const char* AFunction) {
        QTemporaryDir libs;
        QVERIFY(libs.isValid());
        for (const char* name :
             {C_SonameArchive, C_SonameXlsxwriter, C_SonameIcal, C_SonameQt6PrintSupport}) {
            QFile f(libs.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a library");
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libs.path());
        env.insert(QStringLiteral("LARK_LAZYLOAD_CHILD"), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(AFunction)});
        QVERIFY(child.waitForFinished(240000));
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 out.constData());
    }

private slots:
    void init() {
        if (inChild()) UP_OpenDb();
    }
    void cleanup() { UP_CloseDb(); }

    // The helper itself: a library that is not there is a message.
    void missingLibrary() {
        QString error;
        QVERIFY(!UF_LazyLoad("liblark-none.so.0", error));
        QVERIFY(error.startsWith(cannotLoad("liblark-none.so.0")));
        QVERIFY(UF_LazyLoad(C_SonameArchive, error));
    }

    // Reading any archive and writing a picture archive fail with the cause;
    // the stored backup archive is our own writer and needs no library.
    void archive() {
        if (!inChild()) return runChild("archive");
        const QString src = inst->file("a.txt");
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("text");
        f.close();

        TArchiveWriter stored(TArchiveFormat::SevenZip);
        stored.SetLevel(0);
        stored.AddFile(src, QStringLiteral("a.txt"));
        stored.SaveToFile(inst->file("backup.7z"));
        QVERIFY(QFile::exists(inst->file("backup.7z")));

        TArchiveReader reader(TArchiveFormat::SevenZip);
        try {
            reader.Open(inst->file("backup.7z"));
            QFAIL("read without the library");
        } catch (const EArchiveError& e) {
            QVERIFY2(e.Message.contains(cannotLoad(C_SonameArchive)), qPrintable(e.Message));
        }

        TArchiveWriter zip(TArchiveFormat::Zip);
        zip.AddFile(src, QStringLiteral("a.txt"));
        zip.SetPassword(QStringLiteral("pw"));
        try {
            zip.SaveToFile(inst->file("pic.zip"));
            QFAIL("written without the library");
        } catch (const EArchiveError& e) {
            QVERIFY2(e.Message.contains(cannotLoad(C_SonameArchive)), qPrintable(e.Message));
        }
        QCOMPARE(QDir(inst->path()).entryList({"pic*"}, QDir::Files | QDir::Hidden), {});
    }

    // The grid's spreadsheet export shows the cause and writes nothing.
    void spreadsheet() {
        if (!inChild()) return runChild("spreadsheet");
        TQuery q(&dm->dbMain);
        q.SQL = QStringList{"SELECT 1 AS n"};
        q.ReadOnly = true;
        TDBGrid grid;
        grid.SetDataSet(&q);
        q.Open();
        TScriptedUi ui;
        const QString file = inst->file("통계.xlsx");
        ui.chooseSaveFile(file);
        ui.expectError(cannotLoad(C_SonameXlsxwriter));
        QCOMPARE(UF_ExportGridXlsx(nullptr, &grid, QStringLiteral("엑셀 변환"), "통계"), QString());
        QVERIFY(!QFile::exists(file));
    }

    // iCalendar export and import stop with the cause before they touch a
    // file or a row.
    void icalendar() {
        if (!inChild()) return runChild("icalendar");
        const QString before = UF_Scalar(dm->dbMain, "SELECT COUNT(*) FROM pims_sch");
        const QString out = inst->file("out.ics");
        TInteropSummary s = UF_ExportIcs(*dm, out, {}, {});
        QVERIFY2(s.Error.startsWith(cannotLoad(C_SonameIcal)), qPrintable(s.Error));
        QVERIFY(!QFile::exists(out));

        QFile in(inst->file("in.ics"));
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                 "DTSTART;VALUE=DATE:20260105\r\nSUMMARY:a\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        in.close();
        s = UF_ImportIcs(*dm, in.fileName());
        QVERIFY2(s.Error.startsWith(cannotLoad(C_SonameIcal)), qPrintable(s.Error));
        QCOMPARE(s.Added, 0);
        QCOMPARE(UF_Scalar(dm->dbMain, "SELECT COUNT(*) FROM pims_sch"), before);
    }

    // Printing a picture says why it cannot print, after the user's yes.
    void printing() {
        if (!inChild()) return runChild("printing");
        TdlgPic dlg;
        dlg.d_Pic = QImage(40, 30, QImage::Format_RGB32);
        dlg.d_Pic.fill(Qt::white);
        TScriptedUi ui;
        ui.answerYes();
        ui.expectError(cannotLoad(C_SonameQt6PrintSupport));
        dlg.UP_Print();
        QCOMPARE(ui.texts(TUiRequest::YesNo), QStringList{QStringLiteral("인쇄하시겠습니까?")});
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
    }
};

QTEST_MAIN(TestLazyLoad)
#include "test_lazyload.moc"
