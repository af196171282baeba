#pragma once
#include "core/ErrorReport.h"
#include "core/db/Database.h"
#include "core/db/Query.h"
#include "core/db/SqlText.h"
#include "core/grid/GridStyle.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>
#include <initializer_list>
#include <optional>

class QWidget;

// The data module of Larkspur8: the one connection, the scratch query, the
// grid styles, settings and code-table access, key counters and text export.
class TdmMain : public QObject {
    Q_OBJECT
public:
    // Opens data/Larkspur8.db under the program folder; throws EDbError
    // naming the file and the cause when it cannot be opened or lacks the
    // settings row (0, 0).
    explicit TdmMain(QObject* AParent = nullptr);
    ~TdmMain() override;

    TDatabase dbMain;
    TQuery* qrTmp;
    TGridStyle styCont, styDisabled, styFooter, styPopup, stySelected, styTitle, styMemo,
        styGroupBox;

    int UF_ExecSQL(QWidget* AHND, const QString& ASQL);
    QString UF_GetBaseValue(QWidget* AHND, bool ADecYN, int ACode);
    // The same read, telling a failure (already shown) apart from an empty value.
    std::optional<QString> UF_TryGetBaseValue(QWidget* AHND, bool ADecYN, int ACode);
    bool UF_ChgBaseValue(QWidget* AHND, const QString& AValue, int ACode);
    int UF_GetMax(QWidget* AHND, int AGbn, int ACode);
    void UP_UpdateDateTime(QWidget* AHND);
    void UP_ExportToText(QWidget* AHND, TQuery* AQuery, const QString& AFileName);

    // Saves the pending changes of AQueries in one transaction with the change
    // stamp. On failure rolls back, shows the error and leaves every change pending.
    enum class TSaveResult { Nothing, Saved, Failed };
    TSaveResult UF_SaveCached(QWidget* AHND, std::initializer_list<TQuery*> AQueries);

    // Re-applies the palette and the user's memo font to the styles.
    void UP_ApplyPalette();

private:
    void initStyles();
};

extern TdmMain* dmMain;

// One exported value as UP_ExportToText writes it.
QString UF_ExportValue(const TField& AField);
