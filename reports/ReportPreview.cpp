/*
 * Shows a laid-out report in Qt's print preview and lets the user print it or save it as a PDF.
 * UP_PreviewReport lays the report out behind a cancellable progress dialog and passes the result
 * to UP_ShowPreview. UP_ShowPreview builds the window through TReportPreview::UF_Make, which first
 * loads the print library. The TReportPreview object, a child of that window, holds the current
 * laid report. When the window asks it to paint, it lays the report out again if the user has
 * changed the paper, then paints on the window's printer. The same held report is what the added
 * PDF action writes.
 */
#include "reports/ReportPreview.h"

#include "core/ExportFile.h"
#include "core/MainDM.h"
#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"
#include "reports/PrintReport.h"
#include "reports/ReportPaint.h"

#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"

#include <QAction>
#include <QCoreApplication>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>
#include <cmath>

namespace {
const QString kPdfCaption = QStringLiteral("PDF 저장");

QString previewText(const char* AText) {
    // Qt's own translation context for the preview dialog, so texts compared here match those
    // shown on its actions.
    return QCoreApplication::translate("QPrintPreviewDialog", AText);
}

// Whether the two differ in what the layout depends on.
bool samePaper(const QPageLayout& A, const QPageLayout& B) {
    const QMarginsF a = A.margins(QPageLayout::Millimeter), b = B.margins(QPageLayout::Millimeter);
    // Margins count as equal within 0.05 mm, so 10.00 and 10.04 mm do not force a new layout;
    // 10.00 and 10.06 mm do.
    const auto near = [](double x, double y) { return std::abs(x - y) < 0.05; };
    return A.pageSize().isEquivalentTo(B.pageSize()) && A.orientation() == B.orientation() &&
           near(a.left(), b.left()) && near(a.top(), b.top()) && near(a.right(), b.right()) &&
           near(a.bottom(), b.bottom());
}
} // namespace

std::unique_ptr<QDialog> TReportPreview::UF_Make(const TLaidReport& AReport, QWidget* AOwner,
                                                 TRelayout ARelayout) {
    QString error;
    // When the library cannot be loaded, the error is shown and no window is made.
    if (!UF_LazyLoad(C_SonameQt6PrintSupport, error)) { // loaded on first use
        UP_MsgError(AOwner, G_AppTitle, error);
        return nullptr;
    }
    auto* window = new QPrintPreviewDialog(AOwner);
    std::unique_ptr<QDialog> owned(window);
    // The preview is parented to the window, so it is destroyed with the window and UF_Of can find
    // it as a direct child. The unique_ptr owns only the window.
    new TReportPreview(window, window->printer(), AReport, std::move(ARelayout));
    return owned;
}

