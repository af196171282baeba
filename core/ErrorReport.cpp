#include "core/ErrorReport.h"

#include "core/db/SqlText.h"
#include "core/lib/LarkLib.h"

void UP_ShowDbError(QWidget* AHND, const std::exception& AError) {
    UP_MsgError(AHND, G_ApplicationTitle, C_DbErrText, UF_ErrorDetail(AError));
}
