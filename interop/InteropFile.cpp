/*
 * Reads and writes the iCalendar and vCard files of the program's data. Exports read rows through
 * InteropStore, turn each into a component or card, append their text and write the result through
 * QSaveFile, so the target is replaced only after a whole write. Imports read the file within the
 * size limit; for iCalendar they also pre-check its structure, parse it and collect its
 * components. Each item is then applied through TApplier, which groups items into transactions of
 * kBatch and counts the results in the TInteropSummary. Progress callbacks run every 50 items for
 * iCalendar and every 20 for vCard; returning false cancels.
 */
#include "interop/InteropFile.h"

#include "calendar/QelLunar.h"
#include "core/MainDM.h"
#include "core/db/DbError.h"
#include "core/db/Transaction.h"
#include "core/lib/Clock.h"
#include "interop/IcsItems.h"
#include "interop/InteropStore.h"
#include "interop/VCard.h"
#include "lazylink/LazyLib.h"
#include "lazylink/Sonames.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <memory>
#include <optional>

namespace {

// Items applied under one outer transaction; each item keeps its own
// savepoint, so a refused item undoes itself alone.
constexpr int kBatch = 500;

QString fileError(const QString& AWhat, const QString& AFile, const QString& AWhy) {
    return AWhat + QStringLiteral(": ") + AFile + QStringLiteral("\r\n") + AWhy;
}

// The size is checked after opening and before reading, so a file over C_MaxInteropFile is never
// loaded into memory.
std::optional<QByteArray> readFile(const QString& AFile, TInteropSummary& AOut) {
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) {
        AOut.Error = fileError(QStringLiteral("파일을 열 수 없습니다"), AFile, f.errorString());
        return std::nullopt;
    }
    if (f.size() > C_MaxInteropFile) {
        AOut.Error =
            QStringLiteral("파일이 너무 큽니다 (%1 MB 넘음): ").arg(C_MaxInteropFile >> 20) + AFile;
        return std::nullopt;
    }
    return f.readAll();
}

