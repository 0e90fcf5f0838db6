#include "RWNumberTextLength.h"

#include "RWGermanNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

constexpr int Precision = 15; // significant digits a cell's text shows

// The significant digits of a number without trailing zeros, and the decimal exponent of
// the first one.
struct TDecimal
{
    int Digits = 0;
    int Exponent = 0;
};

// The text's length in the form printf's "%.15g" chooses: with an exponent of at least two
// digits when it is below -4 or reaches the precision, else plain.
qsizetype GeneralFormLength(bool pNegative, TDecimal pDecimal)
{
    const qsizetype sign = pNegative ? 1 : 0;
    if (pDecimal.Exponent < -4 || pDecimal.Exponent >= Precision) {
        const qsizetype point = pDecimal.Digits > 1 ? 1 : 0;
        const qsizetype exponentDigits = std::abs(pDecimal.Exponent) >= 100 ? 3 : 2;
        return sign + pDecimal.Digits + point + 2 + exponentDigits; // "e+" or "e-"
    }
    if (pDecimal.Exponent < 0) // "0.000ddd"
        return sign + 1 + 1 + (-pDecimal.Exponent - 1) + pDecimal.Digits;
    const int whole = pDecimal.Exponent + 1;
    return sign + whole + (pDecimal.Digits > whole ? 1 + pDecimal.Digits - whole : 0);
}

// The digits of a positive normal value rounded to Precision digits. They come from
// the shortest text that reads back as the value: with up to Precision digits it is that
// rounding already, as the value lies closer to it than half a step of the last digit.
// Longer, it rounds like the value unless it ends in a 5 after Precision digits, where
// the value may lie exactly halfway; then there is no answer and the caller formats.
std::optional<TDecimal> RoundedDigits(double pValue)
{
    char text[32];
    const char *end = std::to_chars(text, text + sizeof text, pValue, std::chars_format::scientific).ptr;
    const char *e = std::find<const char *>(text, end, 'e'); // "d.ddde+XX"
    TDecimal decimal;
    std::from_chars(e + 2, end, decimal.Exponent);
    if (e[1] == '-')
        decimal.Exponent = -decimal.Exponent;

    char digits[24];
    int count = 0;
    for (const char *c = text; c != e; ++c)
        if (*c != '.')
            digits[count++] = *c;
    if (count > Precision) {
        if (count == Precision + 1 && digits[Precision] == '5')
            return std::nullopt;
        const bool roundUp = digits[Precision] >= '5';
        count = Precision;
        for (int i = count - 1; roundUp && i >= 0; --i) {
            if (digits[i] != '9') {
                ++digits[i];
                break;
            }
            digits[i] = '0';
            if (i == 0) { // all nines: the next power of ten
                digits[0] = '1';
                ++decimal.Exponent;
            }
        }
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;
    decimal.Digits = count;
    return decimal;
}

} // namespace

qsizetype GermanNumberTextLength(double pValue)
{
    const double magnitude = std::fabs(pValue);
    const bool negative = pValue < 0; // zero shows no sign, not even -0
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        qsizetype length = negative ? 2 : 1;
        for (auto whole = std::uint64_t(magnitude); whole >= 10; whole /= 10)
            ++length;
        return length;
    }
    // Below the normal numbers the shortest text says too little about the rounded one.
    if (std::isfinite(pValue) && magnitude >= std::numeric_limits<double>::min())
        if (const std::optional<TDecimal> decimal = RoundedDigits(magnitude))
            return GeneralFormLength(negative, *decimal);
    return GermanNumberText(pValue).size();
}
