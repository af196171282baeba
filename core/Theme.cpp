/*
 * Themes one window in a single pass. It sets the palette, then builds one style sheet from the
 * G_Clr colours for editors, spin-box buttons, push buttons and, when asked, splitter handles, and
 * sets that sheet on the window. After that it gives each button marked "faceColor" its own small
 * sheet and sets the user's memo font on the plain and rich text editors. A button's own sheet
 * adds to the window's sheet, so those buttons keep their border and padding but take their own
 * background.
 */
#include "core/Theme.h"

#include "core/lib/LarkLib.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>
#include <QWidget>

namespace {
// Gives "#rrggbb", without an alpha part.
QString hex(const QColor& c) {
    return c.name(QColor::HexRgb);
}
} // namespace

void UP_ApplyTheme(QWidget* AWindow, bool ASplitters) {
    QPalette pal = AWindow->palette();
    pal.setColor(QPalette::Window, G_ClrWindow);
    pal.setColor(QPalette::WindowText, G_ClrText);
    AWindow->setPalette(pal);
    AWindow->setAutoFillBackground(true);

    // a type matches its subclasses too: QAbstractSpinBox stands for the
    // number, date and time boxes, with a fifth of the selectors to match
    // against every widget of the window
    const QString editors =
        QStringLiteral("QLineEdit, QComboBox, QAbstractSpinBox, QPlainTextEdit, QTextEdit");
    // Repeats one selector state over every editor type. For example, ":hover" with a body gives
    // "QLineEdit:hover, QComboBox:hover, QAbstractSpinBox:hover, QPlainTextEdit:hover,
    // QTextEdit:hover { body }".
    auto each = [&](const QString& state, const QString& body) {
        QStringList parts;
        for (const QString& e : editors.split(QStringLiteral(", ")))
            parts << e + state;
        return parts.join(QStringLiteral(", ")) + QStringLiteral(" { ") + body +
               QStringLiteral(" }\n");
    };
    QString css;
    css += each(QString(), QStringLiteral("border: 1px solid %1; background: %2; color: %3;")
                               .arg(hex(G_ClrBorder), hex(G_ClrWindow), hex(G_ClrText)));
    css += each(QStringLiteral(":hover"), QStringLiteral("border-color: %1;").arg(hex(G_ClrHot)));
    css += each(QStringLiteral(":focus"), QStringLiteral("background: %1;").arg(hex(G_ClrFocused)));
    css += each(QStringLiteral(":disabled"),
                QStringLiteral("border-color: %1; background: %2; color: %3;")
                    .arg(hex(G_ClrBorder), hex(G_ClrButton), hex(G_ClrDisabledText)));
    // a styled frame leaves the step buttons to the style sheet: drawn here
    // with their arrows
    const QString spins = QStringLiteral("QAbstractSpinBox");
    // Works the same way for subcontrols. With one type in the list it gives, for example,
    // "QAbstractSpinBox::up-button { body }".
    auto sub = [&](const QString& part, const QString& body) {
        QStringList parts;
        for (const QString& e : spins.split(QStringLiteral(", ")))
            parts << e + part;
        return parts.join(QStringLiteral(", ")) + QStringLiteral(" { ") + body +
               QStringLiteral(" }\n");
    };
    const QString button = QStringLiteral("subcontrol-origin: padding; width: 14px; "
                                          "border-left: 1px solid %1; background: %2;")
                               .arg(hex(G_ClrBorder), hex(G_ClrButton));
    css += sub(QStringLiteral("::up-button"),
               button + QStringLiteral(" subcontrol-position: top right;"));
    // The top border of the down button draws the line between the two step buttons.
    css += sub(QStringLiteral("::down-button"),
               button + QStringLiteral(" subcontrol-position: bottom right; border-top: 1px solid "
                                       "%1;")
                            .arg(hex(G_ClrBorder)));
    css += sub(QStringLiteral("::up-button:hover"),
               QStringLiteral("background: %1;").arg(hex(G_ClrFocused)));
    css += sub(QStringLiteral("::down-button:hover"),
               QStringLiteral("background: %1;").arg(hex(G_ClrFocused)));
    css += sub(QStringLiteral("::up-arrow"),
               QStringLiteral("image: url(:/theme/arrow-up.png); width: 7px; height: 4px;"));
    css += sub(QStringLiteral("::down-arrow"),
               QStringLiteral("image: url(:/theme/arrow-down.png); width: 7px; height: 4px;"));
    // The dimmed arrows are used both when the box is disabled and in the ":off" state, which Qt
    // gives an arrow that cannot step further.
    css += sub(QStringLiteral("::up-arrow:disabled"),
               QStringLiteral("image: url(:/theme/arrow-up-off.png);"));
    css += sub(QStringLiteral("::up-arrow:off"),
               QStringLiteral("image: url(:/theme/arrow-up-off.png);"));
    css += sub(QStringLiteral("::down-arrow:disabled"),
               QStringLiteral("image: url(:/theme/arrow-down-off.png);"));
    css += sub(QStringLiteral("::down-arrow:off"),
               QStringLiteral("image: url(:/theme/arrow-down-off.png);"));
    css +=
        QStringLiteral("QPushButton { background: %1; border: 1px solid %2; padding: 2px 6px; }\n"
                       "QPushButton:hover { border-color: %3; }\n"
                       "QPushButton:disabled { color: %4; }\n")
            .arg(hex(G_ClrButton), hex(G_ClrBorder), hex(G_ClrHot), hex(G_ClrDisabledText));
    // the window's splitters as they are now, marked so that the one sheet of
    // the window reaches them: a sheet of their own would style everything in
    // them a second time
    if (ASplitters) {
        // Only splitters that exist at this call are marked; one added later gets no handle colour
        // unless the theme is applied again.
        for (QSplitter* sp : AWindow->findChildren<QSplitter*>())
            sp->setProperty("larkHandle", true);
        css += QStringLiteral("QSplitter[larkHandle=\"true\"]::handle { background: %1; }\n")
                   .arg(hex(G_ClrTitle));
    }
    AWindow->setStyleSheet(css);

    // These sheets are set after the window's sheet and are set on the button itself, so their
    // background wins over the window's button face.
    for (QPushButton* b : AWindow->findChildren<QPushButton*>()) {
        const QVariant face = b->property("faceColor");
        if (face.isValid())
            b->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; }").arg(face.value<QColor>().name()));
    }
    // The font is set directly on the editors; none of the sheet's rules give a font.
    const QFont memoFont = UF_Font(G_FontName, G_FontSize);
    for (QPlainTextEdit* m : AWindow->findChildren<QPlainTextEdit*>())
        m->setFont(memoFont);
    for (QTextEdit* m : AWindow->findChildren<QTextEdit*>())
        m->setFont(memoFont);
}
