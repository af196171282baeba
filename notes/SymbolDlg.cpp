/*
 * A picker dialog that lists symbol groups in a combo box and shows the chosen group's characters
 * in a fixed grid of C_Rows by C_Cols cells, one character per cell. UF_Groups and UF_Symbols are
 * parallel lists matched by index, so the combo box's current index picks both the name and the
 * string of symbols. Changing the group, or showing the dialog, refills the grid through
 * UP_ShowGroup. A double-click on a cell, or Enter on the grid, goes through UP_ChooseCell to the
 * OnSymbol callback, which the owner must set for a choice to have any effect. Enter on the combo
 * box only moves focus to the grid.
 */
#include "notes/SymbolDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace notes {

// Built once on first call and shared after that. The order must match UF_Symbols entry for entry,
// because the combo box index is used to look up both lists.
const QStringList& TdlgSymbol::UF_Groups() {
    static const QStringList groups{
        QStringLiteral("괄호"),           QStringLiteral("괄호문자"),
        QStringLiteral("그리스"),         QStringLiteral("도량형"),
        QStringLiteral("러시아"),         QStringLiteral("선문자"),
        QStringLiteral("수학기호"),       QStringLiteral("숫자"),
        QStringLiteral("알파벳"),         QStringLiteral("원문자"),
        QStringLiteral("일본(가타카나)"), QStringLiteral("일본(히라카나)"),
        QStringLiteral("특수문자"),       QStringLiteral("한글자모")};
    return groups;
}

// Each string holds one group's symbols, at the same index as that group's name in UF_Groups. One
// QChar fills one cell, and anything beyond C_Rows * C_Cols (117) is never shown.
const QStringList& TdlgSymbol::UF_Symbols() {
    static const QStringList symbols{
        QStringLiteral("〔〕〈〉《》「」『』【】（）［］｛｝"),
        QStringLiteral("㈀㈁㈂㈃㈄㈅㈆㈇㈈㈉㈊㈋㈌㈍㈎㈏㈐㈑㈒㈓㈔㈕㈖㈗㈘㈙㈚㈛⒜⒝⒞⒟⒠⒡⒢⒣⒤⒥⒦⒧⒨⒩⒪⒫⒬⒭⒮"
                       "⒯⒰⒱⒲⒳⒴⒵⑴⑵⑶⑷⑸⑹⑺⑻⑼⑽⑾⑿⒀⒁⒂"),
        QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψω"),
        QStringLiteral("′″Å￠￡￥¤℉‰＄％Ｆ￦㎕㎖㎗ℓ㎘㏄㎣㎤㎥㎦㎙㎚㎛㎜㎝㎞㎟㎠㎡㎢㏊㎍㎎㎏㏏㎈㎉㏈"
                       "㎧㎨㎰㎱㎲㎳㎴㎵㎶㎷㎸㎹㎀㎁㎂㎃㎄㎺㎻㎼㎽㎾㎿㎐㎑㎒㎓㎔Ω㏀㏁㎊㎋㎌㏖㏅㎭㎮"
                       "㎯㏛㎩㎪㎫㎬㏝㏐㏓㏃㏉㏜㏆"),
        QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
        QStringLiteral("─│┌┐┘└├┬┤┴┼━┃┏┓┛┗┣┳┫┻╋┠┯┨┷┿┝┰┥┸╂┒┑┚┙┖┕┎┍┞┟┡┢┦┧┩┪┭┮┱┲┵┶┹┺┽┾╀╁╃╄╅╆╇╈╉╊"),
        QStringLiteral("±×÷≠≤≥∞∴♂♀∠⊥⌒∂∇≡≒≪≫√∽∝∵∫∬∈∋⊆⊇⊂⊃∪∩∧∨￢⇒⇔∀∃∮∑∏＋－＜＝＞"),
        QStringLiteral("０１２３４５６７８９ⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩ½⅓⅔¼¾⅛⅜⅝⅞¹²³⁴ⁿ₁₂₃₄"),
        QStringLiteral("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋ"
                       "ｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"),
        QStringLiteral("㉠㉡㉢㉣㉤㉥㉦㉧㉨㉩㉪㉫㉬㉭㉮㉯㉰㉱㉲㉳㉴㉵㉶㉷㉸㉹㉺㉻ⓐⓑⓒⓓⓔⓕⓖⓗⓘⓙⓚⓛⓜⓝⓞⓟⓠⓡⓢ"
                       "ⓣⓤⓥⓦⓧⓨⓩ①②③④⑤⑥⑦⑧⑨⑩⑪⑫⑬⑭⑮"),
        QStringLiteral("ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅ"
                       "テデトドナニヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリ"
                       "ルレロヮワヰヱヲンヴヵヶ"),
        QStringLiteral(
            "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなに"
            "ぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん"),
        QStringLiteral(
            "\u3000、。·‥…¨〃\u00AD―∥＼∼‘’“”§※☆★○●◎◇◆□■△▲▽▼→←↑↓↔〓´～ˇ˘˝˚˙¸˛¡¿ː◁◀▷▶♤♠♡♥♧♣⊙◈▣◐◑▒▤▥▨▧"
            "▦▩♨☏☎☜☞¶†‡↕↗↙↖↘♭♩♪♬㉿㈜№㏇™㏂㏘℡！＂＃＆＇＊，．／：；？＠＾＿｀｜￣ªº"),
        QStringLiteral("ㄱㄲㄳㄴㄵㄶㄷㄸㄹㄺㄻㄼㄽㄾㄿㅀㅁㅂㅃㅄㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎㅏㅐㅑㅒㅓㅔㅕ"
                       "ㅖㅗㅘㅙㅚㅛㅜㅝㅞㅟㅠㅡㅢㅣㅥㅦㅧㅨㅩㅪㅫㅬㅭㅮㅯㅰㅱㅲㅳㅴㅵㅶㅷㅸㅹㅺㅻ"
                       "ㅼㅽㅾㅿㆀㆁㆂㆃㆄㆅㆆㆇㆈㆉㆊㆋㆌㆍㆎ")};
    return symbols;
}

