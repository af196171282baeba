#pragma once
#include <QIcon>
#include <QString>

namespace notes {

// The pictures of the notes window's toolbars: bundled icons (icons/,
// see icons/LICENSE) by their theme name ("edit-cut", "format-text-bold"),
// and a few composed from them: "text-color", "back-color",
// "picture-add", "picture-remove". Each size is read when it is first
// drawn. A null icon for an unknown name.
QIcon UF_NoteIcon(const QString& AName);

} // namespace notes
