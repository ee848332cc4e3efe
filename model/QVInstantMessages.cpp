/*
 * Defines each message routine declared through QVINSTANTMESSAGES_TABLE; each passes the module
 * name, its own key as a string, and both texts to GetTranslatedMessage.
 */
#include "model/QVInstantMessages.h"

#include "foundation/QVMultiLanguage.h"

namespace QVInstantMessages {

#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVInstantMessages"), QStringLiteral(#Key),     \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
QVINSTANTMESSAGES_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE

} // namespace QVInstantMessages
