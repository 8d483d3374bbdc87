// The assessment window's "Plan de alimentación": the day's energy and split written as food
// exchanges of the default table, group by group, then meal by meal. The user types the fixed
// groups (lácteos, frutas, verduras) and each meal's share of the day; the rest follows from the
// assessment on screen. Every cell of the meals grid may be edited and the totals follow.
// The plan lives with the assessment on screen only: nothing of it is saved with the visit yet.
#pragma once

#include "meal_plan.h"
#include "method_assessment.h"

#include <QGroupBox>

#include <array>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTableWidget;

// A plan as the panel shows it: what the report's handout prints.
struct TMealPlanShown {
    QString TableName;
    TMealGrid Grid;
    TGroupExchanges Day{};
    TExchangeValues Totals;
    TPlanAdequacy Adequacy;
    TPlanTargets Targets;
};

class TMealPlanPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TMealPlanPanel(QWidget* parent = nullptr);

    // The results of an assessment of the inputs on screen: the plan follows their energy and
    // grams. None when the results are out of date.
    void SetAssessment(const std::optional<TMethodAssessment>& assessment);
    // Back to the defaults of a new assessment (2, 3, 2 and 20/10/35/10/25 %), no plan.
    void Reset();

    // "Elaborar el plan de alimentación": off in a new assessment.
    QCheckBox* MakeCheck() const { return FMake; }
    // The plan on screen; none while there is none (not asked for, no results, under 12 months, a
    // bad input).
    const std::optional<TMealPlanShown>& Plan() const { return FPlan; }
    // What the panel says instead of a plan, or beside it (a target the fixed groups pass).
    QString Message() const;

    QDoubleSpinBox* FixedField(TExchangeGroup group) const;
    QSpinBox* ShareField(TMeal meal) const;
    // Rows: the six groups; columns: the five meals, then the day.
    QTableWidget* Grid() const { return FGrid; }
    // The inputs in reading order, for the window's tab chain.
    QList<QWidget*> Inputs() const;

private:
    // Plans the day afresh from the targets, the fixed groups and the shares.
    void Replan();
    // The totals, adequacy and day column after the grid changed.
    void ShowGrid();
    void CellEdited(int row, int column);
    void ShowMessage(const QString& text);

    QCheckBox* FMake = nullptr;
    QDoubleSpinBox* FLacteos = nullptr;
    QDoubleSpinBox* FFrutas = nullptr;
    QDoubleSpinBox* FVerduras = nullptr;
    std::array<QSpinBox*, kMealCount> FShares{};
    QTableWidget* FGrid = nullptr;
    QLabel* FMessage = nullptr;
    QLabel* FAdequacy = nullptr;

    std::optional<TPlanTargets> FTargets;
    QString FNoPlanReason;
    QStringList FNotes;
    std::optional<TMealPlanShown> FPlan;
    bool FFilling = false;
};
