#pragma once
#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>
#include <functional>

struct TGridStyle;

// How a grid column shows and edits its field.
enum class TEditorKind {
    Text,     // line edit, up to MaxLength characters (0: the field's declared size)
    Number,   // whole numbers within MinValue..MaxValue
    CheckBox, // ValueChecked / ValueUnchecked, toggled by click or Space, posted at once
    Color,    // colour drop-down of colour values, posted at once
    Date,     // "yyyy-mm-dd" with a calendar drop-down
    Calc,     // a number typed as an expression (+ - * / × ÷), evaluated on Enter
    Ellipsis  // no typing; a button in the cell calls OnButtonClick
};

// What a summary shows under a column (per group row and in the footer).
// Count: the non-empty values; Rows: every row, empty values included.
enum class TSummaryKind { None, Sum, Count, Rows };

struct TGridColumn {
    QString FieldName;
    QString Caption; // empty: the field's display label
    TEditorKind Editor = TEditorKind::Text;
    int Width = 64;
    bool Fixed = false; // the user cannot resize it
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Visible = true;

    // Look. ReadOnly cells cannot be edited; Style (null: the grid's content
    // style) gives their background, TextColor (invalid: the style's) the text.
    bool ReadOnly = false;
    const TGridStyle* Style = nullptr;
    QColor TextColor;
    // Display of numbers, e.g. "#,##0.##" (see UF_FormatFloat); empty: as stored.
    QString DisplayFormat;
    // The text shown for a stored value, when set (an edit mask's look).
    std::function<QString(const QVariant& AValue)> OnGetText;

    // Header filter button (when the grid shows them) and grouping.
    bool Filtering = true;
    bool Grouping = true;
    TSummaryKind GroupSummary = TSummaryKind::None;
    TSummaryKind FooterSummary = TSummaryKind::None;
    QString SummaryFormat = QStringLiteral("#,##0");

    // Text
    int MaxLength = 0;
    // Number
    qint64 MinValue = 0;
    qint64 MaxValue = 0; // both 0: no range
    // CheckBox
    QString ValueChecked = QStringLiteral("1");
    QString ValueUnchecked = QStringLiteral("0");
    // Color: offered before the standard colours
    QList<int> CustomColors;

    // Text, Number, Date, Calc: checks a typed value before it is set. A
    // non-empty result rejects it: the field keeps its value and the grid
    // reports the text (TDBGrid::ReportError).
    std::function<QString(const QVariant& AValue)> OnValidate;
    // Ellipsis: the cell's button was pressed on the visible row ARecNo.
    std::function<void(int ARecNo)> OnButtonClick;
};
