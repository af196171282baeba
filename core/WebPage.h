#pragma once
#include <QString>
#include <functional>

class QUrl;
class QWidget;

// Starts the web browser on a page; false when none could be started.
using TBrowserStart = std::function<bool(const QUrl& AUrl)>;
// Replaces how the browser is started (tests); returns the previous way.
TBrowserStart UF_SetBrowserStart(TBrowserStart AStart);

// Opens AUrl in the web browser. Where no browser takes it, the user is
// told so and shown the address in a box it can be copied from.
bool UF_OpenWebPage(QWidget* AOwner, const QString& ACaption, const QString& AUrl);
