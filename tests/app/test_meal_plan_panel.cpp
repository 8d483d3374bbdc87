// "Plan de alimentación" in the assessment window: the plan follows the assessment on screen, the
// fixed groups and the meals' shares are typed, and every cell of the meals grid can be edited
// with the totals following. The meals' shares worked by hand by largest remainder in halves; the
// worked example's day and totals as the calculation layer's tests work them from the default table.
#include "register_window_fixture.h"

#include "meal_plan_panel.h"
#include "method_panel.h"
#include "patient_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QTableWidget>

namespace {

class MealPlanPanel : public RegisterWindow {
protected:
    void SetUp() override
    {
        TMethodPanel::RememberMethod(emDesign);
        RegisterWindow::SetUp();
    }
    TMealPlanPanel& Panel() { return Form->MealPlanPanel(); }
    QTableWidget* Grid() { return Panel().Grid(); }
    QStringList Row(int row)
    {
        QStringList cells;
        for (int column = 0; column < Grid()->columnCount(); ++column)
            cells << Grid()->item(row, column)->text();
        return cells;
    }
    static QString Local(QString text) { return text.replace(u'.', QLocale::system().decimalPoint()); }
    static QStringList Local(QStringList texts)
    {
        for (QString& text : texts)
            text = Local(text);
        return texts;
    }
    // The worked example's woman (160 cm, 30 years, 60 kg) losing weight by Mifflin-St Jeor at
    // 55/15/30: 1804.6 - 500 = 1304.6 kcal, 179.38 g of carbohydrate, 48.92 of protein, 43.49 of fat.
    void PlanWorkedExample()
    {
        Panel().MakeCheck()->setChecked(true);
        Enter({u"Ana Ruiz"_s, u"160"_s, u"30"_s, u"8"_s, u"60"_s, u"55"_s, u"15"_s, u"30"_s, "RadioButton1",
               "RadioButton3", "RadioButton6", u""_s});
        auto* method = In<QComboBox>("MethodCombo");
        method->setCurrentIndex(emMifflinStJeor);
        emit method->activated(emMifflinStJeor);
        In<QComboBox>("GoalCombo")->setCurrentIndex(goPerder);
        Click("Button1");
        ASSERT_TRUE(Form->ResultsCurrent()) << (Messages.empty() ? "" : Messages.front().toStdString());
    }
    void EnterChild(const QString& birth, const QString& height, const QString& weight)
    {
        Enter({u"Mateo Gil"_s, height, u"0"_s, u"9"_s, weight, u"55"_s, u"15"_s, u"30"_s, "RadioButton1",
               "RadioButton3", "RadioButton6", u""_s});
        Form->PatientPanel().BirthDateEdit()->setText(birth);
    }
};

enum { Lacteos, Farinaceos, Frutas, Verduras, Proteicos, Grasas, EnergyRow };

TEST_F(MealPlanPanel, TheWorkedExampleIsPlannedMealByMealWithinTheAcceptedAdequacy)
{
    EXPECT_EQ(Panel().title(), u"Plan de alimentación"_s);
    // No plan until one is asked for.
    EXPECT_FALSE(Panel().MakeCheck()->isChecked());
    EXPECT_FALSE(Panel().Plan());
    EXPECT_FALSE(Panel().FixedField(TExchangeGroup::Lacteos)->isEnabled());
    Panel().MakeCheck()->setChecked(true);
    EXPECT_FALSE(Panel().Plan());
    EXPECT_EQ(Panel().Message(), u"Calcule la valoración para hacer el plan de alimentación."_s);
    EXPECT_EQ(Panel().FixedField(TExchangeGroup::Lacteos)->value(), 2);
    EXPECT_EQ(Panel().FixedField(TExchangeGroup::Frutas)->value(), 3);
    EXPECT_EQ(Panel().FixedField(TExchangeGroup::Verduras)->value(), 2);
    QList<int> shares;
    for (int m = 0; m < kMealCount; ++m)
        shares << Panel().ShareField(TMeal(m))->value();
    EXPECT_EQ(shares, (QList<int>{20, 10, 35, 10, 25}));

    PlanWorkedExample();
    ASSERT_TRUE(Panel().Plan());
    EXPECT_EQ(Panel().Message(), u""_s);
    EXPECT_EQ(Panel().Plan()->TableName, u"España (10 g)"_s);
    // Carbohydrate left after 2 lácteos, 3 frutas, 2 verduras gives 11 farináceos; protein left
    // half a proteico; fat left 3 grasas. Each group over 20/10/35/10/25 % by largest remainder:
    // 2 lácteos are 4 halves, 0.8 0.4 1.4 0.4 1.0 -> 0 0 1 0 1 and the two left to desayuno's 0.8
    // and comida's 0.4 (of the equal remainders, the larger share).
    EXPECT_EQ(Row(Lacteos), Local({u"0.5"_s, u"0"_s, u"1"_s, u"0"_s, u"0.5"_s, u"2"_s}));
    // 22 halves: 4.4 2.2 7.7 2.2 5.5 -> 4 2 7 2 5, then comida's 0.7 and cena's 0.5.
    EXPECT_EQ(Row(Farinaceos), Local({u"2"_s, u"1"_s, u"4"_s, u"1"_s, u"3"_s, u"11"_s}));
    // 6 halves: 1.2 0.6 2.1 0.6 1.5 -> 1 0 2 0 1, then media mañana's and merienda's 0.6 (equal
    // shares: the earlier first, then the other before cena's 0.5).
    EXPECT_EQ(Row(Frutas), Local({u"0.5"_s, u"0.5"_s, u"1"_s, u"0.5"_s, u"0.5"_s, u"3"_s}));
    // 1 half: comida's 0.35 is the largest remainder.
    EXPECT_EQ(Row(Proteicos), Local({u"0"_s, u"0"_s, u"0.5"_s, u"0"_s, u"0"_s, u"0.5"_s}));
    // 6 halves as frutas.
    EXPECT_EQ(Row(Grasas), Local({u"0.5"_s, u"0.5"_s, u"1"_s, u"0.5"_s, u"0.5"_s, u"3"_s}));
    EXPECT_EQ(Grid()->item(EnergyRow, kMealCount)->text(), u"1414"_s);
    const QString adequacy = In<QLabel>("MealPlanAdequacy")->text();
    // 1413.84 kcal of 1304.6 is 108.37 %; 182.14 g of 179.38, 53.48 of 48.92, 45.34 of 43.49.
    for (const QString& part : {u"Energía: 1414 de 1305 kcal (108.4 %)"_s, u"hidratos de carbono: 182 de 179 g (101.5 %)"_s,
                                u"proteínas: 53 de 49 g (109.3 %)"_s, u"grasas: 45 de 43 g (104.3 %)"_s})
        EXPECT_TRUE(adequacy.contains(Local(part))) << adequacy.toStdString();
    EXPECT_FALSE(adequacy.contains(u"rgb(255, 0, 0)"_s)) << "all within 90-110 %";

    // A cell typed: the day follows, and so does the adequacy, now outside on the energy.
    Grid()->item(Farinaceos, 0)->setText(Local(u"4.5"_s));
    EXPECT_EQ(Row(Farinaceos), Local({u"4.5"_s, u"1"_s, u"4"_s, u"1"_s, u"3"_s, u"13.5"_s}));
    EXPECT_EQ(Panel().Plan()->Day[std::size_t(TExchangeGroup::Farinaceos)], 13.5);
    EXPECT_TRUE(In<QLabel>("MealPlanAdequacy")->text().contains(u"rgb(255, 0, 0)"_s));
    // A day column is the sum of its meals and is never typed.
    EXPECT_FALSE(Grid()->item(Farinaceos, kMealCount)->flags() & Qt::ItemIsEditable);

    // What is no number of halves is refused and the cell keeps its value.
    for (const QString& bad : {u"abc"_s, u"-1"_s, Local(u"0.3"_s), u""_s}) {
        SCOPED_TRACE(bad.toStdString());
        Grid()->item(Proteicos, 2)->setText(bad);
        EXPECT_EQ(Grid()->item(Proteicos, 2)->text(), Local(u"0.5"_s));
        EXPECT_TRUE(Panel().Message().startsWith(u"Escriba los intercambios en medios"_s)) << Panel().Message().toStdString();
    }

    // Typing a fixed group plans the day again from the targets: a lácteo more brings 10 g of
    // carbohydrate, one farináceo less, and its protein leaves none for the half proteico, which
    // the panel says.
    Panel().FixedField(TExchangeGroup::Lacteos)->setValue(3);
    EXPECT_EQ(Row(Lacteos).last(), u"3"_s);
    EXPECT_EQ(Row(Farinaceos).last(), u"10"_s);
    EXPECT_EQ(Row(Proteicos).last(), u"0"_s);
    EXPECT_TRUE(Panel().Message().startsWith(u"Los lácteos, las frutas, las verduras y los farináceos ya aportan "_s));
    EXPECT_TRUE(Panel().Message().endsWith(u"g del objetivo: el plan no lleva proteicos."_s))
        << Panel().Message().toStdString();
    Panel().FixedField(TExchangeGroup::Lacteos)->setValue(2);
    EXPECT_EQ(Panel().Message(), u""_s);
    EXPECT_EQ(Row(Proteicos).last(), Local(u"0.5"_s));

    // A changed input leaves no plan of stale results.
    In("Edit8")->setText(u"61"_s);
    EXPECT_FALSE(Panel().Plan());
    EXPECT_FALSE(Grid()->isEnabled());
}

TEST_F(MealPlanPanel, SharesNotTotallingAHundredAndFixedGroupsPassingATargetAreSaid)
{
    PlanWorkedExample();
    Panel().ShareField(TMeal::Cena)->setValue(20);
    EXPECT_FALSE(Panel().Plan());
    EXPECT_EQ(Panel().Message(), u"Los porcentajes de las comidas suman 95 %; han de sumar 100 %."_s);
    Panel().ShareField(TMeal::Comida)->setValue(40);
    ASSERT_TRUE(Panel().Plan());
    // 20/10/40/10/20: 22 halves of farináceos are 4.4 2.2 8.8 2.2 4.4 -> 4 2 8 2 4, and the two
    // left to comida's 0.8, then desayuno's 0.4 (the earlier of the equal larger shares).
    EXPECT_EQ(Row(Farinaceos), Local({u"2.5"_s, u"1"_s, u"4.5"_s, u"1"_s, u"2"_s, u"11"_s}));

    // Twenty lácteos already bring more carbohydrate than the day's 179 g: said, none of the
    // groups that would have made it up.
    Panel().FixedField(TExchangeGroup::Lacteos)->setValue(20);
    ASSERT_TRUE(Panel().Plan());
    EXPECT_TRUE(Panel().Message().contains(u"hidratos de carbono"_s)) << Panel().Message().toStdString();
    EXPECT_EQ(Row(Farinaceos).last(), u"0"_s);
}

TEST_F(MealPlanPanel, AChildsPlanFollowsTheChildsEnergyAndNoneUnderTwelveMonths)
{
    // A boy of 26 months, 86 cm, 12 kg: 89 x 12 - 100 + 20 = 988 kcal; 55 % is 135.85 g.
    EnterChild(u"10/01/2024"_s, u"86"_s, u"12"_s);
    Panel().MakeCheck()->setChecked(true);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());
    ASSERT_TRUE(Panel().Plan());
    const QString adequacy = In<QLabel>("MealPlanAdequacy")->text();
    EXPECT_TRUE(adequacy.contains(u" de 988 kcal"_s)) << adequacy.toStdString();
    EXPECT_TRUE(adequacy.contains(u"hidratos de carbono: "_s) && adequacy.contains(u" de 136 g"_s)) << adequacy.toStdString();

    // Three months old: no split, so no plan, and the panel says why.
    StartProgram();
    EnterChild(u"10/12/2025"_s, u"58"_s, u"5.5"_s);
    Panel().MakeCheck()->setChecked(true);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());
    EXPECT_FALSE(Form->MealPlanPanel().Plan());
    EXPECT_FALSE(Form->MealPlanPanel().Grid()->isEnabled());
    EXPECT_EQ(Form->MealPlanPanel().Message(),
              u"No hay plan de alimentación antes de los 12 meses: a esa edad la energía no se reparte en "
              u"hidratos de carbono, proteínas y grasas."_s);
}

TEST_F(MealPlanPanel, AltBAsksForThePlan)
{
    EXPECT_EQ(Panel().MakeCheck()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_B));
    EXPECT_EQ(In<QLabel>("MealPlanFixedLabel")->buddy(), Panel().FixedField(TExchangeGroup::Lacteos));
}

}  // namespace
