/*
 * A combo box that fills its font family list lazily. UP_Fill runs once, on the first popup, and
 * keeps the shown text selected. UP_ShowFamily sets the display without emitting signals. Only
 * textActivated, which is a user choice, is passed on as FamilyChosen.
 */
#include "notes/FontNameBox.h"

#include <QFontDatabase>
#include <QSignalBlocker>

namespace notes {

TFontNameBox::TFontNameBox(QWidget* AParent) : QComboBox(AParent) {
    setMaxVisibleItems(20);
    setMinimumWidth(150);
    connect(this, &QComboBox::textActivated, this, &TFontNameBox::FamilyChosen);
}

void TFontNameBox::UP_Fill() {
    if (filled_) return;
    filled_ = true;
    const QString shown = currentText();
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(f) && QFontDatabase::isScalable(f)) families << f;
    families.sort(Qt::CaseInsensitive);
    // The blocker keeps clear, addItems and setCurrentIndex from emitting change signals while the
    // list is rebuilt.
    const QSignalBlocker block(this);
    clear();
    addItems(families);
    const int i = findText(shown);
    if (i >= 0) setCurrentIndex(i);
}

void TFontNameBox::UP_ShowFamily(const QString& AFamily) {
    const QSignalBlocker block(this);
    const int i = findText(AFamily);
    if (i >= 0) {
        setCurrentIndex(i);
    } else if (!filled_) {
        clear();
        addItem(AFamily);
    }
}

void TFontNameBox::showPopup() {
    UP_Fill();
    QComboBox::showPopup();
}

} // namespace notes