TReportPreview* TReportPreview::UF_Of(QObject* AWindow) {
    return AWindow ? AWindow->findChild<TReportPreview*>(QString(), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

TReportPreview::TReportPreview(QDialog* AWindow, QPrinter* APrinter, const TLaidReport& AReport,
                               TRelayout ARelayout)
    : QObject(AWindow), u_Window(AWindow), u_Printer(APrinter), u_Report(AReport),
      u_Relayout(std::move(ARelayout)) {
    u_Window->setWindowTitle(previewText("Print Preview") + QStringLiteral(": ") + u_Report.Title);
    QPrinter* p = u_Printer;
    // Painting is at the printer's 600 dpi, and the full page with the report's layout keeps the
    // paper's origin for UP_PaintPage.
    p->setResolution(600);
    // the print dialog offers the name as the output file's
    p->setDocName(UF_ValidFileName(u_Report.Title).trimmed());
    p->setPageLayout(u_Report.Layout);
    p->setFullPage(true);
    // a report that cannot be laid out again keeps its paper
    if (!u_Relayout)
        for (QAction* a : u_Window->findChildren<QAction*>())
            if (a->text() == previewText("Portrait") || a->text() == previewText("Landscape") ||
                a->text() == previewText("Page setup"))
                a->setVisible(false);
    actSavePdf = new QAction(kPdfCaption, u_Window);
    actSavePdf->setObjectName(QStringLiteral("actSavePdf"));
    if (auto* bar = u_Window->findChild<QToolBar*>()) bar->addAction(actSavePdf);
    // The action is also reachable as a member, so code holding the preview can trigger the save
    // directly.
    connect(actSavePdf, &QAction::triggered, this, [this] { UF_SavePdf(); });
    // by name: the print library's meta-objects are not linked in
    connect(u_Window, SIGNAL(paintRequested(QPrinter*)), this, SLOT(paint(QPrinter*)));
    u_Window->resize(900, 800);
}

void TReportPreview::paint(QPrinter* APrinter) {
    // The report is laid out again only when there is a relayout and the paper, orientation or
    // margins differ from the held layout. Other repaints, such as zooming, reuse the held pages.
    if (u_Relayout && !samePaper(APrinter->pageLayout(), u_Report.Layout)) {
        QPageLayout chosen = APrinter->pageLayout();
        // The chosen layout is passed in standard mode, so its margins are kept as given for the
        // new layout.
        chosen.setMode(QPageLayout::StandardMode);
        try {
            u_Report = u_Relayout(chosen);
        } catch (const std::exception& e) {
            // On a data error the previous report stays and is painted as before; the lines below
            // put its own paper back on the printer.
            UP_ShowDbError(u_Window, e);
        }
    }
    APrinter->setPageSize(u_Report.Layout.pageSize());
    APrinter->setPageOrientation(u_Report.Layout.orientation());
    // The failure message names the printer, or the output file when printing to a file with no
    // printer name.
    if (!UF_PaintReport(u_Report, APrinter))
        UP_MsgFailure(u_Window, G_AppTitle, TFailure::Save,
                      QStringLiteral("인쇄를 마치지 못했습니다. (%1)")
                          .arg(APrinter->printerName().isEmpty() ? APrinter->outputFileName()
                                                                 : APrinter->printerName()));
}

bool TReportPreview::UF_SavePdf() {
    const QString file = UF_AskExportFile(
        u_Window, kPdfCaption, UF_ValidFileName(u_Report.Title) + QStringLiteral(".pdf"),
        QStringLiteral("PDF 파일 (*.pdf);;모든 파일 (*.*)"), QStringLiteral("pdf"),
        [](const QString& AFile) {
            // Builds the overwrite question shown when the chosen file already exists, quoting the
            // file name.
            return u'"' + AFile +
                   QStringLiteral("\" 파일이 존재합니다.\r\n기존 파일을 삭제하시겠습니까?");
        },
        [](const QString& AFile) {
            // Adds the extension only when it is missing, matching case-insensitively: "a.PDF"
            // stays, "a" becomes "a.pdf".
            return AFile.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)
                       ? AFile
                       : AFile + QStringLiteral(".pdf");
        });
    // An empty name means the user cancelled the file dialog, and nothing is written.
    if (file.isEmpty()) return false;
    const QByteArray pdf = UF_ReportPdf(u_Report);
    // UF_ReportPdf returns an empty array when the writer or painter refused, which is told apart
    // from a write failure below.
    if (pdf.isEmpty()) {
        UP_MsgFailure(u_Window, kPdfCaption, TFailure::Save,
                      QStringLiteral("PDF를 만들지 못했습니다."));
        return false;
    }
    if (!UF_WriteFileSafely(u_Window, kPdfCaption, file, pdf)) return false;
    UP_MsgInfo(u_Window, kPdfCaption, QStringLiteral("저장 되었습니다!"));
    return true;
}

void UP_PreviewReport(QWidget* AOwner, TPrintReport& AReport) {
    QProgressDialog progress(C_WaitText, QStringLiteral("취소"), 0, 100, AOwner);
    progress.setWindowTitle(G_AppTitle);
    progress.setWindowModality(Qt::WindowModal);
    // A layout that finishes within half a second never shows the dialog.
    progress.setMinimumDuration(500);
    std::optional<TLaidReport> laid;
    try {
        laid = AReport.UF_Prepare([&progress](int ADone, int ATotal) {
            // The progress is a percentage: 250 of 1000 rows gives 25. A total of 0 shows as
            // complete instead of dividing by zero.
            progress.setValue(ATotal > 0 ? ADone * 100 / ATotal : 100);
            // Returning false makes UF_Prepare stop and return no report, which the check below
            // takes as a cancel.
            return !progress.wasCanceled();
        });
    } catch (const std::exception& e) {
        // The progress dialog is closed before the error message so the two windows do not
        // overlap.
        progress.reset();
        UP_ShowDbError(AOwner, e);
        return;
    }
    progress.reset();
    if (!laid) return; // cancelled
    // No pages means no rows and a report that does not print when empty; this is told to the user
    // instead of opening a blank preview.
    if (laid->Pages.isEmpty()) {
        UP_MsgInfo(AOwner, G_AppTitle, QStringLiteral("출력할 자료가 없습니다!"));
        return;
    }
    UP_ShowPreview(AOwner, *laid,
                   [&AReport](const QPageLayout& APaper) { return AReport.UF_LayoutOn(APaper); });
}

void UP_ShowPreview(QWidget* AOwner, const TLaidReport& AReport, TRelayout ARelayout) {
    if (std::unique_ptr<QDialog> window =
            TReportPreview::UF_Make(AReport, AOwner, std::move(ARelayout)))
        UF_ExecModal(window.get());
}
