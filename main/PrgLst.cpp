#include "main/PrgLst.h"

#include <QHash>
#include <QWidget>

namespace {
QHash<QString, TFormFactory>& registry() {
    static QHash<QString, TFormFactory> r;
    return r;
}
} // namespace

void UP_RegisterForm(const QString& AName, TFormFactory AFactory) {
    registry().insert(AName, std::move(AFactory));
}

bool UF_FormRegistered(const QString& AName) {
    return registry().contains(AName);
}

QWidget* UF_CreateForm(const QString& AName, QWidget* AOwner) {
    auto it = registry().constFind(AName);
    if (it == registry().cend()) return nullptr;
    QWidget* form = (*it)(AOwner);
    // found again by this name, as the main window's pages are
    if (form) form->setObjectName(AName);
    return form;
}
