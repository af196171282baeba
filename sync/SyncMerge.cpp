/*
 * Merges two versions of a text so that nothing from either side is lost. UF_UnionLines keeps
 * every line of the local text and appends the remote lines it lacks. UF_MergeFields keeps local
 * values wherever both sides differ and appends each differing remote value to the note, which is
 * itself merged with UF_UnionLines first.
 */
#include "sync/SyncMerge.h"

#include <QStringList>

namespace {

// Uses CRLF when the text already holds one or has no line break at all; otherwise LF. "a\nb"
// gives "\n", and "a" gives "\r\n".
QString eolOf(const QString& AText) {
    return AText.contains(QLatin1String("\r\n")) || !AText.contains(QLatin1Char('\n'))
               ? QStringLiteral("\r\n")
               : QStringLiteral("\n");
}

QStringList linesOf(const QString& AText) {
    // Splits on LF and strips a trailing CR, so texts with CRLF and LF line ends compare line by
    // line alike.
    QStringList lines = AText.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

} // namespace

QString UF_UnionLines(const QString& ALocal, const QString& ARemote) {
    if (ARemote.isEmpty() || ALocal == ARemote) return ALocal;
    if (ALocal.isEmpty()) return ARemote;
    QStringList out = linesOf(ALocal);
    // Trailing empty lines are dropped so remote lines follow the last real line. Local
    // "a\r\nb\r\n" with remote "b\nc" becomes "a\r\nb\r\nc".
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    for (const QString& l : linesOf(ARemote))
        if (!l.isEmpty() && !out.contains(l)) out << l;
    return out.join(eolOf(ALocal));
}

QList<QString> UF_MergeFields(const QList<TMergeField>& AFields, const QString& ALocalNote,
                              const QString& ARemoteNote, QString& ANote) {
    QList<QString> out;
    ANote = UF_UnionLines(ALocalNote, ARemoteNote);
    for (const TMergeField& f : AFields) {
        if (f.Local == f.Remote || f.Remote.isEmpty()) {
            out << f.Local;
        } else if (f.Local.isEmpty()) {
            out << f.Remote;
        } else {
            out << f.Local;
            const QString kept = QStringLiteral("[서버] %1: %2").arg(f.Label, f.Remote);
            // Checks against the note's whole lines so that merging the same conflict again does
            // not add it twice.
            if (!linesOf(ANote).contains(kept))
                ANote = ANote.isEmpty() ? kept : ANote + eolOf(ANote) + kept;
        }
    }
    return out;
}