TdlgSymbol::TdlgSymbol(QWidget* AParent) : TdlgPopup(AParent) {
    setObjectName(QStringLiteral("dlgSymbol"));
    setWindowTitle(QStringLiteral("특수문자 입력"));
    auto* lay = new QVBoxLayout(this);
    cbxGroup = new QComboBox(this);
    cbxGroup->addItems(UF_Groups());
    grdSymbol = new QTableWidget(C_Rows, C_Cols, this);
    grdSymbol->horizontalHeader()->hide();
    grdSymbol->verticalHeader()->hide();
    grdSymbol->horizontalHeader()->setDefaultSectionSize(25);
    grdSymbol->verticalHeader()->setDefaultSectionSize(25);
    grdSymbol->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdSymbol->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdSymbol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSymbol->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is sized to exactly 13 columns and 9 rows of 25-pixel cells, plus the frame on both
    // sides: 13 * 25 + 2 * frameWidth wide. With scroll bars off, every cell is visible and none
    // is cut.
    grdSymbol->setFixedSize(C_Cols * 25 + 2 * grdSymbol->frameWidth(),
                            C_Rows * 25 + 2 * grdSymbol->frameWidth());
    lay->addWidget(cbxGroup);
    lay->addWidget(grdSymbol);
    resize(355, 276);
    // Picking a group refills the grid and moves focus into it, so the arrow keys and Enter act on
    // the cells right away.
    connect(cbxGroup, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        UP_ShowGroup(AIndex);
        grdSymbol->setFocus();
    });
    connect(grdSymbol, &QTableWidget::cellDoubleClicked, this, [this] { UP_ChooseCell(); });
    // Both children are filtered so that Enter reaches eventFilter before the combo box or the
    // table handles it.
    cbxGroup->installEventFilter(this);
    grdSymbol->installEventFilter(this);
}

void TdlgSymbol::showEvent(QShowEvent* AEvent) {
    TdlgPopup::showEvent(AEvent);
    Tag = 1;
    // The grid is refilled on every show, so it always opens on the combo box's group with cell
    // (0,0) current.
    UP_ShowGroup(cbxGroup->currentIndex());
}

void TdlgSymbol::UP_ShowGroup(int AIndex) {
    grdSymbol->clearContents();
    // QStringList::value returns an empty string for an index out of range, such as -1 from an
    // empty combo box; the grid then stays blank.
    const QString symbols = UF_Symbols().value(AIndex);
    for (int i = 0; i < symbols.size() && i < C_Rows * C_Cols; ++i) {
        auto* item = new QTableWidgetItem(QString(symbols[i]));
        item->setTextAlignment(Qt::AlignCenter);
        // Cells fill row by row: i / C_Cols gives the row and i % C_Cols the column, so symbol 15
        // goes to row 1, column 2.
        grdSymbol->setItem(i / C_Cols, i % C_Cols, item);
    }
    // Making the first cell current gives Enter a target as soon as the grid is filled.
    grdSymbol->setCurrentCell(0, 0);
}

void TdlgSymbol::UP_ChooseCell() {
    const QTableWidgetItem* item = grdSymbol->currentItem();
    // Cells past the group's last symbol have no item after clearContents, so choosing them does
    // nothing. Nothing happens either while OnSymbol is unset.
    if (!item || item->text().isEmpty() || !OnSymbol) return;
    OnSymbol(item->text());
}

bool TdlgSymbol::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Enter on the grid chooses the current cell, while on the combo box it only moves focus
        // to the grid. A first Enter therefore confirms the group and a second inserts a symbol.
        // The key is consumed in both cases, so neither widget handles it further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (AWatched == grdSymbol)
                UP_ChooseCell();
            else
                grdSymbol->setFocus();
            return true;
        }
    }
    return TdlgPopup::eventFilter(AWatched, AEvent);
}

} // namespace notes
