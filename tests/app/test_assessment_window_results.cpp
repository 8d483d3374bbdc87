// The assessment window's results: the two calculation commands, results made out of date by an
// edit, and the split's total.
#include "assessment_window_fixture.h"

namespace {

TEST_F(AssessmentWindow, WorkedExampleFillsEveryResult)
{
    EnterWorkedExample();
    ui().Button1->click();
    EXPECT_EQ(ResultTexts(), QStringList({Local("52.24 kg"), Local("1191.17 KCal"), Local("1149.37"), Local("1321.78"),
                                          Local("1453.95"), Local("199.92"), Local("54.52"), Local("32.31"),
                                          Local("23.44 Peso normal")}));
    EXPECT_NEAR(Termo, 1453.9531, 1e-4);
    EXPECT_TRUE(ui().Shape1->isHidden());
    // Results are never cut off: the labels grow to their text from where they stand.
    for (QLabel* label : ResultLabels()) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    }
    EXPECT_EQ(ui().Label14->pos(), QPoint(166, 334));

    ui().Edit3->setText("20");
    ui().RadioButton2->setChecked(true);
    ui().RadioButton5->setChecked(true);
    ui().RadioButton9->setChecked(true);
    ui().Edit8->setText("70.5");
    ui().Button1->click();
    EXPECT_EQ(ui().Label13->text(), Local("61.19 kg"));
    EXPECT_EQ(ui().Label31->text(), Local("27.54 Sobrepeso"));
}

// Heights the ideal-weight formula cannot serve (it goes negative below about 103 cm) still give
// the BMI, and say so in place of every caloric and gram figure instead of showing it negative.
TEST_F(AssessmentWindow, NoNegativeFigureForAShortChild)
{
    EnterWorkedExample();
    ui().Edit2->setText("100");
    ui().Button1->click();
    EXPECT_TRUE(Form->ResultsCurrent());
    EXPECT_EQ(ResultTexts(), QStringList({"no aplica", "no aplica", "no aplica", "no aplica", "no aplica",
                                          "no aplica", "no aplica", "no aplica", "60 Obesidad"}));
    EXPECT_EQ(Termo, 0);
    // The same height with the additions of age and build is served again.
    ui().Edit3->setText("50");
    ui().RadioButton5->setChecked(true);
    ui().Button1->click();
    EXPECT_EQ(ui().Label13->text(), Local("11.91 kg"));
    EXPECT_GT(Termo, 0);
}

// Results never stand beside inputs they were not computed from: an edit clears what it makes
// out of date, and "Calcular &Equilibrio" and "&PDF" compute from what is on screen.
TEST_F(AssessmentWindow, EditsMakeResultsOutOfDateAndCommandsComputeFromTheScreen)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    struct Case {
        const char* Name;
        std::function<void(const TControls&)> Edit;
        bool CaloriesStay;  // only the grams depend on what changed
        QPushButton* TControls::*Command;
        const char* Label;
        const char* Expected;
    };
    const Case cases[] = {
        {"weight 60 -> 90", [](const TControls& c) { c.Edit8->setText("90"); }, false, &TControls::Button3, "Label31",
         "35.16 Obesidad"},
        {"height 160 -> 170", [](const TControls& c) { c.Edit2->setText("170"); }, false, &TControls::Button2,
         "Label13", "61.3 kg"},
        {"sex", [](const TControls& c) { c.RadioButton2->setChecked(true); }, false, &TControls::Button2, "Label13",
         "56.19 kg"},
        {"activity", [](const TControls& c) { c.RadioButton9->setChecked(true); }, false, &TControls::Button3,
         "Label17", "1896.46"},
        {"carbohydrate 55 -> 60", [](const TControls& c) { c.Edit5->setText("60"); }, true, &TControls::Button2,
         "Label24", "218.09"},
        // Worked by hand from the design's formulas: 3 more years of ideal weight from 40 on,
        // 5 more for a robust build, 0.1 kcal per kg and hour of sleep off the requirement,
        // 4 kcal per gram of protein and 9 per gram of fat out of 1453.95 kcal.
        {"age 30 -> 40", [](const TControls& c) { c.Edit3->setText("40"); }, false, &TControls::Button2, "Label13",
         "58.24 kg"},
        {"sleep 8 -> 6", [](const TControls& c) { c.Edit4->setText("6"); }, false, &TControls::Button3, "Label15",
         "1159.82"},
        {"build", [](const TControls& c) { c.RadioButton5->setChecked(true); }, false, &TControls::Button2, "Label13",
         "57.24 kg"},
        {"protein 15 -> 20", [](const TControls& c) { c.Edit6->setText("20"); }, true, &TControls::Button2, "Label25",
         "72.7"},
        {"fat 20 -> 25", [](const TControls& c) { c.Edit7->setText("25"); }, true, &TControls::Button3, "Label26",
         "40.39"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form = std::make_unique<TForm1>();
        EnterWorkedExample();
        ui().Button1->click();
        ASSERT_TRUE(Form->ResultsCurrent());
        const QStringList before = ResultTexts();

        c.Edit(ui());
        EXPECT_FALSE(Form->ResultsCurrent());
        const QStringList after = ResultTexts();
        for (int i = 0; i < after.size(); ++i) {
            const bool gram = i >= 5 && i <= 7;
            EXPECT_EQ(after[i], c.CaloriesStay && !gram ? before[i] : QString()) << i;
        }
        EXPECT_EQ(Termo > 0, c.CaloriesStay);

        const QPointer<TForm2> reportBefore = Form2;
        (ui().*c.Command)->click();
        EXPECT_TRUE(Form->ResultsCurrent());
        EXPECT_EQ(Find<QLabel>(Form.get(), c.Label)->text(), Local(c.Expected));
        EXPECT_FALSE(ResultTexts().contains(""));
        if (c.Command != &TControls::Button3)
            continue;
        // The report carries the results of the inputs it prints.
        ASSERT_NE(Form2.data(), reportBefore.data());
        const QStringList lines = Form2->findChild<TPRText*>("PRText1")->GetLines();
        EXPECT_TRUE(lines[0].endsWith("Peso actual:    " + ui().Edit8->text() + "kg")) << lines[0].toStdString();
        EXPECT_TRUE(lines.join('\n').contains(Local(c.Expected))) << lines.join('\n').toStdString();
    }
    EXPECT_TRUE(Messages.empty());
}

