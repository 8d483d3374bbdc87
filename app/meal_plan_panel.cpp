/*
 * Shows a day's energy and macronutrient targets as food exchanges, spread over the meals in an
 * editable grid. SetAssessment() keeps either the targets or the reason there are none, and
 * Replan() checks them with the typed inputs and builds the plan. ShowGrid() then derives the day
 * column, the totals and the adequacy line from the cells, and it is also where CellEdited() ends,
 * so planned and typed cells share one path. Every Replan() starts from the targets again and
 * drops cells typed by hand. FFilling marks the times when the code itself writes to the widgets,
 * so that their signals are not taken for the user's edits.
 */
#include "meal_plan_panel.h"

#include "assessment_calculation.h"
#include "number_text.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kMarked = QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;");

// The length is passed explicitly because a string_view need not end in a null character.
QString Qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// "0,5", "2", "108,4": no trailing zeros, a leading zero kept.
QString Figure(double value, int decimals)
{
    // With one decimal, 2 becomes "2.0", loses its zero and then its point, and ends as "2".
    QString text = QString::number(RoundedForDisplay(value, decimals), 'f', decimals);
    // Zeros are trimmed only behind a decimal point. Without this test a figure with no decimals,
    // such as "2000", would shrink to "2".
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative value can round to "-0.0", which the trimming turns into "-0".
    if (text == u"-0")
        text = QStringLiteral("0");
    // The regional separator goes in last, because the trimming above looks for a point.
    return text.replace(u'.', QString::fromStdString(RegionalDecimalSeparator()));
}

// "lácteos" as a row's caption: "Lácteos".
QString GroupCaption(TExchangeGroup group)
{
    QString name = Qs(ExchangeGroupName(group));
    // Needs a name that is not empty, since it writes to the first character.
    name[0] = name[0].toUpper();
    return name;
}

// A cell's text read as exchanges in halves (a comma or a point); none for anything else.
std::optional<double> HalvesFromText(QString text)
{
    text = text.trimmed().replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 99 || std::fabs(value * 2 - std::round(value * 2)) > 1e-9)
        return std::nullopt;
    return value;
}

}  // namespace

