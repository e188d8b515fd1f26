#pragma once
// The built-in texts of the two legal documents and the maker's addresses they point to.
#include <QString>

namespace kav::app::legal {

// The maker's website (KAV_MAKER_WEBSITE at build time), without a trailing slash.
QString makerWebsite();
// The maker's support e-mail address (KAV_MAKER_SUPPORT_EMAIL at build time).
QString supportEmail();
// makerWebsite() followed by `path` ("/terms", "/privacy").
QString makerPage(const QString &path);

// The full texts: plain text with hard line breaks and a blank line between paragraphs.
QString termsText();
QString privacyText();

// The text laid out for a reader that wraps lines itself: the lines of one paragraph are joined
// with single spaces. Kept as line starts: the opening block up to the first blank line (title and
// date), blank lines, lines starting with "•" and numbered headings ("3. ..."). The words and their
// order do not change.
QString reflowForDisplay(const QString &text);

} // namespace kav::app::legal
