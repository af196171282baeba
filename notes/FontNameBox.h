#pragma once
#include <QComboBox>

namespace notes {

// The font name list of the formatting toolbar: every font family of the
// screen, sorted. Enumerating the fonts is slow, so the list is filled when
// it is first opened; until then it holds the family shown.
class TFontNameBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFontNameBox(QWidget* AParent = nullptr);
    // Shows AFamily (the selection's font) without reporting a choice.
    void UP_ShowFamily(const QString& AFamily);
    bool Filled() const { return filled_; }
    void UP_Fill();

signals:
    // The user chose a family.
    void FamilyChosen(const QString& AFamily);

protected:
    void showPopup() override;

private:
    bool filled_ = false;
};

} // namespace notes
