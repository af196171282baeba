/*
 * Provides a colour combo box and its helpers: swatch icons, two fixed palettes, and reading and
 * writing custom colours in an INI section. The box lists the custom colours, then the chosen
 * palette, then a last item that opens a colour dialog. rebuild recreates the items with signals
 * blocked and reselects u_Value through SetColorValue, which inserts an unlisted colour before the
 * dialog item. Only user choices emit ColorChanged, and an event filter on the popup window
 * reports its opening and closing.
 */
#include "core/grid/ColorBox.h"

#include "core/lib/LarkLib.h"
#include "core/lib/UiHook.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>

namespace {

const QString kSection = QStringLiteral("CustomColors");
const QSize kSwatch(64, 14);

QList<int> x11Ordered() {
    struct Entry {
        int group; // 0 greys, then hue sectors of 30 degrees
        int lightness;
        int hue;
        int value;
    };
    QList<Entry> entries;
    QSet<QRgb> seen; // grey/gray, cyan/aqua ... are one colour
    for (const QString& name : QColor::colorNames()) {
        const QColor c = QColor::fromString(name);
        // Transparent entries are skipped, and colours with the same RGB value are listed once.
        if (c.alpha() != 255 || seen.contains(c.rgb())) continue;
        seen.insert(c.rgb());
        const int hue = c.hslHue();
        // Qt reports hue -1 for achromatic colours; faintly saturated colours are grouped with
        // them.
        const bool grey = hue < 0 || c.hslSaturation() < 16;
        // reds just below 360 degrees belong with the reds at 0
        const int group = grey ? 0 : 1 + ((hue + 15) % 360) / 30;
        entries.append({group, c.lightness(), grey ? 0 : hue, UF_ColorToInt(c)});
    }
    // Greys come first, then hue sectors; within a group colours run from light to dark, then by
    // hue.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.group != b.group) return a.group < b.group;
        if (a.lightness != b.lightness) return a.lightness > b.lightness;
        return a.hue < b.hue;
    });
    QList<int> out;
    for (const Entry& e : entries)
        out << e.value;
    return out;
}

QList<int> html16() {
    static const char* names[] = {"white",  "silver", "gray",    "black", "red",  "maroon",
                                  "yellow", "olive",  "lime",    "green", "aqua", "teal",
                                  "blue",   "navy",   "fuchsia", "purple"};
    QList<int> out;
    for (const char* n : names)
        out << UF_ColorToInt(QColor::fromString(QLatin1String(n)));
    return out;
}

} // namespace