// QSaveFile writes elsewhere first and replaces AFile only on commit, so a failed write leaves an
// existing file as it was. Owner-only read and write permissions are requested.
bool writeFile(const QString& AFile, const QByteArray& AData, TInteropSummary& AOut) {
    QSaveFile f(AFile);
    if (!f.open(QIODevice::WriteOnly)) {
        AOut.Error = fileError(QStringLiteral("파일을 만들 수 없습니다"), AFile, f.errorString());
        return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(AData) != AData.size() || !f.commit()) {
        AOut.Error = fileError(QStringLiteral("파일을 저장할 수 없습니다"), AFile, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

// Applies items one by one in batches; stops at the first database failure
// that is not the item's own.
class TApplier {
public:
    TApplier(TdmMain& ADM, TInteropSummary& AOut) : dm_(ADM), out_(AOut) {}
    ~TApplier() = default;

    // False when the work must stop (the error is in the summary).
    bool apply(const std::function<TApplyResult()>& AStep, const QString& AName) {
        try {
            // The outer transaction is opened lazily, by the first item of each batch.
            if (!batch_) batch_ = std::make_unique<TTransaction>(dm_.dbMain);
            switch (AStep()) {
            case TApplyResult::Added:
                ++out_.Added;
                break;
            case TApplyResult::Present:
                ++out_.Present;
                break;
            case TApplyResult::Skipped:
                out_.Skipped << AName + QStringLiteral(": 가져올 내용이 없습니다");
                break;
            }
            // Every 500th item commits. For example, items 1 to 500 are committed together, and
            // item 501 opens a new transaction, so a later failure loses at most the current
            // batch.
            if (++count_ % kBatch == 0) return commit();
            return true;
        } catch (const EDbError& e) {
            // the item's savepoint is undone; the batch so far is kept
            out_.Skipped << AName + QStringLiteral(": ") + e.Message;
            // When the error has also ended the outer transaction, the stale batch is dropped so
            // that the next item opens a fresh one.
            if (!dm_.dbMain.InTransaction()) batch_.reset();
            // a database that refuses item after item is not worth going on with
            if (++failures_ < 20) return true;
            out_.Error = e.Message;
            return false;
        } catch (const std::exception& e) {
            out_.Skipped << AName + QStringLiteral(": ") + QString::fromStdString(e.what());
            return true;
        }
    }
    bool commit() {
        if (!batch_) return true;
        try {
            // Called inside the batch's transaction before the commit, and only when items were
            // added since the last commit.
            if (out_.Added > committedAdded_) dm_.UP_UpdateDateTime(nullptr);
            batch_->Commit();
            batch_.reset();
            committedAdded_ = out_.Added;
            return true;
        } catch (const EDbError& e) {
            batch_.reset();
            out_.Error = QStringLiteral("저장하지 못했습니다: ") + e.Message;
            // The batch's additions are lost, so Added goes back to the count at the last
            // successful commit.
            out_.Added = committedAdded_;
            return false;
        }
    }

private:
    // batch_ is null between batches; count_ counts every applied item whatever its result;
    // committedAdded_ is Added as of the last commit.
    TdmMain& dm_;
    TInteropSummary& out_;
    std::unique_ptr<TTransaction> batch_;
    int count_ = 0;
    int failures_ = 0;
    int committedAdded_ = 0;
};

// The item's name for the summary: its quoted SUMMARY, or "N번째 항목" counted from 1 when it has
// none.
QString componentName(icalcomponent* AComp, int AIndex) {
    const char* s = icalcomponent_get_summary(AComp);
    const QString title = s && *s
                              ? QStringLiteral("\"") + QString::fromUtf8(s) + QStringLiteral("\"")
                              : QStringLiteral("%1번째 항목").arg(AIndex);
    return title;
}

} // namespace

// Lists at most 30 skipped reasons; for example, 45 skipped items give 30 lines followed by "... 외
// 15건".
QString TInteropSummary::UF_Text() const {
    QString t = QStringLiteral("추가 %1건, 이미 있음 %2건, 건너뜀 %3건")
                    .arg(Added)
                    .arg(Present)
                    .arg(Skipped.size());
    if (Cancelled) t += QStringLiteral("\r\n취소되었습니다.");
    constexpr int kShown = 30;
    for (qsizetype i = 0; i < Skipped.size() && i < kShown; ++i)
        t += QStringLiteral("\r\n- ") + Skipped.at(i);
    if (Skipped.size() > kShown)
        t += QStringLiteral("\r\n... 외 %1건").arg(Skipped.size() - kShown);
    if (!Error.isEmpty()) t += QStringLiteral("\r\n오류: ") + Error;
    return t;
}

// A cheap scan before libical sees the text. A continuation line, one starting with a space or
// tab, adds its length, leading space included, to the logical line it continues. A property
// folded into 75-octet lines therefore passes line by line but is refused once the running sum
// passes 1 MB. Each BEGIN line counts toward the nesting limit C_MaxNesting and the total
// C_MaxComponents, and each END lowers the depth.
QString UF_CheckIcsText(const QByteArray& AData) {
    if (AData.size() > C_MaxInteropFile)
        return QStringLiteral("파일이 너무 큽니다 (%1 MB 넘음)").arg(C_MaxInteropFile >> 20);
    constexpr qsizetype kMaxLine = 1024 * 1024;
    int depth = 0, comps = 0, lineNo = 0;
    qsizetype pos = 0, logical = 0;
    bool sawCalendar = false;
    while (pos < AData.size()) {
        qsizetype end = AData.indexOf('\n', pos);
        if (end < 0) end = AData.size();
        ++lineNo;
        const bool folded = end > pos && (AData.at(pos) == ' ' || AData.at(pos) == '\t');
        logical = folded ? logical + (end - pos) : end - pos;
        if (logical > kMaxLine)
            return QStringLiteral("%1번째 줄이 너무 깁니다 (1 MB 넘음)").arg(lineNo);
        // Only unfolded lines are checked for BEGIN and END, and only their first 24 bytes are
        // upper-cased.
        if (!folded && end - pos >= 6) {
            const QByteArray head = AData.mid(pos, std::min<qsizetype>(end - pos, 24)).toUpper();
            if (head.startsWith("BEGIN:")) {
                if (head.startsWith("BEGIN:VCALENDAR")) sawCalendar = true;
                if (++depth > C_MaxNesting)
                    return QStringLiteral("%1번째 줄: 항목이 너무 깊게 겹쳐 있습니다 (%2단계 넘음)")
                        .arg(lineNo)
                        .arg(C_MaxNesting);
                if (++comps > C_MaxComponents)
                    return QStringLiteral("항목이 너무 많습니다 (%1개 넘음)").arg(C_MaxComponents);
            } else if (head.startsWith("END:")) {
                --depth;
            }
        }
        pos = end + 1;
    }
    // Only the presence of a BEGIN:VCALENDAR line is required, not its position.
    if (!sawCalendar) return QStringLiteral("iCalendar 파일이 아닙니다 (BEGIN:VCALENDAR 없음)");
    return {};
}

TInteropSummary UF_ExportIcs(TdmMain& ADM, const QString& AFile, const QDate& AFrom,
                             const QDate& ATo, const TInteropProgress& AProgress) {
    TInteropSummary out;
    // libical is loaded here; a load failure leaves its message in Error and nothing else runs.
    if (!UF_LazyLoad(C_SonameIcal, out.Error)) return out; // loaded on first use
    try {
        const QList<TSchLine> lines = UF_ReadSchLines(ADM, AFrom, ATo);
        const QList<TAnniv> annivs = UF_ReadAnnivs(ADM);
        const QList<TTaskItem> tasks = UF_ReadTasks(ADM, AFrom, ATo);
        const QList<TDiaryItem> diary = UF_ReadDiary(ADM, AFrom, ATo);
        const int total =
            static_cast<int>(lines.size() + annivs.size() + tasks.size() + diary.size());
        // The Seoul VTIMEZONE is included only when there are tasks, the only items written with a
        // TZID.
        TIcalComp cal = UF_NewCalendar(!tasks.isEmpty());
        // The empty calendar's text, minus its 15-byte closing line (sizeof counts the NUL),
        // becomes the head; each component's text is appended to it and the closing line is added
        // back after the loops. This relies on UF_CalendarText ending with exactly that line.
        QByteArray text = UF_CalendarText(cal.get());
        text.chop(qsizetype(sizeof("END:VCALENDAR\r\n") - 1));
        int done = 0;
        // A null component advances the progress count but not Added. When the callback returns
        // false the export returns without writing the file.
        auto put = [&](TIcalComp AComp) {
            if (AComp) {
                text += UF_CalendarText(AComp.get());
                ++out.Added;
            }
            ++done;
            if (AProgress && done % 50 == 0 && !AProgress(done, total)) out.Cancelled = true;
            return !out.Cancelled;
        };
        for (const TSchLine& l : lines)
            if (!put(UF_SchLineToVEvent(l))) return out;
        const TQelLunar lunar;
        // An anniversary needs a starting day: the period's start, or today for a whole-period
        // export.
        const QDate from = AFrom.isValid() ? AFrom : UF_Now().date();
        for (const TAnniv& a : annivs) {
            TIcalComp ev = UF_AnnivToVEvent(a, lunar, from);
            // The null event is still passed to put, so that it counts toward progress.
            if (!ev)
                out.Skipped << a.Md + QStringLiteral(" ") + a.Line +
                                   QStringLiteral(": 음력표에 해당하는 날이 없습니다");
            if (!put(std::move(ev))) return out;
        }
        for (const TTaskItem& t : tasks)
            if (!put(UF_TaskToVTodo(t))) return out;
        for (const TDiaryItem& d : diary)
            if (!put(UF_DiaryToVJournal(d))) return out;
        text += "END:VCALENDAR\r\n";
        if (!writeFile(AFile, text, out)) return out;
        if (AProgress) AProgress(total, total);
    } catch (const EDbError& e) {
        out.Error = e.Message;
    }
    return out;
}

TInteropSummary UF_ImportIcs(TdmMain& ADM, const QString& AFile, const QDate& AFrom,
                             const QDate& ATo, const TInteropProgress& AProgress) {
    TInteropSummary out;
    if (!UF_LazyLoad(C_SonameIcal, out.Error)) return out; // loaded on first use
    const std::optional<QByteArray> data = readFile(AFile, out);
    if (!data) return out;
    // The structure check runs before libical parses the text, so an oversized or overly nested
    // file never reaches the parser.
    out.Error = UF_CheckIcsText(*data);
    if (!out.Error.isEmpty()) return out;
    // constData is NUL-terminated, as libical's string parser requires.
    TIcalComp root(icalparser_parse_string(data->constData()));
    if (!root) {
        out.Error = QStringLiteral("iCalendar 파일을 읽을 수 없습니다: ") + AFile;
        return out;
    }
    const QDate today = UF_Now().date();
    // The default period runs from one year before today to five years after it.
    const TIcsPeriod period{AFrom.isValid() ? AFrom : today.addYears(-1),
                            ATo.isValid() ? ATo : today.addYears(5)};
    // the calendars (one, or several in one file) and their items
    std::vector<icalcomponent*> cals;
    // The root can itself be a VCALENDAR or can hold several of them; both kinds are collected.
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) cals.push_back(root.get());
    for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
         c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
        cals.push_back(c);
    std::vector<icalcomponent*> items;
    for (icalcomponent* cal : cals)
        for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind k = icalcomponent_isa(c);
            // Only events, tasks and journals become items; VTIMEZONE and other components are
            // left in place.
            if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT ||
                k == ICAL_VJOURNAL_COMPONENT)
                items.push_back(c);
        }
    // a changed instance of a recurring event replaces that instance
    QHash<QString, icalcomponent*> masters;
    // Masters are keyed by UID: events that have an RRULE and no RECURRENCE-ID. A later master
    // with the same UID replaces an earlier one in the hash.
    for (icalcomponent* c : items)
        if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT &&
            !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) &&
            icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY))
            masters.insert(QString::fromUtf8(icalcomponent_get_uid(c)), c);
    // Each changed instance adds its day as an EXDATE to its master, so the master's expansion
    // leaves that day out while the instance is imported on its own. This changes the tree, so it
    // has to come before the parsing loop. An instance with no master in the file adds nothing.
    for (icalcomponent* c : items)
        if (icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            if (icalcomponent* m = masters.value(QString::fromUtf8(icalcomponent_get_uid(c))))
                icalcomponent_add_property(
                    m, icalproperty_new_exdate(icalproperty_get_recurrenceid(rid)));

    TApplier applier(ADM, out);
    const int total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i) {
        icalcomponent* c = items[static_cast<size_t>(i)];
        const QString name = componentName(c, i + 1);
        const TIcsParsed p = UF_ParseComponent(c, period);
        if (p.kind == TIcsParsed::TKind::Skipped) {
            out.Skipped << p.Reason;
        } else {
            // A parsed item can still carry a reason, which is listed even though the item is
            // applied.
            if (!p.Reason.isEmpty()) out.Skipped << p.Reason;
            // False means the applier stopped the work; its Error is already in the summary.
            if (!applier.apply([&] { return UF_ApplyParsed(ADM, p); }, name)) return out;
        }
        // A cancel breaks out of the loop and still reaches the final commit, so the items applied
        // so far are kept.
        if (AProgress && (i + 1) % 50 == 0 && !AProgress(i + 1, total)) {
            out.Cancelled = true;
            break;
        }
    }
    // The final progress call is made only when the last commit succeeds.
    if (applier.commit() && AProgress) AProgress(total, total);
    return out;
}

