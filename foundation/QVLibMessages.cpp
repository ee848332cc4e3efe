/*
 * Defines one routine per key by expanding the shared message table with a defining macro, so
 * declarations and definitions come from the same entries and cannot disagree.
 */
#include "foundation/QVLibMessages.h"

#include "foundation/QVMultiLanguage.h"

namespace QVLibMessages {

#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVLibMessages"), QStringLiteral(#Key),         \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
QVLIBMESSAGES_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE

} // namespace QVLibMessages
