#pragma once
#include <QList>
#include <QString>
#include <Qt>

// How a grid column shows and edits its field.
enum class TEditorKind {
    Text,     // line edit, up to MaxLength characters (0: the field's declared size)
    Number,   // whole numbers within MinValue..MaxValue
    CheckBox, // ValueChecked / ValueUnchecked, toggled by click or Space, posted at once
    Color     // colour drop-down of colour values, posted at once
};

struct TGridColumn {
    QString FieldName;
    QString Caption; // empty: the field's display label
    TEditorKind Editor = TEditorKind::Text;
    int Width = 64;
    bool Fixed = false; // the user cannot resize it
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool Visible = true;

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
};
