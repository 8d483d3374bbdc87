// CSV export for spreadsheets (RFC 4180): UTF-8 with a byte-order mark so LibreOffice Calc and
// Excel take it as UTF-8, records ending in CRLF, numbers with the session's decimal separator
// and the field separator that does not clash with it, every number as stored (never rounded),
// dates as yyyy-MM-dd. The README lists the columns.
#include "PatientRegister.h"

#include "private_files.h"
#include "register_engine.h"
#include "visit_columns.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace {

const QString Action = QStringLiteral("exportar el CSV");

// The window's names for build and activity; a code outside them is written as its number.
const std::array<const char*, 3> BuildNames{"Delgada", "Media", "Robusta"};
const std::array<const char*, 4> ActivityNames{"Ligera", "Moderada", "Activa", "Muy activa"};
const std::array<const char*, 3> GoalNames{"Mantener peso", "Perder peso", "Ganar peso"};

template <std::size_t N>
QString CodeName(int code, const std::array<const char*, N>& names)
{
    return code >= 0 && code < int(N) ? QString::fromUtf8(names[std::size_t(code)]) : QString::number(code);
}

QString SexName(bool female)
{
    return female ? QStringLiteral("Mujer") : QStringLiteral("Hombre");
}

class TCsvWriter {
public:
    explicit TCsvWriter(const QLocale& locale) : FLocale(locale)
    {
        FLocale.setNumberOptions(QLocale::OmitGroupSeparator);
        FSeparator = FLocale.decimalPoint() == QStringLiteral(",") ? u';' : u',';
    }

    // A text a spreadsheet would take for a formula (or for a cell that starts one) gets a leading
    // apostrophe, which the spreadsheet shows as text; numbers, negative ones too, stay numbers.
    void Field(const QString& text)
    {
        static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+([.,][0-9]+)?$"));
        if (!text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()) && !number.match(text).hasMatch())
            Cell(u'\'' + text);
        else
            Cell(text);
    }

    void Cell(const QString& text)
    {
        if (!FRecord.isEmpty())
            FRecord.append(FSeparator);
        if (text.contains(FSeparator) || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n')) {
            FRecord.append(u'"');
            FRecord.append(QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")));
            FRecord.append(u'"');
        } else {
            FRecord.append(text);
        }
    }

    // The shortest decimals that read back as the same double, so nothing computed is lost.
    void Number(double value) { Cell(FLocale.toString(value, 'f', QLocale::FloatingPointShortest)); }

    void EndRecord()
    {
        FRecord.append(QStringLiteral("\r\n"));
        FText.append(FRecord);
        FRecord.clear();
    }

    const QString& Text() const { return FText; }

private:
    QLocale FLocale;
    QChar FSeparator;
    QString FRecord;
    QString FText;
};

// The program's own ideal weight and caloric chain, with their texts: figures of its own method
// alone. A visit whose energy another method gave (or whose chain does not apply, as a child's)
// leaves them empty, so that no column holds an energy the visit did not use.
bool ProgramChainColumn(const TVisitColumn& column)
{
    static const QStringList chain{"ideal_weight",        "caloric_requirement",      "basal_value",
                                   "activity_value",      "thermogenesis",            "ideal_weight_text",
                                   "caloric_requirement_text", "basal_value_text",    "activity_value_text",
                                   "thermogenesis_text"};
    return chain.contains(QLatin1String(column.Column));
}

bool ProgramChainApplies(const TVisit& visit)
{
    return visit.Method == QStringLiteral("programa") && visit.IdealWeight > 0;
}

// Classes are written as the windows show them, capitalised ("Sobrepeso" for an adult's and a
// child's alike).
QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

void WriteVisitFields(TCsvWriter& csv, const TVisit& visit)
{
    const bool chain = ProgramChainApplies(visit);
    for (const TVisitColumn& column : VisitColumns()) {
        if (!chain && ProgramChainColumn(column)) {
            csv.Field(QString());
            continue;
        }
        std::visit(
            [&](auto member) {
                const auto& value = visit.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, QDateTime>)
                    csv.Field(value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                else if constexpr (std::is_same_v<T, double>)
                    csv.Number(value);
                else if constexpr (std::is_same_v<T, std::optional<double>>) {
                    if (value)
                        csv.Number(*value);
                    else
                        csv.Field(QString());
                }
                else if constexpr (std::is_same_v<T, bool>)
                    csv.Field(SexName(value));
                else if constexpr (std::is_same_v<T, QString>)
                    csv.Field(member == &TVisit::BmiClassText ? Capitalised(value) : value);
                else if (member == &TVisit::Build)
                    csv.Field(CodeName(value, BuildNames));
                else if (member == &TVisit::Activity)
                    csv.Field(CodeName(value, ActivityNames));
                else if (member == &TVisit::Goal)
                    csv.Field(CodeName(value, GoalNames));
                else
                    csv.Field(QString::number(value));
            },
            column.Field);
    }
}

void SaveText(const QString& file, const QString& text)
{
    ReplaceFileWith(file, "\xEF\xBB\xBF" + text.toUtf8(), Action);
}

} // namespace

void TPatientRegister::ExportCsv(const QString& file, const QLocale& locale, std::optional<qint64> patientId) const
{
    TCsvWriter csv(locale);
    for (const char* heading : {"Paciente nº", "Nombre", "Expediente", "Sexo", "Fecha de nacimiento", "Visita nº"})
        csv.Field(QString::fromUtf8(heading));
    for (const TVisitColumn& column : VisitColumns())
        csv.Field(QString::fromUtf8(column.Heading));
    csv.EndRecord();

    QSqlQuery query = PrepareStatement(
        *FEngine,
        QStringLiteral("SELECT p.id, p.name, p.record_number, p.female, p.birth_date, v.id, v.patient_id, %1"
                       " FROM patients p LEFT JOIN visits v ON v.patient_id = p.id%2"
                       " ORDER BY p.name_key, p.name, p.id, v.moment, v.id")
            .arg(VisitColumnList("v."), patientId ? QStringLiteral(" WHERE p.id = ?") : QString()),
        Action);
    if (patientId)
        query.addBindValue(*patientId);
    ExecStatement(*FEngine, query, Action);
    while (query.next()) {
        csv.Field(query.value(0).toString());
        csv.Field(query.value(1).toString());
        csv.Field(query.value(2).toString());
        csv.Field(SexName(query.value(3).toBool()));
        // Dates as ISO 8601 (yyyy-MM-dd), as the visit's moment begins.
        const QDate birth = QDate::fromString(query.value(4).toString(), Qt::ISODate);
        csv.Field(birth.isValid() ? birth.toString(Qt::ISODate) : query.value(4).toString());
        if (query.value(5).isNull()) {
            // A patient without visits still appears, with the visit's fields empty.
            for (std::size_t i = 0; i <= VisitColumns().size(); ++i)
                csv.Field(QString());
        } else {
            csv.Field(query.value(5).toString());
            TVisit visit;
            StoreRow(query, 7, visit);
            WriteVisitFields(csv, visit);
        }
        csv.EndRecord();
    }
    SaveText(file, csv.Text());
}
