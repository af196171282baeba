#pragma once
#include "reports/ReportPages.h"

#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QWidget;
class TPrintReport;

// Lays a report out again on the paper the user chose.
using TRelayout = std::function<TLaidReport(const QPageLayout& APaper)>;

// The print preview of a laid-out report: the user prints from it or saves
// a PDF, also where no printer is installed. With ARelayout the user may
// change the paper and orientation, and the report is laid out again on
// them; without it they are the report's own.
//
// The window is Qt's print preview; this object, a child of it, holds the
// report, paints it on the printer the window asks for and adds
// "PDF 저장". The print library is loaded with the first preview, so the
// window is made only through UF_Make.
class TReportPreview : public QObject {
    Q_OBJECT
public:
    // The preview window of AReport; null (said to the user) when the print
    // library cannot be loaded.
    static std::unique_ptr<QDialog> UF_Make(const TLaidReport& AReport, QWidget* AOwner,
                                            TRelayout ARelayout = {});
    // The preview that a window made by UF_Make holds; null for any other.
    static TReportPreview* UF_Of(QObject* AWindow);

    QPrinter* Printer() const { return u_Printer; }
    const TLaidReport& Report() const { return u_Report; }
    QAction* actSavePdf; // "PDF 저장"
    // Asks for a file and writes the report there as a PDF; false when nothing was written.
    bool UF_SavePdf();

private slots:
    void paint(QPrinter* APrinter);

private:
    TReportPreview(QDialog* AWindow, QPrinter* APrinter, const TLaidReport& AReport,
                   TRelayout ARelayout);
    QDialog* u_Window;
    QPrinter* u_Printer;
    TLaidReport u_Report;
    TRelayout u_Relayout;
};

// Shows the preview of a laid-out report, modal.
void UP_ShowPreview(QWidget* AOwner, const TLaidReport& AReport, TRelayout ARelayout = {});

// Reads and lays out AReport (showing progress on a long one) and opens
// the preview. A data error is reported, and nothing is previewed then.
void UP_PreviewReport(QWidget* AOwner, TPrintReport& AReport);
