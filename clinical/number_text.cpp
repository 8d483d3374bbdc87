#include "number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// x * 100 of a double is exact in the x87 extended format (53 + 7 bits of mantissa), so the
// rounding below sees the true value and only real halves go away from zero.
static_assert(std::numeric_limits<long double>::digits >= 60, "exact scaling needs a wider long double");

// Doubles from 2^52 on have no fraction, so the hundredths are zero.
constexpr double kNoFractionFrom = 4503599627370496.0;
// The fixed-point form of the pattern stops here; larger magnitudes fall back to the shortest form.
constexpr double kFixedPointLimit = 1e18;

void AppendDecimal(std::string& out, std::uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

std::string FormatOutOfRange(double value, std::string_view decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

}  // namespace

double RoundedForDisplay(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // From 2^52 on a double holds no fraction: nothing to round.
    if (!(std::fabs(scaled) < 4503599627370496.0))
        return value;
    // A decimal half is seldom exact in binary: a nudge of a few units in the last place puts
    // it on the side it stands on in decimal before rounding away from zero.
    const double nudged = scaled + std::copysign(std::fabs(scaled) * 1e-13, scaled);
    // + 0.0 so that a small negative value shows as 0, not as -0.
    return std::round(nudged) / scale + 0.0;
}

std::string FormatResult(double value, std::string_view decimalSeparator)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFixedPointLimit))
        return FormatOutOfRange(value, decimalSeparator);

    std::uint64_t integerPart = 0;
    unsigned hundredths = 0;
    if (magnitude >= kNoFractionFrom) {
        integerPart = static_cast<std::uint64_t>(magnitude);
    } else {
        const auto scaled = static_cast<std::uint64_t>(std::roundl(static_cast<long double>(magnitude) * 100));
        integerPart = scaled / 100;
        hundredths = static_cast<unsigned>(scaled % 100);
    }
    // A negative value that rounds to zero gives empty text, like zero itself.
    if (integerPart == 0 && hundredths == 0)
        return {};

    std::string text;
    if (value < 0)
        text += '-';
    if (integerPart != 0)
        AppendDecimal(text, integerPart);
    if (hundredths != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

std::optional<std::int32_t> IntegerFromText(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus but not a plus; both are signs of a decimal integer.
    const bool plus = first != last && *first == '+';
    if (plus)
        ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    const bool signAfterPlus = plus && first != last && *first == '-';
    if (first == last || error != std::errc() || end != last || signAfterPlus)
        return std::nullopt;
    return value;
}

double WeightFromText(std::string_view text)
{
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return 0;
    }
    if (digits == 0 || points > 1)
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Only a number too long for a double can fail here; it is no weight either.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}
