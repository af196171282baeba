#pragma once
#include <QList>
#include <QString>

// One field of a record both sides changed: its label for the note, and
// each side's value.
struct TMergeField {
    QString Label;
    QString Local;
    QString Remote;
};

// Field by field: equal or one-sided values are taken; when both sides hold
// different values the local one stays and the remote one is added to the
// note as "[서버] label: value" (unless the note holds it already), so no
// text is lost. The notes themselves are joined line by line (a union of
// whole lines). Returns the merged values; the note in ANote.
QList<QString> UF_MergeFields(const QList<TMergeField>& AFields, const QString& ALocalNote,
                              const QString& ARemoteNote, QString& ANote);

// Whole-line union: the lines of ALocal, then those of ARemote it lacks.
QString UF_UnionLines(const QString& ALocal, const QString& ARemote);