QIcon UF_ColorSwatch(int AValue) {
    QPixmap pm(kSwatch);
    pm.fill(UF_IntToColor(AValue));
    QPainter p(&pm);
    p.setPen(QColor(Qt::darkGray));
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

QList<int> UF_ColorSet(TColorSet ASet) {
    // Both lists are built once, on the first call.
    static const QList<int> x11 = x11Ordered();
    static const QList<int> html = html16();
    return ASet == TColorSet::X11 ? x11 : html;
}

TColorBox::TColorBox(QWidget* AParent, TColorSet ASet) : QComboBox(AParent), u_Set(ASet) {
    setIconSize(kSwatch);
    setMaxVisibleItems(16);
    // Strong focus leaves out wheel focus, so scrolling over the box does not focus it.
    setFocusPolicy(Qt::StrongFocus); // no focus from the wheel
    // The popup is shown in its own window; watching that window's Show and Hide events tracks
    // whether the list is open.
    view()->window()->installEventFilter(this);
    rebuild();
    connect(this, &QComboBox::activated, this, &TColorBox::choose);
}

void TColorBox::SetCustomColors(const QList<int>& AColors) {
    u_Custom = AColors;
    rebuild();
}

void TColorBox::SetShowHex(bool AOn) {
    u_ShowHex = AOn;
    rebuild();
}

void TColorBox::addColor(int AValue, int AAt) {
    QString text;
    if (AValue == C_White)
        text = QStringLiteral("-");
    else if (u_ShowHex)
        text = UF_IntToColor(AValue).name(QColor::HexRgb).toUpper();
    insertItem(AAt, UF_ColorSwatch(AValue), text, AValue);
}

void TColorBox::rebuild() {
    // The blocker keeps clear and the inserts from emitting signals while the list is rebuilt.
    const QSignalBlocker block(this);
    clear();
    for (int c : u_Custom)
        addColor(c, count());
    for (int c : UF_ColorSet(u_Set))
        addColor(c, count());
    addItem(QStringLiteral("다른 색상..."));
    SetColorValue(u_Value);
}

void TColorBox::SetColorValue(int AValue) {
    u_Value = AValue;
    int i = findData(AValue);
    // A colour not in the list is inserted at OtherIndex(), which moves the dialog item down by
    // one.
    if (i < 0 || i == OtherIndex()) {
        i = OtherIndex();
        addColor(AValue, i);
    }
    // Programmatic selection is silenced; only choose and chooseOther emit ColorChanged.
    const QSignalBlocker block(this);
    setCurrentIndex(i);
}

void TColorBox::choose(int AIndex) {
    if (AIndex == OtherIndex()) {
        chooseOther();
        return;
    }
    const int v = itemData(AIndex).toInt();
    // Choosing the colour already held emits nothing.
    if (v == u_Value) return;
    u_Value = v;
    emit ColorChanged(v);
}

void TColorBox::chooseOther() {
    QColor c = UF_IntToColor(u_Value);
    // The dialog runs its own event loop, during which the box may be destroyed; the guard stops
    // any use of this after that.
    QPointer<TColorBox> self(this);
    u_InDialog = true;
    const bool ok = UF_ColorDialog(this, c);
    if (!self) return;
    u_InDialog = false;
    const int old = u_Value;
    // The dialog item is now selected, so even a cancelled dialog must reselect the old colour.
    SetColorValue(ok ? UF_ColorToInt(c) : old); // also puts a cancelled choice back
    if (u_Value != old) emit ColorChanged(u_Value);
}

void TColorBox::wheelEvent(QWheelEvent* AEvent) {
    // Ignoring the event passes it to the parent, so the wheel scrolls the surrounding page
    // instead of changing the colour.
    AEvent->ignore();
}

void TColorBox::keyPressEvent(QKeyEvent* AEvent) {
    // stepping through the closed list never lands on "다른 색상..."
    const int k = AEvent->key();
    const int last = OtherIndex() - 1;
    // Alt combinations and keys on the open popup keep the default handling.
    if (!u_PopupOpen && !(AEvent->modifiers() & Qt::AltModifier)) {
        if ((k == Qt::Key_Down || k == Qt::Key_PageDown) && currentIndex() >= last) return;
        if (k == Qt::Key_End) {
            if (currentIndex() != last) {
                setCurrentIndex(last);
                // setCurrentIndex does not emit activated, so choose is called directly to report
                // the new colour.
                choose(last);
            }
            return;
        }
    }
    QComboBox::keyPressEvent(AEvent);
}

bool TColorBox::eventFilter(QObject* AObj, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide) {
        const bool open = AEvent->type() == QEvent::Show;
        // A signal is emitted only when the open state actually changes.
        if (open != u_PopupOpen) {
            u_PopupOpen = open;
            emit PopupVisibleChanged(open);
        }
    }
    // Events are only observed, never consumed.
    return QComboBox::eventFilter(AObj, AEvent);
}

QList<int> UF_ReadCustomColors(const QString& AIniFile) {
    const TIniFile ini(AIniFile);
    const int count = ini.ReadInteger(kSection, QStringLiteral("Count"), 0);
    // only keys that exist can hold a colour other than white, so a damaged
    // Count cannot make the loop run for ever
    QList<int> numbers;
    for (const QString& key : ini.ReadSection(kSection)) {
        // key.mid(5) reads the number after "Color", so Color2 gives 2.
        if (!key.startsWith(QStringLiteral("Color"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const int n = key.mid(5).toInt(&ok);
        // Numbers outside 1 to Count, and repeats, are dropped: with Count 3, keys Color2 and
        // Color10 keep only 2.
        if (ok && n >= 1 && n <= count && !numbers.contains(n)) numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    QList<int> out;
    for (int n : numbers) {
        const int c = ini.ReadInteger(kSection, QStringLiteral("Color") + QString::number(n),
                                      TColorBox::C_White);
        // White entries are skipped, so they never come back as custom colours.
        if (c != TColorBox::C_White) out << c;
    }
    return out;
}

bool UF_WriteCustomColors(const QList<int>& AColors, const QString& AIniFile) {
    // An empty list leaves the file untouched, keeping any colours already saved.
    if (AColors.isEmpty()) return true;
    TIniFile ini(AIniFile);
    bool ok = ini.EraseSection(kSection) &&
              ini.WriteInteger(kSection, QStringLiteral("Count"), int(AColors.size()));
    // Writing stops at the first failure and the result is false.
    for (int i = 0; ok && i < AColors.size(); ++i)
        ok = ini.WriteInteger(kSection, QStringLiteral("Color") + QString::number(i + 1),
                              AColors[i]);
    return ok;
}
