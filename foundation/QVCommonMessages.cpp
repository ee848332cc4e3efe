/*
 * Defines one function per table entry through the message macro. Each function looks up its key
 * in the "QVCommonMessages" section and passes both built-in texts along.
 */
#include "foundation/QVCommonMessages.h"

#include "foundation/QVMultiLanguage.h"

namespace QVCommonMessages {

// #Key turns the key into the lookup name, so each function's name and its text key always match.
#define CN_DEFINE_MESSAGE(Key, Italian, English)                                                   \
    QString Key() {                                                                                \
        return GetTranslatedMessage(QStringLiteral("QVCommonMessages"), QStringLiteral(#Key),      \
                                    QStringLiteral(Italian), QStringLiteral(English));             \
    }
QVCOMMONMESSAGES_TABLE(CN_DEFINE_MESSAGE)
#undef CN_DEFINE_MESSAGE

} // namespace QVCommonMessages