// The one writer of the inputs fills every field and choice as the reader reads them back; the
// results then wait for a calculation like after typing.
TEST_F(AssessmentWindow, WrittenInputsReadBackAndCalculate)
{
    EnterWorkedExample();
    ui().Button1->click();
    TAssessmentInput written;
    written.Height = 160;
    written.Age = 20;
    written.SleepHours = 8;
    written.Weight = 70.5;
    written.Female = false;
    written.Build = bdRobusta;
    written.Activity = alMuyActiva;
    Form->WriteAssessmentInput(written, {60, 20, 20});
    EXPECT_FALSE(Form->ResultsCurrent());
    EXPECT_EQ(ResultTexts(), QStringList(9, ""));
    const TAssessmentInput read = Form->ReadAssessmentInput();
    EXPECT_EQ(std::tie(read.Height, read.Age, read.SleepHours, read.Weight, read.Female, read.Build, read.Activity),
              std::tie(written.Height, written.Age, written.SleepHours, written.Weight, written.Female, written.Build,
                       written.Activity));
    EXPECT_EQ(Form->ReadMacroSplit().Total(), 100);
    ASSERT_TRUE(Form->CalculateCurrent());
    EXPECT_EQ(ui().Label13->text(), Local("61.19 kg"));
    EXPECT_EQ(ui().Label31->text(), Local("27.54 Sobrepeso"));
}

TEST_F(AssessmentWindow, NothingIsReportedOrSplitBeforeTheInputsAreValid)
{
    const QPointer<TForm2> reportBefore = Form2;
    ui().Button3->click();
    EXPECT_EQ(Form2.data(), reportBefore.data()) << "no report of the empty defaults";
    ui().Button2->click();
    EXPECT_EQ(Messages, std::vector<QString>(2, "Estatura: escriba un número entero de 50 a 250 cm."));
    EXPECT_FALSE(ui().Shape1->isHidden());
    EXPECT_EQ(ResultTexts(), QStringList(9, ""));
    EXPECT_TRUE(Errors.empty());
}

// The split's total stands beside the percentages; a total other than 100 % is flagged, and the
// report asks before it prints grams of such a split ("No" prints nothing).
TEST_F(AssessmentWindow, SplitTotalIsShownFlaggedAndAskedAbout)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    QLabel* total = Find<QLabel>(Form.get(), "Label32");
    const auto flagged = [total] {
        total->ensurePolished();
        return total->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    };
    // The default 55/15/30 lies inside the printed ranges and totals 100 %.
    EXPECT_EQ(total->text(), "Total: 100 %");
    EXPECT_FALSE(flagged());
    ui().Edit7->setText("20");
    EXPECT_EQ(total->text(), "Total: 90 % (debe sumar 100 %)");
    EXPECT_TRUE(flagged());
    ui().Edit7->setText("");
    EXPECT_EQ(total->text(), "Total: falta un porcentaje");
    EXPECT_TRUE(flagged());
    EXPECT_GE(total->width(), total->sizeHint().width());

    EnterWorkedExample();
    ui().Button1->click();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Form->ResultsCurrent());
    EXPECT_TRUE(Questions.empty()) << "calculating asks nothing";

    bool answer = false;
    Dialogs().Ask = [&](QWidget*, const QString& text) {
        Questions.push_back(text);
        return answer;
    };
    const QPointer<TForm2> before = Form2;
    ui().Button3->click();
    EXPECT_EQ(Questions, std::vector<QString>{"Los porcentajes suman 90 %. ¿Continuar?"});
    EXPECT_EQ(Form2.data(), before.data()) << "no report after \"No\"";
    answer = true;
    ui().Button3->click();
    EXPECT_EQ(Questions.size(), 2u);
    ASSERT_NE(Form2.data(), before.data());
    EXPECT_TRUE(Form2->findChild<TPRText*>("PRText1")->GetLines().join('\n').contains("Grasas:                          20"));
    // A split of 100 % asks nothing.
    ui().Edit7->setText("30");
    ui().Button3->click();
    EXPECT_EQ(Questions.size(), 2u);
}

}  // namespace
