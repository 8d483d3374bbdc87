/*
 * Formats numbers with the decimal separator of the system locale, asked for on each call, and
 * turns text without an integer value into an EConvertError.
 */
#include "assessment_calculation.h"

#include "PdfErrors.h"

#include <QLocale>

#include <optional>

double Termo = 0;

std::string RegionalDecimalSeparator()
{
    return QLocale::system().decimalPoint().toStdString();
}

std::string FormatResult(double value)
{
    return FormatResult(value, RegionalDecimalSeparator());
}

std::int32_t StrToInt(const std::string& text)
{
    if (const std::optional<std::int32_t> value = IntegerFromText(text))
        return *value;
    throw EConvertError("\"" + text + "\" is an invalid integer");
}
