#include "search_key.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Letters that neither compatibility decomposition nor case folding reduce to a base letter,
// after case folding, with what a Spanish keyboard types for them.
constexpr std::array<std::pair<char16_t, const char16_t*>, 16> UndecomposedLetters{{
    {u'\u0142', u"l"},   // ł  Polish
    {u'\u00f8', u"o"},   // ø  Danish, Norwegian
    {u'\u00e6', u"ae"},  // æ
    {u'\u0153', u"oe"},  // œ  French
    {u'\u0131', u"i"},   // ı  Turkish dotless i
    {u'\u0111', u"d"},   // đ  Croatian, Vietnamese
    {u'\u00f0', u"d"},   // ð  Icelandic eth
    {u'\u00fe', u"th"},  // þ  Icelandic thorn
    {u'\u0127', u"h"},   // ħ  Maltese
    {u'\u0167', u"t"},   // ŧ  Sami
    {u'\u014b', u"n"},   // ŋ  Sami
    {u'\u0180', u"b"},   // ƀ
    {u'\u0268', u"i"},   // ɨ
    {u'\u0289', u"u"},   // ʉ
    {u'\u0192', u"f"},   // ƒ
    {u'\u0138', u"k"},   // ĸ  Greenlandic kra
}};

// One of ICU's normalizations of `text`; the text itself when ICU refuses it (it only fails on
// malformed input, which QString's UTF-16 never is after fromUtf8).
QString Normalized(const UNormalizer2* normalizer, const QString& text)
{
    if (text.isEmpty() || normalizer == nullptr)
        return text;
    UErrorCode status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    const int32_t length = unorm2_normalize(normalizer, source, int32_t(text.size()), nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return text;
    QString result(length, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    unorm2_normalize(normalizer, source, int32_t(text.size()), reinterpret_cast<UChar*>(result.data()), length,
                     &status);
    return U_FAILURE(status) ? text : result;
}

const UNormalizer2* Instance(const UNormalizer2* (*get)(UErrorCode*))
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = get(&status);
    return U_FAILURE(status) ? nullptr : normalizer;
}

} // namespace

QString StoredName(const QString& text)
{
    static const UNormalizer2* nfc = Instance(unorm2_getNFCInstance);
    return Normalized(nfc, text.simplified());
}

QString SearchKey(const QString& text)
{
    // NFKC with full case folding, then decomposed so that the marks stand apart.
    static const UNormalizer2* foldCase = Instance(unorm2_getNFKCCasefoldInstance);
    static const UNormalizer2* nfd = Instance(unorm2_getNFDInstance);
    const QString decomposed = Normalized(nfd, Normalized(foldCase, text));
    QString key;
    key.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, decomposed.at(i + 1));
        const int8_t type = u_charType(UChar32(code));
        if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK ||
            type == U_FORMAT_CHAR) {
            if (code > 0xffff)
                ++i;
            continue;
        }
        const auto folded = std::find_if(UndecomposedLetters.begin(), UndecomposedLetters.end(),
                                         [&](const auto& entry) { return entry.first == code; });
        if (folded != UndecomposedLetters.end()) {
            key.append(QString::fromUtf16(folded->second));
            continue;
        }
        key.append(c);
        if (code > 0xffff)
            key.append(decomposed.at(++i));
    }
    return key.simplified();
}
