/*
 * Keeps the stored fields of a visit in one table and derives from it the SQL column names, the
 * placeholders, the values to bind and the reading back of a row. Each entry ties a column name
 * and a heading to the TVisit member that holds the value. BoundValue and StoreValue choose their
 * conversion from the type of that member, and a change to one needs the matching change in the
 * other. The joined lists and StoreRow walk the table in the same order, which keeps names and
 * values matched.
 */
#include "visit_columns.h"

#include <QStringList>

#include <array>
#include <type_traits>

namespace {

// The order here is the order of the SQL lists and of the values StoreRow expects. The array has
// static storage, so the span returned by VisitColumns stays valid. Column names pass through
// QLatin1String and must stay plain ASCII, while headings hold UTF-8.
const auto Columns = std::to_array<TVisitColumn>({
    {"moment", "Fecha y hora", &TVisit::Moment},
    {"height", "Talla (cm)", &TVisit::Height},
    {"age", "Edad (años)", &TVisit::Age},
    {"sleep_hours", "Horas de sueño", &TVisit::SleepHours},
    {"weight", "Peso (kg)", &TVisit::Weight},
    {"female", "Sexo en la visita", &TVisit::Female},
    {"build", "Complexión", &TVisit::Build},
    {"activity", "Actividad física", &TVisit::Activity},
    {"carb_percent", "Carbohidratos (%)", &TVisit::CarbPercent},
    {"protein_percent", "Proteínas (%)", &TVisit::ProteinPercent},
    {"fat_percent", "Grasas (%)", &TVisit::FatPercent},
    {"notes", "Notas", &TVisit::Notes},
    {"internal_notes", "Notas internas", &TVisit::InternalNotes},
    {"ideal_weight", "Peso ideal del método del programa (kg)", &TVisit::IdealWeight},
    {"caloric_requirement", "Requerimiento calórico del método del programa (kcal/día)", &TVisit::CaloricRequirement},
    {"basal_value", "Valor basal del método del programa (kcal/día)", &TVisit::BasalValue},
    {"activity_value", "Valor con actividad del método del programa (kcal/día)", &TVisit::ActivityValue},
    {"thermogenesis", "Calorías diarias del método del programa, con termogénesis (kcal/día)",
     &TVisit::Thermogenesis},
    {"carb_grams", "Carbohidratos (g/día, de la energía diaria)", &TVisit::CarbGrams},
    {"protein_grams", "Proteínas (g/día, de la energía diaria)", &TVisit::ProteinGrams},
    {"fat_grams", "Grasas (g/día, de la energía diaria)", &TVisit::FatGrams},
    {"bmi", "IMC (kg/m²)", &TVisit::Bmi},
    {"ideal_weight_text", "Peso ideal del método del programa (texto mostrado)", &TVisit::IdealWeightText},
    {"caloric_requirement_text", "Requerimiento calórico del método del programa (texto mostrado)",
     &TVisit::CaloricRequirementText},
    {"basal_value_text", "Valor basal del método del programa (texto mostrado)", &TVisit::BasalValueText},
    {"activity_value_text", "Valor con actividad del método del programa (texto mostrado)", &TVisit::ActivityValueText},
    {"thermogenesis_text", "Calorías diarias del método del programa (texto mostrado)", &TVisit::ThermogenesisText},
    {"carb_grams_text", "Carbohidratos (g/día, texto mostrado)", &TVisit::CarbGramsText},
    {"protein_grams_text", "Proteínas (g/día, texto mostrado)", &TVisit::ProteinGramsText},
    {"fat_grams_text", "Grasas (g/día, texto mostrado)", &TVisit::FatGramsText},
    {"bmi_text", "IMC (texto mostrado)", &TVisit::BmiText},
    {"bmi_class_text", "Clasificación del IMC", &TVisit::BmiClassText},
    {"method", "Método", &TVisit::Method},
    {"pal", "PAL", &TVisit::Pal},
    {"goal", "Objetivo", &TVisit::Goal},
    {"adjustment", "Ajuste (kcal/día)", &TVisit::Adjustment},
    {"waist", "Cintura (cm)", &TVisit::Waist},
    {"hip", "Cadera (cm)", &TVisit::Hip},
    {"body_fat", "Grasa corporal (%)", &TVisit::BodyFat},
    {"daily_energy", "Energía diaria del método elegido, con el objetivo (kcal/día)", &TVisit::DailyEnergy},
    {"measured_position", "Talla medida (0 sin indicar, 1 acostado, 2 de pie)", &TVisit::MeasuredPosition},
});

QString JoinColumns(const char* prefix)
{
    QStringList parts;
    // With the prefix "v." the text begins "v.moment, v.height"; with ":" it begins ":moment,
    // :height".
    for (const TVisitColumn& column : Columns)
        parts << QLatin1String(prefix) + QLatin1String(column.Column);
    return parts.join(QStringLiteral(", "));
}

} // namespace

std::span<const TVisitColumn> VisitColumns()
{
    return Columns;
}

QString StoredMoment(const QDateTime& moment)
{
    // Fixed-width fields from year down to millisecond make text order equal time order. No UTC
    // offset is written.
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime MomentFromStored(const QString& text)
{
    // The pattern must match the one in StoredMoment. Other text gives an invalid QDateTime, and
    // matching text is taken as local time because it names no zone.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString NonNullText(const QString& text)
{
    // A QString built from a count of zero is empty but not null, unlike a default-constructed
    // one.
    return text.isNull() ? QString(0, QChar()) : text;
}

QVariant BoundValue(const TVisitColumn& column, const TVisit& visit)
{
    return std::visit(
        [&](auto member) -> QVariant {
            const auto& value = visit.*member;
            // An unset optional becomes a null QVariant that still has the type double, so it is
            // not stored as 0. The last branch takes int, double and bool as they are.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QDateTime>)
                return StoredMoment(value);
            else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return NonNullText(value);
            else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::optional<double>>)
                return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
            else
                return QVariant::fromValue(value);
        },
        column.Field);
}

void StoreValue(const TVisitColumn& column, const QVariant& value, TVisit& visit)
{
    std::visit(
        [&](auto member) {
            auto& field = visit.*member;
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, QDateTime>)
                field = MomentFromStored(value.toString());
            else if constexpr (std::is_same_v<T, int>)
                field = value.toInt();
            else if constexpr (std::is_same_v<T, double>)
                field = value.toDouble();
            else if constexpr (std::is_same_v<T, std::optional<double>>)
                field = value.isNull() ? std::nullopt : std::optional(value.toDouble());
            else if constexpr (std::is_same_v<T, bool>)
                field = value.toBool();
            else
                field = value.toString();
        },
        column.Field);
}

void StoreRow(const QSqlQuery& row, int first, TVisit& visit)
{
    // The index moves on by one per column, so the query must select the columns without gaps in
    // table order: with `first` 2, the moment comes from index 2 and the height from 3.
    for (const TVisitColumn& column : Columns)
        StoreValue(column, row.value(first++), visit);
}

QString VisitColumnList(const char* prefix)
{
    return JoinColumns(prefix);
}

QString VisitPlaceholderList()
{
    return JoinColumns(":");
}
