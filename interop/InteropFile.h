#pragma once
// Whole-file import and export of iCalendar (.ics) and vCard (.vcf), built
// on the per-item conversions; each item is applied in its own transaction,
// so an import stopped half-way loses nothing already imported and a second
// run adds only what is missing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TdmMain;

struct TInteropSummary {
    int Added = 0;
    int Present = 0;
    QStringList Skipped; // one reason each
    QString Error;       // the failure that stopped the work; empty when it ran through
    bool Cancelled = false;
    // "추가 n건, 이미 있음 n건, 건너뜀 n건" and the reasons, one a line.
    QString UF_Text() const;
};

// Called after each item with the count done and the total; false cancels.
using TInteropProgress = std::function<bool(int ADone, int ATotal)>;

// Limits that keep hostile files in bounds.
constexpr qint64 C_MaxInteropFile = 64LL * 1024 * 1024; // bytes
constexpr int C_MaxComponents = 50000;                  // per calendar
constexpr int C_MaxNesting = 8;                         // component depth

// Export of schedules, anniversaries, tasks and diary entries of the period
// (invalid dates: everything). Written beside the target, then renamed.
TInteropSummary UF_ExportIcs(TdmMain& ADM, const QString& AFile, const QDate& AFrom,
                             const QDate& ATo, const TInteropProgress& AProgress = {});
// Import; recurring events are expanded within AFrom..ATo (invalid: one year
// back to five years ahead of today).
TInteropSummary UF_ImportIcs(TdmMain& ADM, const QString& AFile, const QDate& AFrom = {},
                             const QDate& ATo = {}, const TInteropProgress& AProgress = {});
// Export of the given contacts (empty: all).
TInteropSummary UF_ExportVcf(TdmMain& ADM, const QString& AFile, const QList<qint64>& ASeqs = {},
                             const TInteropProgress& AProgress = {});
TInteropSummary UF_ImportVcf(TdmMain& ADM, const QString& AFile,
                             const TInteropProgress& AProgress = {});

// Checks a file's size and structure before parsing; the Korean reason when
// it is refused (too large, nested too deep, too many components).
QString UF_CheckIcsText(const QByteArray& AData);