TInteropSummary UF_ExportVcf(TdmMain& ADM, const QString& AFile, const QList<qint64>& ASeqs,
                             const TInteropProgress& AProgress) {
    TInteropSummary out;
    try {
        const QList<TContact> all = UF_ReadContacts(ADM, ASeqs);
        QByteArray text;
        const int total = static_cast<int>(all.size());
        for (int i = 0; i < total; ++i) {
            text += UF_ContactToVCard(all.at(i));
            ++out.Added;
            // A cancel here returns before writing, so no file is created or replaced.
            if (AProgress && (i + 1) % 20 == 0 && !AProgress(i + 1, total)) {
                out.Cancelled = true;
                return out;
            }
        }
        if (!writeFile(AFile, text, out)) return out;
        if (AProgress) AProgress(total, total);
    } catch (const EDbError& e) {
        out.Error = e.Message;
    }
    return out;
}

TInteropSummary UF_ImportVcf(TdmMain& ADM, const QString& AFile,
                             const TInteropProgress& AProgress) {
    TInteropSummary out;
    const std::optional<QByteArray> data = readFile(AFile, out);
    if (!data) return out;
    QByteArray bytes = *data;
    // A leading UTF-8 byte order mark is dropped before the cards are split.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.mid(3);
    const QList<QByteArray> cards = UF_SplitVCards(bytes);
    if (cards.isEmpty()) {
        out.Error = QStringLiteral("vCard 파일이 아닙니다 (BEGIN:VCARD 없음): ") + AFile;
        return out;
    }
    TApplier applier(ADM, out);
    const int total = static_cast<int>(cards.size());
    for (int i = 0; i < total; ++i) {
        TContact c;
        QString err;
        const QString name = QStringLiteral("%1번째 연락처").arg(i + 1);
        // A card that fails to parse is listed as skipped without going through the applier, so it
        // never counts toward the 20 database failures.
        if (!UF_VCardToContact(cards.at(i), c, err)) {
            out.Skipped << name + QStringLiteral(": ") + err;
        } else if (!applier.apply([&] { return UF_ApplyContact(ADM, c); },
                                  name + QStringLiteral(" (") + c.Nm + QStringLiteral(")"))) {
            return out;
        }
        if (AProgress && (i + 1) % 20 == 0 && !AProgress(i + 1, total)) {
            out.Cancelled = true;
            break;
        }
    }
    if (applier.commit() && AProgress) AProgress(total, total);
    return out;
}
