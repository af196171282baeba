/*
 * Reports a failure in a message window: a save failure shows the exception's own text, and any
 * other kind shows the detail UF_ErrorDetail builds from it.
 */
#include "core/ErrorReport.h"

#include "core/db/SqlText.h"

void UP_ShowError(QWidget* AHND, const QString& ACaption, TFailure AKind,
                  const std::exception& AError) {
    UP_MsgFailure(AHND, ACaption, AKind,
                  AKind == TFailure::Save ? QString::fromUtf8(AError.what())
                                          : UF_ErrorDetail(AError));
}

void UP_ShowDbError(QWidget* AHND, const std::exception& AError) {
    UP_ShowError(AHND, G_ApplicationTitle, TFailure::Data, AError);
}
