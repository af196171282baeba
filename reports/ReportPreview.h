#pragma once
#include "reports/ReportPages.h"

#include <QPrintPreviewDialog>
#include <functional>

class QAction;
class TPrintReport;

// Lays a report out again on the paper the user chose.
using TRelayout = std::function<TLaidReport(const QPageLayout& APaper)>;

// The print preview of a laid-out report: the user prints from it or saves
// a PDF, also where no printer is installed. With ARelayout the user may
// change the paper and orientation, and the report is laid out again on
// them; without it they are the report's own.
class TdlgReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    TdlgReportPreview(const TLaidReport& AReport, QWidget* AParent = nullptr,
                      TRelayout ARelayout = {});
    const TLaidReport& Report() const { return u_Report; }
    QAction* actSavePdf; // "PDF 저장"
    // Asks for a file and writes the report there as a PDF; false when nothing was written.
    bool UF_SavePdf();

private:
    void paint(QPrinter* APrinter);
    TLaidReport u_Report;
    TRelayout u_Relayout;
};

// Reads and lays out AReport (showing progress on a long one) and opens
// the preview. A data error is reported, and nothing is previewed then.
void UP_PreviewReport(QWidget* AOwner, TPrintReport& AReport);
