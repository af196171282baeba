#pragma once
#include <QString>

class TDatabase;

// The installer's part: lays out FOLDER/data/img/ and creates the two
// encrypted databases with every table and required row. An existing
// database is never touched. AReport receives one line per step.
bool UF_SetupInstallation(const QString& AFolder, bool ADemo, QString& AReport);

// Schema and first rows, on an open, empty database.
void UP_CreateLarkspurSchema(TDatabase& ADb);
void UP_CreateLarknoteSchema(TDatabase& ADb);
