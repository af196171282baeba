#include "core/ExportGrid.h"
#include "core/MainDM.h"
#include "core/archive/Archive.h"
#include "core/grid/DBGrid.h"
#include "core/grid/EditorsEx.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridPanel.h"
#include "core/grid/GroupModel.h"
#include "tests/common/ScriptedUi.h"
#include "tests/common/TestEnv.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>
#include <memory>

namespace {
// The cells of the first sheet of an .xlsx, row by row (shared strings
// resolved, numbers as written; with AMarkNumbers numbers get a leading '#').
QList<QStringList> readSheet(const QString& AFile, bool AMarkNumbers = false) {
    TArchiveReader zip(TArchiveFormat::Zip);
    zip.Open(AFile);
    QByteArray sheet, strings;
    for (int i = 0; i < zip.Count(); ++i) {
        if (zip.EntryName(i) == QLatin1String("xl/worksheets/sheet1.xml"))
            sheet = zip.ExtractToMemory(i);
        if (zip.EntryName(i) == QLatin1String("xl/sharedStrings.xml"))
            strings = zip.ExtractToMemory(i);
    }
    QStringList shared;
    for (QXmlStreamReader x(strings); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
            shared << x.readElementText();
    QList<QStringList> rows;
    QString type;
    int col = 0;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (x.name() == QLatin1String("c")) {
            type = x.attributes().value("t").toString();
            const QString ref = x.attributes().value("r").toString();
            col = ref.at(0).unicode() - 'A';
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            QStringList& row = rows.last();
            while (row.size() <= col)
                row << QString();
            row[col] = type == QLatin1String("s") ? shared.value(v.toInt())
                       : AMarkNumbers             ? u'#' + v
                                                  : v;
        }
    }
    return rows;
}
// The number formats of an .xlsx, as XML text.
QString readStyles(const QString& AFile) {
    TArchiveReader zip(TArchiveFormat::Zip);
    zip.Open(AFile);
    for (int i = 0; i < zip.Count(); ++i)
        if (zip.EntryName(i) == QLatin1String("xl/styles.xml"))
            return QString::fromUtf8(zip.ExtractToMemory(i));
    return {};
}
} // namespace

// Grouping by year and month over a few cash-book rows: group rows with
// counts and sums, the footer, collapsing, and the spreadsheet export.
class TestGridGroup : public QObject, public TDbFixture {
    Q_OBJECT
    std::unique_ptr<TQuery> q;
    std::unique_ptr<TGridPanel> panel;
    TDBGrid* grid = nullptr;
    int colY = 0, colM = 0, colDate = 0, colCont = 0, colIn = 0, colOut = 0;

    TGroupModel* groups() { return grid->Groups(); }
    // Group titles and the count / income / spending summaries of every line.
    QStringList lines() {
        QStringList out;
        const QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (groups()->IsGroupLine(r))
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(groups()->GroupTitle(r), m->index(r, colCont).data().toString(),
                                m->index(r, colIn).data().toString(),
                                m->index(r, colOut).data().toString());
            else
                out << m->index(r, colCont).data().toString();
        }
        return out;
    }

