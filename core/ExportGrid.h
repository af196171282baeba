#pragma once
#include <QString>

class TDBGrid;
class QWidget;

// The spreadsheet export of a grid as it stands (groups expanded or
// collapsed, texts as shown, group and footer summaries): asks for the file
// (save dialog, ".xlsx"; an existing file only after a question), writes it
// through a temporary file, reports a failure, then opens the file with the
// desktop's program for it (not while a test answers the dialogs). The
// written file, or empty when nothing was written.
// The name an export is written under: ".xlsx" added to a name without an
// extension and in place of ".xls", the older format's, which the file is not.
QString UF_XlsxFileName(const QString& AChosen);

QString UF_ExportGridXlsx(QWidget* AOwner, const TDBGrid* AGrid, const QString& ACaption,
                          const QString& AProposedName);
