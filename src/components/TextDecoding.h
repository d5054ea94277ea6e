#pragma once
// The one rule by which bytes read from a log (labels, fields) become text:
// UTF-8 when the bytes are well-formed UTF-8, otherwise the legacy code page
// the controller's PCs write in (DecodeLegacyCodePage in DesktopPlatform.h).
#include <QString>
#include <string>
#include <string_view>

namespace qx770 {

// Well-formed UTF-8 only: no overlong forms, no surrogate halves, nothing
// past U+10FFFF. Plain ASCII is well-formed.
bool IsWellFormedUtf8(std::string_view bytes);
// bytes as text by the rule above; safe on any thread.
QString DecodeText(std::string_view bytes);
// The same text as UTF-8 into out. Well-formed UTF-8 is copied as it stands,
// so only fields in the legacy code page pay for a conversion.
void DecodeTextToUtf8(std::string_view bytes, std::string& out);

}  // namespace qx770
