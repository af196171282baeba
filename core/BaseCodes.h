#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class TQuery;
class TdmMain;

// The code groups of pims_env on the window side; ADM is the data module
// whose connection holds them.

// Picks a code of group AGbn (codes in use, by name) into the current row of
// AQuery: the code into ACodeField, its name into ANameField.
bool UF_GetBase(TdmMain& ADM, TQuery* AQuery, int AGbn, const QString& ATitle,
                const QString& ACodeField, const QString& ANameField);
// Maintains code group AGbn; true when changes were saved.
bool UF_SetBase(TdmMain& ADM, int AGbn, const QString& ATitle);
// Fills AComboBox with the names of group AGbn whose use_yn is LIKE AUseYN,
// ordered by column AOrd, and AList with their codes ("전체" and "0" first
// when AAll).
void UP_SetCBX(TdmMain& ADM, QComboBox* AComboBox, QStringList& AList, int AGbn, bool AAll,
               int AOrd, const QString& AUseYN);
