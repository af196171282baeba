#pragma once
#include "core/db/Database.h"
#include "core/db/Query.h"

#include <QObject>
#include <optional>

class QWidget;

namespace notes {

// The data module of Larknote8: its own database, the password row of
// info_env and the highest key of a table.
class TdmMain : public QObject {
    Q_OBJECT
public:
    // Opens data/Larknote8.db; throws EDbError naming the file and the cause.
    explicit TdmMain(QObject* AParent = nullptr);
    ~TdmMain() override;

    TDatabase dbMain;
    TQuery* qrTmp;

    bool UF_ChgBaseValue(QWidget* AHND, const QString& AValue);
    QString UF_GetBaseValue(QWidget* AHND);
    std::optional<QString> UF_TryGetBaseValue(QWidget* AHND);
    int UF_GetMax(QWidget* AHND, const QString& ATblName, const QString& ATblKey,
                  const QString& ACond);
    // Row 0 of info_env: the time of the last save (inside the caller's transaction).
    void UP_UpdateDateTime();
};

extern TdmMain* dmMain;

// The index that lets the tree be read without the bodies; made when missing.
void UP_EnsureTreeIndex(TDatabase& ADb);

// Larknote8's login check.
bool UF_CheckLogin();

} // namespace notes