// The widgets are built from top to bottom and Reset() comes last, because it ends in Replan() and
// ShowGrid(), which use every one of them.
TMealPlanPanel::TMealPlanPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Plan de alimentación"), parent)
{
    setObjectName(QStringLiteral("MealPlanBox"));
    auto* layout = new QVBoxLayout(this);

    // A plan is made (and handed out with the report) only when asked for. Alt+B: every letter of
    // the part's title is taken by the window's designed captions.
    FMake = new QCheckBox(QStringLiteral("Ela&borar el plan de alimentación"), this);
    FMake->setObjectName(QStringLiteral("MealPlanCheck"));
    layout->addWidget(FMake, 0, Qt::AlignLeft);
    connect(FMake, &QCheckBox::toggled, this, [this] { Replan(); });

    auto* fixedRow = new QHBoxLayout;
    auto* fixedCaption = new QLabel(QStringLiteral("Intercambios al día:"), this);
    fixedCaption->setObjectName(QStringLiteral("MealPlanFixedLabel"));
    fixedRow->addWidget(fixedCaption);
    // Capturing by reference is fine for this lambda, which runs only inside the constructor. The
    // inner one stays connected for the life of the field and so captures only the panel.
    auto fixedField = [&](TExchangeGroup group, const char* name) {
        auto* caption = new QLabel(GroupCaption(group), this);
        auto* field = new QDoubleSpinBox(this);
        field->setObjectName(QLatin1StringView(name));
        field->setDecimals(1);
        field->setSingleStep(0.5);
        field->setRange(0, kMostFixedExchanges);
        field->setAccessibleName(GroupCaption(group));
        caption->setBuddy(field);
        fixedRow->addWidget(caption);
        fixedRow->addWidget(field);
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FFilling)
                Replan();
        });
        return field;
    };
    FLacteos = fixedField(TExchangeGroup::Lacteos, "LacteosEdit");
    FFrutas = fixedField(TExchangeGroup::Frutas, "FrutasEdit");
    FVerduras = fixedField(TExchangeGroup::Verduras, "VerdurasEdit");
    fixedCaption->setBuddy(FLacteos);
    fixedRow->addStretch();
    layout->addLayout(fixedRow);

    auto* sharesRow = new QHBoxLayout;
    sharesRow->addWidget(new QLabel(QStringLiteral("Reparto de la energía (%):"), this));
    for (int m = 0; m < kMealCount; ++m) {
        auto* caption = new QLabel(Qs(MealName(TMeal(m))), this);
        auto* field = new QSpinBox(this);
        // Object names count from one, so the first meal's field is MealShareEdit1 while its index
        // in FShares is 0.
        field->setObjectName(QStringLiteral("MealShareEdit%1").arg(m + 1));
        field->setRange(0, 100);
        field->setAccessibleName(caption->text());
        caption->setBuddy(field);
        sharesRow->addWidget(caption);
        sharesRow->addWidget(field);
        connect(field, &QSpinBox::valueChanged, this, [this] {
            if (!FFilling)
                Replan();
        });
        FShares[std::size_t(m)] = field;
    }
    sharesRow->addStretch();
    layout->addLayout(sharesRow);

    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("MealPlanMessage"));
    FMessage->setWordWrap(true);
    layout->addWidget(FMessage);

    // The extra row holds the energy of each meal and the extra column holds the day. CellEdited()
    // and ShowGrid() rely on both being last.
    FGrid = new QTableWidget(kExchangeGroupCount + 1, kMealCount + 1, this);
    FGrid->setObjectName(QStringLiteral("MealPlanGrid"));
    QStringList columns;
    for (int m = 0; m < kMealCount; ++m)
        columns << Qs(MealName(TMeal(m)));
    columns << QStringLiteral("Día");
    FGrid->setHorizontalHeaderLabels(columns);
    QStringList rows;
    // Captions follow the order of kExchangeGroups, while ShowGrid() fills the rows by index from
    // 0, so that list must stay in index order or the figures would stand beside the wrong group.
    for (TExchangeGroup group : kExchangeGroups)
        rows << GroupCaption(group);
    rows << QStringLiteral("Energía (kcal)");
    FGrid->setVerticalHeaderLabels(rows);
    FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Makes room for the header and every row, so that the grid does not need to scroll vertically
    // at its smallest height.
    FGrid->setMinimumHeight(FGrid->verticalHeader()->length() + FGrid->horizontalHeader()->sizeHint().height() + 6);
    connect(FGrid, &QTableWidget::cellChanged, this, &TMealPlanPanel::CellEdited);
    layout->addWidget(FGrid);

    FAdequacy = new QLabel(this);
    FAdequacy->setObjectName(QStringLiteral("MealPlanAdequacy"));
    FAdequacy->setWordWrap(true);
    FAdequacy->setTextFormat(Qt::RichText);
    layout->addWidget(FAdequacy);

    Reset();
}

// Only three groups are typed by the user. The others are worked out by the plan and give a null
// pointer, which callers must expect.
QDoubleSpinBox* TMealPlanPanel::FixedField(TExchangeGroup group) const
{
    switch (group) {
    case TExchangeGroup::Lacteos:
        return FLacteos;
    case TExchangeGroup::Frutas:
        return FFrutas;
    case TExchangeGroup::Verduras:
        return FVerduras;
    default:
        return nullptr;
    }
}

QSpinBox* TMealPlanPanel::ShareField(TMeal meal) const { return FShares[std::size_t(meal)]; }

// Replan() also walks this list to switch the inputs on and off, so an input left out would stay
// enabled while no plan is asked for.
QList<QWidget*> TMealPlanPanel::Inputs() const
{
    QList<QWidget*> inputs = {FMake, FLacteos, FFrutas, FVerduras};
    for (QSpinBox* share : FShares)
        inputs << share;
    inputs << FGrid;
    return inputs;
}

QString TMealPlanPanel::Message() const { return FMessage->text(); }

