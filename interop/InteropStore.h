#pragma once
// This program's data as interop items: reading them for an export or a
// sync, and applying one parsed item to the database in its own
// transaction (with the change stamp; within a caller's transaction the
// stamp is the caller's), so that an import or a sync cut off
// at any point leaves every item either whole or absent. Applying is
// idempotent: an item already present is reported, not added twice.
// Database failures throw EDbError; nothing is half-written then.
#include "interop/IcsItems.h"
#include "interop/VCard.h"

#include <QDate>
#include <QList>
#include <QString>

class TdmMain;

enum class TApplyResult { Added, Present, Skipped };

// Reading. An invalid AFrom/ATo means no bound on that side.
QList<TSchLine> UF_ReadSchLines(TdmMain& ADM, const QDate& AFrom, const QDate& ATo);
QList<TAnniv> UF_ReadAnnivs(TdmMain& ADM);
// Tasks whose start or end lies in the period (as the work manager lists
// them), with their code names, priority and the window's alarm lead time.
QList<TTaskItem> UF_ReadTasks(TdmMain& ADM, const QDate& AFrom, const QDate& ATo);
QList<TDiaryItem> UF_ReadDiary(TdmMain& ADM, const QDate& AFrom, const QDate& ATo);
// Contacts with their photos; ASeqs empty means all.
QList<TContact> UF_ReadContacts(TdmMain& ADM, const QList<qint64>& ASeqs = {});
TContact UF_ReadContact(TdmMain& ADM, qint64 ASeq); // Seq 0 when absent

// Applying. Day lines: each line is added to its day unless the day already
// holds the same whole line (a repeat, Occurrence n: n + 1 copies of it); the day's colour is set
// only on a day that had no row. Returns Added when at least one line was added.
TApplyResult UF_ApplySchLines(TdmMain& ADM, const QList<TSchLine>& ALines);
// Appends the line to the anniversary row (created when missing) unless present.
TApplyResult UF_ApplyAnniv(TdmMain& ADM, const TAnniv& AAnniv);
// A task with the same title, start and end is present; codes are found by
// name (a missing state, grade or kind is added to its code group).
TApplyResult UF_ApplyTask(TdmMain& ADM, const TTaskItem& ATask, qint64* ASeq = nullptr);
// The day's entry is created when the day has none; otherwise the text is
// appended unless the entry already holds it.
TApplyResult UF_ApplyDiary(TdmMain& ADM, const TDiaryItem& AEntry);
// A contact with the same name and the same first telephone or e-mail is
// present. The photo (any image format) is stored as the photo button does.
// Skipped when the contact has no name. The new key in ASeq.
TApplyResult UF_ApplyContact(TdmMain& ADM, const TContact& AContact, qint64* ASeq = nullptr);
// Any parsed calendar item, by its kind.
TApplyResult UF_ApplyParsed(TdmMain& ADM, const TIcsParsed& AItem);

// Removing and replacing, for a synchronisation that brings a deletion or
// an edit made elsewhere; each in its own transaction as above. False when
// there was nothing to remove or replace.
// One copy of the line (its Occurrence-th, else the last); a day left with
// no text and no colour loses its row.
bool UF_RemoveSchLine(TdmMain& ADM, const TSchLine& ALine);
bool UF_RemoveAnniv(TdmMain& ADM, const TAnniv& AAnniv);
bool UF_RemoveTask(TdmMain& ADM, qint64 ASeq);
// The contact and its photo file.
bool UF_RemoveContact(TdmMain& ADM, qint64 ASeq);
// Overwrites task ASeq with the item's fields (codes found, or added, by name).
bool UF_UpdateTask(TdmMain& ADM, qint64 ASeq, const TTaskItem& ATask);
// Overwrites contact AContact.Seq with its fields; its photo is replaced
// when the item has one.
bool UF_UpdateContact(TdmMain& ADM, const TContact& AContact);

// The contact photo of ASeq as the address book keeps it (JPEG at most 480
// pixels wide); empty when none. UF_StoreContactPhoto decodes any image
// and writes it; the reason for the user when it cannot.
QByteArray UF_ContactPhoto(qint64 ASeq);
QString UF_StoreContactPhoto(qint64 ASeq, const QByteArray& AImage);
