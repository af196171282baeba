/*
 * Makes Qt's dialogs speak Korean. UF_PrepareKoreanLocale has to run before the application object
 * exists, because it changes the environment that Qt reads then. UF_InstallKoreanTranslations runs
 * afterwards: it sets the default locale and installs two translators. Translators are searched in
 * the reverse order of installing, so the qtbase_ko file is asked first and the small table here
 * answers only texts that the file leaves untranslated.
 */
#include "core/Translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Texts Qt's Korean translation does not hold (the file dialog's type column).
class TMissingKorean : public QTranslator {
public:
    using QTranslator::QTranslator;
    // Reports itself non-empty even though no file is loaded into it, since it answers from its
    // own table.
    bool isEmpty() const override { return false; }
    QString translate(const char* AContext, const char* AText, const char* ADisambiguation,
                      int AN) const override {
        Q_UNUSED(ADisambiguation);
        Q_UNUSED(AN);
        static const QHash<QByteArray, QString> icons = {
            {"Drive", QStringLiteral("드라이브")},
            {"File", QStringLiteral("파일")},
            {"File Folder", QStringLiteral("파일 폴더")},
            {"Folder", QStringLiteral("폴더")},
            {"Alias", QStringLiteral("별칭")},
            {"Shortcut", QStringLiteral("바로 가기")},
            {"Unknown", QStringLiteral("알 수 없음")}};
        // A context other than the icon provider, or a text not in the table, gives an empty
        // string, which means untranslated.
        if (qstrcmp(AContext, "QAbstractFileIconProvider") == 0) return icons.value(AText);
        return {};
    }
};

bool isKorean(const QByteArray& ALocale) {
    return ALocale.startsWith("ko");
}
} // namespace

int& UF_PrepareKoreanLocale(int& AArgc) {
    const QByteArray all = qgetenv("LC_ALL");
    // An LC_ALL that is set overrides every category, so it is left alone.
    if (!all.isEmpty()) return AArgc;
    QByteArray time = qgetenv("LC_TIME");
    if (time.isEmpty()) time = qgetenv("LANG");
    // Only LC_TIME is changed, so other categories keep the user's choice. For example,
    // LANG=en_US.UTF-8 with no LC_TIME gives LC_TIME=ko_KR.UTF-8, while LANG=ko_KR.UTF-8 changes
    // nothing.
    if (!isKorean(time)) qputenv("LC_TIME", "ko_KR.UTF-8");
    return AArgc;
}

bool UF_InstallKoreanTranslations() {
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    QCoreApplication::installTranslator(new TMissingKorean(QCoreApplication::instance()));
    // Both translators are parented to the application object, so it frees them; one that fails to
    // load is deleted at once.
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QStringLiteral("qtbase_ko"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false; // the English texts stay: nothing else depends on them
    }
    QCoreApplication::installTranslator(qt);
    return true;
}
