#pragma once
#include <QTextEdit>
#include <QVariant>
#include <functional>

namespace notes {

// The body editor of the notes window: a rich-text edit bound to one stored
// value (the compressed RTF of a note, see NoteBody.h). It is read-only
// until its record is being edited; the keys that change text first ask to
// begin editing (OnBeginEdit) and are swallowed when that is refused, and
// the link read-only switch (ReadOnly) refuses it always. Clicking a web or
// mail address raises URLClick with it.
class TQelDBRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TQelDBRichEdit(QWidget* AParent = nullptr);

    bool Compress = true;
    // Fetches the stored value of the current record.
    std::function<QVariant()> OnFetch;
    // Puts the record into editing; false when it cannot be edited.
    std::function<bool()> OnBeginEdit;
    // Esc: drop the record's edits. Unset, Esc is passed on.
    std::function<void()> OnReset;

    // The link's read-only switch (not the edit control's own).
    void SetReadOnlyLink(bool AOn);
    bool ReadOnlyLink() const { return readOnlyLink_; }
    // The record is (no longer) being edited.
    void UP_EditingChanged(bool AEditing);
    // The record changed: shows its stored value (AutoDisplay).
    void UP_DataChanged();
    // Loads the stored value unless it is loaded already.
    void LoadMemo();
    // Word wrap at the view's width, or none; aligned paragraphs show
    // aligned either way.
    void UP_SetWrap(bool AOn);
    bool MemoLoaded() const { return loaded_; }
    // Asks to begin editing; true when the record is (now) being edited.
    bool UF_BeginEdit();
    // The value to store for what is shown (NULL when empty).
    QVariant UF_FieldValue() const;
    // Typed since the record was loaded.
    bool UF_Changed() const;
    // The address under APos in the text, trimmed; empty when there is none.
    QString UF_LinkAt(const QPoint& APos) const;
    // Shows ADoc (built aside, e.g. from an imported file) in place of the
    // body, as changed, and takes it over; the old body goes with its undo
    // history. AValue: ADoc's stored form, made with it, kept until the
    // text changes.
    void UP_SetBody(QTextDocument* ADoc, const QVariant& AValue);

signals:
    void URLClick(const QString& AUrl);
    // The shown document's modified flag changed.
    void ModificationChanged(bool AChanged);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void insertFromMimeData(const QMimeData* ASource) override;
    bool canInsertFromMimeData(const QMimeData* ASource) const override;
    void focusInEvent(QFocusEvent* AEvent) override;

private:
    void updateInput();
    void keepAlignedWidth();
    void watchDocument();
    bool alignPending_ = false;
    QVariant packed_; // the stored form of what is shown, when known
    bool readOnlyLink_ = false;
    bool editing_ = false;
    bool loaded_ = false;
    bool loading_ = false;
};

} // namespace notes
