/*
 * Implements makeSlug by walking the lower-cased text one code point at a time.
 */
#include "cloud/CardSyncPayload.h"

#include <QList>
#include <QString>

namespace quillpane {

std::string makeSlug(const std::string &text)
{
    const QString lower = QString::fromStdString(text).toLower();
    QString slug;
    bool pieceOpen = false;
    // UCS-4 makes each code point, including those outside the BMP, one character to classify.
    for (const char32_t c : lower.toUcs4()) {
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
            // A hyphen goes in only where a new piece follows an earlier one, so leading, trailing
            // and repeated separators leave none.
            if (!pieceOpen && !slug.isEmpty())
                slug += u'-';
            pieceOpen = true;
            slug += QString::fromUcs4(&c, 1);
            break;
        default:
            // Any other category, such as space, punctuation or symbol, closes the current piece.
            pieceOpen = false;
            break;
        }
    }
    return slug.toStdString();
}

} // namespace quillpane
