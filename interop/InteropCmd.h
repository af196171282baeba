#pragma once
// The menu commands: file dialog, period, progress and the summary box,
// all through the UI hook.
#include <QList>

class QWidget;
class TdmMain;

void UP_CmdExportIcs(QWidget* AOwner, TdmMain& ADM);
// True when something was added (the caller refreshes its view).
bool UP_CmdImportIcs(QWidget* AOwner, TdmMain& ADM);
void UP_CmdExportVcf(QWidget* AOwner, TdmMain& ADM, const QList<qint64>& ASeqs = {});
bool UP_CmdImportVcf(QWidget* AOwner, TdmMain& ADM);