void TMealPlanPanel::Reset()
{
    FFilling = true;
    const TFixedExchanges defaults;
    // The box is unticked before the fields change, so a Replan() set off while they are being
    // filled finds no plan asked for and only clears the grid.
    FMake->setChecked(false);
    FLacteos->setValue(defaults.Lacteos);
    FFrutas->setValue(defaults.Frutas);
    FVerduras->setValue(defaults.Verduras);
    for (int m = 0; m < kMealCount; ++m)
        FShares[std::size_t(m)]->setValue(kDefaultMealShares[std::size_t(m)]);
    FFilling = false;
    SetAssessment(std::nullopt);
}

void TMealPlanPanel::SetAssessment(const std::optional<TMethodAssessment>& a)
{
    // Both are cleared first and exactly one is set below, so Replan() can tell a refusal from
    // targets it may use. The order of the tests matters, as the energy and split flags can be
    // read only when there is an assessment.
    FTargets.reset();
    FNoPlanReason.clear();
    if (!a)
        FNoPlanReason = QStringLiteral("Calcule la valoración para hacer el plan de alimentación.");
    else if (!a->EnergyApplies)
        FNoPlanReason = QStringLiteral("Sin energía del día no hay plan de alimentación.");
    else if (!a->SplitApplies)
        // Under 12 months the milk is the diet: there is no split of macronutrients to plan from.
        FNoPlanReason = QStringLiteral("No hay plan de alimentación antes de los 12 meses: a esa edad la "
                                       "energía no se reparte en hidratos de carbono, proteínas y grasas.");
    else
        FTargets = TPlanTargets{a->Goal.Energy, a->Grams.Carbohydrate, a->Grams.Protein, a->Grams.Fat};
    Replan();
}

void TMealPlanPanel::ShowMessage(const QString& text)
{
    FMessage->setText(text);
    FMessage->setStyleSheet(text.isEmpty() ? QString() : kMarked);
}

void TMealPlanPanel::Replan()
{
    FPlan.reset();
    FNotes.clear();
    const bool asked = FMake->isChecked();
    // The check box itself is skipped, or the user could not ask for the plan again after
    // unticking it.
    for (QWidget* input : Inputs())
        if (input != FMake)
            input->setEnabled(asked);
    if (!asked) {
        ShowMessage({});
        ShowGrid();
        return;
    }
    QString refusal = FNoPlanReason;
    const TFixedExchanges fixed{FLacteos->value(), FFrutas->value(), FVerduras->value()};
    const TExchangeTable& table = DefaultExchangeTable();
    TMealShares shares{};
    for (int m = 0; m < kMealCount; ++m)
        shares[std::size_t(m)] = FShares[std::size_t(m)]->value();
    // An empty string means the input was accepted. The assessment's own reason comes first, then
    // the targets with the fixed groups, then the shares, so one message is shown at a time.
    if (refusal.isEmpty() && FTargets)
        refusal = Qs(CheckPlanInput(*FTargets, fixed, table.GroupValues, RegionalDecimalSeparator()));
    if (refusal.isEmpty())
        refusal = Qs(CheckMealShares(shares));
    if (!refusal.isEmpty() || !FTargets) {
        ShowMessage(refusal);
        ShowGrid();
        return;
    }
    const TDayPlan day = PlanDay(*FTargets, fixed, table.GroupValues, RegionalDecimalSeparator());
    // An exceeded target does not stop the plan; it is shown beside it. FNotes keeps the text so
    // that CellEdited() can put it back after a message about a bad entry.
    for (const std::string& exceeded : day.Exceeded)
        FNotes << Qs(exceeded);
    TMealPlanShown plan;
    plan.TableName = Qs(table.Name);
    plan.Targets = *FTargets;
    // Only the cells are filled here. ShowGrid() completes the day, the totals and the adequacy.
    plan.Grid = MealGrid(day.Exchanges, shares);
    FPlan = plan;
    ShowMessage(FNotes.join(u'\n'));
    ShowGrid();
}

