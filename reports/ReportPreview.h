#pragma once
#include "reports/ReportPages.h"

#include <QPrintPreviewDialog>

class QAction;
class TPrintReport;

// The print preview of a laid-out report: the user prints from it or saves
// a PDF, also where no printer is installed. The paper and orientation are
// the report's own.
class TdlgReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    TdlgReportPreview(const TLaidReport& AReport, QWidget* AParent = nullptr);
    QAction* actSavePdf; // "PDF 저장"
    // Asks for a file and writes the report there as a PDF; false when nothing was written.
    bool UF_SavePdf();

private:
    void paint(QPrinter* APrinter);
    TLaidReport u_Report;
};

// Reads and lays out AReport (showing progress on a long one) and opens
// the preview. A data error is reported, and nothing is previewed then.
void UP_PreviewReport(QWidget* AOwner, TPrintReport& AReport);