private slots:
    void init() {
        UP_OpenDb();
        const char* rows[] = {
            "1, 1, '2025-01-05', 'a', 1000, 0",   "1, 2, '2025-01-20', 'b', 2500.5, 300",
            "1, 3, '2025-02-03', 'c', 0, 1200",   "2, 1, '2026-01-10', 'd', 10000, 0",
            "2, 2, '2026-03-01', 'e', NULL, 450",
        };
        for (const char* r : rows)
            dm->dbMain.ExecSQL(
                QStringLiteral("INSERT INTO pims_acnt (grp, seq, reg_date, cont, i_amt, o_amt) "
                               "VALUES (%1)")
                    .arg(QLatin1String(r)));
        q = std::make_unique<TQuery>(&dm->dbMain);
        q->SQL = QStringList{"SELECT grp, seq, reg_date, cont, i_amt, o_amt FROM pims_acnt "
                             "ORDER BY grp, reg_date, seq"};
        q->ReadOnly = true;
        q->AddCalcField("yyyy", TFieldType::Integer, QStringLiteral("연도"));
        q->AddCalcField("mm", TFieldType::Integer, QStringLiteral("월"));
        q->OnCalcFields = [](TCalcRow& r) {
            const QDate d = r.Value("reg_date").toDate();
            r.SetValue("yyyy", d.year());
            r.SetValue("mm", d.month());
        };
        panel = std::make_unique<TGridPanel>();
        grid = panel->Grid();
        grid->SetStyles(&dm->styCont, &dm->stySelected, &dm->styTitle);
        panel->SetPanelStyles(&dm->styFooter, &dm->styGroupBox);
        panel->SetGroupBoxVisible(true);
        panel->SetFooterVisible(true);
        grid->SetDataSet(q.get());
        TGridColumn c;
        c.FieldName = "yyyy";
        c.Width = 50;
        colY = grid->AddColumn(c);
        c.FieldName = "mm";
        c.Width = 32;
        colM = grid->AddColumn(c);
        c.FieldName = "reg_date";
        c.Width = 86;
        colDate = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "cont";
        c.Caption = QStringLiteral("내 용");
        c.Width = 160;
        c.Grouping = false;
        c.GroupSummary = c.FooterSummary = TSummaryKind::Count;
        colCont = grid->AddColumn(c);
        c = TGridColumn();
        c.FieldName = "i_amt";
        c.Caption = QStringLiteral("수 입");
        c.DisplayFormat = QStringLiteral("#,##0.##");
        c.Alignment = Qt::AlignRight | Qt::AlignVCenter;
        c.GroupSummary = c.FooterSummary = TSummaryKind::Sum;
        c.SummaryFormat = QStringLiteral("#,##0.##");
        colIn = grid->AddColumn(c);
        c.FieldName = "o_amt";
        c.Caption = QStringLiteral("지 출");
        colOut = grid->AddColumn(c);
        panel->resize(600, 400);
        panel->show();
        q->Open();
    }
    void cleanup() {
        panel.reset();
        q.reset();
        UP_CloseDb();
    }

    // Per-group counts and sums, nested groups, and the footer over all rows.
    void summaries() {
        grid->GroupBy({colY, colM});
        QCOMPARE(lines(), (QStringList{"연도 : 2025|3|3,500.5|1,500", "월 : 1|2|3,500.5|300", "a",
                                       "b", "월 : 2|1|0|1,200", "c", "연도 : 2026|2|10,000|450",
                                       "월 : 1|1|10,000|0", "d", "월 : 3|1|0|450", "e"}));
        QCOMPARE(grid->FooterText(colCont), QStringLiteral("5"));
        QCOMPARE(grid->FooterText(colIn), QStringLiteral("13,500.5"));
        QCOMPARE(grid->FooterText(colOut), QStringLiteral("1,950"));
        QVERIFY(grid->FooterText(colDate).isEmpty());
        // the title spans the columns before the first summary
        QCOMPARE(grid->columnSpan(0, colY), colCont - colY);
        // the query follows the focused data line; group lines leave it
        grid->setCurrentIndex(grid->model()->index(3, colDate));
        QCOMPARE(q->FieldByName("cont").AsString(), QStringLiteral("b"));
        grid->setCurrentIndex(grid->model()->index(4, colDate));
        QCOMPARE(q->FieldByName("cont").AsString(), QStringLiteral("b"));
        // read-only while grouped
        QVERIFY(!(grid->model()->flags(grid->model()->index(3, colCont)) & Qt::ItemIsEditable));
    }

    // A value changed in the query while grouped: the sums follow once the
    // burst of changes is over.
    void valueChanged() {
        grid->GroupBy({colY, colM});
        q->ReadOnly = false;
        q->First(); // "a", 2025-01
        q->FieldByName("i_amt").SetValue(2000);
        q->Post();
        QCoreApplication::processEvents();
        QCOMPARE(lines().at(0), QStringLiteral("연도 : 2025|3|4,500.5|1,500"));
        QCOMPARE(grid->FooterText(colIn), QStringLiteral("14,500.5"));
    }

    // Collapsing hides the contents; expanding one group shows its own lines
    // only; ungrouping gives the plain rows back with the focus kept.
    void collapseExpand() {
        grid->GroupBy({colY, colM});
        grid->CollapseAll();
        QCOMPARE(lines(), (QStringList{"연도 : 2025|3|3,500.5|1,500", "연도 : 2026|2|10,000|450"}));
        grid->setCurrentIndex(grid->model()->index(1, colY));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(lines(), (QStringList{"연도 : 2025|3|3,500.5|1,500", "연도 : 2026|2|10,000|450",
                                       "월 : 1|1|10,000|0", "월 : 3|1|0|450"}));
        // a click on the mark toggles too
        const QRect cell = grid->visualRect(grid->model()->index(2, colY));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          TGroupRowDelegate::MarkRect(cell, 1).center());
        QCOMPARE(grid->model()->rowCount(), 5);
        // the state survives a refresh
        q->Refresh();
        QCOMPARE(grid->model()->rowCount(), 5);
        grid->ExpandAll();
        QCOMPARE(grid->model()->rowCount(), 11);
        grid->setCurrentIndex(grid->model()->index(8, colCont)); // "d"
        grid->GroupBy({});
        QCOMPARE(grid->model()->rowCount(), 5);
        QCOMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("d"));
    }

    // The group-by box: a dropped header groups, its button ungroups.
    void groupByBox() {
        auto* mime = new QMimeData;
        mime->setData(C_GridColumnMime, QByteArray::number(colY));
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(panel->GroupBox(), &enter);
        QVERIFY(enter.isAccepted());
        QCoreApplication::sendEvent(panel->GroupBox(), &drop);
        QCOMPARE(grid->GroupColumns(), QList<int>{colY});
        // a column that cannot be grouped is refused
        mime->setData(C_GridColumnMime, QByteArray::number(colCont));
        QDragEnterEvent refused(QPoint(5, 5), Qt::MoveAction, mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(panel->GroupBox(), &refused);
        QVERIFY(!refused.isAccepted());
        auto* button = panel->GroupBox()->findChild<QToolButton*>();
        QVERIFY(button);
        button->click();
        QVERIFY(!grid->Grouped());
        delete mime;
    }

    // Collapse all, then export: the sheet holds the header, the group rows
    // with their summaries and the footer, as numbers where the grid shows numbers.
    void exportCollapsed() {
        grid->GroupBy({colY, colM});
        grid->CollapseAll();
        TScriptedUi ui;
        const QString file = inst->file("통계.xlsx");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        ui.chooseSaveFile(file);
        ui.answerYes(); // replace the existing file
        QCOMPARE(UF_ExportGridXlsx(nullptr, grid, QStringLiteral("엑셀 변환"), "통계"), file);
        const QList<QStringList> rows = readSheet(file);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], (QStringList{"연도", "월", "reg_date", "내 용", "수 입", "지 출"}));
        QCOMPARE(rows[1], (QStringList{"연도 : 2025", "", "", "3", "3500.5", "1500"}));
        QCOMPARE(rows[2], (QStringList{"연도 : 2026", "", "", "2", "10000", "450"}));
        QCOMPARE(rows[3], (QStringList{"", "", "", "5", "13500.5", "1950"}));
        // no temporary file left beside it
        QCOMPARE(QDir(inst->path()).entryList({"*.xlsx"}, QDir::Files | QDir::Hidden).size(), 1);

        // expanded: every line, data rows with their shown texts
        grid->ExpandAll();
        ui.chooseSaveFile(file);
        ui.answerYes();
        QVERIFY(!UF_ExportGridXlsx(nullptr, grid, QStringLiteral("엑셀 변환"), "통계").isEmpty());
        const QList<QStringList> all = readSheet(file);
        QCOMPARE(all.size(), 1 + 11 + 1);
        // year and month are numbers, the day a date (days since 1899-12-30)
        QCOMPARE(all[3], (QStringList{"2025", "1", "45662", "a", "1000", "0"}));
        QCOMPARE(all[11], (QStringList{"2026", "3", "46082", "e", "", "450"})); // no income: empty
        QCOMPARE(readSheet(file, true)[3].mid(0, 4), (QStringList{"#2025", "#1", "#45662", "a"}));
        QVERIFY(readStyles(file).contains("formatCode=\"yyyy-mm-dd\""));
    }

    // A name typed with the old format's extension gets the one the file
    // is written in, and the user is told.
    void exportOldExtension() {
        TScriptedUi ui;
        ui.chooseSaveFile(inst->file("통계.XLS"));
        ui.expectInfo(QStringLiteral("통계.xlsx"));
        QCOMPARE(UF_ExportGridXlsx(nullptr, grid, QStringLiteral("엑셀 변환"), "통계"),
                 inst->file("통계.xlsx"));
        QCOMPARE(ui.texts(TUiRequest::Info),
                 QStringList{"엑셀 파일은 .xlsx 형식으로 저장됩니다.\r\n다음 이름으로 "
                             "저장하였습니다: 통계.xlsx"});
        QVERIFY(!QFile::exists(inst->file("통계.XLS")));
        QCOMPARE(readSheet(inst->file("통계.xlsx")).size(), 1 + 5 + 1);
        QCOMPARE(UF_XlsxFileName("/a/b.c/통계"), QString("/a/b.c/통계.xlsx"));
        QCOMPARE(UF_XlsxFileName("/a/통계.2026.xls"), QString("/a/통계.2026.xlsx"));
        QCOMPARE(UF_XlsxFileName("/a/통계.xlsx"), QString("/a/통계.xlsx"));
    }

    // A file that cannot be written is reported and nothing is left behind.
    void exportFailure() {
        TScriptedUi ui;
        const QString file = inst->file("없는폴더/통계.xlsx");
        ui.chooseSaveFile(file);
        ui.expectError();
        QVERIFY(UF_ExportGridXlsx(nullptr, grid, QStringLiteral("엑셀 변환"), "통계").isEmpty());
        QCOMPARE(ui.texts(TUiRequest::Error).size(), 1);
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(TestGridGroup)
#include "test_gridgroup.moc"