void TMealPlanPanel::ShowGrid()
{
    // setItem() emits cellChanged, which would otherwise call CellEdited() for every cell written
    // below.
    FFilling = true;
    const TGroupValues& groups = DefaultExchangeTable().GroupValues;
    const bool planned = FPlan.has_value();
    if (planned) {
        FPlan->Day = GridDayExchanges(FPlan->Grid);
        FPlan->Totals = PlanTotals(FPlan->Day, groups);
        FPlan->Adequacy = PlanAdequacy(FPlan->Totals, FPlan->Targets);
    }
    for (int g = 0; g < kExchangeGroupCount; ++g) {
        for (int m = 0; m <= kMealCount; ++m) {
            QString text;
            if (planned)
                text = Figure(m < kMealCount ? FPlan->Grid.Cells[std::size_t(g)][std::size_t(m)] : FPlan->Day[std::size_t(g)], 1);
            // The table takes ownership of each new item and deletes the one it replaces.
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            // The day is the sum of its meals: only the meals are typed.
            if (!planned || m == kMealCount)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            FGrid->setItem(g, m, item);
        }
    }
    for (int m = 0; m <= kMealCount; ++m) {
        QString text;
        if (planned)
            text = Figure(m < kMealCount ? MealTotals(FPlan->Grid, TMeal(m), groups).Energy : FPlan->Totals.Energy, 0);
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        FGrid->setItem(kExchangeGroupCount, m, item);
    }
    FGrid->setEnabled(planned);

    QStringList parts;
    if (planned) {
        // Builds one phrase, such as "Energía: 1900 de 2000 kcal (95 %)", and leaves out the
        // bracket when there is no percentage. The text is escaped before the red span goes round
        // it, because the label shows rich text.
        const auto part = [](const QString& name, double plan, double target, const QString& unit, const TAdequacy& a) {
            QString text = QStringLiteral("%1: %2 de %3 %4").arg(name, Figure(plan, 0), Figure(target, 0), unit);
            if (a.Percent)
                text += QStringLiteral(" (%1 %)").arg(Figure(*a.Percent, 1));
            return a.Outside ? QStringLiteral("<span style=\"color: rgb(255, 0, 0); font-weight: bold;\">%1</span>")
                                   .arg(text.toHtmlEscaped())
                             : text.toHtmlEscaped();
        };
        const TExchangeValues& t = FPlan->Totals;
        const TPlanTargets& goal = FPlan->Targets;
        const TPlanAdequacy& a = FPlan->Adequacy;
        parts << part(QStringLiteral("Energía"), t.Energy, goal.Energy, QStringLiteral("kcal"), a.Energy)
              << part(QStringLiteral("hidratos de carbono"), t.Carbohydrate, goal.Carbohydrate, QStringLiteral("g"), a.Carbohydrate)
              << part(QStringLiteral("proteínas"), t.Protein, goal.Protein, QStringLiteral("g"), a.Protein)
              << part(QStringLiteral("grasas"), t.Fat, goal.Fat, QStringLiteral("g"), a.Fat);
        // The limits in this sentence are fixed text, while the red comes from the Outside flag
        // set by PlanAdequacy(), so the two must be kept in agreement.
        FAdequacy->setText(QStringLiteral("Adecuación (se acepta del 90 al 110 %, tabla «%1»): ").arg(FPlan->TableName.toHtmlEscaped()) +
                           parts.join(QStringLiteral("; ")) + u'.');
    } else {
        FAdequacy->clear();
    }
    FFilling = false;
}

void TMealPlanPanel::CellEdited(int row, int column)
{
    // Ignores the panel's own writing, and the energy row and day column, which have no cell of
    // their own in the plan's grid.
    if (FFilling || !FPlan || row >= kExchangeGroupCount || column >= kMealCount)
        return;
    double& cell = FPlan->Grid.Cells[std::size_t(row)][std::size_t(column)];
    if (const std::optional<double> typed = HalvesFromText(FGrid->item(row, column)->text())) {
        cell = *typed;
        ShowMessage(FNotes.join(u'\n'));
    } else {
        const QString point = QString::fromStdString(RegionalDecimalSeparator());
        ShowMessage(QStringLiteral("Escriba los intercambios en medios, de 0 a 99 (0; 0") + point +
                    QStringLiteral("5; 1; 1") + point + QStringLiteral("5…)."));
    }
    // Runs after a refused entry too: the plan's cell was not touched, so redrawing puts the
    // former figure back in place of the bad text.
    ShowGrid();
}
