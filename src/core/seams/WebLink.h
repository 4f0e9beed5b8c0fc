#pragma once

class QUrl;

// Whether a link may be handed to the desktop's browser: only http and https
// addresses with a host. Links in outside text (model replies, feeds) go
// through this, so file:, javascript: and the like never open.
bool opensInBrowser(const QUrl& url);
